/*
 * Checks that recolouring 24-bit rows gives, byte for byte, what the HLS formulas give one pixel
 * at a time. A fixture holds the colouring and a pinned code path; tests pin a path the processor
 * can run, set hue, saturation and threshold, recolour a source buffer into a destination and
 * compare the whole storage with a computed one. The computed storage starts from a snapshot of
 * the destination, so a stray write shows as well as a wrong colour. Other tests cover refused
 * destinations and overflowing channels, and the last ones go from bitmap file to bitmap file
 * without the fixture.
 */
#include "imaging/Colouriser.h"

#include "BitmapSamples.h"
#include "base/BitmapCodec.h"
#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/HlsConversion.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::test {
namespace {

// Turns a path into text for failure traces, where the same check is repeated for several paths.
// The switch has no default, so a compiler that checks enum switches can point out a path added
// later; a value outside the enumerators drops through to the question mark.
const char* Name(ColourisePath path) {
    switch (path) {
        case ColourisePath::Plain:
            return "plain";
        case ColourisePath::Sse2:
            return "SSE2";
        case ColourisePath::Avx2:
            return "AVX2";
    }
    return "?";
}

// GoogleTest builds a new fixture object for each test, so a colouring or a path set in one test
// does not reach the next.
class Colourise : public testing::Test {
protected:
    Colouring colouring;
    // A test that pins nothing runs the fastest path, so the code it exercises depends on the
    // processor.
    ColourisePath pinned = FastestPath();

