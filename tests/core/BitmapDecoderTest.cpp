#include "BitmapSamples.h"
#include "Fixtures.h"
#include "base/BitmapCodec.h"
#include "base/Error.h"
#include "base/Pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// What Qt's own reader makes of a valid bitmap, read into a zeroed picture of its size.
QImage QtDecoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image(reader.size(), reader.imageFormat());
    image.fill(0);
    if (!reader.read(&image)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

// Qt widens 5- and 6-bit channels by shifting alone; the same value with its bits repeated.
int Replicated(int shifted, int bits) {
    const int v = shifted >> (8 - bits);
    return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4);
}

TEST(BitmapDecoder, ValidSamplesShowTheSamePixelsAsQtsReader) {
    for (const BitmapSample& sample : ValidBitmapSamples()) {
        SCOPED_TRACE(sample.name.toStdString());
        const QImage ours = DecodeBitmap(sample.bytes);
        const QImage qt = QtDecoded(sample.bytes);
        ASSERT_FALSE(qt.isNull());
        ASSERT_EQ(ours.size(), qt.size());
        EXPECT_EQ(MeasureBitmap(sample.bytes), ours.size());
        const bool sixteen = sample.name.startsWith(u"16-bit");
        const bool greenSix = sample.name.contains(u"5-6-5");
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                QRgb want = qt.pixel(x, y);
                if (sixteen)
                    want =
                        qRgb(Replicated(qRed(want), 5), Replicated(qGreen(want), greenSix ? 6 : 5),
                             Replicated(qBlue(want), 5));
                ASSERT_EQ(ours.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

// The seeded generator: thousands of small broken bitmaps, each written to a file, and the
// size test must accept exactly those the loader decodes, at the size it decodes them to.
// VANTORIX_BITMAP_SEED picks another seed (the failure message tells the seed in use).
TEST(BitmapDecoder, SizeTestAcceptsExactlyWhatTheLoaderDecodes) {
    const char* seedText = std::getenv("VANTORIX_BITMAP_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261221u;
    std::mt19937 rng(seed);
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("case.bm2"));
    const std::vector<BitmapSample> samples = ValidBitmapSamples();
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 4000; ++i) {
        const BitmapSample& sample = samples[static_cast<size_t>(i) % samples.size()];
        const QByteArray bytes = MutateBitmap(sample.bytes, rng);
        WriteBytes(path, bytes);
        std::optional<QSize> measured;
        const int measureError = ErrorOf([&] { measured = PictureSize(path); });
        std::optional<QSize> decoded;
        const int loadError = ErrorOf([&] { decoded = LoadPicture(path).size(); });
        // Decoding only the thumbnails refuses exactly the same files, with the same error.
        const QRect frame(0, 0, 36, 36);
        ASSERT_EQ(ErrorOf([&] {
                      LoadPictureParts(path, {&frame, 1});
                  }),
                  loadError)
            << "seed " << seed << ", case " << i;
        ASSERT_EQ(measured, decoded)
            << "seed " << seed << ", case " << i << " from " << sample.name.toStdString()
            << ": size test " << measureError << ", loader " << loadError;
        if (measured) {
            ++accepted;
        } else {
            EXPECT_EQ(measureError, err::InvalidPicture);
            ++refused;
        }
    }
    // The generator must make both kinds, or it tests nothing.
    EXPECT_GT(accepted, 400);
    EXPECT_GT(refused, 400);
}

TEST(BitmapDecoder, SixteenBitChannelsAreWidenedByRepeatingTheirBits) {
    // One row: white, then one step of each channel, in 5-5-5 and in 5-6-5.
    for (const bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "5-6-5" : "5-5-5");
        QByteArray b(14 + 40 + (fields ? 12 : 0), '\0');
        b[0] = 'B';
        b[1] = 'M';
        qToLittleEndian<quint32>(static_cast<quint32>(b.size()), b.data() + 10);
        qToLittleEndian<quint32>(40, b.data() + 14);
        qToLittleEndian<quint32>(4, b.data() + 18);
        qToLittleEndian<quint32>(1, b.data() + 22);
        qToLittleEndian<quint16>(1, b.data() + 26);
        qToLittleEndian<quint16>(16, b.data() + 28);
        qToLittleEndian<quint32>(fields ? 3 : 0, b.data() + 30);
        if (fields) {
            qToLittleEndian<quint32>(0xF800, b.data() + 54);
            qToLittleEndian<quint32>(0x07E0, b.data() + 58);
            qToLittleEndian<quint32>(0x001F, b.data() + 62);
        }
        const quint16 pixels[4] = {static_cast<quint16>(fields ? 0xFFFF : 0x7FFF),
                                   static_cast<quint16>(fields ? 0x8000 : 0x4000),
                                   static_cast<quint16>(fields ? 0x0400 : 0x0200), 0x0001};
        for (quint16 p : pixels) {
            char two[2];
            qToLittleEndian<quint16>(p, two);
            b.append(two, 2);
        }
        const QImage image = DecodeBitmap(b);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(1, 0), qRgb(132, 0, 0));                 // 10000 -> 10000100
        EXPECT_EQ(image.pixel(2, 0), qRgb(0, fields ? 130 : 132, 0));  // 100000 -> 10000010
        EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 8));                   // 00001 -> 00001000
    }
}

