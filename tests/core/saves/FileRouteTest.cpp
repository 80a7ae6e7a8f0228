// The saves against a plain implementation of the file route they replace: every picture
// saved as a bitmap to temp.dat and read back around the colouriser, the sheet re-read and
// re-written for each recoloured slot. Both must leave the same bytes in every file. An
// outside reader then reads every written file.
#include "DemoWorld.h"
#include "SaveHelpers.h"
#include "imaging/Colouriser.h"
#include "imaging/PictureBuffer24.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace vx::test {
namespace {

// The steps as the file route takes them, one file operation at a time.
class FileRoute {
public:
    FileRoute(QString program, QString game, QStringList sets, std::array<SlotRecord, 8> slots)
        : program_(std::move(program)),
          game_(std::move(game)),
          sets_(std::move(sets)),
          slots_(slots) {}

    // The order of the passes matters. The composed sheet and the copied rolls are written first,
    // and the two colouring passes then read those files back, so colouring before the copies
    // would be overwritten by them.
    void save() {
        const QString graphics = game_ + QStringLiteral("/graphics/");
        // The sheet the window shows: ".bmp" before ".bm2".
        const QString bmp = FileSystem::Resolve(graphics + QStringLiteral("ships.bmp"));
        // This looks for ".bmp" first, while resolve() takes ".bm2" first. With both present, the
        // picture comes from the ".bmp" and the result goes into the ".bm2".
        QImage current = LoadPicture(
            QFileInfo(bmp).isFile() ? bmp : FileSystem::Resolve(graphics + "ships.bm2"));
        compose(current);
        saveCanvas(current, gameFile(graphics + QStringLiteral("ships")));
        // A slot with a negative shipIndex keeps the game's roll file untouched here, though the
        // last pass may still recolour it.
        for (int i = 0; i < 8; ++i)
            if (slot(i).shipIndex >= 0) copy(setRoll(i), gameFile(graphics + roll(i)));
        for (int i = 0; i < 8; ++i) {
            if (slot(i).saturation <= 0) continue;
            // The sheet is loaded anew for each slot because the turn before has just written its
            // own coloured band into the file; a copy loaded once outside the loop would have to
            // carry those bands along.
            QImage work = LoadPicture(resolve(graphics + QStringLiteral("ships")));
            QImage ani = BlackImage(360, 144);
            // The band is taken at the slot's place, not at shipIndex, since compose() has already
            // moved the ship there. Slot 6 is read from and put back at y = 864.
            CopyRect(work, BandRect(i), ani, {0, 0});
            cycle(ani, slot(i));
            CopyRect(ani, ani.rect(), work, {0, 144 * i});
            saveCanvas(work, gameFile(graphics + QStringLiteral("ships")));
        }
        for (int i = 0; i < 8; ++i) {
            if (slot(i).saturation <= 0) continue;
            QImage work = LoadPicture(resolve(graphics + roll(i)));
            cycle(work, slot(i));
            saveCanvas(work, gameFile(graphics + roll(i)));
        }
    }