    // Replaces all three values together, in the order hue, saturation, gray threshold.
    void Set(int hue, int saturation, int threshold) { colouring = {hue, saturation, threshold}; }
    // Pins the way Recolour runs; a way the processor cannot run is refused with false.
    bool UsePath(ColourisePath way) {
        const std::vector<ColourisePath> paths = ColourisePaths();
        // A refusal leaves the former pin in place. Callers therefore assert the result before
        // they recolour; otherwise they would test the old path under the new one's name.
        if (std::find(paths.begin(), paths.end(), way) == paths.end()) return false;
        pinned = way;
        return true;
    }
    // Reads the colouring and the pin at the moment of the call, so Set and UsePath have to come
    // first.
    void RecolourPinned(const PictureBuffer24& src, PictureBuffer24& dst) {
        Recolour(src, dst, colouring, pinned);
    }
    // The new colour of one pixel, through a 1 x 1 picture.
    QRgb One(QRgb colour) {
        // The row is 3 bytes of pixel and 1 of padding, too short for a group of five or eight
        // pixels.
        QImage picture(1, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, colour);
        PictureBuffer24 src, dst;
        src.CreateFromPicture(picture);
        // Recolour does not size its destination: the caller creates it first, large enough for
        // the source.
        EXPECT_TRUE(dst.Create(1, 1));
        RecolourPinned(src, dst);
        return dst.ToImage().pixel(0, 0);
    }
};

TEST_F(Colourise, RecoloursPixelsAsTheWorkedExamplesShow) {
    struct Case {
        int hue, saturation, threshold;
        QRgb in, out;
    };
    // Hue 0 to 255 stands for -1 to 5 on the converter's scale, so 170 is 170 * 6 / 255 - 1 = 3,
    // cyan. The colour 200,100,50 has the lightness (200 + 50) / 2 = 125, so full saturation
    // spreads its channels from 0 to 250 and no saturation puts all three at 125. For 100,109,90
    // the lightness is 99.5, hence 199.
    const Case cases[] = {
        {0, 0, 0, qRgb(200, 100, 50), qRgb(125, 125, 125)},  // the gray of its lightness
        {170, 0, 0, qRgb(200, 100, 50), qRgb(125, 125, 125)},
        {170, 255, 0, qRgb(200, 100, 50), qRgb(0, 250, 250)},
        {0, 255, 0, qRgb(200, 100, 50), qRgb(250, 0, 250)},  // magenta at both ends
        {255, 255, 0, qRgb(200, 100, 50), qRgb(250, 0, 250)},
        {170, 255, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},  // white and black stay
        {170, 255, 0, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {170, 255, 0, qRgb(128, 128, 128), qRgb(1, 255, 255)},  // threshold 0: grays recoloured too
        {170, 255, 1, qRgb(128, 128, 128), qRgb(128, 128, 128)},
        {170, 255, 10, qRgb(100, 105, 108), qRgb(100, 105, 108)},  // gray: copied
        {170, 255, 10, qRgb(100, 109, 90), qRgb(0, 199, 199)},     // red and blue 10 apart
        {170, 255, 10, qRgb(100, 109, 91), qRgb(0, 200, 200)},     // green and blue 18 apart
    };
    for (const Case& c : cases) {
        // std::hex comes after the settings so that these stay decimal and just the colour is
        // printed in hex: 200,100,50 shows as ffc86432.
        SCOPED_TRACE(testing::Message()
                     << "hue " << c.hue << " saturation " << c.saturation << " threshold "
                     << c.threshold << " colour " << std::hex << c.in);
        Set(c.hue, c.saturation, c.threshold);
        EXPECT_EQ(One(c.in), c.out);
    }
}

TEST_F(Colourise, GrayTestIsAgainstTheThreshold) {
    struct Case {
        int threshold, red, green, blue;
        bool gray;
    };
    // The rows pin a strict comparison of the threshold with the largest distance between two
    // channels. At threshold 10, distances of 8 and 9 are gray and 10 is not; at 50, 49 is gray
    // and 50 is not. It follows that a threshold of 0 or below makes no colour gray, not even
    // 7,7,7.
    const Case cases[] = {
        {10, 100, 105, 108, true}, {10, 100, 109, 90, false}, {10, 100, 109, 91, false},
        {10, 109, 100, 100, true}, {0, 128, 128, 128, false}, {1, 128, 128, 128, true},
        {1, 128, 128, 129, false}, {50, 0, 49, 25, true},     {50, 0, 50, 25, false},
        {-3, 7, 7, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGray(c.red, c.green, c.blue, c.threshold), c.gray)
            << c.threshold << ": " << c.red << "," << c.green << "," << c.blue;
    }
}

// The storage dst must hold after Recolour, by the formulas one pixel place at a time: every
// three bytes of each source row, the row padding included when it holds three bytes. Bytes
// the walk does not reach keep their former value.
QByteArray Expected(int threshold, int hue, int saturation, const PictureBuffer24& src,
                    QByteArray dst, int dstLine) {
    // Maps hue 0 to 255 onto -1 to 5 in double and narrows once to float: 0 gives -1, 85 gives 1,
    // 255 gives 5. The tests compare exact bytes, so a different order of rounding here could move
    // a channel by one.
    const float h = static_cast<float>(hue * 6.0 / 255.0 - 1.0);
    const float s = static_cast<float>(saturation / 255.0);
    const std::uint8_t* in = src.Bits();
    // x counts bytes, not pixels. A width of 37 has rows of 112 bytes and the last step starts at
    // 108, leaving the padding byte alone; a width of 39 has rows of 120 bytes and takes a 40th
    // step at 117, made of padding.
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x + 3 <= src.BytesPerScanLine(); x += 3) {
            const std::uint8_t* p = in + y * src.BytesPerScanLine() + x;
            // Stored pixels are in the order blue, green, red.
            int red = p[2], green = p[1], blue = p[0];
            float h0 = 0, s0 = 0, l = 0;
            // Only the lightness is used; the hue and saturation of the source pixel give way to
            // the chosen ones.
            hls::ConvertRGBToHLS(red, green, blue, h0, s0, l);
            // A gray pixel skips the conversion and keeps the channels read above, so the writes
            // below copy it unchanged.
            if (!IsGray(red, green, blue, threshold))
                hls::ConvertHLSToRGB(h, s, l, red, green, blue);
            // Rows are stepped by the destination's own length, which can exceed the source's. dst
            // was taken by value, so the caller's snapshot stays as it was.
            char* q = dst.data() + y * dstLine + x;
            q[0] = static_cast<char>(blue);
            q[1] = static_cast<char>(green);
            q[2] = static_cast<char>(red);
        }
    return dst;
}

// Takes a deep copy, padding included, so a snapshot does not follow later writes to the buffer.
// For a null pointer QByteArray gives a null array, so an empty buffer can be compared too.
QByteArray Storage(const PictureBuffer24& buffer) {
    return QByteArray(reinterpret_cast<const char*>(buffer.Bits()), buffer.StorageBytes());
}

// Needs a buffer that has storage, as memset must not be given a null pointer; the padding is
// filled as well.
void Fill(PictureBuffer24& buffer, char value) {
    std::memset(buffer.Bits(), value, static_cast<std::size_t>(buffer.StorageBytes()));
}

// Every largest and smallest channel there is, in every order, beside random colours.
QImage Coverage() {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Each pair of different values turns up twice, at (x, y) and at (y, x), mostly with
            // another middle value or channel order.
            const int hi = std::max(x, y), lo = std::min(x, y);
            // Steps the middle channel through quarters of the range from lo to hi. At x = 201, y
            // = 100 the factor is 1707 % 5 = 2, so mid is 100 + 101 * 2 / 4 = 150; order is 401 %
            // 6 = 5, which gives red 100, green 150, blue 201.
            const int mid = lo + (hi - lo) * ((x * 7 + y * 3) % 5) / 4;
            const int order = (x + 2 * y) % 6;
            const int c[3] = {hi, mid, lo};
            static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                            {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
            image.setPixel(x, y, qRgb(c[perms[order][0]], c[perms[order][1]], c[perms[order][2]]));
        }
    return image;
}

// Runs of black, of exact and near grays, of pure reds and of colours, of lengths that do not line
// up with any fixed group of pixels: the backgrounds and edges of a ship picture.
QImage Patches(int width, int height, quint32 seed, unsigned longestRun = 12) {
    // The seed alone decides the sequence, so equal arguments give equal pictures. The in-place
    // test relies on this when it builds the same picture twice.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            // bounded excludes its limit, so the default of 12 gives runs of 1 to 12 pixels.
            const int run = 1 + static_cast<int>(random.bounded(longestRun));
            const int kind = static_cast<int>(random.bounded(5u));
            // A run is cut at the end of the row, and the next row begins a new one.
            for (int k = 0; k < run && x < width; ++k, ++x) {
                // Both numbers are drawn for each pixel whatever its kind, so a run of grays still
                // changes its level from pixel to pixel.
                const int level = static_cast<int>(random.bounded(256u));
                const int near = static_cast<int>(random.bounded(12u));
                switch (kind) {
                    case 0:
                        image.setPixel(x, y, qRgb(0, 0, 0));
                        break;
                    case 1:
                        image.setPixel(x, y, qRgb(level, level, level));
                        break;
                    case 2:
                        // Green lies up to 11 above red and blue up to 5 below it, so the
                        // distances fall on both sides of a threshold of 10. From level 100, near
                        // 6 gives 100,106,97, which is 9 apart and gray; near 7 gives 100,107,97,
                        // which is 10 apart and recoloured. The clamps keep the channels within a
                        // byte.
                        image.setPixel(x, y,
                                       qRgb(level, std::min(255, level + near),
                                            std::max(0, level - near / 2)));
                        break;
                    case 3:
                        image.setPixel(x, y, qRgb(level, 0, 0));
                        break;
                    default:
                        // The mask keeps 24 random bits for the colour and the upper byte makes
                        // the pixel opaque.
                        image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
                        break;
                }
            }
        }
    }
    return image;
}

