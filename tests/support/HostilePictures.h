#pragma once
// Pictures from a hostile server: each declares a size of the sender's choice
// in a few bytes (a few dozen kilobytes for PNG, whose data must be complete),
// and a decoder that believes the header allocates and fills the whole
// picture. They decode as pictures of that size where nothing bounds them.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace standin {

// "jpeg": a JPEG whose frame header says `size` and whose data ends at once.
// "progressiveJpeg": the same, progressive.
// "jpegScans": the same, whose colours come in scans of their own.
// "png": a grey PNG of `size`, all black, deflated.
// "gif": a GIF whose logical screen says `size`, around a frame of one pixel.
// "gifFrame": a GIF without a screen size, whose one frame says `size`.
// "bmp": a run-length coded BMP that ends after its first pixel.
// "svg": a drawing of `size` (a kind that names files to draw).
QByteArray pictureDeclaring(const QString& kind, const QSize& size);

// A size the client decodes no picture from outside at: past its bound of 24
// megapixels, and for a JPEG, which it decodes at half size up to four times
// that, past 96; for a JPEG that does not decode in one pass (progressive, or
// in scans per colour), which counts at full size, 48.
QSize sizePastPictureBound(const QString& kind);

} // namespace standin
