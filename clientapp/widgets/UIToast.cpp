/*
 * Shows a text in a rounded, partly transparent box for a given time. showToast creates and shows
 * the widget, the show event centres it, and the timer started in the constructor closes it, which
 * also deletes it. The lifetime therefore counts from construction.
 */
#include "widgets/UIToast.h"

#include "widgets/WidgetStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

UIToast::UIToast(const QString& text, int ms, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_ms(ms)
    , m_parent(parent)
{
    const Qt::WindowFlags base = parent ? parent->windowFlags() : Qt::WindowFlags();
    // Qt::Tool makes the toast a window of its own even with a parent, so placeOverParent moves it
    // in screen coordinates.
    setWindowFlags(base | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // showToast keeps no pointer, so closing has to free the widget; a toast must therefore live
    // on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(270, 60);

    m_label = new QLabel(widgets::shownText(text), this);
    m_label->setObjectName(QStringLiteral("contentLabel"));
    m_label->setGeometry(0, 15, 270, 30);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label->setStyleSheet(QStringLiteral(
        "QLabel#contentLabel{font-size:14px;font-family:\"微软雅黑\";color:#FFFFFF;background:transparent;}"));

    // A negative time becomes 0, and a zero timer fires as soon as the event loop runs.
    m_closeTimer = startTimer(ms > 0 ? ms : 0);
}

void UIToast::showToast(QString text, QWidget* parent, int ms)
{
    auto* toast = new UIToast(text, ms, parent);
    toast->show();
}

void UIToast::showEvent(QShowEvent* event)
{
    placeOverParent();
    QWidget::showEvent(event);
}

void UIToast::placeOverParent()
{
    // Centred over the parent's window area, or over the screen without one.
    QRect area;
    if (m_parent)
        area = QRect(m_parent->mapToGlobal(QPoint(0, 0)), m_parent->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A parent at (100, 100) of 800 by 600 puts the 270 by 60 toast at (365, 370).
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void UIToast::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(58, 58, 58, 200));
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 5, 5);
}

void UIToast::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_closeTimer) {
        // Qt timers repeat and the deletion after close() is deferred, so a running timer could
        // fire again in between.
        killTimer(m_closeTimer);
        m_closeTimer = 0;
        close();
        return;
    }
    QWidget::timerEvent(event);
}
