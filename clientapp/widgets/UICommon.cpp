/*
 * Paints a white panel with corners of radius 5, ending its own painter before the base class gets
 * the paint event.
 */
#include "widgets/UICommon.h"

#include <QPainter>

UICommon::UICommon(QWidget* parent)
    : QWidget(parent)
{
}

void UICommon::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor("#FFFFFF"));
        painter.setPen(Qt::transparent);
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5, Qt::AbsoluteSize);
    }
    QWidget::paintEvent(event);
}
