#include "BitmapSamples.h"
#include "Fixtures.h"
#include "base/Error.h"
#include "base/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vx::test {
namespace {

// Raw bitmap bytes with a chosen header, for the cases Qt's own writer never produces.
struct BmpSpec {
    int infoSize = 40;
    int width = 4;
    int height = 3;  // negative: rows stored top-down
    int bitCount = 24;
    int compression = 0;
    int planes = 1;
    qint64 pixelBytes = -1;  // -1: exactly what the rows need
};

void Put16(QByteArray& b, int at, int v) {
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data() + at);
}
void Put32(QByteArray& b, int at, qint64 v) {
    qToLittleEndian<quint32>(static_cast<quint32>(v), b.data() + at);
}

QByteArray BmpBytes(const BmpSpec& s) {
    const int paletteEntries = s.bitCount <= 8 ? (1 << s.bitCount) : 0;
    const int paletteSize = paletteEntries * (s.infoSize == 12 ? 3 : 4);
    const int masks = s.compression == 3 && s.infoSize == 40 ? 12 : 0;
    const int offBits = 14 + s.infoSize + masks + paletteSize;
    const qint64 stride = (qint64(s.width) * s.bitCount + 31) / 32 * 4;
    const qint64 pixels = s.pixelBytes >= 0 ? s.pixelBytes : stride * std::abs(s.height);
    QByteArray b(static_cast<qsizetype>(offBits + pixels), '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, b.size());
    Put32(b, 10, offBits);
    Put32(b, 14, s.infoSize);
    if (s.infoSize == 12) {
        Put16(b, 18, s.width);
        Put16(b, 20, s.height);
        Put16(b, 22, s.planes);
        Put16(b, 24, s.bitCount);
    } else {
        Put32(b, 18, s.width);
        Put32(b, 22, s.height);
        Put16(b, 26, s.planes);
        Put16(b, 28, s.bitCount);
        Put32(b, 30, s.compression);
        if (masks) {
            Put32(b, 54, s.bitCount == 16 ? 0x7C00 : 0xFF0000);
            Put32(b, 58, s.bitCount == 16 ? 0x03E0 : 0x00FF00);
            Put32(b, 62, s.bitCount == 16 ? 0x001F : 0x0000FF);
        }
    }
    for (int i = 0; i < paletteEntries; ++i)
        b[offBits - paletteSize + i * (s.infoSize == 12 ? 3 : 4)] = char(i);
    for (qint64 i = offBits; i < b.size(); ++i) b[static_cast<qsizetype>(i)] = char(0x40 + i % 61);
    return b;
}

class PicturesTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.file(name);
        WriteBytes(path, bytes);
        return path;
    }
};

// The size test reads the header itself; whatever it accepts Qt must decode at the same
// size, and whatever Qt refuses it must refuse too.
TEST_F(PicturesTest, HeaderSizeAgreesWithQtDecoder) {
    const std::vector<BmpSpec> cases = {
        {40, 36, 36, 24},  {40, 360, 1152, 8}, {40, 5, -7, 24},   {12, 9, 4, 24},
        {12, 9, 4, 8},     {108, 6, 2, 32},    {124, 3, 3, 24},   {40, 7, 3, 1},
        {40, 7, 3, 4},     {40, 8, 2, 16, 3},  {40, 4, 4, 32, 3}, {40, 4, 3, 24, 0, 2},
        {40, 4, 3, 23},    {40, 0, 3, 24},     {40, 4, 0, 24},    {41, 4, 3, 24},
        {40, 4, 3, 24, 5}, {40, 4, 3, 24, 1},
    };
    for (const BmpSpec& spec : cases) {
        SCOPED_TRACE(testing::Message() << "info " << spec.infoSize << " " << spec.width << "x"
                                        << spec.height << " bpp " << spec.bitCount << " comp "
                                        << spec.compression << " planes " << spec.planes);
        static int n = 0;
        const QString path = write(QStringLiteral("case%1.bmp").arg(n++), BmpBytes(spec));
        QImageReader reader(path, "bmp");
        const QImage decoded = reader.read();
        QSize measured;
        const int error = ErrorOf([&] { measured = PictureSize(path); });
        if (decoded.isNull()) {
            EXPECT_EQ(error, err::InvalidPicture);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(measured, decoded.size());
            EXPECT_EQ(LoadPicture(path).size(), decoded.size());
        }
    }
}

