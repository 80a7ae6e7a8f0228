// The hue and saturation dialog's two scroll bar events on a 36 x 36 ship thumbnail:
// Scroll (recolour, numbers, result box) while a thumb is dragged, Change (the same, then
// temp.dat written and the enlarged view) for every other movement. Floors measured in the
// same run: the colouriser alone for Scroll; a plain write of the same 3946 bytes, without and
// with the flush to disk, for the write of temp.dat.
#include "QuietShell.h"
#include "base/AppState.h"
#include "base/MainState.h"
#include "base/Pictures.h"
#include "base/Shell.h"
#include "imaging/Colouriser.h"
#include "imaging/frmHueSat.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

using namespace vx;

// A shaded ship on black with gray wings, as a slot shows it.
QImage Thumbnail() {
    QImage image(36, 36, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(18, 18);
    painter.setBrush(QColor(120, 120, 128));
    painter.drawRect(QRectF(-13, 2, 26, 4));
    painter.setBrush(QColor(200, 60, 40));
    painter.drawPolygon(QPolygonF({{0, -15}, {9, 10}, {0, 5}, {-9, 10}}));
    painter.setBrush(QColor(240, 240, 250));
    painter.drawEllipse(QPointF(0, -4), 2.5, 3.5);
    return image;
}

// The dialog opened on the thumbnail, as a right press leaves it, in a program folder of its
// own.
struct OpenDialog {
    QTemporaryDir folder;
    QuietShell shell;
    AppState app{shell, folder.path()};
    MainState main{app};
    frmHueSat dialog{main};

    OpenDialog() {
        QFile file(app.programPath(QStringLiteral("temp.dat")));
        if (!file.open(QIODevice::WriteOnly) || file.write(EncodeBitmap(Thumbnail())) <= 0)
            std::abort();
        file.close();
        dialog.openImage();
        dialog.scrGrayDif_Change(10);
        dialog.scrHue_Change(170);
    }
};

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void BM_ScrollEvent(benchmark::State& state) {
    OpenDialog open;
    int saturation = 1;
    for (auto _ : state) {
        open.dialog.scrSat_Scroll(saturation);
        saturation = saturation % 255 + 1;
        benchmark::DoNotOptimize(open.dialog.picResult.image.constBits());
    }
}

void BM_ColouriserAlone(benchmark::State& state) {
    OpenDialog open;
    Colouring colouring = open.dialog.colouring();
    int saturation = 1;
    for (auto _ : state) {
        colouring.saturation = saturation;
        saturation = saturation % 255 + 1;
        Recolour(open.dialog.sourceImage, open.dialog.resultImage, colouring);
        benchmark::ClobberMemory();
    }
}

void BM_ChangeEvent(benchmark::State& state) {
    OpenDialog open;
    int saturation = 1;
    for (auto _ : state) {
        open.dialog.scrSat_Change(saturation);
        saturation = saturation % 255 + 1;
        benchmark::DoNotOptimize(open.dialog.imgZoom.picture.constBits());
    }
}

void BM_TempDatWrite(benchmark::State& state) {
    OpenDialog open;
    const PictureBuffer24& result = open.dialog.resultImage;
    const QString path = open.app.programPath(QStringLiteral("temp.dat"));
    for (auto _ : state)
        if (!result.SavePicture(path)) state.SkipWithError("the write failed");
}

// Open, write the same bytes, close; with range 1 also flushed to disk first.
void BM_PlainWrite(benchmark::State& state) {
    OpenDialog open;
    QByteArray bytes(3946, '\x5a');
    const QString path = open.app.programPath(QStringLiteral("plain.dat"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush() ||
            (state.range(0) != 0 && ::fsync(file.handle()) != 0))
            state.SkipWithError("the write failed");
    }
}

BENCHMARK(BM_ColouriserAlone)->Repetitions(10)->ComputeStatistics("min", Min);
BENCHMARK(BM_ScrollEvent)->Repetitions(10)->ComputeStatistics("min", Min);
BENCHMARK(BM_ChangeEvent)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_TempDatWrite)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Min);
BENCHMARK(BM_PlainWrite)
    ->ArgName("flushed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Min);

}  // namespace
