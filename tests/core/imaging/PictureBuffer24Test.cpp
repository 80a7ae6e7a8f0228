/*
 * Checks the buffer that keeps a picture as bottom-up rows of blue, green and red bytes, each row
 * padded to a multiple of four. Patterned pictures go in, and the storage, header, copies,
 * paintings and saved files are compared with results worked out here pixel by pixel. The saving
 * tests also look at the folder afterwards, since a refused or failed save must leave the old file
 * and no other trace. The last tests have Qt, Pillow and ImageMagick read a saved file back.
 */
#include "imaging/PictureBuffer24.h"

#include "Fixtures.h"
#include "base/AtomicWriter.h"
#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace vx::test {
namespace {

// A picture whose pixels all differ from their neighbours, so that a shifted, flipped or
// swapped copy shows.
QImage Pattern(int width, int height, int seed = 0) {
    // Each channel steps differently along x and y, modulo 256: with seed 0, pixel (1, 0) is
    // 37,5,3 and (0, 1) is 11,91,7. Another seed moves all three channels, so two patterns of one
    // size can be told apart.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + y * 11 + seed) & 255, (x * 5 + y * 91 + seed * 3) & 255,
                                (x * 3 + y * 7 + x * y + seed * 7) & 255));
    return image;
}

// The pixel array of a bottom-up 24-bit bitmap of the picture, padding zero.
QByteArray BitmapRows(const QImage& image) {
    // Rounds the row up to a multiple of 4: for a width of 37, (111 + 3) / 4 * 4 = 112, and for 4,
    // (12 + 3) / 4 * 4 = 12.
    const int scanLine = (image.width() * 3 + 3) / 4 * 4;
    QByteArray bytes(scanLine * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The top row of the image goes to the last row of the array, and the image's bottom
            // row comes first.
            char* p = bytes.data() + (image.height() - 1 - y) * scanLine + 3 * x;
            p[0] = static_cast<char>(qBlue(pixel));
            p[1] = static_cast<char>(qGreen(pixel));
            p[2] = static_cast<char>(qRed(pixel));
        }
    return bytes;
}

// Includes the padding, so equality with BitmapRows also demands that the padding is zero.
QByteArray Storage(const PictureBuffer24& buffer) {
    return QByteArray(reinterpret_cast<const char*>(buffer.Bits()), buffer.StorageBytes());
}

// Reads four bytes with the lowest first, starting from the highest: 6A 0F 00 00 gives 3946. The
// cast stops a byte of 128 or more from being extended with its sign and setting the upper bits.
// offset + 3 must lie within the array.
quint32 U32At(const QByteArray& bytes, int offset) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Hidden entries are listed too, so a temporary file left behind by a save would show whatever its
// name.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(PictureBuffer24, KeepsPicturesAsBottomUpBitmapRows) {
    struct Case {
        int width, height, scanLine;
    };
    // The widths cover one, two and three bytes of padding and none: 3 becomes 4, 6 becomes 8, 9
    // becomes 12, while 108 and 1080 stay.
    for (const Case c :
         {Case{1, 3, 4}, Case{2, 2, 8}, Case{3, 4, 12}, Case{36, 36, 108}, Case{360, 5, 1080}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QImage picture = Pattern(c.width, c.height);
        PictureBuffer24 buffer;
        buffer.CreateFromPicture(picture);
        EXPECT_EQ(buffer.Width(), c.width);
        EXPECT_EQ(buffer.Height(), c.height);
        EXPECT_EQ(buffer.BytesPerScanLine(), c.scanLine);
        ASSERT_NE(buffer.Bits(), nullptr);
        EXPECT_EQ(Storage(buffer), BitmapRows(picture));
        EXPECT_EQ(buffer.ToImage(), picture);

        const std::array<std::uint8_t, 44>& header = buffer.HeaderBytes();
        const QByteArray headerBytes(reinterpret_cast<const char*>(header.data()), 44);
        EXPECT_EQ(U32At(headerBytes, 0), 40u);
        EXPECT_EQ(U32At(headerBytes, 4), quint32(c.width));
        // A positive height is how a bitmap header says that its rows run from the bottom up.
        EXPECT_EQ(U32At(headerBytes, 8), quint32(c.height));
        EXPECT_EQ(U32At(headerBytes, 12), 1u | 24u << 16);  // planes, bits per pixel
        // The image size counts the padding: 3 x 4 pixels take 12 * 4 = 48 bytes, not 36.
        EXPECT_EQ(U32At(headerBytes, 20), quint32(c.scanLine * c.height));
        // Among these, offset 16 is the compression field, where 0 means uncompressed, and 40 is
        // the four bytes that follow the 40-byte header.
        for (int offset : {16, 24, 28, 32, 36, 40})
            EXPECT_EQ(U32At(headerBytes, offset), 0u) << offset;
    }
}