// A bitmap is measured from bytes alone, whatever system read them: its header's bytes and the
// file's length give what the file gives, and fewer bytes than the header needs are refused.
TEST(BitmapHeaderBytes, GiveWhatTheFileGives) {
    struct Case {
        BmpSpec spec;
        qsizetype firstBytes;
        QSize size;  // empty: refused with 481
    };
    BmpSpec truncated{40, 36, 36, 24};
    truncated.pixelBytes = 108 * 35;
    const Case cases[] = {
        {{40, 360, 1152, 24}, 54, {360, 1152}},
        {{40, 5, -7, 24}, 54, {5, 7}},
        {{12, 9, 4, 24}, 26, {9, 4}},
        {{124, 3, 3, 24}, 138, {3, 3}},
        {{40, 36, 36, 24}, 30, {}},
        {{12, 9, 4, 24}, 25, {}},
        {{40, 4, 3, 24, 5}, 54, {}},
        {truncated, 54, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spec.width << "x" << c.spec.height << " info "
                                        << c.spec.infoSize << " from " << c.firstBytes);
        const QByteArray file = BmpBytes(c.spec);
        std::optional<QSize> size;
        const int error = ErrorOf([&] {
            size = MeasureBitmapStart(file.left(c.firstBytes),
                                      static_cast<std::uint64_t>(file.size()));
        });
        if (c.size.isEmpty()) {
            EXPECT_EQ(error, err::InvalidPicture);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(size, c.size);
        }
    }
}

TEST_F(PicturesTest, TopDownBitmapMeasuresPositiveHeight) {
    const QString path = write(QStringLiteral("top.bm2"), BmpBytes({40, 360, -1152, 24}));
    EXPECT_EQ(PictureSize(path), QSize(360, 1152));
    EXPECT_EQ(LoadPicture(path).size(), QSize(360, 1152));
}

TEST_F(PicturesTest, TruncatedBitmapIsRefusedInsteadOfLoadingGarbage) {
    BmpSpec spec{40, 36, 36, 24};
    spec.pixelBytes = 108 * 20;  // 16 rows short
    const QString path = write(QStringLiteral("short.bmp"), BmpBytes(spec));
    EXPECT_EQ(ErrorOf([&] { PictureSize(path); }), err::InvalidPicture);
    EXPECT_EQ(ErrorOf([&] { LoadPicture(path); }), err::InvalidPicture);
}

TEST_F(PicturesTest, BrokenRleStreamLeavesUnwrittenRowsBlack) {
    // An 8-bit RLE picture whose stream ends after one run: Qt reports success.
    BmpSpec spec{40, 16, 16, 8, 1};
    spec.pixelBytes = 4;
    QByteArray bytes = BmpBytes(spec);
    const qsizetype pixels = bytes.size() - 4;
    bytes[pixels] = 2;      // a run of two pixels
    bytes[pixels + 1] = 5;  // of palette colour 5
    bytes[pixels + 2] = 0;
    bytes[pixels + 3] = 1;  // end of picture
    const QString path = write(QStringLiteral("rle.bmp"), bytes);
    const QImage image = LoadPicture(path);
    ASSERT_EQ(image.size(), QSize(16, 16));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(qRed(image.pixel(x, y)), 0) << x << "," << y;
}

TEST_F(PicturesTest, OtherFormatUnderBitmapNameIsRefused) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MakeSheet(1).save(&buffer, "PNG");
    const QString path = write(QStringLiteral("ships.bm2"), png);
    EXPECT_EQ(ErrorOf([&] { PictureSize(path); }), err::InvalidPicture);
    EXPECT_EQ(ErrorOf([&] { LoadPicture(path); }), err::InvalidPicture);
}

TEST_F(PicturesTest, HugeOrOverflowingHeadersAreRefusedByBothSizeTestAndLoader) {
    // Rows that would need more bytes than the file has, an RLE picture past the pixel cap
    // (its stream could be short), and sides whose products overflow 32 and 64 bits.
    std::vector<BmpSpec> cases = {{40, 100000, 100000, 24},
                                  {40, 100000, 100000, 8, 1},
                                  {40, 2147483647, 2147483647, 32},
                                  {40, 2147483647, -2147483647 - 1, 24},
                                  {40, 2147483647, 2147483647, 8, 1}};
    int n = 0;
    for (BmpSpec spec : cases) {
        spec.pixelBytes = 2;
        const QString path = write(QStringLiteral("huge%1.bmp").arg(n++), BmpBytes(spec));
        EXPECT_EQ(ErrorOf([&] { PictureSize(path); }), err::InvalidPicture) << n;
        EXPECT_EQ(ErrorOf([&] { LoadPicture(path); }), err::InvalidPicture) << n;
    }
}

