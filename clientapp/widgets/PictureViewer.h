#pragma once
// A picture fitted into its area, with zoom, quarter turns, drag and reset.

#include <QWidget>

#include "widgets/ScaledPixmap.h"

class QMenu;

class PictureViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kScaleStep = 0.2;

    explicit PictureViewer(QWidget* parent = nullptr);

    void loadImage(const QString& path);

    void zoomIn();
    // Never below the smallest step: the picture must not shrink to nothing.
    void zoomOut();
    void turnRight();
    void resetView();

    const QPixmap& image() const { return m_picture.source(); }
    double scale() const { return m_scale; }
    int angle() const { return m_angle; }
    QPoint offset() const { return QPoint(m_offsetX, m_offsetY); }
    // The picture's size at scale 1.0: at most its own width, kept inside the view.
    QSize fittedSize() const;
    // What a paint draws, turned by the painter only: scaled once per zoom
    // step and view size, so dragging and repaints are plain copies.
    const QPixmap& drawnPicture();

    // The context menu: "放大", "缩小", "向右旋转", "重置".
    QMenu* createContextMenu(QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The photo itself, and its copy at the zoom shown.
    ScaledPixmap m_picture;
    double m_scale = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_dragging = false;
    int m_angle = 0;
};
