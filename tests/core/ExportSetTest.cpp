// File > Export Ship Set...: a set of the collection as a zip that adding takes back as the
// same set, written whole or not at all.
#include "Archives.h"
#include "CollectionHelpers.h"
#include "base/Paths.h"
#include "base/ShipTables.h"
#include "collection/AddSets.h"
#include "collection/ExportSet.h"
#include "collection/frmChooseSet.h"
#include "saves/SaveHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vx::test {
namespace {

const QString kGuardPrefix = QStringLiteral("Error Exporting Ship Set. ExportShipSet() :");

// The entries of a zip as "path" or "path: N bytes", in the order it holds them.
QStringList Listing(const std::vector<ArchiveEntry>& entries) {
    QStringList listing;
    for (const ArchiveEntry& e : entries)
        listing.push_back(e.kind == ArchiveEntry::Kind::Folder
                              ? e.path
                              : e.path + QStringLiteral(": %1 bytes").arg(e.bytes.size()));
    return listing;
}

// The file of a folder named `name` in any letter case; empty when there is none.
QString FileIgnoringCase(const QString& folder, const QString& name) {
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + u'/' + entry;
    return {};
}

// A program folder with a downloads folder beside it, where the zips go.
struct ExportWorld : World {
    QString setFolder(const QString& set) const {
        return folder.file(QStringLiteral("Shipsets/") + set);
    }
    // A set whose nine files all differ (the sheet from `seed`, each roll from a seed of its
    // own), so that a file swapped for another shows. `fileName` names each file from its
    // canonical name ("ships.bm2", "wbroll.bm2", ...). Gives the files in the order the zip
    // holds them: the sheet, then the rolls in ship order.
    QStringList makeSet(
        const QString& set, int seed,
        const std::function<QString(const QString&)>& fileName = [](const QString& name) {
            return name;
        }) {
        QStringList files{fileName(QStringLiteral("ships.bm2"))};
        WriteBitmap(setFolder(set) + u'/' + files.back(), MakeSheet(seed));
        for (int s = 0; s < kShipCount; ++s) {
            files.push_back(fileName(kRollNames[static_cast<size_t>(s)] + QStringLiteral(".bm2")));
            WriteBitmap(setFolder(set) + u'/' + files.back(), MakeRoll(seed * 10 + s));
        }
        return files;
    }
    QString zipPath(const QString& name) const { return downloads.filePath(name); }
    QStringList downloaded() const {
        return QDir(downloads.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Exports with the collection cell `cell` focused (-1: none), saving as `zip`.
    void exportWithFocus(int cell, const QString& zip, const WriteStep* step = nullptr) {
        main().focusedCell = cell;
        shell().savedAs.push_back(zip);
        ExportShipSet(main(), step);
    }
    // The collection cell of the first ship of `set`, scrolled onto the page.
    int cellOf(const QString& set) {
        const int index = static_cast<int>(main().CollectionNames.indexOf(set));
        EXPECT_GE(index, 0) << set.toStdString();
        main().Form_KeyDown(PagingKey::Home);
        while (index - main().PageOffset >= kGridRows) main().cmdCollDown_Click();
        return (index - main().PageOffset) * kShipCount;
    }

    QTemporaryDir downloads;
};

struct ExportSetTest : ::testing::Test, ExportWorld {};

// A set exported with the focus on one of its ships, removed and added back from the zip.
struct RoundTrip : ExportWorld {
    struct Case {
        const char* what;
        QString set;
        std::function<QString(const QString&)> fileName;
        // A file beside the nine that the scan does not use, or none.
        QString extra{};
    };

    void run(const Case& c) {
        const QStringList files = makeSet(c.set, 3, c.fileName);
        if (!c.extra.isEmpty()) WriteBitmap(setFolder(c.set) + u'/' + c.extra, MakeSheet(4));
        std::vector<QByteArray> original;
        for (const QString& file : files)
            original.push_back(ReadBytes(setFolder(c.set) + u'/' + file));
        startWith(2);
        const QString zip = zipPath(c.set + QStringLiteral(".zip"));

        exportWithFocus(cellOf(c.set) + 5, zip);
        EXPECT_EQ(shell().texts(), QStringList());
        EXPECT_EQ(shell().suggestedNames, QStringList{c.set + QStringLiteral(".zip")});
        EXPECT_EQ(shell().windowLog.filter(QStringLiteral("frmChooseSet")), QStringList());
        EXPECT_EQ(main().lblStatus.caption, QStringLiteral("Exported ship set [") + c.set +
                                                QStringLiteral("] as ") + DisplayPath(zip));
        const std::vector<ArchiveEntry> entries = ReadArchiveEntries(zip);
        QStringList expected{c.set + u'/'};
        for (size_t i = 0; i < original.size(); ++i)
            expected.push_back(c.set + u'/' + files[static_cast<qsizetype>(i)] +
                               QStringLiteral(": %1 bytes").arg(original[i].size()));
        ASSERT_EQ(Listing(entries), expected);
        for (size_t i = 0; i < original.size(); ++i)
            EXPECT_TRUE(entries[i + 1].bytes == original[i])
                << files[static_cast<qsizetype>(i)].toStdString();

        shell().answers.push_back(Answer::Yes);
        main().cmdRemove_Click(cellOf(c.set) / kShipCount);
        ASSERT_FALSE(QFileInfo::exists(setFolder(c.set)));
        shell().messages.clear();
        shell().chosen.push_back(zip);
        main().mnuAddSet_Click();
        EXPECT_EQ(shell().texts(),
                  QStringList{QStringLiteral("ShipSet(s) added to collection: [") + c.set + u']'});
        EXPECT_EQ(QDir(setFolder(c.set)).entryList(QDir::Files | QDir::Hidden).size(), 9);
        for (size_t i = 0; i < original.size(); ++i) {
            const QString back =
                FileIgnoringCase(setFolder(c.set), files[static_cast<qsizetype>(i)]);
            ASSERT_FALSE(back.isEmpty()) << files[static_cast<qsizetype>(i)].toStdString();
            EXPECT_TRUE(ReadBytes(back) == original[i]) << back.toStdString();
        }
    }
};

// Export, remove the set, add the zip: the set comes back byte for byte in all nine files. The
// zip holds one folder of the set's name with the nine files the scan uses, as they are named
// in the set.
TEST(ExportSetTable, ExportThenAddGivesTheSameBytes) {
    const RoundTrip::Case cases[] = {
        {"files named as the game names them", QStringLiteral("Aurora"),
         [](const QString& n) { return n; }},
        {"files in capitals, as .bmp", QStringLiteral("Zed Set"),
         [](const QString& n) { return n.toUpper().replace(QStringLiteral(".BM2"), ".bmp"); }},
        {"a name beyond ASCII", QStringLiteral("\u00c9toile N\u00f8ir \u661f"),
         [](const QString& n) { return n; }},
        {"a ships.bmp beside the ships.bm2 the scan uses", QStringLiteral("Twin"),
         [](const QString& n) { return n; }, QStringLiteral("ships.bmp")},
    };
    for (const RoundTrip::Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoundTrip().run(c);
    }
}

// Which set goes: the one whose ship has the focus, on whatever page; with no ship focused
// (or the focus on a row without a set) the one the player picks in the list, which opens on
// the page's first set.
TEST_F(ExportSetTest, TheFocusedSetGoesElseThePlayerPicksOne) {
    startWith(10);
    main().cmdCollDown_Click();
    main().cmdCollDown_Click();
    ASSERT_EQ(main().PageOffset, 2);
    struct Case {
        const char* what;
        int cell;
        std::function<void(frmChooseSet&)> player;  // in the list, when it opens
        QString exported{};                         // the set in the zip; empty: none
    };
    const Case cases[] = {
        {"a ship of row 3 focused", 3 * kShipCount + 7, nullptr, SetName(5)},
        {"a ship of row 0 focused", 0, nullptr, SetName(2)},
        {"no ship focused, the set picked to begin with", -1,
         [](frmChooseSet& list) { list.cmdOK_Click(); }, SetName(2)},
        {"another set picked", -1,
         [](frmChooseSet& list) {
             list.lstSets_Click(9);
             list.cmdOK_Click();
         },
         SetName(9)},
        {"a double click on a set", -1, [](frmChooseSet& list) { list.lstSets_DblClick(7); },
         SetName(7)},
        {"nothing picked: OK does nothing, then Cancel",
         -1,
         [](frmChooseSet& list) {
             list.lstSets_Click(-1);
             EXPECT_FALSE(list.cmdOK.enabled);
             list.cmdOK_Click();
             EXPECT_TRUE(list.visible);
             list.cmdCancel_Click();
         },
         {}},
        {"the close box", -1, [](frmChooseSet& list) { list.Form_Unload(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell().windowLog.clear();
        shell().suggestedNames.clear();
        shell().savedAs.clear();
        bool listed = false;
        shell().onModal = [&](Window& window) {
            auto* list = dynamic_cast<frmChooseSet*>(&window);
            ASSERT_NE(list, nullptr);
            listed = true;
            EXPECT_EQ(list->caption, QStringLiteral("Export Ship Set"));
            EXPECT_EQ(list->lstSets, main().CollectionNames);
            EXPECT_EQ(list->ListIndex, 2);
            EXPECT_TRUE(list->cmdOK.enabled);
            c.player(*list);
        };
        const QString zip = zipPath(QStringLiteral("out.zip"));
        QFile::remove(zip);
        exportWithFocus(c.cell, zip);
        EXPECT_EQ(listed, c.player != nullptr);
        EXPECT_EQ(shell().texts(), QStringList());
        if (c.exported.isEmpty()) {
            EXPECT_EQ(shell().suggestedNames, QStringList()) << "no file is asked for";
            EXPECT_EQ(downloaded(), QStringList());
            continue;
        }
        EXPECT_EQ(shell().suggestedNames, QStringList{c.exported + QStringLiteral(".zip")});
        const std::vector<ArchiveEntry> entries = ReadArchiveEntries(zip);
        ASSERT_EQ(entries.size(), 10u);
        EXPECT_EQ(entries[0].path, c.exported + u'/');
        EXPECT_TRUE(entries[1].bytes ==
                    ReadBytes(setFolder(c.exported) + QStringLiteral("/ships.bm2")));
    }
}

// A focus on a row with no set is no focus: the player picks.
TEST_F(ExportSetTest, AFocusBelowTheLastSetIsNoFocus) {
    startWith(3);
    bool listed = false;
    shell().onModal = [&](Window&) { listed = true; };
    exportWithFocus(5 * kShipCount, zipPath(QStringLiteral("none.zip")));
    EXPECT_TRUE(listed);
    EXPECT_EQ(shell().suggestedNames, QStringList());
}

// A write that fails as on a full disk, with nothing or half of the zip written, over no file
// or over an older zip: the player is told 61 with the file and the system's words, and the
// downloads folder holds what it held, without any part of a zip.
TEST_F(ExportSetTest, AFullDiskLeavesNoPartOfAZip) {
    startWith(2);
    const QString zip = zipPath(QStringLiteral("Set1.zip"));
    for (const bool oldZip : {false, true}) {
        for (const bool shortWrite : {false, true}) {
            SCOPED_TRACE(testing::Message() << (oldZip ? "over an old zip" : "a new file")
                                            << (shortWrite ? ", half written" : ", none written"));
            QFile::remove(zip);
            if (oldZip) WriteBytes(zip, "an older zip");
            const QStringList before = downloaded();
            shell().messages.clear();
            main().lblStatus.caption.clear();
            FailingStep full(0, shortWrite);
            exportWithFocus(kShipCount, zip, &full);
            EXPECT_EQ(shell().texts(), QStringList{FailureText(kGuardPrefix + QStringLiteral("61"),
                                                               zip, QStringLiteral("disk full"))});
            EXPECT_EQ(downloaded(), before);
            if (oldZip) {
                EXPECT_EQ(ReadBytes(zip), QByteArray("an older zip"));
            }
            EXPECT_EQ(TemporaryFiles(downloads.path()), QStringList());
            EXPECT_EQ(main().lblStatus.caption, QString());
        }
    }
    // The set itself is untouched and goes out whole once there is room.
    shell().messages.clear();
    exportWithFocus(kShipCount, zip);
    EXPECT_EQ(shell().texts(), QStringList());
    EXPECT_EQ(ReadArchiveEntries(zip).size(), 10u);
}

// The zip carries only the set's own regular files, and pictures the scan would accept: a
// set changed behind the program's back since its scan is told, naming the file, and no zip
// is written.
TEST(ExportSetTable, ASetWhoseFilesAreNotItsOwnIsNotExported) {
    struct Case {
        const char* what;
        std::function<void(ExportWorld& w, const QString& set)> change;
        QString reason;
        bool needsLinks = false;
    };
    const Case cases[] = {
        {"a roll that is a link to a file elsewhere",
         [](ExportWorld& w, const QString& set) {
             const QString elsewhere = w.folder.file(QStringLiteral("elsewhere.bm2"));
             WriteBitmap(elsewhere, MakeRoll(1));
             QFile::remove(set + QStringLiteral("/jvroll.bm2"));
             std::filesystem::create_symlink(elsewhere.toStdWString(),
                                             (set + QStringLiteral("/jvroll.bm2")).toStdWString());
         },
         QStringLiteral("jvroll.bm2 is a link; only files kept in the set's folder are exported"),
         true},
        {"a roll gone",
         [](ExportWorld&, const QString& set) {
             QFile::remove(set + QStringLiteral("/teroll.bm2"));
         },
         QStringLiteral("it has no teroll.bm2 or teroll.bmp that is a regular file")},
        {"a roll that is a folder",
         [](ExportWorld&, const QString& set) {
             QFile::remove(set + QStringLiteral("/shroll.bm2"));
             QDir().mkpath(set + QStringLiteral("/shroll.bm2"));
         },
         QStringLiteral("it has no shroll.bm2 or shroll.bmp that is a regular file")},
        {"a sheet of another size",
         [](ExportWorld&, const QString& set) {
             WriteBitmap(set + QStringLiteral("/ships.bm2"), MakeSheet(1, 360, 1000));
         },
         QStringLiteral("ships.bm2 is 360 x 1000 pixels, not 360 x 1152")},
        {"a roll that is no picture",
         [](ExportWorld&, const QString& set) {
             WriteBytes(set + QStringLiteral("/sproll.bm2"), "BM garbage");
         },
         QStringLiteral("sproll.bm2 is not a picture the program can read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsLinks && !CanMakeSymlinks()) continue;  // kNoSymlinks
        ExportWorld w;
        w.startWith(1);
        c.change(w, w.setFolder(SetName(0)));
        w.exportWithFocus(0, w.zipPath(QStringLiteral("Set0.zip")));
        ASSERT_EQ(w.shell().messages.size(), 1u);
        EXPECT_EQ(w.shell().messages[0].text,
                  QStringLiteral("Ship set [Set0] not exported: ") + c.reason);
        EXPECT_EQ(w.shell().messages[0].title, QStringLiteral("Error : Not Exported"));
        EXPECT_EQ(w.downloaded(), QStringList());
        EXPECT_TRUE(w.shell().progress.empty());
    }
}

// File > Export Ship Set... is there while the collection holds a set: disabled in an empty
// collection (where it does nothing), enabled once a set is added, disabled again once the
// last one is removed.
TEST_F(ExportSetTest, TheMenuItemFollowsTheCollection) {
    startWith(0);
    EXPECT_EQ(main().mnuExportSet.caption, QStringLiteral("E&xport Ship Set..."));
    EXPECT_FALSE(main().mnuExportSet.enabled);
    shell().windowLog.clear();
    shell().savedAs.push_back(zipPath(QStringLiteral("x.zip")));
    main().mnuExportSet_Click();
    EXPECT_EQ(shell().windowLog, QStringList());
    EXPECT_EQ(downloaded(), QStringList());

    shell().savedAs.clear();
    std::vector<ArchiveEntry> set{{QStringLiteral("Solo/ships.bm2"), EncodeBitmap(MakeSheet(2))}};
    const QString solo = zipPath(QStringLiteral("solo.zip"));
    ASSERT_TRUE(WriteArchive(solo, ArchiveFormat::Zip, set));
    shell().chosen.push_back(solo);
    main().mnuAddSet_Click();
    EXPECT_TRUE(main().mnuExportSet.enabled);

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    EXPECT_EQ(main().CollectionCount, 0);
    EXPECT_FALSE(main().mnuExportSet.enabled);
}

// A set of 24-bit pictures (13 MB) is packed behind a progress dialog that ends full, and its
// Cancel leaves no file; a set of paletted pictures (under 5 MB) is done without one.
TEST_F(ExportSetTest, LargeSetsShowProgressAndCancelLeavesNothing) {
    const QString paletted = setFolder(QStringLiteral("Paletted"));
    WriteBitmap(paletted + QStringLiteral("/ships.bm2"),
                MakeSheet(5).convertToFormat(QImage::Format_Indexed8));
    for (const QString& roll : kRollNames)
        WriteBitmap(paletted + u'/' + roll + QStringLiteral(".bm2"),
                    MakeRoll(5).convertToFormat(QImage::Format_Indexed8));
    startWith(1);  // and Set0, of 24-bit pictures
    ASSERT_EQ(main().CollectionNames,
              (QStringList{QStringLiteral("Paletted"), QStringLiteral("Set0")}));

    exportWithFocus(0, zipPath(QStringLiteral("Paletted.zip")));
    EXPECT_EQ(shell().texts(), QStringList());
    EXPECT_EQ(ReadArchiveEntries(zipPath(QStringLiteral("Paletted.zip"))).size(), 10u);
    EXPECT_TRUE(shell().progress.empty());

    exportWithFocus(kShipCount, zipPath(QStringLiteral("Set0.zip")));
    ASSERT_EQ(shell().progress.size(), 1u);
    const TestShell::ProgressShown& shown = shell().progress[0];
    EXPECT_EQ(shown.title, QStringLiteral("Export Ship Set"));
    EXPECT_EQ(shown.text, QStringLiteral("Exporting ship set [Set0]..."));
    EXPECT_EQ(shown.maximum, kProgressSteps);
    ASSERT_GT(shown.values.size(), 10u) << "it moves within the files";
    EXPECT_TRUE(std::is_sorted(shown.values.begin(), shown.values.end()));
    EXPECT_EQ(shown.values.back(), kProgressSteps);
    EXPECT_FALSE(shown.open);
    EXPECT_EQ(ReadArchiveEntries(zipPath(QStringLiteral("Set0.zip"))).size(), 10u);

    QFile::remove(zipPath(QStringLiteral("Set0.zip")));
    shell().cancelProgressAfter = 3;
    exportWithFocus(kShipCount, zipPath(QStringLiteral("Set0.zip")));
    EXPECT_EQ(shell().texts(), QStringList());
    EXPECT_EQ(downloaded(), QStringList{QStringLiteral("Paletted.zip")});
    EXPECT_EQ(shell().progress.size(), 2u);
    EXPECT_FALSE(shell().progress[1].open);
}

}  // namespace
}  // namespace vx::test
