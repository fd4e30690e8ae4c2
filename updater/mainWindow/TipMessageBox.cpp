/*
 * Shows a frameless confirmation dialog that can be dragged by its background. The OK button only
 * emits sureExeSignal and leaves closing to the receiver, while Cancel closes the dialog itself.
 * The mouse handlers share m_dragging and the grab offset: a press sets them, a move uses them and
 * a release ends the drag.
 */
#include "TipMessageBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

TipMessageBox::TipMessageBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The picture drawn in paintEvent() is the dialog's whole background, so its transparent parts
    // let the desktop show through.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(442, 273);
    setObjectName("tipMessageBox");

    m_title = new QLabel(QStringLiteral("提 示"), this);
    m_title->setGeometry(194, 28, 180, 20);
    m_message = new QLabel(QStringLiteral("是否要退出更新"), this);
    m_message->setGeometry(164, 100, 180, 20);
    for (QLabel* l : {m_title, m_message})
        l->setStyleSheet(QStringLiteral("font: 20px; 微软雅黑;"));

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName("tipOkButton");
    m_ok->setGeometry(248, 175, 132, 44);
    m_ok->setStyleSheet(QStringLiteral(
        "QPushButton{font-size:20px;color:#000000;border-radius: 4px;border:2px solid #323232;}"
        "QPushButton:hover{color:#ffffff;background-color:#323232;}"
        "QPushButton::pressed{color:#ffffff;background-color:#323232;}"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName("tipCancelButton");
    m_cancel->setGeometry(61, 175, 132, 44);
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton{font-size:20px;color:#000000;border-radius: 4px 4px;border:2px solid #323232;}"
        "QPushButton::hover{color:#ffffff;background-color:#323232;}"
        "QPushButton::pressed{color:#ffffff;background-color:#323232;}"));
    m_ok->setCursor(Qt::PointingHandCursor);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_ok, &QPushButton::clicked, this, &TipMessageBox::sureExeSignal);
    connect(m_cancel, &QPushButton::clicked, this, &TipMessageBox::close);
}

void TipMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), QPixmap(":/UpdateKobalu/update_step1"));
}

void TipMessageBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset is measured inside the dialog. Grabbed at (30, 40), with the pointer then at
        // (530, 440) on the screen, the dialog's corner goes to (500, 400).
        m_offsetX = event->x();
        m_offsetY = event->y();
    }
}

void TipMessageBox::mouseMoveEvent(QMouseEvent* event)
{
    // Without a left press first, a move must not use an old offset.
    if (m_dragging)
        move(event->globalX() - m_offsetX, event->globalY() - m_offsetY);
}

void TipMessageBox::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }
