/*
 * Tests how the eight current slots are filled from the collection by drag and drop or a whole-set
 * load, how a slot is coloured, and how Cancel takes it back. The helpers replay a user's events
 * on a World's main window, and the tests then compare slot records, thumbnails, bold labels and
 * button states. startWith comes before the events and decides whether a game set lies under the
 * mix. Pictures are checked against seeds, so a frame tells which set and ship it came from.
 */
#include "CollectionHelpers.h"
#include "imaging/frmHueSat.h"

#include <functional>

namespace vx::test {
namespace {

using Mixing = CollectionFixture;

// What the user does to drag collection cell `cell` onto current slot `slot`.
void Drag(World& w, int cell, int slot) {
    w.main().picShipColl_MouseMove(cell);
    w.main().picShipColl_MouseDown(cell, MouseButton::Left);
    // The drop has to come before DragEnded: once the drag has ended, a drop changes nothing.
    w.main().picThumbCurrent_DragDrop(slot, cell);
    w.main().DragEnded();
}

// The hue and saturation dialog of slot s, accepted with a colouring.
void AcceptColouring(World& w, int s) {
    // The hook plays the user while the dialog is open, so it is set before the right click that
    // opens it. The cast to a reference throws if another kind of window appears.
    w.shell().onModal = [](Window& window) {
        auto& dialog = dynamic_cast<frmHueSat&>(window);
        dialog.scrSat_Change(200);
        dialog.cmdOK_Click();
    };
    w.main().picThumbCurrent_MouseDown(s, MouseButton::Right);
    // Cleared so that a later modal window in the same World is not driven as a colouring dialog.
    w.shell().onModal = nullptr;
}

struct ButtonStates {
    bool save, saveAs, cancel;
    bool operator==(const ButtonStates&) const = default;
};
// Lets a failed EXPECT_EQ name the three buttons, each printed as 1 or 0.
std::ostream& operator<<(std::ostream& out, const ButtonStates& b) {
    return out << "Save " << b.save << ", Save As " << b.saveAs << ", Cancel " << b.cancel;
}
ButtonStates States(frmMain& m) {
    return {m.cmdSave.enabled, m.cmdSaveAs.enabled, m.cmdCancel.enabled};
}

// Save needs a game set and a pending change, Save As needs all eight slots filled, and Cancel
// needs a pending change. One drop without a game set therefore gives {false, false, true}, and a
// whole-set load gives {false, true, true}.
TEST(MixingButtons, EachActionSetsSaveSaveAsAndCancel) {
    struct Case {
        const char* name;
        bool withGame;
        std::function<void(World&)> act;
        ButtonStates expected;
    };
    const Case cases[] = {
        {"drop with a game set", true, [](World& w) { Drag(w, 9, 2); }, {true, true, true}},
        {"drop without a game set", false, [](World& w) { Drag(w, 9, 2); }, {false, false, true}},
        {"whole-set load with a game set",
         true,
         [](World& w) { w.main().cmdAll_Click(1); },
         {true, true, true}},
        {"whole-set load without a game set",
         false,
         [](World& w) { w.main().cmdAll_Click(1); },
         {false, true, true}},
        {"cancel with a game set",
         true,
         [](World& w) {
             w.main().cmdAll_Click(1);
             // Save As stays on after this, because the game's own ships fill all eight slots
             // again.
             w.main().cmdCancel_Click();
         },
         {false, true, false}},
        {"cancel without a game set",
         false,
         [](World& w) {
             w.main().cmdAll_Click(1);
             w.main().cmdCancel_Click();
         },
         {false, false, false}},
        // Sequences: each state follows from what the slots hold now, not from the last step.
        {"a drop after a cancel with a game set",
         true,
         [](World& w) {
             Drag(w, 9, 2);
             w.main().cmdCancel_Click();
             Drag(w, 10, 3);
         },
         {true, true, true}},
        {"a drop after a whole-set load without a game set",
         false,
         [](World& w) {
             w.main().cmdAll_Click(1);
             // The load has already filled all eight slots, so replacing one ship leaves Save As
             // on.
             Drag(w, 3, 5);
         },
         {false, true, true}},
        {"a drop after a cancelled whole-set load without a game set",
         false,
         [](World& w) {
             w.main().cmdAll_Click(1);
             w.main().cmdCancel_Click();
             // Cancel emptied the slots, so this drop fills one of eight and Save As stays off.
             Drag(w, 3, 5);
         },
         {false, false, true}},
        {"a colouring after a cancel with a game set",
         true,
         [](World& w) {
             w.main().cmdAll_Click(0);
             w.main().cmdCancel_Click();
             AcceptColouring(w, 4);
         },
         {true, true, true}},
        {"a colouring after a whole-set load without a game set",
         false,
         [](World& w) {
             w.main().cmdAll_Click(0);
             AcceptColouring(w, 4);
         },
         {false, true, true}},
        {"a colouring of an empty slot without a game set",
         false,
         [](World& w) { AcceptColouring(w, 4); },
         {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh World for each case keeps one case's slots and pending change out of the next.
        World w;
        w.startWith(2, c.withGame);
        ASSERT_EQ(w.program->app.CurrentValid, c.withGame);
        c.act(w);
        EXPECT_EQ(States(w.main()), c.expected);
        // No case loads a whole set over a pending mix, which would bring up a question.
        EXPECT_TRUE(w.shell().messages.empty());
    }
}

TEST_F(Mixing, ADropShowsTheShipAndRecordsItsSetAndColumn) {
    startWith(2, true);
    // Cells count row by row, eight to a row: 15 = 8 * 1 + 7 is row 1, ship 7. Before any paging
    // the row number is also the set number.
    Drag(*this, 15, 0);  // set 1's Shark onto the Warbird slot
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[0].image, SetSeed(1), 7, 0));
    // The record holds set, ship, hue, saturation and grayDif, in that order.
    EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 7, 0, 0, 0}));
    EXPECT_TRUE(main().lblSName[0].bold);
    for (int s = 1; s < 8; ++s) {
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, kGameSeed, s, 0));
        // A slot showing the game's own ship keeps a default record; the picture alone does not
        // tell that it is unassigned.
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
        EXPECT_FALSE(main().lblSName[static_cast<size_t>(s)].bold);
    }
    EXPECT_EQ(main().dragCell, -1);
}