// An RLE picture decodes to the same, fully defined pixels every time: codes it never wrote
// show palette entry 0, and a stream cut inside a code is refused. The heap is dirtied between
// runs so that a pixel taken from memory nobody wrote would show as a difference.
TEST(BitmapDecoder, RleStreamsDecodeToDefinedPixelsOrAreRefused) {
    std::vector<BitmapSample> samples = ValidBitmapSamples();
    const BitmapSample* rle8 = nullptr;
    for (const BitmapSample& s : samples)
        if (s.name == u"RLE8 without end code") rle8 = &s;
    ASSERT_NE(rle8, nullptr);
    const QImage first = DecodeBitmap(rle8->bytes);
    // Bottom row 6 x entry 5, then 6 x entry 6, then 2 x entry 1; nothing else is written.
    auto entry = [](int i) { return qRgb(255 - i * 13, (i * 91 + 3) & 255, (i * 37 + 11) & 255); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int want = y == 3 ? 5 : y == 2 ? 6 : y == 1 && x < 2 ? 1 : 0;
            EXPECT_EQ(first.pixel(x, y), entry(want)) << x << "," << y;
        }
    }
    for (int run = 0; run < 20; ++run) {
        {
            std::vector<unsigned char> garbage(1 << 16, static_cast<unsigned char>(run * 37 + 1));
            volatile unsigned char sink = garbage[static_cast<size_t>(run)];
            (void)sink;
        }
        ASSERT_EQ(DecodeBitmap(rle8->bytes), first);
    }

    // A complete palette and a single byte of stream; codes cut in their middle.
    const QByteArray header = rle8->bytes.left(PixelOffset(rle8->bytes));
    for (const QByteArray& stream : {QByteArray("\x05", 1), QByteArray("\x00\x02\x01", 3),
                                     QByteArray("\x00\x05\x01\x02", 4)}) {
        EXPECT_EQ(ErrorOf([&] { MeasureBitmap(header + stream); }), err::InvalidPicture);
        EXPECT_EQ(ErrorOf([&] { DecodeBitmap(header + stream); }), err::InvalidPicture);
    }
    // Codes that would write past the row's end or above the top row.
    for (const QByteArray& stream : {QByteArray("\x07\x01", 2), QByteArray("\x00\x02\x07\x00", 4),
                                     QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00\x01\x01", 10)}) {
        EXPECT_EQ(ErrorOf([&] { MeasureBitmap(header + stream); }), err::InvalidPicture);
        EXPECT_EQ(ErrorOf([&] { DecodeBitmap(header + stream); }), err::InvalidPicture);
    }
}

