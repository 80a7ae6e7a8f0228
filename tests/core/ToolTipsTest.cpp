/*
 * Checks the tooltips that tell where the ship in each slot comes from, how it is coloured, which
 * game folder is in use and which sets the rows show. The tests start the program with a number of
 * sets, with or without a game, change slots through the form's own handlers or the slot records,
 * and compare the texts. Tips are brought up to date by UpdateToolTips, so it has to run after a
 * change and before a tip is read.
 */
#include "CollectionHelpers.h"

namespace vx::test {
namespace {

using ToolTips = CollectionFixture;

// Refreshes the tips first, so callers can change a slot and ask at once.
QString SlotTip(frmMain& f, int s) {
    f.UpdateToolTips();
    EXPECT_EQ(f.lblSName[static_cast<size_t>(s)].toolTip,
              f.picThumbCurrent[static_cast<size_t>(s)].toolTip)
        << "the slot's label and thumbnail tell the same";
    return f.picThumbCurrent[static_cast<size_t>(s)].toolTip;
}

TEST_F(ToolTips, WithoutAGameTheFrameSaysHowToChooseOne) {
    startWith(2);
    main().UpdateToolTips();
    EXPECT_EQ(main().Frame1.toolTip,
              QStringLiteral("No game folder chosen yet: choose one with File > Continuum Dir"));
    for (int s = 0; s < 8; ++s) EXPECT_EQ(SlotTip(main(), s), QString()) << s;
    // A ship dropped on a slot still tells where it comes from.
    main().picShipColl_MouseDown(9, MouseButton::Left);
    main().picThumbCurrent_DragDrop(4, 9);
    main().DragEnded();
    EXPECT_EQ(SlotTip(main(), 4), QStringLiteral("Set1's Javelin, in its own colours"));
}

TEST_F(ToolTips, SlotsTellWhereTheirShipComesFromAndItsColouring) {
    startWith(10, true);
    main().UpdateToolTips();
    EXPECT_EQ(main().Frame1.toolTip, QStringLiteral("Game folder: ") + DisplayPath(game));
    EXPECT_EQ(SlotTip(main(), 5), QStringLiteral("The game's own Weasal, in its own colours"));

    // A Javelin of Set1 dropped on slot 0, a whole set on the others.
    main().picShipColl_MouseDown(9, MouseButton::Left);
    main().picThumbCurrent_DragDrop(0, 9);
    main().DragEnded();
    EXPECT_EQ(SlotTip(main(), 0), QStringLiteral("Set1's Javelin, in its own colours"));
    // Queued before the click, because loading a set over a pending change asks what to do with
    // it.
    shell().answers.push_back(Answer::Discard);  // the drop is pending
    main().cmdAll_Click(2);
    EXPECT_EQ(SlotTip(main(), 7), QStringLiteral("Set2's Shark, in its own colours"));
    // The record is changed directly, without a recolouring window; the next SlotTip call picks
    // the values up.
    program->app.SlotAssignment[7].hue = 120;
    program->app.SlotAssignment[7].saturation = 40;
    program->app.SlotAssignment[7].grayDif = 10;
    EXPECT_EQ(
        SlotTip(main(), 7),
        QStringLiteral("Set2's Shark, recoloured (hue 120, saturation 40, gray threshold 10)"));

    // Cancel brings back the game's ship and drops the colour values set above as well.
    main().cmdCancel_Click();
    EXPECT_EQ(SlotTip(main(), 7), QStringLiteral("The game's own Shark, in its own colours"));
}

TEST_F(ToolTips, RowNamesFollowThePage) {
    startWith(10);
    main().cmdCollDown_Click();
    main().UpdateToolTips();
    // One step down moves the page by one set: row 0 now shows set 1 and row 7 set 8.
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].toolTip, SetName(j + 1));
}

}  // namespace
}  // namespace vx::test