TEST_F(Mixing, TheDragCarriesTheCellsPicture) {
    startWith(1);
    main().picShipColl_MouseMove(3);
    main().picShipColl_MouseDown(3, MouseButton::Left);
    EXPECT_EQ(main().dragCell, 3);
    EXPECT_TRUE(ShowsFrame(main().dragIcon, SetSeed(0), 3, 0));
    ASSERT_EQ(main().imgListIcons.size(), 1u);
    EXPECT_TRUE(ShowsFrame(main().imgListIcons[0], SetSeed(0), 3, 0));
    main().DragEnded();
    // No MouseMove to cell 5 comes first, so the picture must follow the pressed cell and not the
    // hovered one.
    main().picShipColl_MouseDown(5, MouseButton::Left);
    EXPECT_EQ(main().imgListIcons.size(), 1u)
        << "the image list holds only the current drag's picture";
    EXPECT_TRUE(ShowsFrame(main().dragIcon, SetSeed(0), 5, 0));
}

// The new ship shows in its own colours, and so it is saved: the slot's colouring goes.
TEST_F(Mixing, ASecondDropReplacesTheShipAndDropsTheColouring) {
    startWith(2, true);
    Drag(*this, 1, 4);
    // Written straight into the record, without the dialog, to give all three colouring values
    // something to lose in the second drop.
    program->app.SlotAssignment[4].hue = 120;
    program->app.SlotAssignment[4].saturation = 200;
    program->app.SlotAssignment[4].grayDif = 17;
    Drag(*this, 10, 4);
    EXPECT_EQ(program->app.SlotAssignment[4], (SlotRecord{1, 2, 0, 0, 0}));
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[4].image, SetSeed(1), 2, 0));
}