TEST(PictureBuffer24, CreateReplacesTheContentOrLeavesTheBufferEmpty) {
    PictureBuffer24 buffer;
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.Bits(), nullptr);
    // Puts a picture in first, so that Create has old content and an old size to replace.
    buffer.CreateFromPicture(Pattern(5, 4));

    ASSERT_TRUE(buffer.Create(7, 3));
    EXPECT_EQ(buffer.Width(), 7);
    EXPECT_EQ(buffer.Height(), 3);
    // Seven pixels are 21 bytes, padded to rows of 24.
    EXPECT_EQ(Storage(buffer), QByteArray(24 * 3, '\0'));  // a new, zero-filled block

    // A refused size returns false without an error, and the content held before is gone: the
    // first pass drops the 7 x 3 block made above.
    for (auto [width, height] : {std::pair{0, 5}, {5, 0}, {-1, 3}, {3, -1}}) {
        EXPECT_FALSE(buffer.Create(width, height)) << width << "x" << height;
        EXPECT_TRUE(buffer.IsEmpty());
    }

    // Rows or storage beyond 32 signed bits are an overflow, not a wrapped size.
    for (auto [width, height] : {std::pair{715827882, 1}, {36, 20000000}}) {
        // In the first case 715827882 * 3 = 2147483646 still fits 32 signed bits, but padding it
        // to a multiple of 4 does not. In the second the rows are just 108 bytes, but 108 *
        // 20000000 = 2160000000 is too much storage.
        try {
            static_cast<void>(buffer.Create(width, height));
            ADD_FAILURE() << width << "x" << height << " was made";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 6);
        }
        EXPECT_TRUE(buffer.IsEmpty());
    }

    buffer.CreateFromPicture(Pattern(4, 2));
    buffer.ClearUp();
    EXPECT_TRUE(buffer.IsEmpty());
    // The size outlives the pixels, so a positive width does not prove that there is storage;
    // IsEmpty has to be asked.
    EXPECT_EQ(buffer.Width(), 4);
    EXPECT_EQ(buffer.Height(), 2);

    buffer.CreateFromPicture(Pattern(4, 2));
    // A null image empties a filled buffer instead of leaving the former picture in place.
    buffer.CreateFromPicture(QImage());
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST(PictureBuffer24, TakesPicturesOfEveryFormatWithTheirColours) {
    QImage picture = Pattern(9, 5);
    // At most 256 colours, so that a palette holds them all.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x + y) % 3 == 0) picture.setPixel(x, y, qRgb(250, 10, 130));

    QImage withAlpha = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the top row gets alpha, from 0 to 240. ARGB32 keeps colours unmultiplied, so even the
    // fully transparent pixel still has its colour, and the buffer must take that without
    // blending.
    for (int x = 0; x < withAlpha.width(); ++x) {
        const QRgb pixel = withAlpha.pixel(x, 0);
        withAlpha.setPixel(x, 0, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), x * 30));
    }
    QImage gray(9, 5, QImage::Format_Grayscale8);
    // The largest level is 8 * 29 + 4 = 236, so no value wraps.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) gray.setPixel(x, y, qRgb(x * 29 + y, x * 29 + y, x * 29 + y));

    struct Case {
        const char* name;
        QImage image;
        QImage colours;
    };
    // The conversions used here keep the colours exactly: picture is opaque, so premultiplying
    // changes nothing, and AvoidDither keeps the palette version from mixing neighbouring colours.
    const Case cases[] = {
        {"RGB32", picture, picture},
        {"ARGB32 with alpha", withAlpha, picture},
        {"ARGB32 premultiplied", picture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
         picture},
        {"RGB888", picture.convertToFormat(QImage::Format_RGB888), picture},
        {"BGR888", picture.convertToFormat(QImage::Format_BGR888), picture},
        {"Indexed8", picture.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither), picture},
        {"RGBA64", picture.convertToFormat(QImage::Format_RGBA64), picture},
        {"Grayscale8", gray, gray.convertToFormat(QImage::Format_RGB32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBuffer24 buffer;
        buffer.CreateFromPicture(c.image);
        EXPECT_EQ(Storage(buffer), BitmapRows(c.colours));
    }
}

