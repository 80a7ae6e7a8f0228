#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace vx {

// A 256-bit digest of some bytes, as 64 hex digits, that tells two contents apart: a file
// cut short, a byte changed, the old content of a file instead of the new. It is made for
// telling the program's own files apart, not for standing up to someone who forges content
// on purpose, and it runs at memory speed (four independent multiply-rotate lanes over
// 8-byte words, each lane then mixed with the others and the length), so that a save can
// afford to know every file it writes and replaces by its content.
QByteArray ContentDigest(QByteArrayView bytes);

// The same digest made piece by piece, for a file read through a small buffer: the pieces
// given to add() in order, however they are cut, have the digest of their bytes joined.
class ContentDigester {
public:
    ContentDigester();
    void add(QByteArrayView bytes);
    // The digest of everything added (ContentDigest of it).
    QByteArray digest() const;

private:
    std::array<std::uint64_t, 4> lanes_;
    std::array<unsigned char, 32> pending_{};  // the start of a block not yet complete
    std::uint64_t length_ = 0;
};

}  // namespace vx
