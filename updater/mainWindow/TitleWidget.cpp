/*
 * Builds the title bar of a frameless window and moves that window when the bar is dragged. The
 * close button only emits closeSignal; what closing means is left to the receiver.
 */
#include "TitleWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

TitleWidget::TitleWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(49);
    auto* layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->setContentsMargins(0, 17, 17, 12);
    layout->setSpacing(0);
    layout->addSpacing(33);
    auto* title = new QLabel(QStringLiteral("更新提示"), this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setStyleSheet(QStringLiteral("QLabel{font: 21px 微软雅黑;}"));
    layout->addWidget(title);
    auto* close = new QPushButton(this);
    close->setObjectName("closeButton");
    close->setFixedSize(16, 16);
    close->setToolTip(QStringLiteral("关闭"));
    close->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/UpdateKobalu/close);}"));
    close->setCursor(Qt::PointingHandCursor);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &TitleWidget::closeSignal);
}

void TitleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastX = event->globalX();
        m_lastY = event->globalY();
        m_dragging = true;
    }
    QWidget::mousePressEvent(event);
}

void TitleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // The bar is a child widget, so the move has to go to its top-level window.
        QWidget* w = window();
        // Shifts by the distance since the last event: a pointer going from 500 to 510 moves the
        // window 10 pixels. The last position must then be renewed, or the same 10 would be added
        // again.
        w->move(w->x() + event->globalX() - m_lastX, w->y() + event->globalY() - m_lastY);
        m_lastX = event->globalX();
        m_lastY = event->globalY();
    }
    QWidget::mouseMoveEvent(event);
}

void TitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
