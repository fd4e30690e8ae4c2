/*
 * Shows a picture that can be zoomed, turned and dragged. loadImage() starts the decoding on a
 * picture thread, prepare() makes the full and the fitted copy there, and setPicture() takes both
 * on the GUI thread. The mouse, wheel and menu handlers only change the scale, offset and angle
 * and ask for a repaint; paintEvent() puts these together. The loader drops the result of any load
 * that a later one has replaced.
 */
#include "widgets/PictureViewer.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

#include "widgets/OutsidePicture.h"

PictureViewer::PictureViewer(QWidget* parent)
    : QWidget(parent)
    , m_loader(new outsidepicture::Loader(this))
{
}

// Works on its arguments alone and on QImage, not QPixmap, because it runs off the GUI thread. A
// null picture leaves `fitted` null.
PictureViewer::Loaded PictureViewer::prepare(const QImage& picture, const QSize& view)
{
    Loaded loaded;
    loaded.picture = outsidepicture::scaled(picture, outsidepicture::Shown());
    const QSize fitted = fittedSize(picture.size(), view);
    // Empty for a null picture or a view without area; at() then makes the copy when it is first
    // needed.
    if (!fitted.isEmpty())
        loaded.fitted = outsidepicture::scaled(
            picture, outsidepicture::Shown{fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation});
    return loaded;
}

void PictureViewer::loadImage(const QString& path, std::function<void(bool decoded)> done)
{
    resetView();
    m_picture.setSource(QPixmap());
    // Read here because a widget's size belongs to the GUI thread. If the view is resized before
    // the result arrives, the fitted copy no longer matches and at() scales a new one.
    const QSize view = size();
    m_loader->start([path, view] { return prepare(outsidepicture::read(path), view); },
                    [this, done = std::move(done)](Loaded loaded) {
                        // Must come before the move, which leaves `loaded` without its picture.
                        const bool decoded = !loaded.picture.isNull();
                        setPicture(std::move(loaded));
                        if (done)
                            done(decoded);
                    });
}

void PictureViewer::setPicture(Loaded loaded)
{
    // Needed again after loadImage(): the user may have zoomed or dragged the empty view
    // meanwhile.
    resetView();
    // Not through the pixmap cache, which would keep every photo viewed.
    const QPixmap fitted = outsidepicture::toPixmap(std::move(loaded.fitted));
    // The modes must equal those drawnPicture() passes to at(), or the prepared copy is discarded
    // and scaled again on the GUI thread.
    m_picture.setSource(outsidepicture::toPixmap(std::move(loaded.picture)), fitted, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

bool PictureViewer::isLoading() const
{
    return m_loader->isBusy();
}

void PictureViewer::zoomIn()
{
    m_scale += kScaleStep;
    update();
}

void PictureViewer::zoomOut()
{
    // Five steps down from 1.0 leave a rounding rest just above zero, so the
    // floor is the smallest step itself, with room for that rest.
    const double next = m_scale - kScaleStep;
    if (next >= kScaleStep - 1e-6)
        m_scale = next;
    update();
}

void PictureViewer::turnRight()
{
    // Not wrapped: after four turns angle() is 360, which paints like 0.
    m_angle += 90;
    update();
}

void PictureViewer::resetView()
{
    m_scale = 1.0;
    m_offsetX = 0;
    m_offsetY = 0;
    m_angle = 0;
    update();
}

QSize PictureViewer::fittedSize() const
{
    return fittedSize(m_picture.source().size(), size());
}

// Limits the width first, then the height, and derives the width again from the final height. A
// 4000 x 2000 picture has ratio 2: a 600 x 500 view gives 600 x 300, a 600 x 200 view gives 400 x
// 200. A 100 x 50 picture is not enlarged.
QSize PictureViewer::fittedSize(const QSize& picture, const QSize& view)
{
    if (picture.isEmpty())
        return QSize();
    const int viewW = view.width();
    const int viewH = view.height();
    const int w0 = picture.width();
    const int h0 = picture.height();
    const double ratio = double(w0) / double(h0);
    const int w1 = std::min(w0, viewW);
    const int h = std::min(int(w1 / ratio), viewH);
    const int w = int(ratio * h);
    return QSize(w, h);
}

void PictureViewer::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_picture.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The offset is applied before the rotation, so a drag follows the mouse at any angle, and the
    // picture turns about its own centre.
    painter.translate(width() / 2 + m_offsetX, height() / 2 + m_offsetY);
    painter.rotate(m_angle);
    const QPixmap& picture = drawnPicture();
    if (!picture.isNull()) {
        painter.drawPixmap(-(picture.width() / 2), -(picture.height() / 2), picture);
        return;
    }
    // Zoomed too far to keep a copy: let the painter scale just what shows.
    const QSize size = fittedSize();
    painter.scale(m_scale, m_scale);
    painter.drawPixmap(QRect(-(size.width() / 2), -(size.height() / 2), size.width(), size.height()),
                       m_picture.source());
}

const QPixmap& PictureViewer::drawnPicture()
{
    static const QPixmap none;
    // A copy past this many pixels costs more memory than the scaling it saves.
    constexpr qint64 kMostPixels = 4096 * 4096;
    // At scale 1.0 this is the size prepare() fitted for, so the first paint needs no scaling. A
    // 600 x 300 fit is still copied at scale 9.6 (5760 x 2880) but not at 9.8 (5880 x 2940).
    const QSize size = fittedSize() * m_scale;
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMostPixels)
        return none;
    return m_picture.at(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PictureViewer::mousePressEvent(QMouseEvent* event)
{
    m_lastX = event->pos().x();
    m_lastY = event->pos().y();
    m_dragging = true;
}

void PictureViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setCursor(Qt::SizeAllCursor);
    // Adds the way since the last event: a press at x 100 and moves to 130 and 125 add 30 and -5.
    m_offsetX += event->pos().x() - m_lastX;
    m_offsetY += event->pos().y() - m_lastY;
    m_lastX = event->pos().x();
    m_lastY = event->pos().y();
    update();
}

void PictureViewer::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
}

void PictureViewer::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0)
        zoomIn();
    else
        zoomOut();
}

QMenu* PictureViewer::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(tr("放大")), &QAction::triggered, this, &PictureViewer::zoomIn);
    connect(menu->addAction(tr("缩小")), &QAction::triggered, this, &PictureViewer::zoomOut);
    connect(menu->addAction(tr("向右旋转")), &QAction::triggered, this, &PictureViewer::turnRight);
    connect(menu->addAction(tr("重置")), &QAction::triggered, this, &PictureViewer::resetView);
    return menu;
}

void PictureViewer::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu(this);
    menu->exec(event->globalPos());
    // Without this every menu opened would stay a child of the viewer until the viewer goes.
    menu->deleteLater();
}
