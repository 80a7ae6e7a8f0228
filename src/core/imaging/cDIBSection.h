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
// 3x + 1 (green), 3x + 2 (red), and each row is padded to BytesPerScanLine() bytes. The
// 44 header bytes (the 40-byte information header and one zero colour entry) are kept in
// the byte form the file gets. The pixels are one contiguous block whose address is handed
// out, so that the colouriser works on them in place.
//
// Picture coordinates of LoadPictureBlt and PaintPicture run top-down (y = 0 is the top row),
// whatever the storage order. A buffer is never copied; callers hold it by reference.
class cDIBSection {
public:
    static constexpr int kHeaderBytes = 44;      // information header and colour entry
    static constexpr int kFileHeaderBytes = 14;  // "BM", file size, reserved, pixel offset
    static constexpr int kPixelOffset = kFileHeaderBytes + kHeaderBytes;  // 58

    cDIBSection() = default;
    ~cDIBSection() { ClearUp(); }
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // Replaces the content with a zero-filled picture of the given size. False, with the
    // buffer empty, when the size is not positive or the storage cannot be had. A size whose
    // row or storage length does not fit 32 signed bits fails with overflow (6).
    [[nodiscard]] bool Create(int lWidth, int lHeight);

    // Makes the buffer the size of the picture and copies the picture into it, converting its
    // pixels to 24 bits (alpha is dropped, colours stay as they are). Nothing is reported when
    // that cannot be done: the buffer is then empty.
    void CreateFromPicture(const QImage& picThis);

    int Width() const;   // the header's width; kept after ClearUp
    int Height() const;  // the header's height; kept after ClearUp
    // The width times 3, rounded up to a multiple of 4.
    int BytesPerScanLine() const;
    // The first byte of the pixel storage (the bottom row), or null when the buffer is empty.
    std::uint8_t* DIBSectionBitsPtr() { return bits_.get(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return bits_.get(); }
    bool IsEmpty() const { return !bits_; }
    // The number of bytes of the pixel storage (the header's image size); 0 when empty.
    std::int32_t StorageBytes() const { return bits_ ? storageBytes_ : 0; }
    // The 44 header bytes as they go into a file.
    const std::array<std::uint8_t, kHeaderBytes>& HeaderBytes() const { return header_; }

    // Copies the rectangle (lSrcLeft, lSrcTop, lSrcWidth x lSrcHeight) of the source picture
    // to (0, 0) of the buffer, unscaled; a negative width or height stands for the buffer's
    // own. Only pixels inside both pictures are copied; the others stay as they were.
    void LoadPictureBlt(const QImage& source, int lSrcLeft = 0, int lSrcTop = 0, int lSrcWidth = -1,
                        int lSrcHeight = -1);

    // Copies the buffer's rectangle at (lSrcLeft, lSrcTop) of size lDestWidth x lDestHeight to
    // (lDestLeft, lDestTop) of the target, unscaled and clipped to both pictures; a negative
    // width or height stands for the buffer's own. Pixels outside the rectangle are untouched;
    // a target that is not of a 32-bit RGB format becomes Format_RGB32 first.
    void PaintPicture(QImage& target, int lDestLeft = 0, int lDestTop = 0, int lDestWidth = -1,
                      int lDestHeight = -1, int lSrcLeft = 0, int lSrcTop = 0) const;

    // The buffer as a top-down 32-bit picture (Format_RGB32), for drawing; null when empty.
    QImage ToImage() const;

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
    [[nodiscard]] bool SavePicture(const QString& sFileName, const WriteStep* step = nullptr,
                                   int* writeError = nullptr) const;

    // Releases the pixel storage. Width() and Height() keep their last values.
    void ClearUp();

private:
    bool CreateDIB(int lWidth, int lHeight);

    std::array<std::uint8_t, kHeaderBytes> header_{};
    std::unique_ptr<std::uint8_t[]> bits_;
    std::int32_t storageBytes_ = 0;
};

}  // namespace vx
