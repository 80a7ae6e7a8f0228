// Mixing with the keyboard is mixing with the mouse: the same steps leave the same slots,
// thumbnails, buttons and questions, and Save or Save As then writes the same bytes.
#include "SaveHelpers.h"

#include "imaging/frmHueSat.h"

#include <functional>
#include <vector>

namespace vx::test {
namespace {

// While the next modal window is open, the player colours it in the hue dialog and presses OK.
void ColourInTheDialog(World& w) {
    w.shell().onModal = [](Window& window) {
        auto& dialog = dynamic_cast<frmHueSat&>(window);
        dialog.scrHue_Change(40);
        dialog.scrSat_Change(180);
        dialog.scrGrayDif_Change(6);
        dialog.cmdOK_Click();
    };
}

// What the player can tell apart: the mix, the questions asked, the collection's page and
// pictures, the preview.
struct Seen {
    MixSeen mix;
    QStringList texts;
    int pageOffset;
    std::vector<QImage> cells;
    bool previewing;
    bool operator==(const Seen&) const = default;
};
Seen SeenIn(World& w) {
    Seen seen{SeenMix(w), w.shell().texts(), w.main().PageOffset, {}, w.main().Timer1.enabled};
    for (const PictureBox& cell : w.main().picShipColl) seen.cells.push_back(cell.image);
    return seen;
}

// The same mix made with the mouse and with the keys.
struct Case {
    const char* name;
    int sets;
    bool withGame;
    std::function<void(World&)> mouse, keys;
};

// A drop of cell 3 on slot 0, then row `row`'s whole set over it with `answer` to the question:
// by the button, and by Enter on the row's ship the arrows moved to.
Case OverAPendingDrop(const char* name, Answer answer, int row) {
    return {name, 3, true,
            [=](World& w) {
                Drag(w, 3, 0);
                w.shell().answers.push_back(answer);
                w.main().cmdAll_Click(row);
            },
            [=](World& w) {
                w.main().picShipColl_GotFocus(3);
                Press(w, FocusKey::Digit1);
                for (int i = 0; i < row; ++i) Press(w, FocusKey::Down);
                w.shell().answers.push_back(answer);
                Press(w, FocusKey::Enter);
            }};
}

TEST(KeyboardMixing, EqualsTheMouseInWhatItShowsAndWhatSaveWrites) {
    using K = FocusKey;
    const Case cases[] = {
        {"a ship onto another kind's slot", 2, true, [](World& w) { Drag(w, 9, 2); },
         [](World& w) {
             w.main().picShipColl_GotFocus(9);
             Press(w, K::Digit3);
         }},
        {"a Shark onto the Warbird slot two sets down", 12, true,
         [](World& w) {
             w.main().cmdCollDown_Click();
             w.main().cmdCollDown_Click();
             Drag(w, 63, 0);
         },
         [](World& w) {
             w.main().picShipColl_GotFocus(7);
             for (int i = 0; i < 9; ++i) Press(w, K::Down);  // seven rows, then two sets
             Press(w, K::Digit1);
         }},
        {"a new ship on a recoloured slot", 2, true,
         [](World& w) {
             ColourInTheDialog(w);
             w.main().picThumbCurrent_MouseDown(4, MouseButton::Right);
             Drag(w, 10, 4);
             ColourInTheDialog(w);
             w.main().picThumbCurrent_MouseDown(4, MouseButton::Right);
         },
         [](World& w) {
             ColourInTheDialog(w);
             w.main().picThumbCurrent_GotFocus(3);
             Press(w, {K::Down, K::Menu});
             w.main().picShipColl_GotFocus(9);
             Press(w, {K::Right, K::Digit5});
             ColourInTheDialog(w);
             w.main().picThumbCurrent_GotFocus(4);
             Press(w, K::Menu);
         }},
        OverAPendingDrop("a whole set over a pending drop, discarded", Answer::Discard, 2),
        OverAPendingDrop("a whole set refused in the question", Answer::Cancel, 1),
        {"a drop while the preview plays, then a preview left playing", 2, true,
         [](World& w) {
             w.main().picShipColl_MouseDown(12, MouseButton::Right);
             w.main().Timer1_Timer();
             Drag(w, 12, 6);
             w.main().picShipColl_MouseDown(13, MouseButton::Right);
             w.main().Timer1_Timer();
         },
         [](World& w) {
             w.main().picShipColl_GotFocus(12);
             Press(w, K::Space);
             w.main().Timer1_Timer();
             Press(w, {K::Digit7, K::Right, K::Space});
             w.main().Timer1_Timer();
         }},
        {"without a game, eight ships in any order", 3, false,
         [](World& w) {
             const int slots[] = {5, 0, 7, 2, 6, 1, 3, 4};
             for (int i = 0; i < 8; ++i) Drag(w, 16 + i, slots[i]);
         },
         [](World& w) {
             w.main().picShipColl_GotFocus(16);
             for (const FocusKey digit : {K::Digit6, K::Digit1, K::Digit8, K::Digit3, K::Digit7,
                                          K::Digit2, K::Digit4, K::Digit5})
                 Press(w, {digit, K::Right});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World byMouse, byKeys;
        byMouse.startWith(c.sets, c.withGame);
        byKeys.startWith(c.sets, c.withGame);
        c.mouse(byMouse);
        c.keys(byKeys);
        ASSERT_TRUE(byMouse.main().MixPending());
        const Seen seen = SeenIn(byMouse);
        EXPECT_TRUE(SeenIn(byKeys) == seen);
        EXPECT_EQ(byKeys.shell().texts(), seen.texts);
        EXPECT_EQ(byKeys.program->app.SlotAssignment, seen.mix.slots);
        EXPECT_EQ(byKeys.main().dragCell, -1) << "no drag is left under way";

        // What the mix becomes on disk: the game's files, or the new set in the collection.
        auto saved = [&](World& w) {
            if (c.withGame) {
                w.shell().answers.push_back(Answer::Yes);
                w.main().cmdSave_Click();
            } else {
                w.shell().inputs.push_back(QStringLiteral("Mine"));
                w.main().cmdSaveAs_Click();
            }
            EXPECT_FALSE(w.main().MixPending()) << w.shell().texts().join(u'|').toStdString();
            return Snapshot(c.withGame ? w.game : w.folder.file(QStringLiteral("Shipsets/Mine")));
        };
        const auto savedByMouse = saved(byMouse);
        ASSERT_FALSE(savedByMouse.empty());
        EXPECT_TRUE(saved(byKeys) == savedByMouse) << "the keys' mix saved other bytes";
    }
}

}  // namespace
}  // namespace vx::test
