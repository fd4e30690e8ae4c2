#pragma once
// What the drawing programs of scripts/artwork share: a transparent canvas
// and saving a picture as <dir>/<name>.png.

#include <QImage>
#include <QString>

inline QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

inline void save(const QImage& img, const QString& dir, const QString& name)
{
    img.save(dir + "/" + name + ".png");
}
