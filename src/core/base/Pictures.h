#pragma once

#include "base/BitmapCodec.h"
#include "base/FileSystem.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vx {

// The width and height of a picture file without decoding its pixels. Windows bitmaps
// (".bmp", ".bm2", "temp.dat") are measured by MeasureBitmap (BitmapCodec.h): a size is
// answered exactly when LoadPicture decodes the file, at that size. Other formats are asked
// of Qt's reader. Fails with 53 when the file is missing or no regular file and 481 when it
// is not a picture.
QSize PictureSize(const QString& path);

// The same for the file `name` of an open folder, the name taken as spelled (FolderFiles).
// `start`, when given, is what FolderFiles::read(name, kBitmapHeaderBytes) gave for a bitmap,
// read already; the rest of the file is read only when the measuring needs it.
QSize PictureSize(const FolderFiles& folder, const QString& name, const FileBytes* start = nullptr);

// Decodes a picture from the bytes of a file called `name` (whose extension tells the format):
// a bitmap always as a bitmap, whatever its content looks like (DecodeBitmap), a JPEG or an
// icon through Qt's readers. The result is 32-bit RGB, an icon with transparent pixels 32-bit
// ARGB so that they stay transparent. Fails with 481 when the bytes are no such picture.
QImage DecodePicture(const QByteArray& bytes, const QString& name);

// Reads a regular file without blocking (ReadRegularFile) and decodes it (DecodePicture). An
// empty path gives an empty (null) picture, the way an empty name loads no picture. Fails with
// 53 when the file is missing and 481 when it cannot be read as a picture.
QImage LoadPicture(const QString& path);

// The bytes of a bitmap file at most `maxBytes` long, to copy it as it is: its length is looked
// at first, and a longer file fails with 481 (invalid picture) unread. Fails as
// ReadRegularFile does otherwise.
QByteArray ReadBitmapFile(const QString& path, std::uint64_t maxBytes);

// Reads a picture as LoadPicture does, with the same checks, and keeps only the rectangles
// `areas` of it: of an uncompressed bitmap only the header and the rows the areas cross are
// read, and only the areas decoded (DecodeBitmapPartsFrom); an RLE bitmap is read whole and
// only the areas kept (DecodeBitmapParts); any other picture is decoded whole and cut. An empty
// path gives no size (QSize()) and no parts.
BitmapParts LoadPictureParts(const QString& path, std::span<const QRect> areas);

// CopyRect(picture, parts.parts[i].area, target, to) for the picture `parts` were loaded from,
// with the same clipping and the same failure (481) when there was no picture.
void CopyPart(const BitmapParts& parts, std::size_t i, QImage& target, QPoint to);

// A bitmap's file bytes for a picture (uncompressed, 24 bits per pixel).
QByteArray EncodeBitmap(const QImage& image);

// Copies a rectangle of one picture to a position of another, unscaled, clipping whatever
// falls outside either. A missing (null) picture fails with 481 (invalid picture).
void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to);

// A picture of the given size showing only black.
QImage BlackImage(int width, int height);

}  // namespace vx
