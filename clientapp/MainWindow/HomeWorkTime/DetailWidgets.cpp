/*
 * Provides a label that opens its picture in the image viewer on a left click, and a dotted
 * separator line.
 */
#include "MainWindow/HomeWorkTime/DetailWidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/UIImageViewer.h"

ShowPicture::ShowPicture(QWidget* parent)
    : QLabel(parent)
{
}

void ShowPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_path.isEmpty()) {
        UIImageViewer* viewer = UIImageViewer::instance();
        viewer->hide();
        viewer->showImage(m_path);
        viewer->show();
    }
    // The base class still gets each press, whether or not a picture was opened.
    QLabel::mousePressEvent(event);
}

DotLine::DotLine(QWidget* parent)
    : QWidget(parent)
{
}

void DotLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The length is fixed, so a narrower widget clips it.
    painter.drawLine(0, 0, 870, 1);
}
