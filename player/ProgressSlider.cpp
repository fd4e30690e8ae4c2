/*
 * Turns a left-button press, drag and release into a single sigProgress() at the release;
 * m_pressed, set by the press, ties the two ends together.
 */
#include "ProgressSlider.h"

#include <QMouseEvent>
#include <QWheelEvent>

ProgressSlider::ProgressSlider(QWidget* parent)
    : QSlider(parent)
{
}

void ProgressSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QSlider::mousePressEvent(event);
}

void ProgressSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Goes out before m_pressed drops, so a directly connected slot still sees isPressed() true.
    if (m_pressed)
        emit sigProgress(value());
    m_pressed = false;
    QSlider::mouseReleaseEvent(event);
}

void ProgressSlider::mouseMoveEvent(QMouseEvent* event)
{
    QSlider::mouseMoveEvent(event);
}

void ProgressSlider::wheelEvent(QWheelEvent* event)
{
    // A stray wheel turn must not seek.
    event->accept();
}