// Source pixel (x, y) of a copy, or `outside` where the copy does not reach.
struct Rect {
    int left, top, width, height;
    bool contains(int x, int y) const {
        // The right and bottom edges are excluded, so a width or height of 0 contains no point.
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

TEST(PictureBuffer24, CopyFromPictureCopiesAClippedRectangleToTheCorner) {
    const QImage source = Pattern(10, 8, 1);
    const QImage before = Pattern(5, 4, 2);
    struct Case {
        int left, top, width, height;
    };
    // A negative width or height means the buffer's own, 5 or 4. From 3,2 the copy is complete;
    // from -1,-2 column 0 and rows 0 and 1 have no source pixel; from 7,6 only 3 x 2 pixels remain
    // in the 10 x 8 source; 20 x 20 is cut to the buffer; and 11,0 lies outside the source, so
    // nothing is copied.
    for (const Case c : {Case{3, 2, -1, -1}, Case{-1, -2, 3, -1}, Case{7, 6, -1, 2},
                         Case{0, 0, 20, 20}, Case{11, 0, -1, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "," << c.top << " " << c.width << "x" << c.height);
        PictureBuffer24 buffer;
        // Starts from another pattern, so pixels outside the copy must keep its colours rather
        // than turn black.
        buffer.CreateFromPicture(before);
        buffer.CopyFromPicture(source, c.left, c.top, c.width, c.height);
        const Rect reach{0, 0, c.width < 0 ? 5 : c.width, c.height < 0 ? 4 : c.height};
        QImage expected = before;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                if (reach.contains(x, y) && source.rect().contains(c.left + x, c.top + y))
                    expected.setPixel(x, y, source.pixel(c.left + x, c.top + y));
        EXPECT_EQ(buffer.ToImage(), expected);
    }
}

TEST(PictureBuffer24, PaintOntoDrawsUnscaledAndClipped) {
    PictureBuffer24 buffer;
    const QImage picture = Pattern(5, 4, 3);
    buffer.CreateFromPicture(picture);
    const QImage background = Pattern(7, 6, 4);
    struct Case {
        int destLeft, destTop, width, height, srcLeft, srcTop;
    };
    // The cases put the destination inside, across the right and bottom edges, above the top and
    // left of the target. In the last one the source starts at -1,-1, so target pixel (1, 1) gets
    // picture pixel (0, 0), and row 0 and column 0 keep the background.
    for (const Case c :
         {Case{0, 0, -1, -1, 0, 0}, Case{2, 3, -1, -1, 0, 0}, Case{4, -1, 3, 3, 1, 0},
          Case{-2, 1, -1, 2, 1, 1}, Case{0, 0, 9, 9, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.destLeft << "," << c.destTop << " " << c.width << "x"
                                        << c.height << " from " << c.srcLeft << "," << c.srcTop);
        QImage target = background;
        buffer.PaintOnto(target, c.destLeft, c.destTop, c.width, c.height, c.srcLeft, c.srcTop);
        const Rect reach{c.destLeft, c.destTop, c.width < 0 ? 5 : c.width,
                         c.height < 0 ? 4 : c.height};
        QImage expected = background;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                // Inverts the offset: for a target pixel it finds the picture pixel that lands
                // there, at the same scale.
                const int sx = x - c.destLeft + c.srcLeft;
                const int sy = y - c.destTop + c.srcTop;
                if (reach.contains(x, y) && picture.rect().contains(sx, sy))
                    expected.setPixel(x, y, picture.pixel(sx, sy));
            }
        EXPECT_EQ(target, expected);
    }

    // A target of another format is drawn into all the same.
    QImage packed = background.convertToFormat(QImage::Format_RGB888);
    // With the defaults the whole picture is drawn at the top left corner.
    buffer.PaintOnto(packed);
    EXPECT_EQ(packed.copy(0, 0, 5, 4).convertToFormat(QImage::Format_RGB32), picture);
}

TEST(PictureBuffer24, SavePictureWritesTheBitmapFileLayout) {
    QTemporaryDir dir;
    struct Case {
        int width, height, fileSize;
    };
    // A file is 58 bytes plus the padded rows: 58 + 108 * 36 = 3946, and for 3 x 2, 58 + 12 * 2 =
    // 82.
    for (const Case c :
         {Case{36, 36, 3946}, Case{360, 144, 155578}, Case{1, 1, 62}, Case{3, 2, 82}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QImage picture = Pattern(c.width, c.height);
        PictureBuffer24 buffer;
        buffer.CreateFromPicture(picture);
        // All cases save to the same path, and the sizes fall from 155578 to 62, so bytes left
        // over from a longer file would show.
        const QString path = dir.filePath(QStringLiteral("temp.dat"));
        ASSERT_TRUE(buffer.SavePicture(path));

        const QByteArray bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), c.fileSize);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(U32At(bytes, 2), quint32(c.fileSize));
        EXPECT_EQ(U32At(bytes, 6), 0u);
        // The pixels start after the 14-byte file header and the 44-byte block, 14 + 44 = 58.
        EXPECT_EQ(U32At(bytes, 10), 58u);
        EXPECT_EQ(bytes.mid(14, 44),
                  QByteArray(reinterpret_cast<const char*>(buffer.HeaderBytes().data()), 44));
        EXPECT_EQ(U32At(bytes, 54), 0u);
        EXPECT_EQ(bytes.mid(58), BitmapRows(picture));
    }
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("temp.dat")});
}

