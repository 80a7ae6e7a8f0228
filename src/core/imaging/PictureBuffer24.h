#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace vx {

class WriteStep;

// An in-memory 24-bit picture kept exactly as the pixel array of a bottom-up Windows bitmap:
// storage row r is picture row (height - 1 - r), pixel x of a row sits at bytes 3x (blue),
// 3x + 1 (green), 3x + 2 (red), and each row is padded to BytesPerScanLine() bytes. The pixels
// are one contiguous block whose address is handed out, so that the colouriser works on them
// in place. Its files (SavePicture) have a 40-byte information header and one zero colour
// entry before the rows.
//
// Picture coordinates of CopyFromPicture and PaintOnto run top-down (y = 0 is the top row),
// whatever the storage order. A buffer is never copied, only moved.
class PictureBuffer24 {
public:
    static constexpr int kHeaderBytes = 44;      // information header and colour entry
    static constexpr int kFileHeaderBytes = 14;  // "BM", file size, reserved, pixel offset
    static constexpr int kPixelOffset = kFileHeaderBytes + kHeaderBytes;  // 58

    PictureBuffer24() = default;
    PictureBuffer24(const PictureBuffer24&) = delete;
    PictureBuffer24& operator=(const PictureBuffer24&) = delete;
    PictureBuffer24(PictureBuffer24&&) = default;
    PictureBuffer24& operator=(PictureBuffer24&&) = default;

    // Replaces the content with a zero-filled picture of the given size. False, with the
    // buffer empty, when the size is not positive or the storage cannot be had. A size whose
    // row or storage length does not fit 32 signed bits fails with overflow (6).
    [[nodiscard]] bool Create(int width, int height);

    // Makes the buffer the size of the picture and copies the picture into it, converting its
    // pixels to 24 bits (alpha is dropped, colours stay as they are). Nothing is reported when
    // that cannot be done: the buffer is then empty.
    void CreateFromPicture(const QImage& picture);

    int Width() const { return width_; }    // kept after ClearUp
    int Height() const { return height_; }  // kept after ClearUp
    // The width times 3, rounded up to a multiple of 4.
    int BytesPerScanLine() const;
    // The first byte of the pixel storage (the bottom row), or null when the buffer is empty.
    std::uint8_t* Bits() { return bits_.get(); }
    const std::uint8_t* Bits() const { return bits_.get(); }
    bool IsEmpty() const { return !bits_; }
    // The number of bytes of the pixel storage (the header's image size); 0 when empty.
    std::int32_t StorageBytes() const { return bits_ ? storageBytes_ : 0; }
    // The 44 header bytes as they go into a file.
    std::array<std::uint8_t, kHeaderBytes> HeaderBytes() const;

    // Copies the rectangle (left, top, width x height) of the source picture to (0, 0) of the
    // buffer, unscaled; a negative width or height stands for the buffer's own. Only pixels
    // inside both pictures are copied; the others stay as they were.
    void CopyFromPicture(const QImage& source, int left = 0, int top = 0, int width = -1,
                         int height = -1);

    // Copies the buffer's rectangle at (fromLeft, fromTop) of size width x height to (left, top)
    // of the target, unscaled and clipped to both pictures; a negative width or height stands
    // for the buffer's own. Pixels outside the rectangle are untouched; a target that is not
    // of a 32-bit RGB format becomes Format_RGB32 first.
    void PaintOnto(QImage& target, int left = 0, int top = 0, int width = -1, int height = -1,
                   int fromLeft = 0, int fromTop = 0) const;

    // The buffer as a top-down 32-bit picture (Format_RGB32), for drawing; null when empty.
    QImage ToImage() const;

    // The file EncodeBitmap writes for ToImage(), made from the buffer's own rows, which already
    // have the layout of that file's pixels. Fails with 481 when the buffer is empty.
    QByteArray EncodedBitmap() const;

    // Writes the buffer as a bitmap file: the 14-byte file header, the 44 header bytes, then
    // the pixel storage as it is, from offset 58. The three blocks go through the program's
    // one writer (StageFile): the name is matched without regard to case and the file is
    // replaced atomically. True when every block was written in full; false after a failed or
    // short write, and then the old file (or none) is left as it was. Callers must treat
    // false as a failure. A file that cannot be opened (missing folder, read-only, a folder or
    // a link in the way, no access) fails with 17, the system's message text as description.
    // `step` writes each block (tests pass one that fails); null writes to the file.
    // `writeError`, when given, receives the classic number of a failed write (61 for a full
    // disk), 0 on success.
    [[nodiscard]] bool SavePicture(const QString& fileName, const WriteStep* step = nullptr,
                                   int* writeError = nullptr) const;

    // Releases the pixel storage. Width() and Height() keep their last values.
    void ClearUp();

private:
    // The headers of the buffer's file, the colour entry included (kPixelOffset bytes).
    QByteArray FileHeaders() const;

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> bits_;
    std::int32_t storageBytes_ = 0;
};

}  // namespace vx
