// The collection's two orders: by name, and newest first (by when each set's folder arrived in
// Shipsets), after a scan, after sets are added, saved into it or removed, the switch between
// them, and the view file that keeps the choice between runs.
#include "Archives.h"
#include "app/SettingsFile.h"
#include "app/ViewFile.h"
#include "base/ShipTables.h"
#include "collection/ArrivalOrder.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "saves/SaveHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vx::test {
namespace {

const QByteArray kNewestLine = QByteArrayLiteral("order=newest\r\n");
const QByteArray kByNameLine = QByteArrayLiteral("order=name\r\n");

// The sets of every collection below, oldest arrival first: neither the order by name nor its
// reverse, letter case mixed. The first lacks its rolls, which the first scan writes.
struct Arrival {
    QString name;
    int seed;
    bool rolls = true;
};
const std::vector<Arrival> kArrivals = {
    {QStringLiteral("Lime"), 21, false}, {QStringLiteral("Mango"), 11},
    {QStringLiteral("apple"), 12},       {QStringLiteral("Zebra"), 13},
    {QStringLiteral("banana"), 14},      {QStringLiteral("Kiwi"), 15},
    {QStringLiteral("cherry"), 16},      {QStringLiteral("Date"), 17},
    {QStringLiteral("fig"), 18},         {QStringLiteral("Grape"), 19},
    {QStringLiteral("Lemon"), 20},
};
constexpr int kSets = 11;

QStringList ByName() {
    QStringList names;
    for (const Arrival& set : kArrivals) names.push_back(set.name);
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}
// The last to arrive first; a set whose rolls the first scan wrote counts from then, since
// writing them changed its folder.
QStringList NewestFirst() {
    QStringList names;
    for (const Arrival& set : kArrivals)
        if (set.rolls) names.push_front(set.name);
    for (const Arrival& set : kArrivals)
        if (!set.rolls) names.push_front(set.name);
    return names;
}
int SeedOf(const QString& name) {
    for (const Arrival& set : kArrivals)
        if (set.name == name) return set.seed;
    return -1;
}

// A collection whose sets arrived in kArrivals' order, started afresh by start().
struct OrderWorld : World {
    ArrivalTime lastArrival = kNeverArrived;

    QString shipsets() const { return folder.file(QStringLiteral("Shipsets")); }
    QString viewFile() const { return folder.file(QStringLiteral("zVantorix.view")); }

    // Moves the set `name` from the downloads folder into the collection, as a player moving
    // a folder in by hand does, until it has arrived after every set before it (the system's
    // clock may tick coarsely): out and in again after a moment.
    void moveIn(const QString& name) {
        const QString in = shipsets() + u'/' + name;
        const QString out = folder.file(QStringLiteral("Downloads/")) + name;
        for (int tries = 0; tries < 1000; ++tries) {
            ASSERT_TRUE(QDir().rename(out, in));
            const ArrivalTime arrived = ArrivalsIn(shipsets(), {name}).front();
            if (arrived > lastArrival) {
                lastArrival = arrived;
                return;
            }
            ASSERT_TRUE(QDir().rename(in, out));
            QThread::msleep(2);
        }
        FAIL() << name.toStdString() << " never arrived after the set before it";
    }

    // The sets of kArrivals, made in the downloads folder newest first (so that they were
    // made in the reverse of their arrival) and moved in in their order; a game when
    // `withGame`.
    void make(bool withGame) {
        QDir().mkpath(folder.file(QStringLiteral("Downloads")));
        for (auto set = kArrivals.rbegin(); set != kArrivals.rend(); ++set) {
            QDir().rename(folder.addSet(set->name, set->seed, {.rolls = set->rolls}),
                          folder.file(QStringLiteral("Downloads/")) + set->name);
        }
        for (const Arrival& set : kArrivals) moveIn(set.name);
        // A set the scan refuses and a stray file: neither order lists them, both tell them.
        WriteBitmap(folder.addSet(QStringLiteral("Broken"), 60) + QStringLiteral("/ships.bm2"),
                    MakeSheet(60, 360, 1000));
        WriteBytes(folder.file(QStringLiteral("Shipsets/notes.txt")), "not a set");
        if (withGame) {
            game = folder.addGame(90);
            folder.writeIni(game.toLocal8Bit() + QByteArrayLiteral("\r\n"));
        }
    }