TEST(PictureBuffer24, SavePictureReplacesTheFileOfAnyCaseCompletely) {
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("temp.dat"));
    // Longer than the 3946 bytes that replace it, so overwriting without shortening the file would
    // fail the size check.
    WriteBytes(old, QByteArray(100000, 'x'));
    PictureBuffer24 buffer;
    buffer.CreateFromPicture(Pattern(36, 36));
    ASSERT_TRUE(buffer.SavePicture(dir.filePath(QStringLiteral("Temp.dat"))));
    // The save finds the file whatever the case of its name and keeps the spelling already on
    // disk; a second file must not appear, even where names are case sensitive.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("temp.dat")});
    EXPECT_EQ(ReadBytes(old).size(), 3946);
}

TEST(PictureBuffer24, SavePictureThatCannotOpenTheFileRaises17) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("locked.bmp"));
    WriteBytes(readOnly, QByteArray("old"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));

    struct Case {
        QString path;
        QString description;
    };
    // A symbolic link is not written through, wherever it points.
    const QString victim = dir.filePath(QStringLiteral("victim.bmp"));
    // The link leads here; its bytes are compared at the end to show that the save did not follow
    // the link.
    WriteBytes(victim, QByteArray("keep"));
#ifndef _WIN32
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("link.dat"))));
#endif
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing/temp.dat")),
         QStringLiteral("No such file or directory")},
#ifndef _WIN32
        // Windows: Qt's links are shortcut files, and symbolic ones need a privilege.
        {dir.filePath(QStringLiteral("link.dat")),
         QStringLiteral("Too many levels of symbolic links")},
