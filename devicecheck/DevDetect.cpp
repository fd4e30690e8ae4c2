/*
 * Builds the frameless window of the device check: a title bar above the page host, inset in a
 * translucent window painted with a background pixmap. With no system frame to drag, the title bar
 * does it: a left press records the pointer's offset from the window corner, moves keep that
 * offset, and a release ends the drag. The close button quits the whole application.
 */
#include "DevDetect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "DevWindow.h"

DevTitle::DevTitle(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(40);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(230, 231, 234));
    setPalette(pal);

    auto* label = new QLabel(QStringLiteral("设备检测"), this);
    label->setObjectName(QStringLiteral("TitleContent"));
    label->setStyleSheet(QStringLiteral("QLabel{font:18px;微软雅黑;color:#333333;}"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("ButtonClose"));
    m_close->setFixedSize(16, 16);
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setStyleSheet(QStringLiteral("QPushButton {border-style: none;border-image: url(:/titlebar/close_button);}"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(28);
    // The label takes the spare width. The 28 pixels on its left equal the 16 pixel button plus 12
    // pixels on its right, so the title sits in the middle of the bar.
    layout->addWidget(label, 1, Qt::AlignCenter);
    layout->addWidget(m_close);
    layout->addSpacing(12);

    connect(m_close, &QPushButton::clicked, this, &DevTitle::onButtonCloseClicked);
}

void DevTitle::onButtonCloseClicked()
{
    QApplication::quit();
}

void DevTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // A press at (500, 300) on a window at (400, 280) stores (100, 20); moving to (520, 310)
        // then puts the window at (420, 290).
        m_offset = event->globalPos() - window()->pos();
    }
    QWidget::mousePressEvent(event);
}

void DevTitle::mouseMoveEvent(QMouseEvent* event)
{
    // Without mouse tracking, moves arrive while any button is held; the flag limits dragging to a
    // left press.
    if (m_pressed)
        window()->move(event->globalPos() - m_offset);
    QWidget::mouseMoveEvent(event);
}

void DevTitle::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

DevDetect::DevDetect(const QString& argument, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(argument)
    setAttribute(Qt::WA_ShowModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(990, 610);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(this);
    // The margins leave 960 by 580 pixels, of which the title bar takes 40 in height and the pages
    // 540.
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(0);
    m_title = new DevTitle(this);
    m_window = new DevWindow(this);
    layout->addWidget(m_title);
    layout->addWidget(m_window);
}

void DevDetect::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started from another program, the check should come to the front.
    raise();
    activateWindow();
}

void DevDetect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/window/background")));
}
