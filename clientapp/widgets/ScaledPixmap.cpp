/*
 * Keeps a source pixmap with at most one scaled copy, which at() remakes when the size or a mode
 * changes. drawScaled() serves callers without such an object and shares its copies through
 * QPixmapCache.
 */
#include "widgets/ScaledPixmap.h"

#include <QPainter>
#include <QPixmapCache>

void ScaledPixmap::setSource(const QPixmap& source)
{
    m_source = source;
    // A null copy is enough to make at() scale anew, so the old size and modes may stay.
    m_scaled = QPixmap();
}

void ScaledPixmap::setSource(const QPixmap& source, const QPixmap& scaled, Qt::AspectRatioMode aspect,
                             Qt::TransformationMode transform)
{
    m_source = source;
    m_scaled = scaled;
    m_size = scaled.size();
    m_aspect = aspect;
    m_transform = transform;
}

const QPixmap& ScaledPixmap::at(const QSize& size, Qt::AspectRatioMode aspect, Qt::TransformationMode transform)
{
    if (m_source.isNull())
        return m_scaled;
    if (m_source.size() == size) {
        m_scaled = QPixmap();
        return m_source;
    }
    if (m_scaled.isNull() || size != m_size || aspect != m_aspect || transform != m_transform) {
        m_scaled = m_source.scaled(size, aspect, transform);
        // The size asked for, not the copy's own: with Qt::KeepAspectRatio the copy can be
        // smaller, and comparing that would rescale on every call.
        m_size = size;
        m_aspect = aspect;
        m_transform = transform;
    }
    return m_scaled;
}

void ScaledPixmap::releaseSource()
{
    if (!m_scaled.isNull())
        m_source = QPixmap();
}

void drawScaled(QPainter& painter, const QRect& target, const QPixmap& picture, Qt::TransformationMode transform)
{
    if (picture.isNull())
        return;
    if (picture.size() == target.size()) {
        painter.drawPixmap(target.topLeft(), picture);
        return;
    }
    // cacheKey() identifies the pixmap's contents, so a changed picture does not find the old
    // copy.
    const QString key = QStringLiteral("kobalu-scaled:%1:%2x%3:%4")
                            .arg(picture.cacheKey())
                            .arg(target.width())
                            .arg(target.height())
                            .arg(int(transform));
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = picture.scaled(target.size(), Qt::IgnoreAspectRatio, transform);
        QPixmapCache::insert(key, scaled);
    }
    painter.drawPixmap(target.topLeft(), scaled);
}