#endif
        {dir.filePath(QStringLiteral("LOCKED.bmp")), QStringLiteral("Permission denied")},
        {dir.filePath(QStringLiteral("folder.bmp")), QStringLiteral("Is a directory")},
    };
    PictureBuffer24 buffer;
    // The buffer holds a picture, so the failures come from the paths; an empty buffer would
    // return false without an error.
    buffer.CreateFromPicture(Pattern(36, 36));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            static_cast<void>(buffer.SavePicture(c.path));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 17);
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.source(), QStringLiteral("core_tests.cDIBSection"));
        }
    }
    // The refused saves must leave the old contents alone, and the lists below show that no
    // temporary file stays behind, not even inside the folder.
    EXPECT_EQ(ReadBytes(readOnly), QByteArray("old"));
    EXPECT_EQ(ReadBytes(victim), QByteArray("keep"));
#ifdef _WIN32
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{QStringLiteral("folder.bmp"), QStringLiteral("locked.bmp"),
                           QStringLiteral("victim.bmp")}));
    EXPECT_TRUE(Entries(dir.filePath(QStringLiteral("folder.bmp"))).isEmpty());
    // Comes after the last check, so it hides no failure and merely reports that the link case was
    // left out.
    GTEST_SKIP() << "the other cases passed; the link's needs a symbolic link, which Windows "
                    "makes only with a privilege (Qt's links are shortcut files)";
#else
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{QStringLiteral("folder.bmp"), QStringLiteral("link.dat"),
                           QStringLiteral("locked.bmp"), QStringLiteral("victim.bmp")}));
    EXPECT_TRUE(Entries(dir.filePath(QStringLiteral("folder.bmp"))).isEmpty());
#endif
}

// Writes blocks in full until the one numbered `failAt` (from 0), which is cut short or
// fails outright, the way a full disk does.
class FullDisk : public WriteStep {
public:
    // failAt is the number of blocks that still succeed, so 0 makes the very first one fail.
    FullDisk(int failAt, bool outright) : blocksLeft_(failAt), outright_(outright) {}
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        // Counts down on each call. With failAt 1 the first block passes and leaves 0; the second
        // fails, and so do later ones, as the count is then negative.
        if (blocksLeft_-- > 0) return file.write(data, size);
        if (outright_) return -1;
        // Really writes half of the block and returns that smaller count, so the caller has to
        // compare the count with the size and not just look for -1.
        return file.write(data, size / 2);
    }

private:
    // Mutable because write is const. The count is used up by one save, so each save needs an
    // object of its own.
    mutable int blocksLeft_;
    bool outright_;
};

TEST(PictureBuffer24, AFailedOrShortWriteReturnsFalseAndKeepsTheOldFile) {
    PictureBuffer24 buffer;
    buffer.CreateFromPicture(Pattern(36, 36));
    // Failing at block 2 must still spoil the save, so a picture file takes at least three writes.
    for (int failAt = 0; failAt < 3; ++failAt)
        for (bool outright : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "block " << failAt << (outright ? " fails" : " is cut short"));
            QTemporaryDir dir;
            const QString old = dir.filePath(QStringLiteral("Ships.bm2"));
            // Differs from the 3946 new bytes in both size and content, so a partly replaced file
            // cannot pass for the old one.
            const QByteArray oldBytes = QByteArray(5000, 'o');
            WriteBytes(old, oldBytes);
            {
                const FullDisk full(failAt, outright);
                int failure = 0;
                EXPECT_FALSE(
                    buffer.SavePicture(dir.filePath(QStringLiteral("ships.bm2")), &full, &failure));
                EXPECT_EQ(failure, 61) << "a full disk";
                // The second save goes to a name that does not exist yet; it must leave no file at
                // all, which the list of entries below confirms.
                const FullDisk fullAgain(failAt, outright);
                EXPECT_FALSE(
                    buffer.SavePicture(dir.filePath(QStringLiteral("new.bmp")), &fullAgain));
            }
            EXPECT_EQ(ReadBytes(old), oldBytes);
            EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("Ships.bm2")});
        }

    // An empty buffer has nothing to write: false, and the old file stays.
    QTemporaryDir dir;
    WriteBytes(dir.filePath(QStringLiteral("temp.dat")), QByteArray("old"));
    PictureBuffer24 empty;
    EXPECT_FALSE(empty.SavePicture(dir.filePath(QStringLiteral("temp.dat"))));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("temp.dat"))), QByteArray("old"));
}

