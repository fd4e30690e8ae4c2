#pragma once
// Decoding of pictures that come from outside the client: chat pictures and
// their viewer, question, answer and detail pictures, course covers, tutors'
// avatars. A few bytes can declare a picture of billions of pixels, and a
// decoder allocates what the picture declares; so the declared size is read
// first, and a picture past the bound is not decoded at all. A refused
// picture comes back null, as one that does not decode. A JPEG photo of up
// to twice the bound's sides, as the larger phone cameras take, is decoded
// at half its size instead, which its decoder does at little cost, but only
// when it decodes in one pass: a progressive one (or one whose colours come
// in scans of their own) holds the coefficients of the whole picture while
// it decodes, at any output size, and counts at its full size.
//
// Even within the bound a picture takes seconds to decode, so windows never
// decode one themselves: later() runs the decoding on the picture threads
// and hands the finished, scaled picture back to the GUI thread.

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>

#include <functional>
#include <utility>

class QByteArray;
class QString;
class QThreadPool;

namespace outsidepicture {

// The largest picture decoded: a 24-megapixel camera's photo, about 96 MB
// once decoded to 32 bits a pixel.
constexpr qint64 kMaxPixels = 6000 * 4000;
// No side longer than this, whatever the other one: painting and scaling
// keep to sizes far below the coordinate limits of Qt's raster engine.
constexpr int kMaxSide = 16384;

bool withinBound(const QSize& declared);

// How a window shows a picture: scaled to `size` (none: as decoded).
struct Shown {
    QSize size;
    Qt::AspectRatioMode aspect = Qt::KeepAspectRatio;
    Qt::TransformationMode transform = Qt::SmoothTransformation;
};

// The picture in the file or the bytes; null when it does not decode, is of
// a kind other than JPEG, PNG, GIF or BMP, or declares a size past the bound.
// Given how it is shown, it comes at that size, which a JPEG decodes to
// directly. These block for as long as the decoding takes: callers run them
// inside later().
QImage read(const QString& path, const Shown& shown = Shown());
QImage fromData(const QByteArray& bytes, const Shown& shown = Shown());

// `picture` as `shown` shows it, in the format a pixmap takes without a
// conversion (see toPixmap).
QImage scaled(const QImage& picture, const Shown& shown);
// For the GUI thread: the picture as a pixmap without going over its pixels
// again (as scaled() and read() deliver it).
QPixmap toPixmap(QImage picture);

// The threads that decode pictures. Two at a time: a page of large pictures
// then takes two pictures' memory, not one per core.
QThreadPool* threads();

namespace detail {
void runOnPictureThread(std::function<void()> work);
// Runs `call` on the GUI thread, from its event loop.
void runOnGuiThread(std::function<void()> call);
} // namespace detail

// Runs `work` on a picture thread and hands its result to `done` on the GUI
// thread; nothing arrives once `receiver` is gone.
template <typename Work, typename Done>
void later(QObject* receiver, Work work, Done done)
{
    const QPointer<QObject> guard(receiver);
    detail::runOnPictureThread([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        detail::runOnGuiThread([guard, done = std::move(done), result = std::move(result)]() mutable {
            if (guard)
                done(std::move(result));
        });
    });
}

// The picture of one place in a window: each start replaces the one before,
// whose result, still on its way, is dropped, as is every result once the
// loader is gone (make it a child of the window).
class Loader : public QObject {
public:
    explicit Loader(QObject* parent) : QObject(parent) {}

    template <typename Work, typename Done>
    void start(Work work, Done done)
    {
        const quint64 ticket = ++m_started;
        later(this, std::move(work), [this, ticket, done = std::move(done)](auto result) mutable {
            if (ticket != m_started)
                return;
            m_settled = ticket;
            done(std::move(result));
        });
    }
    // Drops the result still on its way.
    void cancel() { m_settled = ++m_started; }
    // A result is still to come.
    bool isBusy() const { return m_settled != m_started; }

private:
    quint64 m_started = 0;
    quint64 m_settled = 0;
};

} // namespace outsidepicture
