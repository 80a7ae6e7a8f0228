#include "CollectionHelpers.h"
#include "collection/CollectionView.h"

#include <QFile>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

namespace vx::test {
namespace {

struct Paging : CollectionFixture {
    // The seed of the set at `index` of the listing ("Set10" sorts before "Set2").
    int seedOf(int index) { return SetSeed(main().CollectionNames[index].mid(3).toInt()); }
};

TEST_F(Paging, NineSetsDownReadsOnlyTheNewSetAndUpOnlyTheFirst) {
    startWith(9);
    EXPECT_TRUE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);

    // Every sheet changes on disk after the scan: a row that is read again shows the new one.
    for (int i = 0; i < 9; ++i) rewriteSheet(i, SetSeed(i) + 100);
    main().cmdCollDown_Click();
    EXPECT_EQ(main().PageOffset, 1);
    for (int j = 0; j < 7; ++j)
        EXPECT_TRUE(rowShows(j, SetSeed(j + 1))) << "row " << j << " was moved";
    EXPECT_TRUE(rowShows(7, SetSeed(8) + 100)) << "row 7 is read from disk";
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, SetName(j + 1));
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);

    for (int i = 0; i < 9; ++i) rewriteSheet(i, SetSeed(i) + 200);
    main().cmdCollUp_Click();
    EXPECT_EQ(main().PageOffset, 0);
    EXPECT_TRUE(rowShows(0, SetSeed(0) + 200)) << "row 0 is read from disk";
    for (int j = 1; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j))) << "row " << j << " was moved";
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, SetName(j));
    EXPECT_TRUE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_TRUE(shell().messages.empty());
    for (const PictureBox& cell : main().picShipColl) EXPECT_TRUE(cell.enabled);
}

TEST_F(Paging, TenSetsButtonStatesAndHoverAfterTwoPageDowns) {
    startWith(10);
    main().cmdCollDown_Click();
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_TRUE(main().cmdCollDown.enabled);
    main().cmdCollDown_Click();
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j + 2)));

    // A click that reaches a disabled button changes nothing.
    main().cmdCollDown_Click();
    EXPECT_EQ(main().PageOffset, 2);

    main().picShipColl_MouseMove(19);
    EXPECT_EQ(main().HoverSet, 4);
    EXPECT_EQ(main().HoverShip, 3);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set4's Leviathan"));

    main().picShipColl_MouseMove(13);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set3's Weasal"));
    main().fraCollection_MouseMove();
    EXPECT_EQ(main().lblShipDesc.caption, QString());
    EXPECT_EQ(main().HoverSet, 3) << "the hovered set stays until the pointer reaches another cell";
    EXPECT_EQ(main().HoverShip, 5);
}

TEST_F(Paging, EightSetsNeverPage) {
    startWith(8);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);
    main().cmdCollDown_Click();
    main().cmdCollUp_Click();
    EXPECT_EQ(main().PageOffset, 0);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j)));
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(Paging, HoverIgnoresEmptyCells) {
    startWith(2);
    main().picShipColl_MouseMove(9);
    main().picShipColl_MouseMove(17);  // row 2 holds no set: the cell is disabled
    EXPECT_EQ(main().HoverSet, 1);
    EXPECT_EQ(main().HoverShip, 1);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set1's Javelin"));
}

TEST_F(Paging, ASheetThatVanishedEndsTheProgramWithItsMessage) {
    startWith(9);
    const QString sheet = folder.file(QStringLiteral("Shipsets/Set8/ships.bm2"));
    ASSERT_TRUE(QFile::remove(sheet));
    EXPECT_THROW(main().cmdCollDown_Click(), ProgramEnded);
    const QStringList texts = shell().texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("File Not Found ") +
                            DisplayPath(folder.file(QStringLiteral("Shipsets/Set8/ships"))) +
                            QStringLiteral(".bm2/.bmp [BMPorBM2Full]"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error FastLoad() :")))
        << texts[1].toStdString();
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("Vantorix"));
}

// The wheel (a set a notch), Page Up / Page Down (eight sets), Home and End all page through
// the handlers, within 0 .. CollectionCount - 8, with the buttons as single steps leave them.
TEST_F(Paging, WheelAndKeysPageWithinTheCollection) {
    startWith(20);
    struct Step {
        const char* what;
        std::function<void(frmMain&)> act;
        int offset;
    };
    auto wheel = [](int notches) {
        return [=](frmMain& f) { f.fraCollection_MouseWheel(notches); };
    };
    auto key = [](PagingKey k) { return [=](frmMain& f) { f.Form_KeyDown(k); }; };
    const Step steps[] = {
        {"wheel one notch towards the player", wheel(-1), 1},
        {"wheel three notches towards the player", wheel(-3), 4},
        {"wheel two notches away", wheel(2), 2},
        {"Page Down", key(PagingKey::PageDown), 10},
        {"Page Down stops at the last page", key(PagingKey::PageDown), 12},
        {"Page Down on the last page", key(PagingKey::PageDown), 12},
        {"wheel on the last page", wheel(-1), 12},
        {"Page Up", key(PagingKey::PageUp), 4},
        {"Home", key(PagingKey::Home), 0},
        {"wheel away on the first page", wheel(1), 0},
        {"End", key(PagingKey::End), 12},
        {"Page Up from the last page", key(PagingKey::PageUp), 4},
        {"Page Up stops at the first page", key(PagingKey::PageUp), 0},
        {"End from the first page", key(PagingKey::End), 12},
        {"Home from the last page", key(PagingKey::Home), 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(main());
        ASSERT_EQ(main().PageOffset, step.offset);
        for (int j = 0; j < 8; ++j) {
            EXPECT_TRUE(rowShows(j, seedOf(step.offset + j)));
            EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption,
                      main().CollectionNames[step.offset + j]);
        }
        EXPECT_EQ(main().cmdCollUp.enabled, step.offset > 0);
        EXPECT_EQ(main().cmdCollDown.enabled, step.offset < 12);
    }
    EXPECT_TRUE(shell().messages.empty());
    for (const PictureBox& cell : main().picShipColl) EXPECT_TRUE(cell.enabled);
}

