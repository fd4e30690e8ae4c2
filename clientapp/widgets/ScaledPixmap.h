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
    // The source with its copy at `scaled`'s size in these modes, made
    // already (off the GUI thread, say): at() answers it without scaling.
    void setSource(const QPixmap& source, const QPixmap& scaled, Qt::AspectRatioMode aspect,
                   Qt::TransformationMode transform);
    const QPixmap& source() const { return m_source; }
    bool hasSource() const { return !m_source.isNull(); }
    // The source, or without one the copy last made.
    const QPixmap& picture() const { return m_source.isNull() ? m_scaled : m_source; }
    // Neither a source nor a copy of one.
    bool isNull() const { return m_source.isNull() && m_scaled.isNull(); }

    // The source at `size`: the source itself when it has that size, else a
    // copy scaled on the first call for this size and these modes. Without a
    // source (see releaseSource) it is the copy last made, whatever is asked.
    const QPixmap& at(const QSize& size, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                      Qt::TransformationMode transform = Qt::FastTransformation);
    // Lets the source go once a scaled copy of it is what at() answers, so a
    // picture the size of a window is not held twice; for a source its owner
    // can read again when another size is needed.
    void releaseSource();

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