// Repeatable for a given size and seed, so a failure comes back with the same pixels on the next
// run.
QImage Random(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

TEST_F(Colourise, WholePicturesMatchThePixelByPixelFormulas) {
    struct Picture {
        const char* name;
        QImage image;
    };
    const Picture pictures[] = {
        {"all largest and smallest channels", Coverage()},
        {"36 x 36", Random(36, 36, 1)},
        {"width 37: one byte of padding", Random(37, 9, 2)},
        {"width 39: three bytes of padding", Random(39, 7, 3)},
        {"width 1", Random(1, 5, 4)},
        {"runs of black, gray and colour", Patches(173, 40, 5)},
        {"width 6: one group of five and one more", Patches(6, 30, 6)},
        {"width 10: two groups and two bytes of padding", Patches(10, 30, 8)},
        {"width 11: two groups and one more", Patches(11, 30, 7)},
        {"width 8: one group of eight", Patches(8, 30, 10)},
        {"width 17: two groups of eight and one more", Patches(17, 30, 12)},
        {"long runs", Patches(200, 30, 13, 40)},
        // Large enough for the AVX2 way by keys; each row ends in one pixel after 45 groups.
        {"361 x 50: runs of black, gray and colour, large", Patches(361, 50, 15)},
    };
    struct Setting {
        int hue, saturation, threshold;
    };
    // Hues 42 and 43 lie just below and above 0 on the converter's scale, 212 and 213 just below
    // and above 4, where the hue passes from one section of the circle to the next; 85, 170 and
    // 255 fall exactly on 1, 3 and 5. Thresholds 0 and -1 recolour every pixel, while 30 and 50
    // leave many near grays alone.
    const Setting settings[] = {{0, 0, 0},      {42, 255, 0},  {43, 255, 10}, {85, 128, 1},
                                {128, 200, 50}, {170, 255, 0}, {212, 1, 30},  {213, 77, 5},
                                {255, 255, 2},  {100, 255, -1}};
    for (const Picture& picture : pictures) {
        PictureBuffer24 src, dst;
        src.CreateFromPicture(picture.image);
        // Padding of three bytes is recoloured like a pixel: give it a colour to show that.
        if (src.BytesPerScanLine() - 3 * src.Width() == 3)
            for (int y = 0; y < src.Height(); ++y) {
                // Points at the last three bytes of row y. Among these pictures the widths 39 and
                // 11 get here: 117 + 3 = 120 and 33 + 3 = 36. The red value wraps at 256, from row
                // 9 on, where 270 becomes 14.
                std::uint8_t* pad = src.Bits() + (y + 1) * src.BytesPerScanLine() - 3;
                pad[0] = 10, pad[1] = 200, pad[2] = static_cast<std::uint8_t>(y * 30);
            }
        for (const ColourisePath path : ColourisePaths())
            for (const Setting& s : settings) {
                SCOPED_TRACE(testing::Message()
                             << Name(path) << ", " << picture.name << ": hue " << s.hue
                             << " saturation " << s.saturation << " threshold " << s.threshold);
                ASSERT_TRUE(UsePath(path));
                Set(s.hue, s.saturation, s.threshold);
                ASSERT_TRUE(dst.Create(src.Width(), src.Height()));
                Fill(dst, '\x5a');  // every byte the walk reaches must be written
                // Expected starts from this copy, so one or two bytes of padding, too few for a
                // step of the walk, must still hold 0x5a afterwards. The snapshot has to be taken
                // after Fill and before the recolouring.
                const QByteArray before = Storage(dst);
                RecolourPinned(src, dst);
                EXPECT_EQ(Storage(dst), Expected(colouring.grayThreshold, s.hue, s.saturation, src,
                                                 before, dst.BytesPerScanLine()));
            }
    }
}

TEST_F(Colourise, EveryHueGivesTheFormulasColourForEveryLightness) {
    // One pixel for each lightness a colour can have.
    std::vector<QRgb> colours;
    // Runs parallel to colours: entry x holds the lightness of pixel x, and both grow together.
    std::vector<float> lightness;
    for (int max = 0; max < 256; ++max)
        for (int min = 0; min <= max; ++min) {
            float h = 0, s = 0, l = 0;
            // Lightness depends on the largest and smallest channel alone, so giving green and
            // blue the same value loses no case.
            hls::ConvertRGBToHLS(max, min, min, h, s, l);
            // The exact comparison of floats is intended: two lightnesses one float step apart
            // count as two and each gets its own pixel.
            if (std::find(lightness.begin(), lightness.end(), l) == lightness.end()) {
                lightness.push_back(l);
                colours.push_back(qRgb(max, min, min));
            }
        }
    // max + min takes just 511 values, 0 to 510. The other 127 entries are lightnesses with the
    // same sum whose fractions round differently as floats.
    ASSERT_EQ(colours.size(), 638u);
    QImage picture(static_cast<int>(colours.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, colours[static_cast<std::size_t>(x)]);
    PictureBuffer24 src, dst;
    src.CreateFromPicture(picture);
    ASSERT_TRUE(dst.Create(picture.width(), 1));
    // Some of the pixels are pure grays; with a threshold of 1 or more they would be copied and
    // would not match the formulas.
    colouring.grayThreshold = 0;

    // Every hue the program offers, and every third saturation besides the smallest ones.
    std::vector<int> saturations{1, 2};
    // Ends exactly on 255, since that is a multiple of 3. With 1 and 2 there are 88 saturations,
    // so each path recolours the picture 256 * 88 = 22528 times.
    for (int saturation = 0; saturation < 256; saturation += 3) saturations.push_back(saturation);
    int wrong = 0;
    for (const ColourisePath path : ColourisePaths()) {
        ASSERT_TRUE(UsePath(path));
        for (int hue = 0; hue < 256; ++hue)
            for (const int saturation : saturations) {
                colouring.hue = hue;
                colouring.saturation = saturation;
                RecolourPinned(src, dst);
                // There is just one row, so pixel x starts at byte 3 * x without any row offset.
                const std::uint8_t* out = dst.Bits();
                const float h = static_cast<float>(hue * 6.0 / 255.0 - 1.0);
                const float s = static_cast<float>(saturation / 255.0);
                for (int x = 0; x < picture.width(); ++x) {
                    const float l = lightness[static_cast<std::size_t>(x)];
                    int red = 0, green = 0, blue = 0;
                    hls::ConvertHLSToRGB(h, s, l, red, green, blue);
                    if (out[3 * x] != blue || out[3 * x + 1] != green || out[3 * x + 2] != red) {
                        // Describes the first five differences and merely counts the rest, since
                        // one wrong rule could spoil millions of pixels; the total is checked
                        // after the loops.
                        if (++wrong <= 5)
                            ADD_FAILURE()
                                << Name(path) << ": hue " << hue << " saturation " << saturation
                                << " lightness " << l << ": " << int(out[3 * x + 2]) << ","
                                << int(out[3 * x + 1]) << "," << int(out[3 * x]) << " instead of "
                                << red << "," << green << "," << blue;
                    }
                }
            }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Colourise, ABufferCanBeRecolouredIntoItself) {
    Set(200, 180, 12);
    for (const ColourisePath path : ColourisePaths()) {
        SCOPED_TRACE(Name(path));
        ASSERT_TRUE(UsePath(path));
        PictureBuffer24 src, buffer;
        // Two buffers are made from equal pictures because recolouring overwrites one of them,
        // while Expected needs the source pixels intact.
        src.CreateFromPicture(Patches(64, 20, 11));
        buffer.CreateFromPicture(Patches(64, 20, 11));
        const QByteArray expected = Expected(colouring.grayThreshold, 200, 180, src,
                                             Storage(buffer), buffer.BytesPerScanLine());
        // Source and destination are the same storage, so this holds only if a path reads a group
        // of pixels before it writes over them.
        RecolourPinned(buffer, buffer);
        EXPECT_EQ(Storage(buffer), expected);
    }
}

TEST_F(Colourise, ADestinationWithWiderRowsUsesItsOwnRows) {
    Set(85, 255, 10);
    for (const ColourisePath path : ColourisePaths()) {
        SCOPED_TRACE(Name(path));
        ASSERT_TRUE(UsePath(path));
        PictureBuffer24 src, dst;
        src.CreateFromPicture(Random(20, 6, 7));
        // Source rows are 60 bytes and destination rows 76. The run may write the first 60 bytes
        // of the first six stored rows; the other 16 bytes of each and the last two rows must stay
        // as Create left them.
        ASSERT_TRUE(dst.Create(25, 8));
        const QByteArray before = Storage(dst);
        RecolourPinned(src, dst);
        EXPECT_EQ(Storage(dst),
                  Expected(colouring.grayThreshold, 85, 255, src, before, dst.BytesPerScanLine()));
    }
}

// Every way this processor can run gives the bytes of the plain one over a roll of noise, the
// plain one being checked against the formulas above; the fastest is the one chosen unless
// another is pinned.
TEST_F(Colourise, EveryWayGivesTheSameBytesAsThePlainOne) {
    const std::vector<ColourisePath> paths = ColourisePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), ColourisePath::Plain);
    // Fixes the order of the list: the plain path first, the fastest last.
    EXPECT_EQ(FastestPath(), paths.back());
#if defined(__x86_64__)
    EXPECT_GE(paths.size(), 2u);  // SSE2 is part of every x86-64 processor
#endif
    if (std::find(paths.begin(), paths.end(), ColourisePath::Avx2) == paths.end()) {
        EXPECT_FALSE(UsePath(ColourisePath::Avx2));
    }

    PictureBuffer24 src, plain, other;
    src.CreateFromPicture(Random(360, 200, 14));
    ASSERT_TRUE(plain.Create(src.Width(), src.Height()));
    ASSERT_TRUE(other.Create(src.Width(), src.Height()));
    struct Setting {
        int hue, saturation, threshold;
    };
    // The first entry names its type because the loop deduces the list's type from it; the bare
    // braces after it could not supply one.
    for (const Setting s : {Setting{0, 200, 10}, {97, 255, 0}, {170, 30, 40}, {255, 0, 1}}) {
        Set(s.hue, s.saturation, s.threshold);
        // The plain result has to be made anew for each setting before the loop below, which
        // compares with it. That loop runs the plain path once more too.
        ASSERT_TRUE(UsePath(ColourisePath::Plain));
        RecolourPinned(src, plain);
        for (const ColourisePath path : paths) {
            SCOPED_TRACE(testing::Message() << Name(path) << ": hue " << s.hue << " saturation "
                                            << s.saturation << " threshold " << s.threshold);
            ASSERT_TRUE(UsePath(path));
            // Wipes the previous path's result, which would otherwise hide pixels that this path
            // fails to write.
            Fill(other, '\x5a');
            RecolourPinned(src, other);
            EXPECT_EQ(Storage(other), Storage(plain));
        }
    }
}

TEST_F(Colourise, ASmallerDestinationRaises9AndIsNotWritten) {
    Set(170, 255, 0);
    PictureBuffer24 src;
    src.CreateFromPicture(Random(36, 36, 8));
    // Width 35 has the same 108-byte rows as 36 and so holds the whole walk.
    for (auto [width, height] : {std::pair{36, 35}, {34, 36}, {1, 1}, {0, 0}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        PictureBuffer24 dst;
        static_cast<void>(dst.Create(width, height));  // may be refused: checked below
        if (!dst.IsEmpty()) Fill(dst, '\x5a');
        const QByteArray before = Storage(dst);
        try {
            RecolourPinned(src, dst);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 9);
        }
        // Equality here means that the size is checked before the first row is written, not on
        // reaching the missing one.
        EXPECT_EQ(Storage(dst), before);
    }

    // A source that has been cleared has no pixels to read.
    PictureBuffer24 dst;
    ASSERT_TRUE(dst.Create(36, 36));
    // ClearUp drops the pixels but keeps the width and height, so comparing sizes alone would let
    // this source through.
    src.ClearUp();
    EXPECT_THROW(RecolourPinned(src, dst), Error);
}

TEST_F(Colourise, AChannelOutsideAByteRaises6) {
    PictureBuffer24 src, dst;
    src.CreateFromPicture(Random(8, 8, 9));
    ASSERT_TRUE(dst.Create(8, 8));
    struct Setting {
        int hue, saturation;
    };
    for (const ColourisePath path : ColourisePaths()) {
        ASSERT_TRUE(UsePath(path));
        // The first case takes saturation to 510 / 255 = 2; the others take the hue outside -1 to
        // 5, for instance 1000 to about 22.5. The largest int times 6 no longer fits an int, so
        // the scaling has to be done in floating point.
        for (const Setting s : {Setting{128, 510}, {1000, 255}, {-300, 255}, {2147483647, 255}}) {
            SCOPED_TRACE(testing::Message()
                         << Name(path) << ": hue " << s.hue << " saturation " << s.saturation);
            Set(s.hue, s.saturation, 0);
            try {
                RecolourPinned(src, dst);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), 6);
            }
        }
        // Gray pixels are copied, whatever the colour would have been.
        Set(1000, 510, 256);
        RecolourPinned(src, dst);
        // Rows of 8 pixels are 24 bytes and carry no padding, so the whole storages can be
        // compared.
        EXPECT_EQ(Storage(dst), Storage(src)) << Name(path);
    }
}