    void start() {
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start()) << program->shell.texts().join(u'|').toStdString();
    }

    // What the player sees of the collection's page, its set names and the order's menu.
    struct Page {
        QStringList names;
        int page = 0;
        QString caption;
        QStringList rows;
        bool byNameChecked = false, newestChecked = false;
        bool operator==(const Page&) const = default;
    };
    Page seen() {
        Page page{main().CollectionNames,        main().PageOffset,
                  main().fraCollection.caption,  {},
                  main().mnuOrderByName.checked, main().mnuOrderNewest.checked};
        for (const Label& row : main().lblCollName) page.rows.push_back(row.caption);
        return page;
    }

    // Whether the grid's rows show, from row 0, the sets `names` from their sheets.
    ::testing::AssertionResult rowsShow(const QStringList& names) {
        for (int j = 0; j < kGridRows; ++j) {
            const QString expected = j < names.size() ? names[j] : QString();
            if (main().lblCollName[static_cast<size_t>(j)].caption != expected)
                return ::testing::AssertionFailure()
                       << "row " << j << " is named "
                       << main().lblCollName[static_cast<size_t>(j)].caption.toStdString();
            if (expected.isEmpty()) continue;
            for (int k = 0; k < kShipCount; ++k) {
                auto shows = ShowsFrame(main().picShipColl[static_cast<size_t>(8 * j + k)].image,
                                        SeedOf(expected), k, 0);
                if (!shows) return shows << " (row " << j << ", ship " << k << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

QString Caption(int sets) {
    return QStringLiteral("Collection : %1 Shipset(s) : %2 Ships").arg(sets).arg(sets * 8);
}

// With the view file holding newest first a scan lists the sets from the last to arrive, the
// same in every run; without one, by name, and no view file is made. The caption and the
// problems told are the same, each order is checked in the View menu.
TEST(CollectionOrderTest, AScanListsTheSetsInTheOrderChosen) {
    OrderWorld world;
    world.make(false);
    if (::testing::Test::HasFatalFailure()) return;

    struct Case {
        const char* what;
        std::optional<QByteArray> viewFile;
        QStringList names;
        bool newest;
    };
    const Case cases[] = {
        {"newest first, the first scan", kNewestLine, NewestFirst(), true},
        {"no view file: by name", std::nullopt, ByName(), false},
        {"newest first again", kNewestLine, NewestFirst(), true},
    };
    QStringList problemsByName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.viewFile)
            WriteBytes(world.viewFile(), *c.viewFile);
        else
            QFile::remove(world.viewFile());
        world.start();
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(world.main().CollectionNames, c.names);
        EXPECT_EQ(world.main().fraCollection.caption, Caption(kSets));
        EXPECT_TRUE(world.rowsShow(c.names.mid(0, 8)));
        EXPECT_TRUE(world.main().cmdCollDown.enabled);
        EXPECT_FALSE(world.main().cmdCollUp.enabled);
        EXPECT_EQ(world.main().mnuOrderNewest.checked, c.newest);
        EXPECT_EQ(world.main().mnuOrderByName.checked, !c.newest);
        // The last row of the last page is the last set of the order.
        PageEnd(world.main());
        EXPECT_EQ(world.main().lblCollName[7].caption, c.names.back());
        // Besides the flat rolls the first scan wrote into Lime.
        QStringList problems = world.program->problems();
        problems.removeIf([](const QString& line) { return line.startsWith(u"Lime: "); });
        EXPECT_EQ(problems.size(), 2) << problems.join(u'|').toStdString();
        if (problemsByName.isEmpty()) problemsByName = problems;
        EXPECT_EQ(problems, problemsByName);
        if (!c.viewFile) {
            EXPECT_FALSE(QFileInfo::exists(world.viewFile()));
        }
    }
}

// Newest first, what comes in shows on the first page: a set saved with Save As, sets added
// from an archive, a folder dropped from the file manager; each where its name would come
// last by name. A removal keeps the others' order. After each, a new program started on the
// same folder shows the same collection.
TEST(CollectionOrderTest, NewSetsComeFirstNewestFirstAsAScanListsThem) {
    QTemporaryDir downloads;
    auto zipOf = [&](const QStringList& names, int seed) {
        std::vector<ArchiveEntry> entries;
        for (const QString& name : names) {
            entries.push_back({name + QStringLiteral("/ships.bm2"), EncodeBitmap(MakeSheet(seed))});
            for (const QString& roll : kRollNames)
                entries.push_back(
                    {name + u'/' + roll + QStringLiteral(".bm2"), EncodeBitmap(MakeRoll(seed))});
            ++seed;
        }
        const QString zip = downloads.filePath(names.join(u'-') + QStringLiteral(".zip"));
        EXPECT_TRUE(WriteArchive(zip, ArchiveFormat::Zip, entries));
        return zip;
    };
    struct Case {
        const char* what;
        QStringList added;  // the sets the act brings in, or the one it removes
        std::function<void(OrderWorld&)> act;
        bool removes = false;
    };
    const Case cases[] = {
        {"Save As",
         {QStringLiteral("Zulu")},
         [](OrderWorld& w) {
             w.shell().inputs.push_back(QStringLiteral("Zulu"));
             w.main().cmdSaveAs_Click();
         }},
        {"an archive of two sets",
         {QStringLiteral("Yak"), QStringLiteral("Xray")},
         [&](OrderWorld& w) {
             w.shell().answers.push_back(Answer::Discard);  // the mix goes with an add
             w.main().fraCollection_OLEDragDrop(
                 {zipOf({QStringLiteral("Yak"), QStringLiteral("Xray")}, 40)});
         }},
        {"a folder from the file manager",
         {QStringLiteral("Walrus")},
         [&](OrderWorld& w) {
             const QString source = downloads.filePath(QStringLiteral("Walrus"));
             WriteBitmap(source + QStringLiteral("/ships.bm2"), MakeSheet(50));
             w.shell().answers.push_back(Answer::Discard);
             w.main().fraCollection_OLEDragDrop({source});
         }},
        {"a removal",
         {QStringLiteral("Grape")},
         [](OrderWorld& w) {
             w.shell().answers.push_back(Answer::Yes);
             w.main().cmdRemove_Click(
                 static_cast<int>(w.main().CollectionNames.indexOf(QStringLiteral("Grape"))) -
                 w.main().PageOffset);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.make(true);
        WriteBytes(world.viewFile(), kNewestLine);
        world.start();
        if (::testing::Test::HasFatalFailure()) return;
        // Slot 0 takes a ship of the set on row 0, which no removal takes; the page is moved.
        Drag(world, 0, 0);
        PageBy(world.main(), c.removes ? 0 : 2);
        const QStringList before = world.main().CollectionNames;

        c.act(world);
        QStringList expected = before;
        if (c.removes) {
            expected.removeAll(c.added.front());
        } else {
            EXPECT_EQ(world.main().PageOffset, 0);
            // Among themselves the new sets come as they arrived, one after the other.
            QStringList top = world.main().CollectionNames.mid(0, c.added.size());
            QStringList added = c.added;
            std::sort(top.begin(), top.end());
            std::sort(added.begin(), added.end());
            EXPECT_EQ(top, added);
            expected = world.main().CollectionNames.mid(0, c.added.size()) + before;
        }
        EXPECT_EQ(world.main().CollectionNames, expected);
        EXPECT_EQ(world.main().fraCollection.caption, Caption(static_cast<int>(expected.size())));
        for (int j = 0; j < kGridRows; ++j)
            EXPECT_EQ(world.main().lblCollName[static_cast<size_t>(j)].caption, expected[j]) << j;

        Program fresh(world.folder);
        ASSERT_TRUE(fresh.start());
        EXPECT_EQ(fresh.main.CollectionNames, expected);
    }
}

// The switch between the orders keeps every slot on the set it takes its ship from, the mix
// pending with its colouring, and the caption; the new order shows from its first page, the
// rotation preview stops, and the view file keeps the choice. Save then writes the ships of
// the sets the player chose. Choosing the order in force changes nothing.
TEST(CollectionOrderTest, SwitchingTheOrderKeepsTheMixAndShowsTheFirstPage) {
    OrderWorld world;
    world.make(true);
    world.start();
    if (::testing::Test::HasFatalFailure()) return;
    frmMain& m = world.main();
    const QByteArray ini = ReadBytes(SettingsPath(world.program->app));

    // By name: Grape's Javelin on slot 1 (row 5), Zebra's Shark on slot 7 (the last set, on
    // the second page), recoloured.
    Drag(world, 5 * 8 + 1, 1);
    PageBy(m, 3);
    Drag(world, 7 * 8 + 7, 7);
    Colour(world, 7, 120, 200, 10);
    m.picShipColl_MouseDown(8 * 2, MouseButton::Right);  // a preview running
    ASSERT_TRUE(m.Timer1.enabled);
    const MixSeen mixBefore = SeenMix(world);
    const QString caption = m.fraCollection.caption;
    auto slotSets = [&] {
        QStringList sets;
        for (const SlotRecord& slot : world.program->app.SlotAssignment)
            sets.push_back(slot.shipIndex >= 0 ? m.CollectionNames[slot.setIndex] : QString());
        return sets;
    };
    const QStringList setsBefore = slotSets();
    ASSERT_EQ(setsBefore[1], QStringLiteral("Grape"));
    ASSERT_EQ(setsBefore[7], QStringLiteral("Zebra"));

    struct Step {
        const char* what;
        void (frmMain::*choose)();
        QStringList names;
        QByteArray file;
    };
    const Step steps[] = {
        {"newest first", &frmMain::mnuOrderNewest_Click, NewestFirst(), kNewestLine},
        {"by name", &frmMain::mnuOrderByName_Click, ByName(), kByNameLine},
        {"newest first again", &frmMain::mnuOrderNewest_Click, NewestFirst(), kNewestLine},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PageBy(m, 1);
        (m.*step.choose)();
        EXPECT_EQ(m.CollectionNames, step.names);
        EXPECT_EQ(m.PageOffset, 0);
        EXPECT_TRUE(world.rowsShow(step.names.mid(0, 8)));
        EXPECT_FALSE(m.cmdCollUp.enabled);
        EXPECT_TRUE(m.cmdCollDown.enabled);
        EXPECT_EQ(m.fraCollection.caption, caption);
        EXPECT_FALSE(m.Timer1.enabled);
        EXPECT_EQ(slotSets(), setsBefore);
        MixSeen mix = SeenMix(world);
        for (size_t k = 0; k < kSlotCount; ++k) mix.slots[k].setIndex = mixBefore.slots[k].setIndex;
        EXPECT_EQ(mix, mixBefore);
        EXPECT_TRUE(m.MixPending());
        EXPECT_EQ(m.mnuOrderNewest.checked, step.file == kNewestLine);
        EXPECT_EQ(m.mnuOrderByName.checked, step.file == kByNameLine);
        EXPECT_EQ(ReadBytes(world.viewFile()), step.file);
        EXPECT_EQ(ReadBytes(SettingsPath(world.program->app)), ini);
        EXPECT_TRUE(world.shell().messages.empty())
            << world.shell().texts().join(u'|').toStdString();
    }

    // The order in force chosen again: the page stays where it is.
    PageBy(m, 1);
    const OrderWorld::Page page = world.seen();
    m.mnuOrderNewest_Click();
    EXPECT_EQ(world.seen(), page);

    // Save writes Grape's Javelin and Zebra's Shark, recoloured, into the game's sheet.
    world.shell().answers.push_back(Answer::Yes);
    m.cmdSave_Click();
    const QImage saved = Picture(world.game + QStringLiteral("/graphics/ships.bm2"));
    EXPECT_EQ(Band(saved, 1), Band(MakeSheet(SeedOf(QStringLiteral("Grape"))), 1));
    EXPECT_EQ(Band(saved, 7),
              Recoloured(Band(MakeSheet(SeedOf(QStringLiteral("Zebra"))), 7), 120, 200, 10));
}

// The view file's memory: the choice made in one run is the order of the next; the settings
// file keeps its one line. A missing or damaged view file means the order by name, and
// nothing is told.
TEST(CollectionOrderTest, TheViewFileKeepsTheOrderAndADamagedOneMeansByName) {
    OrderWorld world;
    world.make(true);
    if (::testing::Test::HasFatalFailure()) return;
    const QByteArray ini = world.game.toLocal8Bit() + QByteArrayLiteral("\r\n");

    // Chosen in one run, which then ends; the next starts newest first.
    world.start();
    world.main().mnuOrderNewest_Click();
    EXPECT_THROW(world.main().mnuExit_Click(), ProgramEnded);
    EXPECT_EQ(ReadBytes(world.viewFile()), kNewestLine);
    EXPECT_EQ(ReadBytes(SettingsPath(world.folder.path)), ini);
    world.start();
    EXPECT_EQ(world.main().CollectionNames, NewestFirst());
    EXPECT_TRUE(world.main().mnuOrderNewest.checked);

    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        bool newest;
    };
    auto holding = [](QByteArray bytes) {
        return [bytes](const QString& path) { WriteBytes(path, bytes); };
    };
    const Case cases[] = {
        {"missing", [](const QString& path) { QFile::remove(path); }, false},
        {"lines ended by line feeds alone", holding("order=newest\n"), true},
        {"no line end", holding("order=newest"), true},
        {"by name", holding(kByNameLine), false},
        {"spelled in capitals",
         [](const QString& path) {
             QFile::remove(path);
             WriteBytes(QFileInfo(path).path() + QStringLiteral("/ZVANTORIX.VIEW"), kNewestLine);
         },
         true},
        {"empty", holding(""), false},
        {"a line of no meaning after the order", holding("order=newest\r\nsize=9\r\n"), false},
        {"another value", holding("order=newest first\r\n"), false},
        {"another letter case", holding("ORDER=NEWEST\r\n"), false},
        {"not text", holding(QByteArray("\xff\xfe\x00o\x00r\x00", 8)), false},
        {"too long for one", holding(kNewestLine.repeated(400)), false},
        {"a folder under its name",
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(world.viewFile()).removeRecursively();
        QFile::remove(world.folder.file(QStringLiteral("ZVANTORIX.VIEW")));
        WriteBytes(world.viewFile(), kNewestLine);
        c.make(world.viewFile());
        world.start();
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(world.main().CollectionNames, c.newest ? NewestFirst() : ByName());
        EXPECT_EQ(world.main().mnuOrderNewest.checked, c.newest);
        EXPECT_EQ(world.main().mnuOrderByName.checked, !c.newest);
        EXPECT_TRUE(world.shell().messages.empty())
            << world.shell().texts().join(u'|').toStdString();
        EXPECT_EQ(ReadBytes(SettingsPath(world.folder.path)), ini);
    }
}

// A view file that cannot be written is told; the order chosen holds for the run.
TEST(CollectionOrderTest, AViewFileThatCannotBeWrittenIsToldAndTheOrderHolds) {
    OrderWorld world;
    world.make(false);
    QDir().mkpath(world.viewFile() + QStringLiteral("/inside"));
    world.start();
    if (::testing::Test::HasFatalFailure()) return;
    world.main().mnuOrderNewest_Click();
    ASSERT_EQ(world.shell().messages.size(), 1u);
    EXPECT_TRUE(world.shell().messages[0].text.startsWith(
        QStringLiteral("Error Saving the View. mnuView_Click :")))
        << world.shell().messages[0].text.toStdString();
    EXPECT_EQ(world.main().CollectionNames, NewestFirst());
    EXPECT_TRUE(world.main().mnuOrderNewest.checked);
}

}  // namespace
}  // namespace vx::test