TEST_F(Mixing, DropsAfterPagingRecordTheSetShownOnTheRow) {
    startWith(10);
    main().cmdCollDown_Click();
    // Each click moves the list by one set, so the offset is now 2. Cell 19 = 8 * 2 + 3 is row 2,
    // ship 3, and row 2 + offset 2 gives set 4.
    main().cmdCollDown_Click();
    Drag(*this, 19, 6);  // row 2 now shows set 4
    EXPECT_EQ(program->app.SlotAssignment[6], (SlotRecord{4, 3, 0, 0, 0}));
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[6].image, SetSeed(4), 3, 0));
}

TEST_F(Mixing, WithoutAGameSetSaveAsWaitsForAllEightSlotsInAnyOrder) {
    startWith(3);
    // Each slot appears once, out of order, so Save As must depend on how many slots are filled
    // and not on which came last.
    const int order[] = {5, 0, 7, 2, 6, 1, 3, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(main().cmdSaveAs.enabled) << "with " << i << " slots filled";
        // Cells 16 to 23 are row 2, the last of the three sets.
        Drag(*this, 16 + (i % 8), order[i]);
    }
    EXPECT_TRUE(main().cmdSaveAs.enabled);
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_TRUE(main().cmdCancel.enabled);
}

TEST_F(Mixing, AWholeSetLoadDiscardsEarlierDropsAndColouring) {
    startWith(10, true);
    Drag(*this, 3, 0);
    program->app.SlotAssignment[0].saturation = 90;
    // With the offset at 1, row 2 shows set 3.
    main().cmdCollDown_Click();
    // Queued before the click, because the question is asked and answered inside cmdAll_Click.
    shell().answers.push_back(Answer::Discard);  // the earlier mix is pending
    main().cmdAll_Click(2);                      // set 3
    for (int i = 0; i < 8; ++i) {
        const auto slot = static_cast<size_t>(i);
        EXPECT_EQ(program->app.SlotAssignment[slot],
                  (SlotRecord{3, static_cast<std::int16_t>(i), 0, 0, 0}));
        EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[slot].image, SetSeed(3), i, 0));
        EXPECT_TRUE(main().lblSName[slot].bold);
    }
}

TEST_F(Mixing, CancelShowsTheGamesShipsAgainOrNothingWithoutAGame) {
    startWith(2, true);
    Drag(*this, 9, 1);
    main().cmdCancel_Click();
    for (int s = 0; s < 8; ++s) {
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, kGameSeed, s, 0));
        EXPECT_FALSE(main().lblSName[static_cast<size_t>(s)].bold);
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
    }

    // A second World is needed because the fixture's own was started with a game set.
    World noGame;
    noGame.startWith(2);
    noGame.main().cmdAll_Click(0);
    noGame.main().cmdCancel_Click();
    for (const PictureBox& thumb : noGame.main().picThumbCurrent) EXPECT_TRUE(IsBlack(thumb.image));
}

TEST_F(Mixing, ADragReleasedElsewhereChangesNothing) {
    startWith(2, true);
    main().picShipColl_MouseMove(9);
    main().picShipColl_MouseDown(9, MouseButton::Left);
    main().DragEnded();
    // The cell passed here is a valid one, so the drop must be refused because the drag is over,
    // not because of its arguments.
    main().picThumbCurrent_DragDrop(3, 9);  // no drag under way any more
    // The same states as at the start with a game set: nothing to save or cancel, yet eight ships
    // for Save As.
    EXPECT_EQ(States(main()), (ButtonStates{false, true, false}));
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
        EXPECT_FALSE(main().lblSName[static_cast<size_t>(s)].bold);
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, kGameSeed, s, 0));
    }
}

}  // namespace
}  // namespace vx::test
