#pragma once
// Decoding of pictures that come from outside the client: chat pictures and
// their viewer, question, answer and detail pictures, course covers, tutors'
// avatars. A few bytes can declare a picture of billions of pixels, and a
// decoder allocates what the picture declares; so the declared size is read
// first, and a picture past the bound is not decoded at all. A refused
// picture comes back null, as one that does not decode. A JPEG photo of up
// to twice the bound's sides, as the larger phone cameras take, is decoded
// at half its size instead, which its decoder does at little cost.

#include <QImage>
#include <QSize>

class QByteArray;
class QString;

namespace outsidepicture {

// The largest picture decoded: a 24-megapixel camera's photo, about 96 MB
// once decoded to 32 bits a pixel.
constexpr qint64 kMaxPixels = 6000 * 4000;
// No side longer than this, whatever the other one: painting and scaling
// keep to sizes far below the coordinate limits of Qt's raster engine.
constexpr int kMaxSide = 16384;

bool withinBound(const QSize& declared);

// The picture in the file or the bytes; null when it does not decode, is of
// a kind other than JPEG, PNG, GIF or BMP, or declares a size past the bound
// (a JPEG: past twice the bound's sides).
QImage read(const QString& path);
QImage fromData(const QByteArray& bytes);

} // namespace outsidepicture
