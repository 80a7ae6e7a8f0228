#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace vx {

// Our own cap on the pixels one picture may hold: a ship picture needs well under this.
inline constexpr long long kMaxPictureBytes = 64ll * 1024 * 1024;

// The width and height of a picture file without decoding its pixels. Windows bitmaps
// (".bmp", ".bm2", "temp.dat") are measured from their fixed header fields, which are also
// checked the way the decoder would check them; other formats are asked of Qt's reader.
// Fails with 53 when the file is missing and 481 when it is not a picture.
QSize PictureSize(const QString& path);

// The size a Windows bitmap's fixed header fields give, from the file's first bytes (34 are
// enough) and its length; the fields are checked as the decoder would check them, and a
// file too short for its uncompressed rows is refused. Fails with 481.
struct BitmapHeader {
    int width = 0;
    int height = 0;  // always positive; top-down files are measured the same
};
BitmapHeader ParseBitmapHeader(QByteArrayView firstBytes, qint64 fileSize);

// Loads a picture as 32-bit RGB (an icon with transparent pixels as 32-bit ARGB, keeping
// them transparent). An empty path gives an empty (null) picture, the way an
// empty name loads no picture. A bitmap is always decoded as a bitmap, whatever its
// content looks like, into a zero-filled image of its header's size; a file too short for
// its pixels, or too large for our cap, is refused before decoding. Fails with 53 when the
// file is missing and 481 when it cannot be read as a picture.
QImage LoadPicture(const QString& path);

// A bitmap's file bytes for a picture (uncompressed, 24 bits per pixel).
QByteArray EncodeBitmap(const QImage& image);

// Copies a rectangle of one picture to a position of another, unscaled, clipping whatever
// falls outside either. A missing (null) picture fails with 481 (invalid picture).
void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to);

// A picture of the given size showing only black.
QImage BlackImage(int width, int height);

}  // namespace vx