TEST(BitmapDecoder, HeadersNoDepthAllowsAreRefused) {
    const BitmapSample sample = ValidBitmapSamples()[6];  // 8-bit
    ASSERT_EQ(sample.name, u"8-bit");
    auto with32 = [&](int at, quint32 v) {
        QByteArray b = sample.bytes;
        qToLittleEndian<quint32>(v, b.data() + at);
        return b;
    };
    // More than 256 colours declared; bit-field masks that are no channel.
    EXPECT_EQ(ErrorOf([&] { MeasureBitmap(with32(46, 257)); }), err::InvalidPicture);
    EXPECT_EQ(ErrorOf([&] { MeasureBitmap(with32(46, 0xFFFFFFFF)); }), err::InvalidPicture);
    // More colours than 8 bits can use is harmless: the first 256 are the palette.
    EXPECT_EQ(MeasureBitmap(with32(46, 256)), QSize(5, 4));
    const BitmapSample fields = ValidBitmapSamples()[9];
    ASSERT_EQ(fields.name, u"16-bit 5-6-5");
    for (const quint32 mask : {0u, 0x10001u, 0x10000u, 0xF0F0u}) {
        QByteArray b = fields.bytes;
        qToLittleEndian<quint32>(mask, b.data() + 58);
        EXPECT_EQ(ErrorOf([&] { MeasureBitmap(b); }), err::InvalidPicture) << mask;
        EXPECT_EQ(ErrorOf([&] { DecodeBitmap(b); }), err::InvalidPicture) << mask;
    }
}

// Decoding rectangles alone gives exactly the pixels of the whole decode, clipped to the
// picture as CopyRect clips: frames inside, across the right and bottom edges, and outside.
// From the file's start and its rows read on demand the same, where the rows still exist.
TEST(BitmapDecoder, PartsShowThePixelsOfTheWholeDecode) {
    for (const QSize size : {QSize(360, 1152), QSize(50, 160)}) {
        for (const BitmapSample& sheet : SheetLayouts(MakeSheet(4, size.width(), size.height()))) {
            SCOPED_TRACE(sheet.name.toStdString() + " " + std::to_string(size.width()));
            const QImage whole = DecodeBitmap(sheet.bytes);
            std::vector<QRect> areas;
            for (int k = 0; k < 8; ++k) areas.emplace_back(0, 144 * k, 36, 36);
            areas.emplace_back(30, 140, 36, 36);
            areas.emplace_back(-5, -5, 10, 10);
            const auto fileSize = static_cast<std::uint64_t>(sheet.bytes.size());
            const QByteArray start = sheet.bytes.left(kBitmapHeaderBytes);
            auto read = [&](std::uint64_t offset, std::uint64_t length) {
                return sheet.bytes.mid(static_cast<qsizetype>(offset),
                                       static_cast<qsizetype>(length));
            };
            std::vector<BitmapParts> decoded{DecodeBitmapParts(sheet.bytes, areas)};
            const std::optional<BitmapParts> fromStart =
                DecodeBitmapPartsFrom(start, fileSize, areas, read);
            // Only an RLE stream needs the whole file.
            ASSERT_EQ(fromStart.has_value(), !sheet.name.startsWith(u"RLE"));
            if (fromStart) decoded.push_back(*fromStart);
            for (const BitmapParts& parts : decoded) {
                EXPECT_EQ(parts.size, whole.size());
                ASSERT_EQ(parts.parts.size(), areas.size());
                for (size_t i = 0; i < areas.size(); ++i) {
                    const QRect inside = areas[i].intersected(whole.rect());
                    EXPECT_EQ(parts.parts[i].area, areas[i]);
                    if (inside.isEmpty()) {
                        EXPECT_TRUE(parts.parts[i].pixels.isNull()) << i;
                        continue;
                    }
                    EXPECT_EQ(parts.parts[i].at, inside.topLeft()) << i;
                    EXPECT_EQ(parts.parts[i].pixels, whole.copy(inside)) << i;
                }
            }
            if (!fromStart) continue;
            // A file cut short after its header was read.
            auto cut = [&](std::uint64_t offset, std::uint64_t length) {
                return read(offset, length).chopped(1);
            };
            EXPECT_EQ(ErrorOf([&] { DecodeBitmapPartsFrom(start, fileSize, areas, cut); }),
                      err::InvalidPicture);
        }
    }
}

}  // namespace
}  // namespace vx::test
