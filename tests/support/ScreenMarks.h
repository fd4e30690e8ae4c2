#pragma once
// What the suite sees of another program's window: pictures of its regions
// read from the X server, compared with the look of the same widgets drawn off
// screen in this process. A page counts as shown once its region looks as the
// off-screen page does; a video counts as playing once two pictures differ.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QWidget>

namespace screenmarks {

// A region of a top-level window and how it looks when the expected page shows.
struct Mark {
    QRect rect;
    QImage look;
    QPoint centre() const { return rect.center(); }
    bool valid() const { return !look.isNull(); }
};

// The region of an X window as the X server shows it now (with whatever covers it).
inline QImage grab(qulonglong windowId, const QRect& rect)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !windowId)
        return {};
    return screen->grabWindow(WId(windowId), rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels whose colour differs clearly (anti-aliasing and dither
// differences stay below the step).
inline double differingShare(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (qAbs(qRed(p[col]) - qRed(q[col])) > 40 || qAbs(qGreen(p[col]) - qGreen(q[col])) > 40
                || qAbs(qBlue(p[col]) - qBlue(q[col])) > 40)
                ++differing;
        }
    }
    return double(differing) / double(qMax(1, x.width() * x.height()));
}

// A layout may place a widget a pixel or two off the off-screen one (widths
// shared out among the columns of a grid): the look is searched that far around.
inline bool looksLike(qulonglong windowId, const Mark& mark)
{
    if (!mark.valid())
        return false;
    const int slack = 2;
    const QImage around = grab(windowId, mark.rect.adjusted(-slack, -slack, slack, slack));
    if (around.size() != mark.look.size() + QSize(2 * slack, 2 * slack))
        return false;
    for (int dy = 0; dy <= 2 * slack; ++dy)
        for (int dx = 0; dx <= 2 * slack; ++dx)
            if (differingShare(around.copy(QRect(QPoint(dx, dy), mark.look.size())), mark.look) < 0.04)
                return true;
    return false;
}

// A page drawn off screen in this process that stands at `origin` in another
// program's top-level window: where its widgets lie there, and how they look.
struct OffscreenPage {
    QWidget* page = nullptr;
    QPoint origin;

    // The centre of `widget` in the other window.
    QPoint at(QWidget* widget) const { return origin + widget->mapTo(page, widget->rect().center()); }
    // The region of `widget` in the other window, as the page shows it now.
    Mark mark(QWidget* widget) const { return mark(QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()).translated(origin)); }
    // A region of the other window, in its coordinates, as the page shows it now.
    Mark mark(const QRect& inWindow) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect inPage = inWindow.translated(-origin);
        return {inWindow, page->grab(inPage).toImage().convertToFormat(QImage::Format_RGB32)};
    }
};

// More than a flat area: a picture, not an empty or black window.
inline bool hasPicture(const QImage& image)
{
    QSet<QRgb> colours;
    for (int row = 0; row < image.height(); row += 2)
        for (int col = 0; col < image.width(); col += 2) {
            colours.insert(image.pixel(col, row));
            if (colours.size() > 2)
                return true;
        }
    return false;
}

// Pixels whose colour differs clearly between two pictures of the same size.
inline int differingPixels(const QImage& a, const QImage& b)
{
    return int(differingShare(a, b) * a.width() * a.height() + 0.5);
}

} // namespace screenmarks