    // Writes a whole set of nine files, all ending in ".bmp": the sheet and a roll for each of the
    // eight slots. As in save(), the colouring passes work on the files written just before.
    void saveSetAs(const QString& name) {
        const QString folder = program_ + QStringLiteral("/Shipsets/") + name + u'/';
        QDir().mkpath(folder);
        QImage current = LoadPicture(game_ + QStringLiteral("/graphics/ships.bm2"));
        compose(current);
        saveCanvas(current, folder + QStringLiteral("Ships.bmp"));
        // No slot is skipped here, unlike in save(): one without a chosen ship takes the game's
        // own roll. The bytes are copied as they are, so a ".bm2" source simply gets a ".bmp"
        // name.
        for (int i = 0; i < 8; ++i)
            copy(slot(i).shipIndex >= 0 ? setRoll(i)
                                        : resolve(game_ + QStringLiteral("/graphics/") + roll(i)),
                 folder + roll(i) + ".bmp");
        for (int i = 0; i < 8; ++i) {
            if (slot(i).saturation <= 0) continue;
            // The sheet was written as "Ships.bmp" and is named in lower case from here on. Both
            // spellings must reach one file through FileSystem::Resolve, or the set would hold ten
            // files instead of nine.
            QImage work = LoadPicture(resolve(folder + QStringLiteral("ships")));
            QImage ani = BlackImage(360, 144);
            CopyRect(work, BandRect(i), ani, {0, 0});
            cycle(ani, slot(i));
            CopyRect(ani, ani.rect(), work, {0, 144 * i});
            saveCanvas(work, folder + QStringLiteral("ships.bmp"));
        }
        for (int i = 0; i < 8; ++i) {
            if (slot(i).saturation <= 0) continue;
            QImage work = LoadPicture(resolve(folder + roll(i)));
            cycle(work, slot(i));
            saveCanvas(work, folder + roll(i) + ".bmp");
        }
    }

private:
    const SlotRecord& slot(int i) const { return slots_[static_cast<size_t>(i)]; }
    QString roll(int i) const { return kRollNames[static_cast<size_t>(i)]; }
    // Call this only for a slot whose shipIndex is not negative, as setIndex is used to index
    // sets_ without a check.
    QString setBase(int i) const {
        return program_ + QStringLiteral("/Shipsets/") + sets_[slot(i).setIndex] + u'/';
    }
    // The roll is named after the ship taken from the set, not after the slot it goes to. Slot 0
    // of kMix takes ship 7, so the set's roll 7 is written under the name of roll 0.
    QString setRoll(int i) const {
        return resolve(setBase(i) + kRollNames[static_cast<size_t>(slot(i).shipIndex)]);
    }
    // The game's file of a picture a save writes: the one it has, else a new ".bm2".
    static QString gameFile(const QString& base) {
        const QString found = resolve(base);
        return QFileInfo(found).isFile() ? found : base + QStringLiteral(".bm2");
    }
    // Prefers ".bm2". When neither file exists the result is still the ".bmp" path, so a caller
    // that needs an existing file has to test for it, as gameFile() does.
    static QString resolve(const QString& base) {
        const QString bm2 = FileSystem::Resolve(base + QStringLiteral(".bm2"));
        return QFileInfo(bm2).isFile() ? bm2 : FileSystem::Resolve(base + QStringLiteral(".bmp"));
    }
    // Slots without a chosen ship keep the band already in the canvas. With kMix, slot 0 gets band
    // 7 of set 1 at y = 0, and slot 5 gets band 5 of set 2 at y = 720.
    void compose(QImage& current) const {
        for (int i = 0; i < 8; ++i) {
            if (slot(i).shipIndex < 0) continue;
            const QImage work = LoadPicture(resolve(setBase(i) + QStringLiteral("ships")));
            CopyRect(work, BandRect(slot(i).shipIndex), current, {0, 144 * i});
        }
    }
    static void saveCanvas(const QImage& canvas, const QString& path) {
        WriteBytes(FileSystem::Resolve(path), EncodeBitmap(canvas));
    }
    static void copy(const QString& from, const QString& to) {
        WriteBytes(FileSystem::Resolve(to), ReadBytes(from));
    }
    // The canvas goes through temp.dat twice, before and after Recolour, so that any change made
    // by writing and reading a bitmap is part of the expected bytes. The file lies in the program
    // folder, outside the folders the tests compare.
    void cycle(QImage& canvas, const SlotRecord& colouring) const {
        const QString temp = program_ + QStringLiteral("/temp.dat");
        saveCanvas(canvas, temp);
        PictureBuffer24 source, result;
        source.CreateFromPicture(LoadPicture(temp));
        // A failed assertion returns from cycle() only, leaving the canvas uncoloured; the caller
        // goes on and the test is marked as failed.
        ASSERT_TRUE(result.Create(source.Width(), source.Height()));
        Recolour(source, result, {colouring.hue, colouring.saturation, colouring.grayDif});
        ASSERT_TRUE(result.SavePicture(temp));
        canvas = LoadPicture(temp);
    }

    QString program_, game_;
    QStringList sets_;
    std::array<SlotRecord, 8> slots_;
};

// A demo world (shaded ships with gray and white parts), its game's Spider roll only as
// ".bmp" and its Shark roll an 8-bit bitmap with a palette, started.
struct DemoWorld {
    // The order of the members counts: game is initialised from folder, and program, built on
    // folder, is destroyed before it.
    ProgramFolder folder;
    QString game = folder.file(QStringLiteral("Game"));
    std::unique_ptr<Program> program;

