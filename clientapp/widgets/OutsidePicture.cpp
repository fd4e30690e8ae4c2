#include "widgets/OutsidePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtEndian>

#include <memory>

namespace outsidepicture {

namespace {

// The first bytes of a picture, enough for the GIF header read here.
constexpr int kHeadBytes = 10;

using Opener = std::function<std::unique_ptr<QIODevice>()>;

// The kinds the service's pictures come in. Others are refused: an SVG, for
// one, draws the local files it names, past any bound of ours.
bool isPictureKind(const QByteArray& format)
{
    return format == "jpeg" || format == "png" || format == "gif" || format == "bmp";
}

// A GIF is decoded onto its logical screen, while the reader reports the size
// of its first frame: the screen must keep to the bound as well. A GIF
// without a screen size is decoded at its frame's size.
bool gifScreenWithinBound(const QByteArray& head)
{
    if (head.size() < kHeadBytes)
        return false;
    const QSize screen(qFromLittleEndian<quint16>(head.constData() + 6),
                       qFromLittleEndian<quint16>(head.constData() + 8));
    return screen.isEmpty() || withinBound(screen);
}

bool isFrameMarker(uchar marker)
{
    // SOF0 to SOF15, but for the tables DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Whether the JPEG decodes a row of blocks at a time, holding no more than
// the rows it outputs: a sequential frame (SOF0, SOF1, SOF9) whose first scan
// carries every colour. The decoder keeps the coefficients of the whole
// picture for every other JPEG (progressive, or colours in scans of their
// own), whatever size it outputs. Anything unclear counts as not.
bool decodesInOnePass(QIODevice& jpeg)
{
    if (jpeg.read(2) != QByteArray("\xFF\xD8", 2))
        return false;
    bool sequential = false;
    int colours = 0;
    // Segments before the first scan: a few dozen in any real file.
    for (int segment = 0; segment < 1000; ++segment) {
        char byte = 0;
        if (!jpeg.getChar(&byte) || uchar(byte) != 0xFF)
            return false;
        uchar marker = 0xFF;
        while (marker == 0xFF) { // fill bytes may stand before a marker
            if (!jpeg.getChar(&byte))
                return false;
            marker = uchar(byte);
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a segment
        const QByteArray lengthBytes = jpeg.read(2);
        if (lengthBytes.size() < 2)
            return false;
        const int length = qFromBigEndian<quint16>(lengthBytes.constData());
        if (length < 2)
            return false;
        if (marker == 0xDA) { // the first scan
            const QByteArray scan = jpeg.read(1);
            return sequential && scan.size() == 1 && colours > 0 && uchar(scan.at(0)) == colours;
        }
        if (isFrameMarker(marker)) {
            const QByteArray frame = jpeg.read(length - 2);
            if (frame.size() < 6)
                return false;
            sequential = marker == 0xC0 || marker == 0xC1 || marker == 0xC9;
            colours = uchar(frame.at(5));
            continue;
        }
        if (!jpeg.seek(jpeg.pos() + length - 2))
            return false;
    }
    return false;
}

// The size a picture of `available` pixels is decoded at to be shown as
// `shown` asks: no larger than shown (a JPEG's decoder then outputs just
// that), never larger than what is available.
QSize decodedSize(const QSize& available, const Shown& shown)
{
    if (shown.size.isEmpty())
        return available;
    const QSize target = available.scaled(shown.size, shown.aspect);
    return target.width() < available.width() && target.height() < available.height() ? target : available;
}

QImage readBounded(const Opener& open, const Shown& shown)
{
    const std::unique_ptr<QIODevice> device = open();
    if (!device)
        return QImage();
    QImageReader reader(device.get());
    const QByteArray format = reader.format();
    if (!isPictureKind(format))
        return QImage();
    if (format == "gif") {
        const std::unique_ptr<QIODevice> head = open();
        if (!head || !gifScreenWithinBound(head->read(kHeadBytes)))
            return QImage();
    }
    const QSize declared = reader.size();
    QSize available = declared;
    if (!withinBound(declared)) {
        // JPEG's decoder alone scales as it decodes; the others offer a scaled
        // size too, but decode the whole picture first.
        available = QSize(declared.width() / 2, declared.height() / 2);
        const std::unique_ptr<QIODevice> jpeg = format == "jpeg" ? open() : nullptr;
        if (!jpeg || !withinBound(available) || !decodesInOnePass(*jpeg))
            return QImage();
    }
    if (format == "jpeg") {
        const QSize size = decodedSize(available, shown);
        if (size != declared)
            reader.setScaledSize(size);
    }
    return scaled(reader.read(), shown);
}

} // namespace

bool withinBound(const QSize& declared)
{
    return declared.width() > 0 && declared.height() > 0 && declared.width() <= kMaxSide
        && declared.height() <= kMaxSide && qint64(declared.width()) * declared.height() <= kMaxPixels;
}

QImage read(const QString& path, const Shown& shown)
{
    return readBounded(
        [path]() -> std::unique_ptr<QIODevice> {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::ReadOnly))
                return nullptr;
            return file;
        },
        shown);
}

QImage fromData(const QByteArray& bytes, const Shown& shown)
{
    return readBounded(
        [bytes]() -> std::unique_ptr<QIODevice> {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return buffer;
        },
        shown);
}

QImage scaled(const QImage& picture, const Shown& shown)
{
    if (picture.isNull())
        return picture;
    QImage out = shown.size.isEmpty() || picture.size() == shown.size
        ? picture
        : picture.scaled(shown.size, shown.aspect, shown.transform);
    // The two formats a pixmap keeps as they are; any other one it converts,
    // and an opaque-looking one it first searches for transparent pixels.
    const QImage::Format format = out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.format() != format)
        out = std::move(out).convertToFormat(format);
    return out;
}

QPixmap toPixmap(QImage picture)
{
    return QPixmap::fromImage(std::move(picture), Qt::NoOpaqueDetection);
}

QThreadPool* threads()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        // Waited for while the application object is still there, so that
        // no decoding outlives what it reports to.
        qAddPostRoutine([] {
            threads()->waitForDone();
        });
        return made;
    }();
    return pool;
}

namespace detail {

void runOnPictureThread(std::function<void()> work)
{
    threads()->start(std::move(work));
}

void runOnGuiThread(std::function<void()> call)
{
    // The application object lives on the GUI thread; a receiver is looked
    // at only there, where it is deleted.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace detail

} // namespace outsidepicture
