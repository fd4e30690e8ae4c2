/*
 * Lays out a right-aligned row of one clickable label and two buttons and turns presses into
 * actions. The buttons' clicks are passed on unchanged as signals, so the listener decides where
 * home and back lead. The label offers no click signal, so an event filter on it starts the
 * browser with the current user's name and password hash.
 */
#include "MainWindow/HomeWorkTime/UIHomeWorkTitleBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "MainWindow/HomeWorkTime/HomeWorkLinks.h"
#include "Utils/Session.h"

namespace {
const char* const kBackTip = "返回上一页";
} // namespace

UIHomeWorkTitleBar::UIHomeWorkTitleBar(QWidget* parent)
    : QWidget(parent)
    , m_recordLabel(new QLabel(tr("辅导记录"), this))
    , m_homeButton(new QPushButton(this))
    , m_backButton(new QPushButton(this))
{
    setFixedHeight(60);
    // Auto-fill paints with the palette's Window colour, so the bar turns white only with both the
    // flag and the palette set.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);

    m_recordLabel->setObjectName(QStringLiteral("coachingrecordLabel"));
    m_recordLabel->setFixedSize(100, 30);
    m_recordLabel->setCursor(Qt::PointingHandCursor);
    m_recordLabel->installEventFilter(this);

    m_homeButton->setObjectName(QStringLiteral("homePageButton"));
    m_homeButton->setFixedSize(30, 30);
    m_homeButton->setToolTip(tr("回到首页"));
    m_homeButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setFixedSize(30, 30);
    m_backButton->setToolTip(tr(kBackTip));
    m_backButton->setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->addStretch();
    row->addWidget(m_recordLabel);
    row->addSpacing(50);
    row->addWidget(m_homeButton);
    row->addSpacing(20);
    row->addWidget(m_backButton);
    row->addSpacing(80);

    connect(m_homeButton, &QPushButton::clicked, this, &UIHomeWorkTitleBar::sigGoHomePage);
    connect(m_backButton, &QPushButton::clicked, this, &UIHomeWorkTitleBar::sigGoBack);
}

void UIHomeWorkTitleBar::setHomeButtonHidden(bool hidden)
{
    m_homeButton->setHidden(hidden);
}

void UIHomeWorkTitleBar::setBackButtonHidden(bool hidden)
{
    m_backButton->setHidden(hidden);
    // A tip given through setBackToolTip is lost here, so it has to be set after the button is
    // shown, not before. Hiding leaves the tip alone.
    if (!hidden)
        m_backButton->setToolTip(tr(kBackTip));
}

void UIHomeWorkTitleBar::setBackToolTip(const QString& text)
{
    m_backButton->setToolTip(text);
}

bool UIHomeWorkTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button counts, and returning true keeps the press from the label itself.
    if (watched == m_recordLabel && event->type() == QEvent::MouseButtonPress) {
        m_browser.start(currentUserName, currentUserPwdHash, homework::coachingRecordPage(),
                        QStringLiteral("Pagora.exe"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
