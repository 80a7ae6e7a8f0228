#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <random>
#include <vector>

namespace vx::test {

// A small valid bitmap file, with what it is for messages.
struct BitmapSample {
    QString name;
    QByteArray bytes;
};

// One small valid bitmap of every layout the loader takes: the core header and the longer
// information headers, 1 to 32 bits per pixel, top-down rows, bit fields, RLE8 and RLE4
// streams using every kind of code.
std::vector<BitmapSample> ValidBitmapSamples();

// The sample with one to three faults a download or a disk could bring: header fields set to
// edge values (zero, negative, huge, one past a limit), palette counts and masks that fit no
// depth, RLE codes changed or their stream cut short or run on, the file cut or lengthened.
QByteArray MutateBitmap(const QByteArray& sample, std::mt19937& rng);

// A valid RLE8 picture of any size (rows of runs of changing palette entries), for ship sheets
// and rolls that the loader must decode from a compressed stream.
QByteArray RleBitmap(int width, int height);

// The smallest valid picture of a size (62 bytes): an RLE8 stream that ends at once, so that
// every pixel is its one palette entry, whose blue is `seed`. For many sets made cheaply.
QByteArray TinyBitmap(int width, int height, int seed = 0);

// A picture in each layout whose rows the loader reads differently: `picture` in 24 and 8 bits
// (Qt's palette), bottom-up and top-down, and an RLE8 picture of its size (RleBitmap).
std::vector<BitmapSample> SheetLayouts(const QImage& picture);

// Where a bitmap's pixels start (the file header's offset field).
int PixelOffset(const QByteArray& bitmap);

}  // namespace vx::test
