/*
 * Puts the content widget into a translucent, frameless window and lets the mouse drag it. A press
 * stores the starting positions, each move places the window relative to them, and the release
 * clears the pointer position.
 */
#include "widgets/UIFramelessWindow.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QMouseEvent>

UIFramelessWindow::UIFramelessWindow(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::lightGray);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    content->setGraphicsEffect(shadow);

    auto* grid = new QGridLayout(this);
    // Leaves the shadow, blurred by 4 around the content, room inside the window.
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(content, 0, 0);
}

void UIFramelessWindow::mousePressEvent(QMouseEvent* event)
{
    m_pressGlobalX = event->globalPos().x();
    m_pressGlobalY = event->globalPos().y();
    m_pressWindowX = pos().x();
    m_pressWindowY = pos().y();
}

void UIFramelessWindow::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves also arrive while no button is held; zeros mean no drag.
    if (m_pressGlobalX == 0 && m_pressGlobalY == 0)
        return;
    move(m_pressWindowX + event->globalPos().x() - m_pressGlobalX,
         m_pressWindowY + event->globalPos().y() - m_pressGlobalY);
}

void UIFramelessWindow::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    m_pressGlobalX = 0;
    m_pressGlobalY = 0;
}
