/*
 * Drives the rotation preview of the collection grid through its mouse and timer handlers, without
 * waiting for real time. A right press starts it, calling Timer1_Timer by hand advances it one
 * frame, and the cell's image is compared with the frame expected from the set's sheet. The state
 * followed throughout is Timer1.enabled, AniCell and the picAni band. The tests cover the frame
 * order, what starts, stops or leaves a run alone, the sheet layouts, and a sheet file that is
 * gone when the press needs it.
 */
#include "BitmapSamples.h"
#include "CollectionHelpers.h"
#include "base/BitmapCodec.h"
#include "ships/ShipGraphics.h"

#include <QFile>

#include <functional>
#include <vector>

namespace vx::test {
namespace {

using RotationPreview = CollectionFixture;

// Paged down `downs` times, the pointer moved onto cell 13 (row 1, column 5) and pressed
// with the right button: the Weasel of set downs + 1 plays there.
void StartOnCell13(World& w, int downs = 2) {
    // Paging comes before the press because a page change stops a running preview.
    for (int i = 0; i < downs; ++i) w.main().cmdCollDown_Click();
    w.main().picShipColl_MouseMove(13);
    w.main().picShipColl_MouseDown(13, MouseButton::Right);
}

TEST_F(RotationPreview, PlaysTheBandOfTheShipUnderThePointerFrameByFrame) {
    startWith(10);
    StartOnCell13(*this);
    ASSERT_TRUE(main().Timer1.enabled);
    EXPECT_EQ(main().Timer1.interval, 100);
    EXPECT_EQ(main().AniCell, 13);
    // The band is one ship's 360 x 144 strip of the sheet: four rows of ten 36 x 36 frames, 40 in
    // all.
    EXPECT_EQ(main().picAni.picture.copy(0, 0, 360, 144), MakeSheet(SetSeed(3)).copy(BandRect(5)));
    EXPECT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, 0));

    struct Expected {
        int tick, x, y;
    };
    // AniX and AniY are the pixel offset of the current frame in the band: tick 11 is row 1,
    // column 1, so 36, 36, and tick 40 wraps to 0, 0. Keep the entries in ascending tick order,
    // since the loop below walks them with a single cursor.
    const Expected positions[] = {{9, 324, 0},    {10, 0, 36}, {11, 36, 36},
                                  {39, 324, 108}, {40, 0, 0},  {41, 36, 0}};
    const Expected* next = positions;
    // 81 ticks make two full turns of 40 and one more, so the wrap is passed twice.
    for (int tick = 1; tick <= 81; ++tick) {
        main().Timer1_Timer();
        ASSERT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, tick % 40))
            << "after tick " << tick;
        if (next != std::end(positions) && next->tick == tick) {
            EXPECT_EQ(main().AniX, next->x) << "after tick " << tick;
            EXPECT_EQ(main().AniY, next->y) << "after tick " << tick;
            ++next;
        }
    }
    // With two pages down, row r shows set r + 2, which gives c / 8 + 2 for the other cells.
    for (int c = 0; c < 64; ++c) {
        if (c == 13) continue;
        EXPECT_TRUE(ShowsFrame(main().picShipColl[static_cast<size_t>(c)].image, SetSeed(c / 8 + 2),
                               c % 8, 0))
            << "cell " << c << " is left alone";
    }
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(RotationPreview, ARightPressWhileRunningOnlyStopsIt) {
    startWith(10);
    StartOnCell13(*this);
    // 57 ticks are one turn and 17 more, which leaves the cell on frame 17.
    for (int tick = 0; tick < 57; ++tick) main().Timer1_Timer();
    ASSERT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, 17));

    // The stopping press lands on another cell, 40 (row 5, column 0, set 7), to show that it
    // neither starts a preview there nor leaves cell 13 in mid-turn.
    main().picShipColl_MouseMove(40);
    main().picShipColl_MouseDown(40, MouseButton::Right);
    EXPECT_FALSE(main().Timer1.enabled);
    EXPECT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, 0))
        << "stopped, not frame 17";
    main().Timer1_Timer();  // a tick already queued when it stopped
    EXPECT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, 0));
    EXPECT_TRUE(ShowsFrame(main().picShipColl[40].image, SetSeed(7), 0, 0));

    // With nothing running any more, the same press now starts a preview.
    main().picShipColl_MouseDown(40, MouseButton::Right);
    EXPECT_TRUE(main().Timer1.enabled);
    EXPECT_EQ(main().AniCell, 40);
    main().Timer1_Timer();
    EXPECT_TRUE(ShowsFrame(main().picShipColl[40].image, SetSeed(7), 0, 1));
    EXPECT_TRUE(ShowsFrame(main().picShipColl[13].image, SetSeed(3), 5, 0));
}

