// Writes the fuzzer's seed corpus: every valid sample bitmap and a few mutations of each.
#include "BitmapSamples.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The seed is fixed, so the generator gives the same sequence on every run.
    std::mt19937 rng(20261221);
    int n = 0;
    auto write = [&](const QByteArray& bytes) {
        QFile file(
            QDir(folder).filePath(QStringLiteral("seed%1.bmp").arg(n++, 4, 10, QLatin1Char('0'))));
        // A folder that could not be made shows up here: the open fails and the program ends with
        // code 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::exit(1);
    };
    for (const vx::test::BitmapSample& sample : vx::test::ValidBitmapSamples()) {
        write(sample.bytes);
        // Nine files come from each sample, so the second sample itself is written as
        // seed0009.bmp.
        for (int i = 0; i < 8; ++i) write(vx::test::MutateBitmap(sample.bytes, rng));
    }
    std::printf("%d seeds in %s\n", n, argv[1]);
    return 0;
}
