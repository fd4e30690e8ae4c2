#pragma once
// Where the screenshot tests write their PNGs for a person to look at, and how
// a widget is drawn for them.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSet>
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

// <outDir>/<name>.png: the picture on a light backdrop so translucent corners show.
inline bool saveOnBackdrop(const QImage& shot, const QString& name)
{
    QImage canvas(shot.size() + QSize(40, 40), QImage::Format_RGB32);
    canvas.fill(QColor("#D9DEE4"));
    QPainter painter(&canvas);
    painter.drawImage(20, 20, shot);
    painter.end();
    return canvas.save(QDir(outDir()).filePath(name + ".png"));
}

// The widget rendered afresh: a translucent window's own backing store holds
// whatever the X server left there when nothing composites it.
inline bool saveShot(QWidget* widget, const QString& name)
{
    QImage shot(widget->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (!widget->testAttribute(Qt::WA_TranslucentBackground))
        flags |= QWidget::DrawWindowBackground;
    widget->render(&shot, QPoint(), QRegion(), flags);
    return saveOnBackdrop(shot, name);
}

// The widget as the X server shows it, with what others draw into its native
// windows (live video), which rendering the widget cannot see.
inline QImage grabFromScreen(QWidget* widget)
{
    return widget->screen()->grabWindow(widget->winId()).toImage();
}

// Distinct colours of every other pixel: a live picture has many, a plain background few.
inline int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace screenshots