TEST_F(RotationPreview, APressStartsOnThePressedCellEvenWithoutAMoveOntoIt) {
    startWith(10);
    main().picShipColl_MouseMove(2);  // the pointer last moved over set 0's Spider
    main().picShipColl_MouseDown(13, MouseButton::Right);
    // Set 1's band 5 belongs to cell 13; a preview that went by the last move would show set 0's
    // band 2.
    EXPECT_EQ(main().picAni.picture.copy(0, 0, 360, 144), MakeSheet(SetSeed(1)).copy(BandRect(5)));
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set1's Weasal"));
}

// Whatever the layout of a set's sheet, the preview plays the band the whole sheet decoded
// shows: the first ship's (the last rows stored bottom-up) and the last ship's (the first).
TEST_F(RotationPreview, PlaysTheBandOfEverySheetLayout) {
    const std::vector<BitmapSample> layouts = SheetLayouts(MakeSheet(3));
    for (size_t j = 0; j < layouts.size(); ++j) {
        // The set is made complete first, then its ships picture is replaced by the layout under
        // test, all before the scan in startWith.
        const QString set = folder.addSet(SetName(static_cast<int>(j)), 20);
        WriteBytes(set + QStringLiteral("/ships.bm2"), layouts[j].bytes);
    }
    startWith(0);
    for (size_t j = 0; j < layouts.size(); ++j) {
        SCOPED_TRACE(layouts[j].name.toStdString());
        // The expected pixels come from decoding the same bytes as a whole, so band and full
        // decode must agree for each layout.
        const QImage sheet = DecodeBitmap(layouts[j].bytes);
        for (const int ship : {0, 7}) {
            // Set j fills row j, so ship 7 of set 2 is cell 23. The view is not paged, which
            // limits this to the eight rows of the grid.
            const int cell = 8 * static_cast<int>(j) + ship;
            main().picShipColl_MouseMove(cell);
            main().picShipColl_MouseDown(cell, MouseButton::Right);
            ASSERT_TRUE(main().Timer1.enabled);
            EXPECT_EQ(main().picAni.picture.copy(0, 0, 360, 144), sheet.copy(BandRect(ship)))
                << "ship " << ship;
            main().Timer1_Timer();
            EXPECT_EQ(main().picShipColl[static_cast<size_t>(cell)].image,
                      sheet.copy(FrameRect(ship, 1)))
                << "ship " << ship;
            // Without this stop the next right press would only end the run, and the
            // Timer1.enabled assertion would fail.
            main().picShipColl_MouseDown(cell, MouseButton::Right);  // stops it
        }
    }
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(RotationPreview, MiddleButtonAndEmptyCellsDoNothing) {
    startWith(1);
    main().picShipColl_MouseDown(3, MouseButton::Middle);
    main().picShipColl_MouseDown(12, MouseButton::Right);  // row 1 holds no set
    EXPECT_FALSE(main().Timer1.enabled);
    EXPECT_TRUE(IsBlack(main().picShipColl[12].image));
}

TEST_F(RotationPreview, ASheetThatVanishedEndsTheProgramWithTheHandlersMessage) {
    startWith(2);
    // The file goes after the scan, so the grid still offers the set and the press is what finds
    // the sheet missing.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Shipsets/Set1/ships.bm2"))));
    EXPECT_THROW(main().picShipColl_MouseDown(9, MouseButton::Right), ProgramEnded);
    const QStringList texts = shell().texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("File Not Found "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error picShipColl_MouseDown() :")))
        << texts[1].toStdString();
}

// Every action that changes the grid, the slots or the window stops a running preview first,
// so the preview's cell shows its first frame again before anything else happens.
TEST(RotationPreviewStop, EachCallerStopsThePreviewFirst) {
    using Step = std::function<void(World&)>;
    // An empty before or check means the case has no such step; the loop tests each before calling
    // it.
    struct Case {
        const char* name;
        Step before;  // before the preview starts
        Step act;
        int cell;  // where the previewed ship (set 2's Weasel) is to be found afterwards
        Step check;
    };
    // The loop starts one page down, so set 2 is in row 1. Paging down moves its ship up a row,
    // from cell 13 to 5, and paging up moves it to 21.
    const Case cases[] = {
        {"page down", {}, [](World& w) { w.main().cmdCollDown_Click(); }, 5, {}},
        {"page up", {}, [](World& w) { w.main().cmdCollUp_Click(); }, 21, {}},
        {"remove answered No",
         {},
         [](World& w) {
             w.shell().answers.push_back(Answer::No);
             w.main().cmdRemove_Click(0);
         },
         13,
         {}},
        {"whole-set load of the previewed row",
         {},
         [](World& w) { w.main().cmdAll_Click(1); },
         13,
         [](World& w) {
             EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[5].image, SetSeed(2), 5, 0));
         }},
        {"cancel",
         [](World& w) { w.main().cmdAll_Click(0); },
         [](World& w) { w.main().cmdCancel_Click(); },
         13,
         {}},
        {"drag start",
         {},
         [](World& w) { w.main().picShipColl_MouseDown(13, MouseButton::Left); },
         13,
         [](World& w) { EXPECT_TRUE(ShowsFrame(w.main().dragIcon, SetSeed(2), 5, 0)); }},
        {"about", {}, [](World& w) { w.main().mnuAbout_Click(); }, 13, {}},
        {"game directory", {}, [](World& w) { w.main().mnuContDir_Click(); }, 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World for each case keeps the page, the slots and queued answers from reaching the
        // next one.
        World w;
        w.startWith(10);
        // The cancel case loads a set here, not later, because a whole-set load would itself stop
        // the preview.
        if (c.before) c.before(w);
        StartOnCell13(w, 1);
        // The preview must be off frame 0 before the action, or the return to the first frame
        // could not be seen.
        for (int tick = 0; tick < 17; ++tick) w.main().Timer1_Timer();
        ASSERT_TRUE(ShowsFrame(w.main().picShipColl[13].image, SetSeed(2), 5, 17));
        c.act(w);
        EXPECT_FALSE(w.main().Timer1.enabled);
        EXPECT_TRUE(
            ShowsFrame(w.main().picShipColl[static_cast<size_t>(c.cell)].image, SetSeed(2), 5, 0));
        if (c.check) c.check(w);
    }
}

TEST_F(RotationPreview, TheUsageWindowLeavesItRunning) {
    startWith(2);
    main().picShipColl_MouseDown(9, MouseButton::Right);
    main().Timer1_Timer();
    main().mnuUsage_Click();
    EXPECT_TRUE(main().Timer1.enabled);
    main().Timer1_Timer();
    // Frame 2 after one tick on each side of the window shows that the run went on and did not
    // restart.
    EXPECT_TRUE(ShowsFrame(main().picShipColl[9].image, SetSeed(1), 1, 2));
}

}  // namespace
}  // namespace vx::test