    DemoWorld() {
        EXPECT_TRUE(demo::MakeDemoWorld(folder.path, game, 3));
        const QString sproll = game + QStringLiteral("/graphics/sproll");
        QFile::rename(sproll + QStringLiteral(".bm2"), sproll + QStringLiteral(".bmp"));
        const QString shroll = game + QStringLiteral("/graphics/shroll.bm2");
        // The format is named for both reading and writing because Qt cannot tell a bitmap from
        // the suffix ".bm2".
        const QImage paletted = QImage(shroll, "BMP").convertToFormat(QImage::Format_Indexed8);
        EXPECT_TRUE(paletted.save(shroll, "BMP"));
        // Byte 28 of a bitmap file is the low byte of its bits per pixel: 14 bytes of file header,
        // then 14 into the info header.
        EXPECT_EQ(ReadBytes(shroll).at(28), 8) << "the Shark roll is not an 8-bit bitmap";
        folder.writeIni(game.toLocal8Bit() + QByteArrayLiteral("\r\n"));
        program = std::make_unique<Program>(folder);
        EXPECT_TRUE(program->start());
    }
};

// The mix covers the different paths: slots 0 and 6 take a ship from a set and recolour it, slot 5
// takes one with saturation 0 and so only copies it, and slots 2 and 7 recolour the game's own
// ships. Slot 2 is the Spider, whose roll exists only as ".bmp".
const std::array<SlotRecord, 8> kMix = {
    SlotRecord{1, 7, 170, 255, 10},
    SlotRecord{},
    SlotRecord{0, -1, 40, 128, 30},
    SlotRecord{},
    SlotRecord{},
    SlotRecord{2, 5, 0, 0, 0},
    SlotRecord{0, 6, 200, 60, 0},
    SlotRecord{0, -1, 255, 10, 50},
};

// "name width height sha1" of every picture file in a folder, by an outside reader.
QStringList ReadWithPillow(const QString& folder) {
    // If Python fails, the list comes back short or empty and the comparison with ReadWithQt
    // fails.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, os, hashlib\n"
                                 "from PIL import Image\n"
                                 "d = sys.argv[1]\n"
                                 "for n in sorted(os.listdir(d)):\n"
                                 "    im = Image.open(os.path.join(d, n))\n"
                                 "    im.load()\n"
                                 "    rgb = im.convert('RGB')\n"
                                 "    print(n, im.width, im.height, "
                                 "hashlib.sha1(rgb.tobytes()).hexdigest())\n"),
                  folder});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The same, by the program's own reader.
QStringList ReadWithQt(const QString& folder) {
    QStringList lines;
    // Sorting by name is case-sensitive, like Python's sorted(), so "Ships.bmp" comes before the
    // lower-case rolls in both lists.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QImage image =
            LoadPicture(folder + u'/' + name).convertToFormat(QImage::Format_RGB888);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Rows are hashed one by one without their padding, since QImage aligns each to 4 bytes
        // and Pillow's tobytes() does not. A row 10 pixels wide has 30 bytes of pixels in a line
        // of 32.
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                        image.width() * 3));
        lines.push_back(QStringLiteral("%1 %2 %3 %4")
                            .arg(name)
                            .arg(image.width())
                            .arg(image.height())
                            .arg(QString::fromLatin1(hash.result().toHex())));
    }
    return lines;
}

// A missing interpreter also counts as no Pillow, as execute() then returns a negative number.
bool HasPillow() {
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import PIL")}) == 0;
}

// Two worlds made alike are saved, one by the program and one by FileRoute, and compared by file
// name and content. This comes before the Pillow check, so a skip drops only the outside reading.
TEST(FileRoute, SaveWritesTheSameBytesAsTheFileRoute) {
    DemoWorld ours, plain;
    ours.program->app.SlotAssignment = kMix;
    ours.program->shell.answers.push_back(Answer::Yes);
    SaveIntoGame(ours.program->main);
    FileRoute(plain.folder.path, plain.game, plain.program->main.CollectionNames, kMix).save();

    const auto written = Snapshot(ours.game + QStringLiteral("/graphics"));
    EXPECT_EQ(written, Snapshot(plain.game + QStringLiteral("/graphics")));
    EXPECT_EQ(written.size(), 9u);  // the sheet and eight rolls, the Spider's as its ".bmp"
    if (!HasPillow()) GTEST_SKIP() << "Pillow is not installed";
    EXPECT_EQ(ReadWithPillow(ours.game + QStringLiteral("/graphics")),
              ReadWithQt(ours.game + QStringLiteral("/graphics")));
}

TEST(FileRoute, SaveAsWritesTheSameBytesAsTheFileRoute) {
    DemoWorld ours, plain;
    ours.program->app.SlotAssignment = kMix;
    // The name typed here must be the one given to saveSetAs() below, as it names the folder
    // compared in both worlds.
    ours.program->shell.inputs.push_back(QStringLiteral("Mix"));
    SaveAs(ours.program->main);
    FileRoute(plain.folder.path, plain.game, plain.program->main.CollectionNames, kMix)
        .saveSetAs(QStringLiteral("Mix"));

    const QString set = QStringLiteral("/Shipsets/Mix");
    const auto written = Snapshot(ours.folder.path + set);
    EXPECT_EQ(written, Snapshot(plain.folder.path + set));
    EXPECT_EQ(written.size(), 9u);
    if (!HasPillow()) GTEST_SKIP() << "Pillow is not installed";
    EXPECT_EQ(ReadWithPillow(ours.folder.path + set), ReadWithQt(ours.folder.path + set));
}

}  // namespace
}  // namespace vx::test
