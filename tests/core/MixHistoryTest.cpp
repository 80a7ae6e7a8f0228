// Undo and redo of the mix's steps (a drop, a whole set, a colouring, a revert, Cancel), the
// Edit menu's names for them, Revert Slot, and the history when the mix is saved or dropped
// from outside.
#include "saves/SaveHelpers.h"

#include <deque>
#include <functional>
#include <vector>

namespace vx::test {
namespace {

// The Edit menu as the player reads it: each item's caption and whether it is available.
struct EditMenu {
    QString undo, redo;
    bool canUndo, canRedo;
    bool operator==(const EditMenu&) const = default;
};
std::ostream& operator<<(std::ostream& out, const EditMenu& e) {
    return out << '"' << e.undo.toStdString() << "\" " << e.canUndo << ", \""
               << e.redo.toStdString() << "\" " << e.canRedo;
}
EditMenu EditMenuOf(frmMain& m) {
    return {m.mnuUndo.caption, m.mnuRedo.caption, m.mnuUndo.enabled, m.mnuRedo.enabled};
}
// The menu with `undo` and `redo` named, each available where it names a step.
EditMenu Naming(const char* undo, const char* redo) {
    const QString u = QStringLiteral("&Undo") + QString::fromUtf8(undo);
    const QString r = QStringLiteral("&Redo") + QString::fromUtf8(redo);
    return {u, r, *undo != '\0', *redo != '\0'};
}

void Undo(World& w, int times) {
    for (int i = 0; i < times; ++i) w.main().mnuUndo_Click();
}
void Redo(World& w, int times) {
    for (int i = 0; i < times; ++i) w.main().mnuRedo_Click();
}

QString GameSheet(const World& w) {
    return w.game + QStringLiteral("/graphics/ships.bm2");
}
// Whether the game's sheet on disk has band `ship` of set `set`'s sheet in slot `slot`.
bool Saved(const World& w, int slot, int set, int ship) {
    return Band(Picture(GameSheet(w)), slot) == Band(MakeSheet(SetSeed(set)), ship);
}

// After each step the player sees the mix; undone and redone, the slots (records, pictures,
// bold names) and the buttons are exactly what they were after the step it comes back to.
TEST(MixHistory, UndoAndRedoShowTheMixAsItWasAfterEachStep) {
    using S = Step;
    // Two sets: row 0 is Set0, row 1 Set1; cell 9 is Set1's Javelin, 15 its Shark.
    const std::vector<Step> mixed = {{S::Drop, 9, 1},  {S::Colouring, 1, 150}, {S::Whole, 0},
                                     {S::Drop, 15, 7}, {S::Revert, 3},         {S::Cancel}};
    struct Case {
        const char* name;
        bool withGame;
        std::vector<Step> steps;
        int undos, redos;
        EditMenu menu;
    };
    // clang-format off
    const Case cases[] = {
        {"a drop undone", true, {{S::Drop, 15, 0}}, 1, 0,
         Naming("", " Drop Shark from Set1 on Warbird")},
        {"a drop undone and redone", true, {{S::Drop, 15, 0}}, 1, 1,
         Naming(" Drop Shark from Set1 on Warbird", "")},
        {"a whole set undone", true, {{S::Whole, 1}}, 1, 0, Naming("", " Load Set1")},
        {"a colouring undone", true, {{S::Colouring, 4, 200}}, 1, 0, Naming("", " Colour Terrier")},
        {"a revert undone", true, {{S::Drop, 9, 1}, {S::Revert, 1}}, 1, 0,
         Naming(" Drop Javelin from Set1", " Revert Javelin")},
        {"Cancel undone", true, {{S::Whole, 0}, {S::Cancel}}, 1, 0,
         Naming(" Load Set0", " Cancel")},
        {"Cancel undone without a game set", false, {{S::Whole, 0}, {S::Cancel}}, 1, 0,
         Naming(" Load Set0", " Cancel")},
        {"a mixed sequence undone to its start", true, mixed, 6, 0,
         Naming("", " Drop Javelin from Set1")},
        {"a mixed sequence half undone, one step redone", true, mixed, 3, 1,
         Naming(" Drop Shark from Set1", " Revert Leviathan")},
        {"a mixed sequence undone and redone to its end", true, mixed, 6, 6, Naming(" Cancel", "")},
        {"a mixed sequence without a game set", false, mixed, 4, 1,
         Naming(" Load Set0", " Drop Shark from Set1")},
        {"more undos than steps", true, {{S::Drop, 9, 1}, {S::Drop, 10, 2}}, 3, 0,
         Naming("", " Drop Javelin from Set1")},
        {"more redos than undone", true, {{S::Drop, 9, 1}, {S::Drop, 10, 2}}, 1, 2,
         Naming(" Drop Spider from Set1", "")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.startWith(2, c.withGame);
        std::vector<MixSeen> seen = {SeenMix(w)};
        for (const Step& step : c.steps) {
            Do(w, step);
            seen.push_back(SeenMix(w));
            ASSERT_FALSE(seen.back() == seen[seen.size() - 2]) << "a step that changed nothing";
        }
        Undo(w, c.undos);
        Redo(w, c.redos);
        const int undone = std::min<int>(c.undos, static_cast<int>(c.steps.size()));
        const auto at = static_cast<size_t>(static_cast<int>(c.steps.size()) - undone +
                                            std::min(c.redos, undone));
        EXPECT_TRUE(SeenMix(w) == seen[at]) << "not the mix after step " << at;
        EXPECT_EQ(EditMenuOf(w.main()), c.menu);
        EXPECT_TRUE(w.shell().answers.empty());
    }
}

// What undo brings back is the mix itself, not only its looks: Save writes it.
TEST(MixHistory, AnUndoneCancelBringsBackTheMixThatSaveWrites) {
    World w;
    w.startWith(10, true);
    Drag(w, 15, 0);        // Set1's Shark on the Warbird slot
    Do(w, {Step::Whole});  // Set0, over the question
    w.main().cmdCollDown_Click();
    Drag(w, 13, 4);  // row 1 shows Set2 now: its Weasel on the Terrier slot
    Do(w, {Step::Cancel});
    Undo(w, 1);
    EXPECT_EQ(w.program->app.SlotAssignment[4], (SlotRecord{2, 5, 0, 0, 0}));
    Undo(w, 2);  // the drop, then the whole set
    EXPECT_EQ(EditMenuOf(w.main()), Naming(" Drop Shark from Set1 on Warbird", " Load Set0"));
    w.shell().answers = {Answer::Yes};
    w.main().cmdSave_Click();
    ASSERT_TRUE(w.shell().answers.empty());
    EXPECT_TRUE(Saved(w, 0, 1, 7));
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(Band(Picture(GameSheet(w)), k), Band(MakeSheet(World::kGameSeed), k)) << k;
}

// After Save the history starts afresh: what was saved is the start, and Restore Game Ships is
// the way back. A declined or cancelled save keeps it.
TEST(MixHistory, SaveStartsTheHistoryAfresh) {
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        std::deque<QString> inputs;  // the name Save As asks for
        std::function<void(frmMain&)> save;
        bool saved;
        bool intoGame = true;
    };
    const Case cases[] = {
        {"Save", {Answer::Yes}, {}, [](frmMain& m) { m.cmdSave_Click(); }, true},
        {"Save from the question before a whole set; the set follows as a step",
         {Answer::Save, Answer::Yes},
         {},
         [](frmMain& m) { m.cmdAll_Click(0); },
         true},
        {"Save As",
         {},
         {QStringLiteral("Mine")},
         [](frmMain& m) { m.cmdSaveAs_Click(); },
         true,
         false},
        {"Save declined", {Answer::No}, {}, [](frmMain& m) { m.cmdSave_Click(); }, false},
        {"Save As cancelled", {}, {QString()}, [](frmMain& m) { m.cmdSaveAs_Click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.startWith(2, true);
        Drag(w, 15, 0);
        const MixSeen dropped = SeenMix(w);
        w.shell().answers = c.answers;
        w.shell().inputs = c.inputs;
        c.save(w.main());
        ASSERT_TRUE(w.shell().answers.empty() && w.shell().inputs.empty());
        const MixSeen afterSave = SeenMix(w);
        if (!c.saved) {
            EXPECT_EQ(EditMenuOf(w.main()), Naming(" Drop Shark from Set1 on Warbird", ""));
            EXPECT_TRUE(afterSave == dropped);
            continue;
        }
        EXPECT_EQ(Saved(w, 0, 1, 7), c.intoGame);
        if (w.main().MixPending()) {  // the whole set loaded after the save
            EXPECT_EQ(EditMenuOf(w.main()), Naming(" Load Set0", ""));
            Undo(w, 1);
            // Back to what was saved: the game's new sheet shown, nothing pending.
            EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[0].image, SetSeed(1), 7, 0));
            EXPECT_FALSE(w.main().lblSName[0].bold);
            EXPECT_FALSE(w.main().MixPending());
            EXPECT_FALSE(w.main().cmdCancel.enabled);
            EXPECT_EQ(EditMenuOf(w.main()), Naming("", " Load Set0"));
            continue;
        }
        EXPECT_EQ(EditMenuOf(w.main()), Naming("", ""));
        const MixSeen start = SeenMix(w);
        Undo(w, 1);
        Redo(w, 1);
        EXPECT_TRUE(SeenMix(w) == start);
    }
}

// Anything else that drops the mix from outside takes the history with it: the slots it would
// bring back were shown over a game folder, a game sheet or a collection that has changed. A
// removal that keeps the mix keeps the history, every slot of it on its set by name.
TEST(MixHistory, DroppedFromOutsideTheHistoryGoesWithTheMix) {
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        std::function<void(World&)> act;
        bool kept;
    };
    const Case cases[] = {
        {"File, Continuum Dir: another game folder",
         {Answer::Discard},
         [](World& w) {
             ChooseGame(w, w.folder.addGame(World::kGameSeed + 1, QStringLiteral("Other")));
         },
         false},
        {"Restore Game Ships", {Answer::Yes}, [](World& w) { w.main().mnuRestore_Click(); }, false},
        {"an add",
         {Answer::Discard},
         [](World& w) {
             const QString from = w.folder.file(QStringLiteral("Downloads/Extra"));
             WriteBitmap(from + QStringLiteral("/ships.bm2"), MakeSheet(70));
             for (const QString& roll : kRollNames)
                 WriteBitmap(from + u'/' + roll + QStringLiteral(".bm2"), MakeRoll(70));
             w.main().fraCollection_OLEDragDrop({from});
         },
         false},
        {"removing a set the mix takes ships from",
         {Answer::Yes, Answer::Discard},
         [](World& w) { w.main().cmdRemove_Click(2); },
         false},
        {"removing a set only an earlier step takes ships from",
         {Answer::Yes},
         [](World& w) { w.main().cmdRemove_Click(0); },
         false},
        {"removing a set no step takes ships from",
         {Answer::Yes},
         [](World& w) { w.main().cmdRemove_Click(1); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.startWith(3, true);
        // A save first, so that the game has a backup to restore; the history starts after it.
        Drag(w, 1, 1);
        w.shell().answers = {Answer::Yes};
        w.main().cmdSave_Click();
        Drag(w, 3, 3);   // Set0's Leviathan
        Drag(w, 18, 3);  // then Set2's Spider on the same slot: Set0 is in the history only
        Drag(w, 20, 4);  // and Set2's Terrier
        w.shell().answers = c.answers;
        c.act(w);
        ASSERT_TRUE(w.shell().answers.empty()) << w.shell().texts().join(u'|').toStdString();
        const MixSeen now = SeenMix(w);
        if (!c.kept) {
            EXPECT_EQ(EditMenuOf(w.main()), Naming("", ""));
            Undo(w, 1);
            EXPECT_TRUE(SeenMix(w) == now);
            continue;
        }
        // Set1 went: Set2 is the second set now, and so are the history's slots.
        ASSERT_EQ(w.main().CollectionNames.indexOf(SetName(2)), 1);
        EXPECT_EQ(EditMenuOf(w.main()), Naming(" Drop Terrier from Set2", ""));
        Undo(w, 1);
        EXPECT_EQ(w.program->app.SlotAssignment[3], (SlotRecord{1, 2, 0, 0, 0}));
        EXPECT_EQ(w.program->app.SlotAssignment[4], SlotRecord{});
        Undo(w, 1);
        EXPECT_EQ(w.program->app.SlotAssignment[3], (SlotRecord{0, 3, 0, 0, 0}));
        EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[3].image, SetSeed(0), 3, 0));
        Redo(w, 2);
        EXPECT_TRUE(SeenMix(w) == now);
        w.shell().answers = {Answer::Yes};
        w.main().cmdSave_Click();
        EXPECT_TRUE(Saved(w, 3, 2, 2) && Saved(w, 4, 2, 4));
    }
}

// Revert Slot puts the focused slot back to the game's ship, uncoloured; with no slot left
// changed the buttons are those after Cancel. It is available only on a changed slot.
TEST(MixHistory, RevertSlotGivesTheSlotTheGamesShipBack) {
    using S = Step;
    struct Case {
        const char* name;
        bool withGame;
        std::vector<Step> before;
        int slot;
        bool save, saveAs, cancel;  // the buttons afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a dropped ship among others", true, {{S::Drop, 9, 1}, {S::Drop, 10, 2}}, 1,
         true, true, true},
        {"the only change", true, {{S::Drop, 15, 0}}, 0, false, true, false},
        {"a colouring of the game's own ship", true, {{S::Colouring, 6, 150}}, 6,
         false, true, false},
        {"a recoloured collection ship", true, {{S::Drop, 12, 4}, {S::Colouring, 4, 90}}, 4,
         false, true, false},
        {"one slot of a whole set without a game set", false, {{S::Whole, 1}}, 5,
         false, false, true},
        {"the only change without a game set", false, {{S::Drop, 9, 1}}, 1, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.startWith(2, c.withGame);
        for (const Step& step : c.before) Do(w, step);
        const MixSeen before = SeenMix(w);
        frmMain& m = w.main();
        m.focusedSlot = c.slot;
        m.UpdateEditMenu();
        ASSERT_TRUE(m.mnuRevertSlot.enabled);
        m.mnuRevertSlot_Click();

        const auto k = static_cast<size_t>(c.slot);
        EXPECT_EQ(w.program->app.SlotAssignment[k], SlotRecord{});
        EXPECT_FALSE(m.lblSName[k].bold);
        if (c.withGame)
            EXPECT_TRUE(ShowsFrame(m.picThumbCurrent[k].image, World::kGameSeed, c.slot, 0));
        else
            EXPECT_TRUE(IsBlack(m.picThumbCurrent[k].image));
        const MixSeen after = SeenMix(w);
        for (size_t other = 0; other < kShipCount; ++other) {
            if (other == k) continue;
            EXPECT_EQ(after.slots[other], before.slots[other]) << other;
            EXPECT_EQ(after.bold[other], before.bold[other]) << other;
            EXPECT_TRUE(after.thumbnails[other] == before.thumbnails[other]) << other;
        }
        EXPECT_EQ((std::array{after.save, after.saveAs, after.cancel}),
                  (std::array{c.save, c.saveAs, c.cancel}));
        EXPECT_EQ(m.MixPending(), c.cancel);
        EXPECT_FALSE(m.mnuRevertSlot.enabled) << "the slot holds no change any more";
        EXPECT_EQ(m.mnuUndo.caption,
                  QStringLiteral("&Undo Revert ") + kShipLabels[k]);  // one step
    }
}

// Revert Slot only on a focused, changed slot; and no Edit item while the window is busy (a
// save letting events run), since its keys are the window's.
TEST(MixHistory, EditItemsActOnlyWhereAvailable) {
    World w;
    w.startWith(2, true);
    Drag(w, 9, 1);
    Drag(w, 10, 2);
    frmMain& m = w.main();
    m.mnuUndo_Click();
    m.focusedSlot = 1;
    m.enabled = false;
    const MixSeen busy = SeenMix(w);
    for (void (frmMain::*item)() :
         {&frmMain::mnuUndo_Click, &frmMain::mnuRedo_Click, &frmMain::mnuRevertSlot_Click}) {
        (m.*item)();
        EXPECT_TRUE(SeenMix(w) == busy);
    }
    m.enabled = true;
    for (const int slot : {-1, 0, 2, 7, 8}) {
        m.focusedSlot = slot;
        m.UpdateEditMenu();
        EXPECT_FALSE(m.mnuRevertSlot.enabled) << slot;
        const MixSeen before = SeenMix(w);
        m.mnuRevertSlot_Click();
        EXPECT_TRUE(SeenMix(w) == before) << slot;
    }
    m.focusedSlot = 1;
    m.UpdateEditMenu();
    EXPECT_TRUE(m.mnuRevertSlot.enabled);
    EXPECT_EQ(m.mnuRevertSlot.caption, QStringLiteral("Revert &Slot"));
}

// The steps' names come from the ship table and the set's name; a set's "&" is a letter in the
// menu, not its key's mark.
TEST(MixHistory, StepsNameTheirShipsAndSets) {
    World w;
    w.folder.addSet(QStringLiteral("R&D"), 40);  // listed before Set0
    w.startWith(1, true);
    ASSERT_EQ(w.main().CollectionNames.first(), QStringLiteral("R&D"));
    w.main().cmdAll_Click(0);
    EXPECT_EQ(w.main().mnuUndo.caption, QStringLiteral("&Undo Load R&&D"));
    EXPECT_EQ(w.main().history.undoText(), QStringLiteral("Load R&D"));
    Do(w, {Step::Colouring, 5, 100});
    EXPECT_EQ(w.main().mnuUndo.caption, QStringLiteral("&Undo Colour Weasel"));
    Drag(w, 13, 5);
    EXPECT_EQ(w.main().mnuUndo.caption, QStringLiteral("&Undo Drop Weasel from Set0"));
    Drag(w, 10, 5);  // Set0's Spider, on the Weasel slot
    EXPECT_EQ(w.main().mnuUndo.caption, QStringLiteral("&Undo Drop Spider from Set0 on Weasel"));
    Undo(w, 1);
    EXPECT_EQ(w.main().mnuRedo.caption, QStringLiteral("&Redo Drop Spider from Set0 on Weasel"));
    // A new step after an undo: what was undone cannot be redone any more.
    Drag(w, 15, 7);
    EXPECT_EQ(EditMenuOf(w.main()), Naming(" Drop Shark from Set0", ""));
}

}  // namespace
}  // namespace vx::test
