#pragma once
// Where the screenshot tests write their PNGs for a person to look at, and how
// a widget is drawn for them.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace screenshots {

// The suite names the folder so every test's pictures land together; a test
// run by hand writes beside itself.
inline QString outDir()
{
    QString dir = qEnvironmentVariable("KOBALU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::current().filePath("screenshots");
    QDir().mkpath(dir);
    return dir;
}

// <outDir>/<name>.png: the widget on a light backdrop so translucent corners
// show. Rendered afresh: a translucent window's own backing store holds
// whatever the X server left there when nothing composites it.
inline bool saveShot(QWidget* widget, const QString& name)
{
    QImage shot(widget->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (!widget->testAttribute(Qt::WA_TranslucentBackground))
        flags |= QWidget::DrawWindowBackground;
    widget->render(&shot, QPoint(), QRegion(), flags);
    QImage canvas(shot.size() + QSize(40, 40), QImage::Format_RGB32);
    canvas.fill(QColor("#D9DEE4"));
    QPainter painter(&canvas);
    painter.drawImage(20, 20, shot);
    painter.end();
    return canvas.save(QDir(outDir()).filePath(name + ".png"));
}

} // namespace screenshots