// --- Reading the written file back with other readers ---

// The picture of a binary PPM ("P6") file, or a null picture.
QImage FromPpm(const QByteArray& bytes) {
    // If loading fails the image stays null, and converting a null image gives a null one, so the
    // caller's comparison fails rather than crashes.
    QImage image;
    image.loadFromData(bytes, "PPM");
    return image.convertToFormat(QImage::Format_RGB32);
}

// For a program already known to be there: a failed start, 30 seconds without an end, a crash or a
// non-zero exit code is recorded as a test failure with the program's error output. The empty
// result then becomes a null picture in FromPpm.
QByteArray OutputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The quiet counterpart of OutputOf, used to probe for a program: failure is only returned, so the
// caller can skip the test. The output is handed over even when the exit code is not zero.
bool Succeeds(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    if (!QFileInfo(program).isExecutable()) return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return false;
    if (output) *output = process.readAllStandardOutput();
    return process.exitCode() == 0;
}

// Saves one picture before each test, so the readers below start from the same file and compare
// with the same pixels. The temporary folder removes itself and the file when the fixture is
// destroyed.
class SavedBitmap : public testing::Test {
protected:
    void SetUp() override {
        // Odd width: every row carries one byte of padding; distinct top and bottom rows.
        picture = Pattern(37, 19, 5);
        PictureBuffer24 buffer;
        buffer.CreateFromPicture(picture);
        path = dir.filePath(QStringLiteral("saved.bmp"));
        // A fatal failure in SetUp keeps the test body from running, so no reader is given a file
        // that was not saved.
        ASSERT_TRUE(buffer.SavePicture(path));
    }
    QTemporaryDir dir;
    QImage picture;
    QString path;
};

TEST_F(SavedBitmap, ReadsBackInQtsReader) {
    // Naming the format keeps Qt from choosing a reader by other means.
    QImageReader reader(path, "bmp");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(SavedBitmap, ReadsBackInPillow) {
    const QString python = QStringLiteral("/usr/bin/python3");
    // Importing the module is the probe: Python may be present without Pillow, and the test is
    // then skipped, not failed.
    if (!Succeeds(python, {QStringLiteral("-c"), QStringLiteral("import PIL.Image")}))
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3 (Debian package python3-pil)";
    const QByteArray ppm =
        OutputOf(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, PIL.Image\n"
                                         "PIL.Image.open(sys.argv[1]).convert('RGB')"
                                         ".save(sys.stdout.buffer, 'PPM')"),
                          path});
    // The path was passed as an argument, sys.argv[1], and not pasted into the script, so its
    // characters need no quoting.
    EXPECT_EQ(FromPpm(ppm), picture);
}

TEST_F(SavedBitmap, ReadsBackInImageMagick) {
    // /usr/bin/convert explicitly: another program of that name may come first on the path.
    const QString convert = QStringLiteral("/usr/bin/convert");
    QByteArray version;
    // The version text is checked too, since the file existing and running does not show which
    // program it is.
    if (!Succeeds(convert, {QStringLiteral("-version")}, &version) ||
        !version.contains("ImageMagick"))
        GTEST_SKIP()
            << "ImageMagick is not installed as /usr/bin/convert (Debian package imagemagick)";
    // The bmp: prefix fixes the input format whatever the file's name, the depth of 8 gives one
    // byte per channel, and ppm:- sends the picture to standard output.
    const QByteArray ppm =
        OutputOf(convert, {QStringLiteral("bmp:") + path, QStringLiteral("-depth"),
                           QStringLiteral("8"), QStringLiteral("ppm:-")});
    EXPECT_EQ(FromPpm(ppm), picture);
}

}  // namespace
}  // namespace vx::test
