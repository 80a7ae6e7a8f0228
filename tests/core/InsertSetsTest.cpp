// New sets placed into the collection (after Save As, after an add) without reading the other
// sets again: what the player then sees and finds on disk is what a full scan of the same
// folder gives.
#include "Archives.h"
#include "base/ShipTables.h"
#include "collection/AddSets.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "saves/SaveHelpers.h"
#include "ships/DisplayCurrent.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vx::test {
namespace {

// What the player sees of the collection, the mix and the problems window.
struct Seen {
    QStringList names;
    int count = 0;
    int page = 0;
    QString caption;
    std::array<QString, kGridRows> rowNames;
    std::array<QImage, kGridCells> cells;
    std::array<bool, kGridCells> cellsEnabled{};
    std::array<bool, kGridRows> all{}, remove{};
    bool up = false, down = false;
    std::array<SlotRecord, kSlotCount> slots;
    std::array<QImage, kSlotCount> thumbnails;
    bool save = false, saveAs = false, cancel = false;
    QStringList problems;
};

Seen SeenIn(const Program& p) {
    const frmMain& m = p.main;
    Seen seen;
    seen.names = m.CollectionNames;
    seen.count = m.CollectionCount;
    seen.page = m.PageOffset;
    seen.caption = m.fraCollection.caption;
    for (size_t j = 0; j < kGridRows; ++j) {
        seen.rowNames[j] = m.lblCollName[j].caption;
        seen.all[j] = m.cmdAll[j].enabled;
        seen.remove[j] = m.cmdRemove[j].enabled;
    }
    for (size_t c = 0; c < kGridCells; ++c) {
        seen.cells[c] = m.picShipColl[c].image;
        seen.cellsEnabled[c] = m.picShipColl[c].enabled;
    }
    seen.up = m.cmdCollUp.enabled;
    seen.down = m.cmdCollDown.enabled;
    for (size_t s = 0; s < kSlotCount; ++s) {
        seen.slots[s] = p.app.SlotAssignment[s];
        seen.thumbnails[s] = m.picThumbCurrent[s].image;
    }
    seen.save = m.cmdSave.enabled;
    seen.saveAs = m.cmdSaveAs.enabled;
    seen.cancel = m.cmdCancel.enabled;
    seen.problems = p.problems();
    return seen;
}

// Both alike, field by field, naming the first that differs.
::testing::AssertionResult Alike(const Seen& a, const Seen& b) {
    auto differs = [](const char* what) { return ::testing::AssertionFailure() << what; };
    if (a.names != b.names)
        return differs("names: ") << a.names.join(u'|').toStdString() << " against "
                                  << b.names.join(u'|').toStdString();
    if (a.count != b.count) return differs("count: ") << a.count << " against " << b.count;
    if (a.page != b.page) return differs("page: ") << a.page << " against " << b.page;
    if (a.caption != b.caption)
        return differs("caption: ")
               << a.caption.toStdString() << " against " << b.caption.toStdString();
    if (a.rowNames != b.rowNames) return differs("row names");
    if (a.cells != b.cells) return differs("cell pictures");
    if (a.cellsEnabled != b.cellsEnabled) return differs("cells enabled");
    if (a.all != b.all || a.remove != b.remove) return differs("row buttons");
    if (a.up != b.up || a.down != b.down) return differs("paging buttons");
    if (a.slots != b.slots) return differs("slots");
    if (a.thumbnails != b.thumbnails) return differs("current thumbnails");
    if (a.save != b.save || a.saveAs != b.saveAs || a.cancel != b.cancel)
        return differs("Save, Save As, Cancel");
    if (a.problems != b.problems)
        return differs("problems: ") << a.problems.join(u'|').toStdString() << " against "
                                     << b.problems.join(u'|').toStdString();
    return ::testing::AssertionSuccess();
}

// The full rescan the insert stands for: the whole folder read again, paged to the new sets,
// the mix dropped.
void ScanWholeFolder(frmMain& m, int page, const QStringList& newSets) {
    m.PageOffset = static_cast<std::int16_t>(page);
    ClearCollectionGrid(m);
    LoadCollection(m, newSets);
    ShowGameShipsAgain(m);
}

// Complete sets "Fleet 00" to "Fleet 19", a set the scan refuses (its sheet is too short) and a
// plain file, which the scan refuses as well; made once, for every collection to link to.
const ProgramFolder& Template() {
    static const ProgramFolder folder = [] {
        ProgramFolder made;
        for (int i = 0; i < 20; ++i)
            made.addSet(QStringLiteral("Fleet %1").arg(i, 2, 10, QLatin1Char('0')), 10 + i);
        const QString broken = made.addSet(QStringLiteral("Fleet 07x"), 60);
        WriteBitmap(broken + QStringLiteral("/ships.bm2"), MakeSheet(60, 360, 1000));
        WriteBytes(made.file(QStringLiteral("Shipsets/notes.txt")), "not a set");
        return made;
    }();
    return folder;
}

// A collection of the first `sets` sets of the template, with its refused set and file: hard
// links, since the program replaces files and never writes into them.
void MakeCollection(ProgramFolder& folder, int sets) {
    QStringList entries{QStringLiteral("Fleet 07x"), QStringLiteral("notes.txt")};
    for (int i = 0; i < sets; ++i)
        entries.push_back(QStringLiteral("Fleet %1").arg(i, 2, 10, QLatin1Char('0')));
    const QString from = Template().file(QStringLiteral("Shipsets"));
    const QString to = folder.file(QStringLiteral("Shipsets"));
    for (const QString& entry : entries) {
        const QFileInfo info(from + u'/' + entry);
        const QStringList files =
            info.isDir() ? QDir(info.filePath()).entryList(QDir::Files) : QStringList{QString()};
        for (const QString& file : files) {
            const QString relative = file.isEmpty() ? entry : entry + u'/' + file;
            QDir().mkpath(QFileInfo(to + u'/' + relative).path());
            std::filesystem::create_hard_link(ToFsPath(from + u'/' + relative),
                                              ToFsPath(to + u'/' + relative));
        }
    }
}

// A new set as it lands in the collection folder.
enum class Kind { Complete, TwoRollsMissing, NoRolls, ShortSheet };
struct NewSet {
    QString name;
    Kind kind = Kind::Complete;
};

void WriteNewSet(ProgramFolder& folder, const NewSet& set, int seed) {
    const QString path = folder.addSet(set.name, seed, {.rolls = set.kind != Kind::NoRolls});
    if (set.kind == Kind::TwoRollsMissing) {
        QFile::remove(path + QStringLiteral("/wbroll.bm2"));
        QFile::remove(path + QStringLiteral("/shroll.bm2"));
    }
    if (set.kind == Kind::ShortSheet)
        WriteBitmap(path + QStringLiteral("/ships.bm2"), MakeSheet(seed, 360, 1000));
}

// Every file of the collection folder by relative path, with its bytes where it is no link to
// the template's: what was written in it.
std::map<QString, QByteArray> Written(const ProgramFolder& folder) {
    std::map<QString, QByteArray> files;
    const QString root = folder.file(QStringLiteral("Shipsets"));
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path)] =
            std::filesystem::hard_link_count(ToFsPath(path)) == 1 ? ReadBytes(path) : QByteArray();
    }
    return files;
}

