#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vx {

// A 256-bit digest of some bytes, as 64 hex digits, that tells two contents apart: a file
// cut short, a byte changed, the old content of a file instead of the new. It is made for
// telling the program's own files apart, not for standing up to someone who forges content
// on purpose, and it runs at memory speed (four independent multiply-rotate lanes over
// 8-byte words, each lane then mixed with the others and the length), so that a save can
// afford to know every file it writes and replaces by its content.
QByteArray ContentDigest(QByteArrayView bytes);

}  // namespace vx
