#include "HostilePictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace standin {

namespace {

void appendBig32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittle(QByteArray& out, quint32 value, int width)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, width);
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendPngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBig32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    appendBig32(out, crc32(typed));
}

// A small JPEG of three colours whose frame header says `size`.
QByteArray jpeg(const QSize& size, bool progressive)
{
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(tile);
    // The frame header: marker, length, precision, height, width.
    const int frame = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    qToBigEndian<quint16>(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

// A baseline JPEG whose first scan carries one colour of three: the others
// would follow in scans of their own.
QByteArray jpegScans(const QSize& size)
{
    QByteArray bytes = jpeg(size, false);
    const int scan = bytes.indexOf("\xFF\xDA");
    // Marker, length, the number of colours, then a selector and tables per colour.
    const QByteArray oneColour = QByteArray("\xFF\xDA\x00\x08\x01", 5) + bytes.mid(scan + 5, 2)
        + QByteArray("\x00\x3F\x00", 3);
    return bytes.left(scan) + oneColour + bytes.mid(scan + 2 + 12);
}

QByteArray png(const QSize& size)
{
    QByteArray header;
    appendBig32(header, quint32(size.width()));
    appendBig32(header, quint32(size.height()));
    header.append("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // Each row is its filter byte and its pixels, all zero; qCompress puts
    // the length in front of the zlib stream.
    const QByteArray rows(int(qint64(size.width() + 1) * size.height()), '\0');
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    appendPngChunk(out, "IHDR", header);
    appendPngChunk(out, "IDAT", qCompress(rows, 9).mid(4));
    appendPngChunk(out, "IEND", QByteArray());
    return out;
}

QByteArray gif(const QSize& screen, const QSize& frame)
{
    QByteArray out("GIF89a");
    appendLittle(out, quint32(screen.width()), 2);
    appendLittle(out, quint32(screen.height()), 2);
    out.append("\x80\x00\x00", 3);                 // a colour table of two entries
    out.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    out.append(",\x00\x00\x00\x00", 5);            // a frame at (0, 0)
    appendLittle(out, quint32(frame.width()), 2);
    appendLittle(out, quint32(frame.height()), 2);
    out.append("\x00\x02\x02\x4C\x01\x00;", 7);   // one pixel's codes, then the end
    return out;
}

QByteArray bmp(const QSize& size)
{
    QByteArray out("BM");
    appendLittle(out, 14 + 40 + 8 + 4, 4); // file size
    appendLittle(out, 0, 4);
    appendLittle(out, 14 + 40 + 8, 4);     // where the pixels start
    appendLittle(out, 40, 4);
    appendLittle(out, quint32(size.width()), 4);
    appendLittle(out, quint32(size.height()), 4);
    appendLittle(out, 1, 2);               // planes
    appendLittle(out, 8, 2);               // bits a pixel
    appendLittle(out, 1, 4);               // run-length coded, 8 bits
    appendLittle(out, 4, 4);
    appendLittle(out, 0, 4);
    appendLittle(out, 0, 4);
    appendLittle(out, 2, 4);               // colours used
    appendLittle(out, 0, 4);
    appendLittle(out, 0x000000, 4);
    appendLittle(out, 0xFFFFFF, 4);
    out.append("\x01\x01\x00\x01", 4);     // one pixel, then the end of the picture
    return out;
}

QByteArray svg(const QSize& size)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"blue\"/></svg>")
        .arg(size.width())
        .arg(size.height())
        .toUtf8();
}

} // namespace

QByteArray pictureDeclaring(const QString& kind, const QSize& size)
{
    if (kind == QLatin1String("jpeg"))
        return jpeg(size, false);
    if (kind == QLatin1String("progressiveJpeg"))
        return jpeg(size, true);
    if (kind == QLatin1String("jpegScans"))
        return jpegScans(size);
    if (kind == QLatin1String("png"))
        return png(size);
    if (kind == QLatin1String("gif"))
        return gif(size, QSize(1, 1));
    if (kind == QLatin1String("gifFrame"))
        return gif(QSize(0, 0), size);
    if (kind == QLatin1String("bmp"))
        return bmp(size);
    if (kind == QLatin1String("svg"))
        return svg(size);
    return QByteArray();
}

QSize sizePastPictureBound(const QString& kind)
{
    if (kind == QLatin1String("jpeg"))
        return QSize(10000, 10000);
    // Within twice the bound's sides, where a baseline JPEG decodes at half size.
    if (kind == QLatin1String("progressiveJpeg") || kind == QLatin1String("jpegScans"))
        return QSize(8000, 6000);
    return QSize(5000, 5000);
}

} // namespace standin
