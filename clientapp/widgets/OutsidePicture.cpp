#include "widgets/OutsidePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace outsidepicture {

namespace {

// The first bytes of a picture, enough for any header read here.
constexpr int kHeadBytes = 10;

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

QImage readBounded(QImageReader& reader, const QByteArray& head)
{
    const QByteArray format = reader.format();
    if (!isPictureKind(format) || (format == "gif" && !gifScreenWithinBound(head)))
        return QImage();
    const QSize declared = reader.size();
    if (withinBound(declared))
        return reader.read();
    // JPEG's decoder alone scales as it decodes; the others offer a scaled
    // size too, but decode the whole picture first.
    const QSize half(declared.width() / 2, declared.height() / 2);
    if (format != "jpeg" || !withinBound(half))
        return QImage();
    reader.setScaledSize(half);
    return reader.read();
}

} // namespace

bool withinBound(const QSize& declared)
{
    return declared.width() > 0 && declared.height() > 0 && declared.width() <= kMaxSide
        && declared.height() <= kMaxSide && qint64(declared.width()) * declared.height() <= kMaxPixels;
}

QImage read(const QString& path)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kHeadBytes) : QByteArray();
    file.close();
    QImageReader reader(path);
    return readBounded(reader, head);
}

QImage fromData(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readBounded(reader, bytes.left(kHeadBytes));
}

} // namespace outsidepicture