// The rolls' route through the colouriser: a bitmap file in, the file the picture writer would
// write for the recoloured picture out, whatever layout the file came in.
TEST(RecolourFile, ABuffersFileIsWhatThePictureWriterWritesForIt) {
    // Widths with every amount of row padding, and a roll's.
    for (const int width : {1, 2, 3, 4, 5, 36, 360}) {
        SCOPED_TRACE(width);
        PictureBuffer24 buffer;
        buffer.CreateFromPicture(Random(width, 7, static_cast<quint32>(width)));
        // Compares two ways of writing a file: straight from the stored rows, and through a QImage
        // that the codec encodes.
        EXPECT_EQ(buffer.EncodedBitmap(), EncodeBitmap(buffer.ToImage()));
    }
    PictureBuffer24 empty;
    try {
        (void)empty.EncodedBitmap();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::InvalidPicture);
    }
}

TEST(RecolourFile, EveryLayoutGivesTheBytesOfTheRecolouredPicture) {
    const Colouring colouring{170, 200, 10};
    // Joins the general samples with one 37 x 9 picture stored in each of the sheet layouts.
    std::vector<BitmapSample> samples = ValidBitmapSamples();
    for (BitmapSample& layout : SheetLayouts(Random(37, 9, 3))) samples.push_back(layout);
    for (const BitmapSample& sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        // Decoding, recolouring and encoding separately gives the reference, so the file route
        // must agree with it whatever layout the bytes have.
        const QImage picture = DecodeBitmap(sample.bytes);
        EXPECT_EQ(RecolourBitmapFile(sample.bytes, QStringLiteral("roll.bm2"), colouring),
                  EncodeBitmap(Recolour(picture, colouring)));
    }
}

TEST(RecolourFile, OnlyPlainBottomUp24BitBitmapsAreTakenRowForRow) {
    const QImage picture = Random(37, 9, 4);
    for (const BitmapSample& layout : SheetLayouts(picture)) {
        SCOPED_TRACE(layout.name.toStdString());
        const std::optional<PlainBitmapRows> rows = FindPlainBitmapRows(layout.bytes);
        // Ties the result to the layout's name in both directions: the plain one must be found and
        // the others must yield nothing. The assertion stops the test before rows is used wrongly.
        ASSERT_EQ(rows.has_value(), layout.name == u"24-bit");
        if (!rows) continue;
        EXPECT_EQ(QSize(rows->width, rows->height), picture.size());
        EXPECT_EQ(rows->offset, PixelOffset(layout.bytes));
        EXPECT_EQ(rows->rowBytes, 112);  // 37 pixels of 3 bytes, padded to a multiple of 4
    }
    // A file the decoder refuses is refused here too, not taken for another layout.
    for (const QByteArray& broken : {QByteArray("BM"), EncodeBitmap(picture).left(60)}) {
        try {
            (void)FindPlainBitmapRows(broken);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::InvalidPicture);
        }
    }
}

}  // namespace
}  // namespace vx::test
