/*
 * Shows one centred line of white text on a see-through black bar, in a frameless window that
 * belongs to the window passed in.
 */
#include "MainWindow/RoomParts/UISuperChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

UISuperChild::UISuperChild(QWidget* window)
    : QWidget(window, Qt::Dialog | Qt::FramelessWindowHint)
    , m_label(new QLabel(this))
{
    // Lets the alpha of 100 in paintEvent show what lies beneath; without it the window would have
    // an opaque background.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(25);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet(QStringLiteral("QLabel{font: 13px 微软雅黑; color: #FFFFFF;}"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_label);
}

void UISuperChild::setText(const QString& text)
{
    m_label->setText(text);
}

QString UISuperChild::text() const
{
    return m_label->text();
}

void UISuperChild::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}
