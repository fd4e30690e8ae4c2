#pragma once
// A picture drawn at another size than its own, typically a widget's
// background: scaled once per size and kept, since a paint that scales makes
// a new copy of the whole picture every time.

#include <QPixmap>

class QPainter;

class ScaledPixmap {
public:
    ScaledPixmap() = default;
    explicit ScaledPixmap(const QPixmap& source) : m_source(source) {}

    void setSource(const QPixmap& source);
    const QPixmap& source() const { return m_source; }
    bool isNull() const { return m_source.isNull(); }

    // The source at `size`: the source itself when it has that size, else a
    // copy scaled on the first call for this size and these modes.
    const QPixmap& at(const QSize& size, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                      Qt::TransformationMode transform = Qt::FastTransformation);

private:
    QPixmap m_source;
    QPixmap m_scaled;
    QSize m_size;
    Qt::AspectRatioMode m_aspect = Qt::IgnoreAspectRatio;
    Qt::TransformationMode m_transform = Qt::FastTransformation;
};

// Draws `picture` stretched over `target` from a copy scaled once per size
// and kept in QPixmapCache, for the small backgrounds of dialogs and panels.
void drawScaled(QPainter& painter, const QRect& target, const QPixmap& picture,
                Qt::TransformationMode transform = Qt::SmoothTransformation);