// A bitmap file is at most as long as the longest picture of the size its header promises
// (MaxBitmapFileBytes: the headers, a full palette and 32 bits a pixel): up to that it is
// measured and read, past it refused as a broken picture, however long it is (sparse files
// here, so that 3 GB cost nothing), by the size test, the loader, the parts loader and a copy.
TEST_F(PicturesTest, AFileLongerThanThePictureItPromisesIsRefusedUnread) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize size;
    };
    const Case kinds[] = {
        {"sheet, 24 bits", EncodeBitmap(MakeSheet(4)), {360, 1152}},
        {"roll, 24 bits", EncodeBitmap(MakeRoll(4)), {360, 1440}},
        {"roll, RLE", RleBitmap(360, 1440), {360, 1440}},
        {"small picture, 32 bits", BmpBytes({40, 5, 3, 32}), {5, 3}},
    };
    const QRect band(0, 0, 36, 36);
    int n = 0;
    for (const Case& c : kinds) {
        const std::uint64_t longest =
            MaxBitmapFileBytes(static_cast<std::uint64_t>(c.size.width()),
                               static_cast<std::uint64_t>(c.size.height()));
        for (const std::uint64_t length : {longest, longest + 1, std::uint64_t{3} << 30}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(length) + " bytes");
            const QString path = write(QStringLiteral("padded%1.bm2").arg(n++), c.bytes);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(static_cast<qint64>(length)));  // zeros after the picture
            file.close();
            if (length == longest) {
                EXPECT_EQ(PictureSize(path), c.size);
                EXPECT_EQ(LoadPicture(path).size(), c.size);
                EXPECT_EQ(LoadPictureParts(path, {&band, 1}).size, c.size);
                EXPECT_EQ(static_cast<std::uint64_t>(ReadBitmapFile(path, longest).size()),
                          longest);
            } else {
                EXPECT_EQ(ErrorOf([&] { PictureSize(path); }), err::InvalidPicture);
                EXPECT_EQ(ErrorOf([&] { LoadPicture(path); }), err::InvalidPicture);
                EXPECT_EQ(ErrorOf([&] {
                              LoadPictureParts(path, {&band, 1});
                          }),
                          err::InvalidPicture);
                EXPECT_EQ(ErrorOf([&] { ReadBitmapFile(path, longest); }), err::InvalidPicture);
            }
            QFile::remove(path);
        }
    }
}

TEST_F(PicturesTest, MissingFileIsFileNotFoundAndEmptyNameIsEmptyPicture) {
    EXPECT_EQ(ErrorOf([&] { PictureSize(folder.file(QStringLiteral("none.bmp"))); }),
              err::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { LoadPicture(folder.file(QStringLiteral("none.bmp"))); }),
              err::FileNotFound);
    EXPECT_TRUE(LoadPicture(QString()).isNull());
}

TEST_F(PicturesTest, NamesMatchWithoutRegardToCase) {
    WriteBitmap(folder.file(QStringLiteral("SHIPS.BM2")), MakeSheet(3));
    EXPECT_EQ(PictureSize(folder.file(QStringLiteral("ships.bm2"))), QSize(360, 1152));
    EXPECT_EQ(LoadPicture(folder.file(QStringLiteral("Ships.bm2"))).pixel(37, 150),
              SheetPixel(3, 37, 150));
}

TEST(Checked32, FailsWithOverflowInsteadOfWrapping) {
    EXPECT_EQ(Checked32(32768), 32768);
    EXPECT_EQ(Checked32(2147483647LL), 2147483647);
    EXPECT_EQ(Checked32(-2147483648LL), -2147483647 - 1);
    EXPECT_EQ(ErrorOf([] { Checked32(2147483648LL); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { Checked32(-2147483649LL); }), err::Overflow);
}

}  // namespace
}  // namespace vx::test
