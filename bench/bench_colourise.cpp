// The colouriser against a plain memcpy of the same bytes: a whole roll (360 x 1440, as the
// saves recolour) and one 36 x 36 thumbnail (the dialog's live preview, on every scroll bar
// movement). Each iteration moves the hue, as the scroll bar does, so nothing carries over.
// x_memcpy is the median over the iterations of each iteration's recolouring time over its own
// copy of the same bytes, made right after it (x_memcpy_min the smallest); for the 36 x 36
// picture the clock's own cost inflates the copy, so read its time, not its ratio.
#include "QuietShell.h"
#include "base/AppState.h"
#include "base/Shell.h"
#include "imaging/Colouriser.h"
#include "imaging/HlsConversion.h"
#include "imaging/PictureBuffer24.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace vx;

// A roll of shaded ships: on black, 40 frames a ship, each a rotated hull with a colour
// gradient, gray wings and a white cockpit, drawn with antialiasing.
QImage ShipRoll() {
    QImage roll(360, 1440, QImage::Format_RGB32);
    roll.fill(Qt::black);
    QPainter painter(&roll);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPolygonF hull({{0, -15}, {9, 10}, {0, 5}, {-9, 10}});
    for (int frame = 0; frame < 400; ++frame) {
        painter.save();
        painter.translate(frame % 10 * 36 + 18, frame / 10 * 36 + 18);
        painter.rotate(frame % 40 * 9.0);
        painter.setBrush(QColor(120, 120, 128));
        painter.drawRect(QRectF(-13, 2, 26, 4));
        QLinearGradient shade(-9, -15, 9, 10);
        shade.setColorAt(0, QColor::fromHsv(frame / 40 * 36, 220, 255));
        shade.setColorAt(1, QColor::fromHsv(frame / 40 * 36 + 20, 255, 90));
        painter.setBrush(shade);
        painter.drawPolygon(hull);
        painter.setBrush(QColor(240, 240, 250));
        painter.drawEllipse(QPointF(0, -4), 2.5, 3.5);
        painter.restore();
    }
    return roll;
}

QImage Noise(int width, int height) {
    QRandomGenerator random(7);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

enum Picture { Roll, Preview, RollNoise, PreviewNoise };

QImage Make(Picture picture) {
    switch (picture) {
        case Roll:
            return ShipRoll();
        case Preview:
            return ShipRoll().copy(0, 0, 36, 36);
        case RollNoise:
            return Noise(360, 1440);
        case PreviewNoise:
            return Noise(36, 36);
    }
    return {};
}

void PerPixel(benchmark::State& state, const PictureBuffer24& src) {
    const double pixels = double(src.Width()) * src.Height();
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * src.StorageBytes());
}

void BM_Memcpy(benchmark::State& state) {
    PictureBuffer24 src, dst;
    src.CreateFromPicture(Make(static_cast<Picture>(state.range(0))));
    if (!dst.Create(src.Width(), src.Height())) {
        state.SkipWithError("no buffer");
        return;
    }
    for (auto _ : state) {
        std::memcpy(dst.Bits(), src.Bits(), static_cast<std::size_t>(src.StorageBytes()));
        benchmark::ClobberMemory();
    }
    PerPixel(state, src);
}

// Arguments: picture, threshold and the way Recolour runs (-1 the one it chooses itself).
void BM_Process(benchmark::State& state) {
    Colouring colouring{0, 200, static_cast<int>(state.range(1))};
    ColourisePath path = FastestPath();
    if (state.range(2) >= 0) {
        path = static_cast<ColourisePath>(state.range(2));
        const std::vector<ColourisePath> paths = ColourisePaths();
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            state.SkipWithError("this processor cannot run that way");
            return;
        }
    }
    PictureBuffer24 src, dst;
    src.CreateFromPicture(Make(static_cast<Picture>(state.range(0))));
    if (!dst.Create(src.Width(), src.Height())) {
        state.SkipWithError("no buffer");
        return;
    }
    // Each iteration recolours, then copies the same bytes: the ratio is the iteration's own.
    std::vector<double> ratios;
    int hue = 0;
    for (auto _ : state) {
        colouring.hue = hue;
        hue = (hue + 1) & 255;
        const auto start = std::chrono::steady_clock::now();
        Recolour(src, dst, colouring, path);
        benchmark::ClobberMemory();
        const auto recoloured = std::chrono::steady_clock::now();
        std::memcpy(dst.Bits(), src.Bits(), static_cast<std::size_t>(src.StorageBytes()));
        benchmark::ClobberMemory();
        const auto copied = std::chrono::steady_clock::now();
        const std::chrono::duration<double> work = recoloured - start;
        const std::chrono::duration<double> floor = copied - recoloured;
        state.SetIterationTime(work.count());
        ratios.push_back(work.count() / floor.count());
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        state.counters["x_memcpy"] =
            n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        state.counters["x_memcpy_min"] = ratios.front();
    }
    PerPixel(state, src);
}

// For comparison: the formulas evaluated pixel by pixel, as the colouriser would do without its
// tables.
void BM_PlainFormulas(benchmark::State& state) {
    const int threshold = static_cast<int>(state.range(1));
    PictureBuffer24 src, dst;
    src.CreateFromPicture(Make(static_cast<Picture>(state.range(0))));
    if (!dst.Create(src.Width(), src.Height())) {
        state.SkipWithError("no buffer");
        return;
    }
    int hue = 0;
    for (auto _ : state) {
        const float h = static_cast<float>(hue * 6.0 / 255.0 - 1.0);
        const float s = static_cast<float>(200 / 255.0);
        hue = (hue + 1) & 255;
        const std::uint8_t* in = src.Bits();
        std::uint8_t* out = dst.Bits();
        for (int i = 0; i < src.StorageBytes() / 3; ++i, in += 3, out += 3) {
            int red = in[2], green = in[1], blue = in[0];
            float h0 = 0, s0 = 0, l = 0;
            hls::ConvertRGBToHLS(red, green, blue, h0, s0, l);
            if (!IsGray(red, green, blue, threshold))
                hls::ConvertHLSToRGB(h, s, l, red, green, blue);
            out[0] = static_cast<std::uint8_t>(blue);
            out[1] = static_cast<std::uint8_t>(green);
            out[2] = static_cast<std::uint8_t>(red);
        }
        benchmark::ClobberMemory();
    }
    PerPixel(state, src);
}

void Pictures(benchmark::internal::Benchmark* b) {
    b->ArgNames({"picture", "threshold", "path"});
    for (Picture picture : {Roll, Preview, RollNoise, PreviewNoise})
        for (int threshold : {0, 10}) b->Args({picture, threshold, -1});
    // Each way pinned, for comparison.
    for (Picture picture : {Roll, Preview, RollNoise})
        for (ColourisePath path : {ColourisePath::Plain, ColourisePath::Sse2, ColourisePath::Avx2})
            b->Args({picture, 10, static_cast<int>(path)});
}

double Smallest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_Memcpy)->ArgName("picture")->Arg(Roll)->Arg(Preview)->ComputeStatistics("min",
                                                                                     Smallest);
BENCHMARK(BM_Process)->Apply(Pictures)->UseManualTime()->ComputeStatistics("min", Smallest);
BENCHMARK(BM_PlainFormulas)
    ->ArgNames({"picture", "threshold"})
    ->Args({Roll, 10})
    ->Args({Preview, 10});

}  // namespace
