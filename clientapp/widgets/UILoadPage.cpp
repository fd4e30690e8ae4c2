/*
 * Builds a waiting page in its constructor: a 22 by 22 animation beside a grey text, centred
 * across the width and held 20 pixels below the top edge, with the animation running from
 * construction on.
 */
#include "widgets/UILoadPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>

UILoadPage::UILoadPage(QWidget* parent)
    : QWidget(parent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QColor("#EEEEEE"));
    setPalette(pal);
    // Qt fills a child widget with the Window brush set above only when this flag is on.
    setAutoFillBackground(true);

    m_movie = new QMovie(QStringLiteral(":/common/loading"), QByteArray(), this);
    m_movie->setScaledSize(QSize(22, 22));

    auto* movieLabel = new QLabel(this);
    movieLabel->setMovie(m_movie);

    auto* textLabel = new QLabel(tr("正在疯狂加载中，请稍等..."), this);
    textLabel->setObjectName(QStringLiteral("contentLabel"));
    textLabel->setStyleSheet(QStringLiteral(
        "QLabel#contentLabel{font-size:14px;font-family:\"微软雅黑\";color:#A2A2A2;}"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 20, 0, 0);
    row->addStretch();
    row->addWidget(movieLabel, 0, Qt::AlignTop);
    row->addSpacing(15);
    row->addWidget(textLabel, 0, Qt::AlignTop);
    row->addStretch();

    m_movie->start();
}
