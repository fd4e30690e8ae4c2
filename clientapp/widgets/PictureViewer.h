#pragma once
// A picture fitted into its area, with zoom, quarter turns, drag and reset.

#include <QImage>
#include <QWidget>

#include <functional>

#include "widgets/ScaledPixmap.h"

class QMenu;

namespace outsidepicture {
class Loader;
}

class PictureViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kScaleStep = 0.2;

    explicit PictureViewer(QWidget* parent = nullptr);

    // A picture as the view takes it: the picture itself, for the zoom, and
    // its copy fitted into the view, for the first paint.
    struct Loaded {
        QImage picture;
        QImage fitted;
    };
    // Runs off the GUI thread: the copy of `picture` that a view of `view`'s
    // size draws at scale 1.0.
    static Loaded prepare(const QImage& picture, const QSize& view);

    // Resets the view at once and shows the picture file once it has decoded
    // off the GUI thread (nothing while it does, nor for a file that does not
    // decode); `done` then learns whether it did, unless a later load came.
    void loadImage(const QString& path, std::function<void(bool decoded)> done = {});
    // Shows a picture prepared off the GUI thread, and resets the view.
    void setPicture(Loaded loaded);
    // The one place through which pictures reach the view: whatever loads
    // one goes through it, so the latest load is the one that shows.
    outsidepicture::Loader* loader() const { return m_loader; }
    bool isLoading() const;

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
    static QSize fittedSize(const QSize& picture, const QSize& view);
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
    outsidepicture::Loader* m_loader;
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
