#include "widgets/ScaledPixmap.h"

void ScaledPixmap::setSource(const QPixmap& source)
{
    m_source = source;
    m_scaled = QPixmap();
}

const QPixmap& ScaledPixmap::at(const QSize& size, Qt::AspectRatioMode aspect, Qt::TransformationMode transform)
{
    if (m_source.isNull() || m_source.size() == size)
        return m_source;
    if (m_scaled.isNull() || size != m_size || aspect != m_aspect || transform != m_transform) {
        m_scaled = m_source.scaled(size, aspect, transform);
        m_size = size;
        m_aspect = aspect;
        m_transform = transform;
    }
    return m_scaled;
}
