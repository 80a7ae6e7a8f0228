#include "Fixtures.h"

#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace vx::test {

QRgb SheetPixel(int seed, int x, int y) {
    const int ship = y / 144;
    const int frame = (x / 36) + 10 * ((y % 144) / 36);
    return qRgb((seed * 53 + ship * 29 + x % 36 * 3) & 255, (frame * 6 + y % 36 * 5) & 255,
                (seed * 11 + ship * 31 + frame * 7) & 255);
}

QImage MakeSheet(int seed, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = SheetPixel(seed, x, y);
    }
    return image;
}

QImage MakeRoll(int seed, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(seed & 255, (seed * 7) & 255, 90));
    return image;
}

::testing::AssertionResult ShowsFrame(const QImage& image, int seed, int ship, int frame) {
    if (image.size() != QSize(36, 36))
        return ::testing::AssertionFailure() << "the picture is not 36 x 36";
    const int left = 36 * (frame % 10);
    const int top = 144 * ship + 36 * (frame / 10);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            if (image.pixel(x, y) != SheetPixel(seed, left + x, top + y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is not that of frame " << frame
                       << " of ship " << ship << " of sheet " << seed;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is not black";
        }
    }
    return ::testing::AssertionSuccess();
}

bool CanMakeSymlinks() {
    static const bool can = [] {
        const QTemporaryDir dir;
        std::error_code ec;
        std::filesystem::create_symlink(
            std::filesystem::path(dir.filePath(QStringLiteral("target")).toStdWString()),
            std::filesystem::path(dir.filePath(QStringLiteral("link")).toStdWString()), ec);
        return !ec;
    }();
    return can;
}

int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

void WriteBitmap(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// On Windows the temporary folder's path may hold short names ("RUNNER~1") or another case;
// the program finds names in their spelling on disk, so the tests start from that spelling.
ProgramFolder::ProgramFolder()
#ifdef _WIN32
    : path(QFileInfo(dir_.path()).canonicalFilePath()) {
#else
    : path(dir_.path()) {
#endif
    writeResources();
}

QString ProgramFolder::file(const QString& relative) const {
    return path + u'/' + relative;
}

void ProgramFolder::writeResources() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgb(200, 40, 40));
    for (const char* name :
         {"zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico", "LeftA.ico", "Trash.ico"})
        ASSERT_TRUE(icon.save(file(QString::fromLatin1(name)), "ICO"));
    QImage splash(327, 117, QImage::Format_RGB32);
    splash.fill(qRgb(20, 20, 90));
    ASSERT_TRUE(splash.save(file(QStringLiteral("Splash1.jpg")), "JPG"));
}

void ProgramFolder::removeResource(const QString& name) {
    QFile::remove(file(name));
}

QString ProgramFolder::addSet(const QString& name, int seed, const SetOptions& options) {
    const QString folder = file(QStringLiteral("Shipsets/") + name);
    QDir().mkpath(folder);
    WriteBitmap(folder + QStringLiteral("/ships") + options.sheetExt, MakeSheet(seed));
    if (options.rolls) {
        for (const char* roll :
             {"wbroll", "jvroll", "sproll", "lvroll", "teroll", "weroll", "nwroll", "shroll"})
            WriteBitmap(folder + u'/' + QString::fromLatin1(roll) + options.rollExt,
                        MakeRoll(seed));
    }
    return folder;
}

QString ProgramFolder::addGame(int seed, const QString& folder) {
    const QString game = file(folder);
    WriteBytes(game + QStringLiteral("/continuum.exe"), QByteArrayLiteral("stand-in"));
    WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(seed));
    for (const char* roll :
         {"wbroll", "jvroll", "sproll", "lvroll", "teroll", "weroll", "nwroll", "shroll"})
        WriteBitmap(game + QStringLiteral("/graphics/") + QString::fromLatin1(roll) +
                        QStringLiteral(".bm2"),
                    MakeRoll(seed));
    return game;
}

void ProgramFolder::writeIni(const QByteArray& bytes) {
    WriteBytes(file(QStringLiteral("zVantorix.ini")), bytes);
}

bool Program::start() {
    try {
        main.Form_Load();
        return true;
    } catch (const ProgramEnded&) {
        return false;
    }
}

}  // namespace vx::test