QStringList NamesOf(const std::vector<NewSet>& sets) {
    QStringList names;
    for (const NewSet& set : sets) names.push_back(set.name);
    return names;
}

// Two program folders made alike and started alike, the game's set shown and slot 0 taking a
// ship of the collection, paged to `page`: one for the insert, one for the full scan.
struct Twins {
    World insert, scan;
    void start(int sets, int page) {
        for (World* w : {&insert, &scan}) {
            MakeCollection(w->folder, sets);
            w->startWith(0, true);
            if (sets > 0) Drag(*w, 1, 0);
            PageBy(w->main(), page);
        }
    }
};

// The insert itself, on a table of new names against each collection: before, between and
// after the others, in other letter cases and beyond ASCII, at the page boundaries, several at
// once, sets with rolls missing (written flat) and sets the check refuses, and entries the
// last scan refused that were mended or removed meanwhile.
TEST(InsertSetsTest, TheCollectionShownIsTheOneAFullScanGives) {
    struct Case {
        const char* what;
        int sets;
        int page;
        std::vector<NewSet> added;
        std::function<void(ProgramFolder&)> meanwhile = {};
    };
    const std::vector<Case> cases = {
        {"before every set", 20, 12, {{QStringLiteral("Aces")}}},
        {"after every set", 20, 0, {{QStringLiteral("Zulu")}}},
        {"between, in small letters", 20, 0, {{QStringLiteral("fleet 10b")}}},
        {"between, in capitals", 20, 5, {{QStringLiteral("FLEET 03A")}}},
        {"beyond ASCII", 20, 3, {{QStringLiteral("\u00C4rger")}, {QStringLiteral("\u00E9clair")}}},
        {"the last row of the page before the last", 20, 0, {{QStringLiteral("Fleet 11a")}}},
        {"the first row of the last page", 20, 0, {{QStringLiteral("Fleet 12a")}}},
        {"a ninth set, first: a second page", 8, 0, {{QStringLiteral("Able")}}},
        {"a ninth set, last: a second page", 8, 0, {{QStringLiteral("Zed")}}},
        {"the first set of the collection", 0, 0, {{QStringLiteral("First")}}},
        {"several at once",
         20,
         4,
         {{QStringLiteral("Zulu")},
          {QStringLiteral("Aces")},
          {QStringLiteral("fleet 10b")},
          {QStringLiteral("Fleet 15 bare"), Kind::NoRolls},
          {QStringLiteral("Fleet 05 short"), Kind::ShortSheet},
          {QStringLiteral("Fleet 16 gaps"), Kind::TwoRollsMissing}}},
        {"rolls missing", 20, 0, {{QStringLiteral("Fleet 04b"), Kind::TwoRollsMissing}}},
        {"refused: the page stays", 20, 9, {{QStringLiteral("Fleet 09 short"), Kind::ShortSheet}}},
        {"refused entries mended and removed meanwhile",
         20,
         0,
         {{QStringLiteral("Zulu")}},
         [](ProgramFolder& folder) {
             const QString sheet = folder.file(QStringLiteral("Shipsets/Fleet 07x/ships.bm2"));
             QFile::remove(sheet);  // a link to the template's
             WriteBitmap(sheet, MakeSheet(60));
             QFile::remove(folder.file(QStringLiteral("Shipsets/notes.txt")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twins twins;
        twins.start(c.sets, c.page);
        if (::testing::Test::HasFatalFailure()) return;
        for (World* w : {&twins.insert, &twins.scan}) {
            int seed = 40;
            for (const NewSet& set : c.added) WriteNewSet(w->folder, set, seed++);
            if (c.meanwhile) c.meanwhile(w->folder);
        }
        const int page = twins.scan.main().PageOffset;

        InsertNewSets(twins.insert.main(), NamesOf(c.added));
        ScanWholeFolder(twins.scan.main(), page, NamesOf(c.added));

        EXPECT_TRUE(Alike(SeenIn(*twins.insert.program), SeenIn(*twins.scan.program)));
        // The same flat rolls written, nothing else touched.
        EXPECT_EQ(Written(twins.insert.folder), Written(twins.scan.folder));
        // A later insert still tells what the scan would: the refused entries are known.
        for (World* w : {&twins.insert, &twins.scan}) w->folder.addSet(QStringLiteral("Later"), 70);
        InsertNewSets(twins.insert.main(), {QStringLiteral("Later")});
        ScanWholeFolder(twins.scan.main(), twins.scan.main().PageOffset, {QStringLiteral("Later")});
        EXPECT_TRUE(Alike(SeenIn(*twins.insert.program), SeenIn(*twins.scan.program)));
    }
}

// The same through the handlers: a collection of 20 sets, slot 0 taking a ship of it, paged to
// `page`, gets `act`; then what it shows is compared with a fresh program that starts on the
// same folder and scans it whole at the page the collection was at.
void ExpectAsAFullScan(int page, const QStringList& newSets,
                       const std::function<void(World&)>& act) {
    World world;
    MakeCollection(world.folder, 20);
    world.startWith(0, true);
    if (::testing::Test::HasFatalFailure()) return;
    Drag(world, 1, 0);
    PageBy(world.main(), page);
    const int pageBefore = world.main().PageOffset;
    act(world);
    Program fresh(world.folder);
    ASSERT_TRUE(fresh.start());
    ScanWholeFolder(fresh.main, pageBefore, newSets);
    EXPECT_TRUE(Alike(SeenIn(*world.program), SeenIn(fresh)));
}

// The first roll a save writes (the first ship's, wbroll) gets a header that says 1000 rows,
// so the file is longer than the picture it promises.
// Files are written under transient names, so the roll is known by its header: 360 x 1440.
class ShortRollStep : public WriteStep {
public:
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        auto word = [&](int at) {
            return static_cast<unsigned char>(data[at]) |
                   (static_cast<unsigned char>(data[at + 1]) << 8);
        };
        if (done_ || size < 26 || data[0] != 'B' || data[1] != 'M' || word(18) != 360 ||
            word(22) != 1440)
            return file.write(data, size);
        done_ = true;
        QByteArray bytes(data, static_cast<qsizetype>(size));
        bytes[22] = static_cast<char>(1000 & 0xFF);
        bytes[23] = static_cast<char>(1000 >> 8);
        return file.write(bytes.constData(), size);
    }

private:
    mutable bool done_ = false;
};

TEST(InsertSetsTest, SaveAsShowsWhatAFullScanShows) {
    struct Case {
        const char* what;
        int page;
        QString name;
        bool refused = false;
    };
    const Case cases[] = {
        {"before every set", 12, QStringLiteral("Aces")},
        {"after every set", 0, QStringLiteral("Zulu")},
        {"between, in small letters", 3, QStringLiteral("fleet 10b")},
        {"between, in capitals", 0, QStringLiteral("FLEET 03A")},
        {"the first row of the last page", 0, QStringLiteral("Fleet 12a")},
        {"refused by the check", 9, QStringLiteral("Fleet 09 short"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAsAFullScan(c.page, {c.name}, [&](World& world) {
            const ShortRollStep shortRoll;
            world.shell().inputs.push_back(c.name);
            SaveAs(world.main(), c.refused ? &shortRoll : nullptr);
            EXPECT_EQ(world.main().lblStatus.caption,
                      QStringLiteral("ShipSet saved into collection as [") + c.name + u']');
            EXPECT_EQ(world.main().CollectionNames.contains(c.name), !c.refused);
            if (c.refused) {
                EXPECT_TRUE(world.program->problems().contains(
                    c.name + QStringLiteral(": wbroll.bmp: damaged or truncated picture")))
                    << "a file longer than its header's picture is no picture";
            }
        });
    }
}

TEST(InsertSetsTest, AddingSetsShowsWhatAFullScanShows) {
    struct Case {
        const char* what;
        int page;
        QStringList names;
    };
    const Case cases[] = {
        {"before every set", 12, {QStringLiteral("Aces")}},
        {"after every set", 0, {QStringLiteral("Zulu")}},
        {"between, in another case", 3, {QStringLiteral("fleet 10b")}},
        {"the last row of the page before the last", 0, {QStringLiteral("Fleet 11a")}},
        {"several at once",
         6,
         {QStringLiteral("Zulu"), QStringLiteral("FLEET 03A"), QStringLiteral("Aces")}},
    };
    QTemporaryDir downloads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ArchiveEntry> entries;
        int seed = 40;
        for (const QString& name : c.names) {
            const QString prefix = name + u'/';
            entries.push_back(
                {prefix + QStringLiteral("ships.bm2"), EncodeBitmap(MakeSheet(seed))});
            for (const QString& roll : kRollNames)
                entries.push_back(
                    {prefix + roll + QStringLiteral(".bm2"), EncodeBitmap(MakeRoll(seed))});
            ++seed;
        }
        const QString zip = downloads.filePath(QStringLiteral("%1.zip").arg(c.page));
        ASSERT_TRUE(WriteArchive(zip, ArchiveFormat::Zip, entries));
        ExpectAsAFullScan(c.page, c.names, [&](World& world) {
            world.shell().answers.push_back(Answer::Discard);  // the mix goes with an add
            world.main().fraCollection_OLEDragDrop({zip});
            EXPECT_TRUE(TookAddQuestion(world.shell(), u'[' + QFileInfo(zip).fileName() + u']'));
            EXPECT_EQ(world.shell().texts().value(0),
                      QStringLiteral("ShipSet(s) added to collection: [") +
                          c.names.join(QStringLiteral("], [")) + u']');
        });
    }
}

}  // namespace
}  // namespace vx::test
