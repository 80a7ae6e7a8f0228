#pragma once

#include "base/AppState.h"
#include "imaging/cDIBSection.h"

#include <QByteArray>
#include <QString>

#include <QImage>

namespace vx {

// Recolours a picture with one slot's colouring, the way the saves do it: the picture goes
// into SourceImage, GrayThreshold takes the slot's grayDif and the Colouriser its hue and
// saturation, Process writes ResultImage, and the result comes back as a picture.
//
// The hand-over happens in memory. A bitmap file of the picture, read back, holds exactly the
// picture's pixels (24 bits, no loss either way), so the result is pixel for pixel what the
// round trip through a working bitmap file would give, and a file saved from it is byte for
// byte the same. Fails with 481 for an empty picture and 7 when the buffers cannot be had.
QImage RecolourCycle(AppState& app, const QImage& picture, const SlotRecord& colouring);

// The same cycle, leaving the result in ResultImage only (for a picture that is written out
// and not drawn again).
void RecolourIntoResult(AppState& app, const QImage& picture, const SlotRecord& colouring);

// RecolourIntoResult for the picture of a bitmap file's bytes. A plain bottom-up 24-bit bitmap
// (the kind the program writes) goes into SourceImage row for row, as its rows already have
// the buffer's layout; any other file is decoded by the picture loader from `path`, where the
// same bytes lie. The result is the same either way.
void RecolourBitmapIntoResult(AppState& app, const QByteArray& file, const QString& path,
                              const SlotRecord& colouring);

// The file a picture canvas saves for the buffer's picture (the bytes EncodeBitmap gives for
// it), made from the buffer's own rows, which already have the layout of that file's pixels.
QByteArray CanvasBitmapOf(const cDIBSection& buffer);

}  // namespace vx