TEST_F(Paging, KeysAndWheelDoNothingWithEightSets) {
    startWith(8);
    for (PagingKey k : {PagingKey::PageDown, PagingKey::End, PagingKey::PageUp, PagingKey::Home})
        main().Form_KeyDown(k);
    main().fraCollection_MouseWheel(-3);
    EXPECT_EQ(main().PageOffset, 0);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j)));
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
}

// A jump that draws a whole page reads each of its sheets afresh; one that vanished is told
// as paging tells it.
TEST_F(Paging, AJumpReadsTheWholePageAndAVanishedSheetEndsTheProgram) {
    startWith(30);
    for (int i = 0; i < 30; ++i) rewriteSheet(i, SetSeed(i) + 100);
    main().Form_KeyDown(PagingKey::End);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, seedOf(22 + j) + 100));
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Shipsets/") + main().CollectionNames[3] +
                                          QStringLiteral("/ships.bm2"))));
    EXPECT_THROW(main().Form_KeyDown(PagingKey::Home), ProgramEnded);
    const QStringList texts = shell().texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("File Not Found "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error FastLoad() :")))
        << texts[1].toStdString();
}

// A collection far past 16-bit counts (32,768 sets and more): it is counted, captioned and paged
// to its end. The sets are links to three set folders outside the collection, so that 100,000
// of them cost a link apiece, and the rows tell which of the three each set is. (About 2 s:
// 0.4 s to make the links, 1.3 s to scan them.)
TEST_F(Paging, AHundredThousandSetsAreCountedAndPagedToTheEnd) {
#ifdef _WIN32
    GTEST_SKIP() << "makes 100,000 symbolic links: Wine cannot make them and Windows needs a "
                    "privilege; copies would cost 100,000 sets' worth of disk";
#else
    constexpr int kSets = 100000;
    std::string real[3];
    for (int r = 0; r < 3; ++r) {
        const QString set = folder.addSet(SetName(r), SetSeed(r));
        const QString outside = folder.file(QStringLiteral("Outside/") + SetName(r));
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Outside"))));
        ASSERT_TRUE(QDir().rename(set, outside));
        real[r] = QFile::encodeName(outside).toStdString();
    }
    // The links live in memory where the system offers it, so that the disk is not touched.
    QTemporaryDir links(QDir(QStringLiteral("/dev/shm")).exists()
                            ? QStringLiteral("/dev/shm/vantorix-sets-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/vantorix-sets-XXXXXX"));
    ASSERT_TRUE(links.isValid());
    ASSERT_TRUE(QDir(folder.file(QStringLiteral("Shipsets"))).removeRecursively());
    ASSERT_TRUE(QFile::link(links.path(), folder.file(QStringLiteral("Shipsets"))));
    const std::string shipsets = QFile::encodeName(links.path()).toStdString();
    char name[32];
    for (int i = 0; i < kSets; ++i) {
        std::snprintf(name, sizeof name, "/Set%06d", i);
        ASSERT_EQ(::symlink(real[i % 3].c_str(), (shipsets + name).c_str()), 0) << name;
    }
    startWith(0);

    EXPECT_EQ(main().CollectionCount, kSets);
    EXPECT_EQ(main().fraCollection.caption,
              QStringLiteral("Collection : 100000 Shipset(s) : 800000 Ships"));
    auto showsFrom = [&](int offset) {
        ASSERT_EQ(main().PageOffset, offset);
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption,
                      QStringLiteral("Set%1").arg(offset + j, 6, 10, QLatin1Char('0')));
            EXPECT_TRUE(rowShows(j, SetSeed((offset + j) % 3)));
        }
    };
    showsFrom(0);
    main().Form_KeyDown(PagingKey::End);
    showsFrom(kSets - 8);
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    main().cmdCollDown_Click();  // disabled: stays on the last page
    showsFrom(kSets - 8);

    // Single steps, the wheel and the ship under the pointer at the far end of the list.
    main().cmdCollUp_Click();
    showsFrom(kSets - 9);
    EXPECT_TRUE(main().cmdCollDown.enabled);
    main().fraCollection_MouseWheel(3);
    showsFrom(kSets - 12);
    main().fraCollection_MouseWheel(-5);
    showsFrom(kSets - 8);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    main().picShipColl_MouseMove(8 * 7 + 5);  // row 7, the Weasel
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set099999's Weasal"));

    // A whole set from there goes into the slots and keeps its place.
    main().cmdAll_Click(7);
    EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{kSets - 1, 0, 0, 0, 0}));
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[3].image, SetSeed((kSets - 1) % 3), 3, 0));
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
#endif
}

TEST_F(Paging, ClearCollectionGridEmptiesTheWholeView) {
    startWith(10);
    main().cmdCollDown_Click();
    ClearCollectionGrid(main());
    for (const PictureBox& cell : main().picShipColl) {
        EXPECT_FALSE(cell.enabled);
        EXPECT_TRUE(IsBlack(cell.image));
    }
    for (int j = 0; j < 8; ++j) {
        EXPECT_FALSE(main().cmdAll[static_cast<size_t>(j)].enabled);
        EXPECT_FALSE(main().cmdRemove[static_cast<size_t>(j)].enabled);
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, QString());
    }
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
}

}  // namespace
}  // namespace vx::test
