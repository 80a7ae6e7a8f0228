// View > Preview Mix: the eight slots turning, drawn from what Save writes into the game's
// sheet. The window follows the mix by itself, reads nothing while the mix stays as it is,
// and its timer runs only while it is open.
#include "SaveHelpers.h"

#include "app/frmPreviewMix.h"

#include <QFile>

#include <vector>

namespace vx::test {
namespace {

// What the window shows of each slot during one full turn (40 ticks), by frame number.
using Frames = std::array<std::array<QImage, kFrameCount>, kSlotCount>;

Frames Turn(frmPreviewMix& preview) {
    Frames frames;
    for (int tick = 0; tick < kFrameCount; ++tick) {
        preview.tmrTurn_Timer();
        for (size_t k = 0; k < kSlotCount; ++k)
            frames[k][static_cast<size_t>(preview.frame)] =
                preview.picSlot[k].image.convertToFormat(QImage::Format_RGB32);
    }
    return frames;
}

// Whether every frame of every slot is the frame of that ship in `sheet`.
::testing::AssertionResult ShowsSheet(const Frames& frames, const QImage& sheet) {
    for (int k = 0; k < kSlotCount; ++k)
        for (int f = 0; f < kFrameCount; ++f)
            if (frames[static_cast<size_t>(k)][static_cast<size_t>(f)] !=
                sheet.copy(FrameRect(k, f)).convertToFormat(QImage::Format_RGB32))
                return ::testing::AssertionFailure() << "slot " << k << ", frame " << f;
    return ::testing::AssertionSuccess();
}

frmPreviewMix& OpenPreview(World& w) {
    w.main().mnuPreviewMix_Click();
    return *w.main().previewMix;
}

QImage GameSheet(const World& w) {
    return Picture(w.game + QStringLiteral("/graphics/ships.bm2"));
}

// The window is opened before the mix changes and ticks once after each step; then every frame
// it shows is compared with the sheet a real Save writes into the game (the game's own sheet
// where nothing is left to save), and again after the save, when it shows the game's new ships.
TEST(PreviewMix, ShowsEveryFrameSaveWritesAndFollowsTheMix) {
    using S = Step;
    const std::vector<std::vector<Step>> sequences = {
        {},                                                       // the game's own ships
        {{S::Drop, 10, 3}},                                       // a collection ship
        {{S::Colouring, 5, 150}},                                 // a game's ship recoloured
        {{S::Drop, 10, 3}, {S::Colouring, 3, 150}},               // a collection ship recoloured
        {{S::Whole, 1}, {S::Colouring, 0, 90}, {S::Drop, 9, 0}},  // the drop drops the colouring
        {{S::Drop, 10, 3}, {S::Colouring, 6, 200}, {S::Cancel}},  // Cancel: the game's ships
        {{S::Whole, 0}, {S::Cancel}, {S::Drop, 12, 7}, {S::Colouring, 7, 60}},
        {{S::Drop, 11, 2}, {S::Whole, 1}, {S::Colouring, 2, 255}, {S::Colouring, 2, 0}},
    };
    for (size_t n = 0; n < sequences.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "sequence " << n);
        World w;
        w.startWith(2, true);
        frmPreviewMix& preview = OpenPreview(w);
        for (const Step& step : sequences[n]) {
            Do(w, step);
            preview.tmrTurn_Timer();
        }
        const Frames shown = Turn(preview);
        if (w.main().cmdSave.enabled) {
            w.shell().answers.push_back(Answer::Yes);
            w.main().cmdSave_Click();
            ASSERT_FALSE(w.main().MixPending()) << w.shell().texts().join(u'|').toStdString();
        }
        const QImage sheet = GameSheet(w);
        EXPECT_TRUE(ShowsSheet(shown, sheet));
        EXPECT_TRUE(ShowsSheet(Turn(preview), sheet)) << "after the save";
        EXPECT_TRUE(preview.lblProblem.caption.isEmpty());
    }
}

// Without a game folder the game's slots are black; a set loaded whole and recoloured turns as
// Save As writes it into the collection.
TEST(PreviewMix, WithoutAGameShowsWhatSaveAsWrites) {
    World w;
    w.startWith(2);
    frmPreviewMix& preview = OpenPreview(w);
    for (const PictureBox& slot : preview.picSlot) EXPECT_TRUE(IsBlack(slot.image));
    Do(w, {Step::Whole, 1});
    Do(w, {Step::Colouring, 4, 150});
    const Frames shown = Turn(preview);
    w.shell().inputs.push_back(QStringLiteral("Mixed"));
    w.main().cmdSaveAs_Click();
    EXPECT_TRUE(
        ShowsSheet(shown, Picture(w.folder.file(QStringLiteral("Shipsets/Mixed/Ships.bmp")))));
}

// A tick of a mix that stays as it was reads nothing: the set's sheet gone from the disk, the
// window turns on as before. The next change of the mix composes it again: the missing file is
// told once, as reading it always is, and the window says that it cannot show the mix.
TEST(PreviewMix, ReadsOnlyWhenTheMixChanges) {
    World w;
    w.startWith(2, true);
    Drag(w, 10, 3);  // Set1's Spider
    frmPreviewMix& preview = OpenPreview(w);
    const Frames before = Turn(preview);
    ASSERT_TRUE(QFile::remove(w.folder.file(QStringLiteral("Shipsets/Set1/ships.bm2"))));
    EXPECT_EQ(Turn(preview), before);
    EXPECT_TRUE(preview.lblProblem.caption.isEmpty());

    Drag(w, 12, 4);  // Set1's Terrier, from the sheet that is gone
    std::vector<int> framesDuringTheBox;
    w.shell().onMessage = [&](const QString&) {
        preview.tmrTurn_Timer();  // the timer ticks on while the box is open
        framesDuringTheBox.push_back(preview.frame);
    };
    Turn(preview);
    EXPECT_EQ(w.shell().texts(),
              QStringList(QStringLiteral("File Not Found ") +
                          DisplayPath(w.folder.file(QStringLiteral("Shipsets/Set1/ships"))) +
                          QStringLiteral(".bm2/.bmp [BMPorBM2Full]")));
    EXPECT_EQ(framesDuringTheBox.size(), 1u);
    EXPECT_EQ(preview.lblProblem.caption,
              QStringLiteral("The mix cannot be shown: Invalid picture (481)"));
    for (const PictureBox& slot : preview.picSlot) EXPECT_TRUE(IsBlack(slot.image));

    Do(w, {Step::Cancel});
    EXPECT_TRUE(ShowsSheet(Turn(preview), GameSheet(w)));
    EXPECT_TRUE(preview.lblProblem.caption.isEmpty());
}

// The menu opens the window with its timer running; the menu again only brings it forward.
// Closing it stops the timer (a tick queued before is ignored), and reopening shows the mix as
// it is then, from frame 0.
TEST(PreviewMix, ClosingStopsTheTimerAndReopeningStartsAfresh) {
    World w;
    w.startWith(2, true);
    frmPreviewMix& preview = OpenPreview(w);
    EXPECT_TRUE(preview.visible);
    EXPECT_TRUE(preview.tmrTurn.enabled);
    EXPECT_EQ(preview.tmrTurn.interval, 100);
    EXPECT_EQ(preview.caption, QStringLiteral("Preview Mix"));
    preview.tmrTurn_Timer();
    preview.tmrTurn_Timer();
    w.main().mnuPreviewMix_Click();
    EXPECT_EQ(preview.frame, 2);
    EXPECT_TRUE(ShowsFrame(preview.picSlot[5].image, World::kGameSeed, 5, 2));

    preview.Form_Unload();
    EXPECT_FALSE(preview.visible);
    EXPECT_FALSE(preview.tmrTurn.enabled);
    preview.tmrTurn_Timer();
    EXPECT_EQ(preview.frame, 2);
    EXPECT_EQ(
        w.shell().windowLog.filter(QStringLiteral("frmPreviewMix")),
        QStringList({QStringLiteral("show frmPreviewMix"), QStringLiteral("show frmPreviewMix"),
                     QStringLiteral("hide frmPreviewMix")}));

    Drag(w, 10, 5);  // while it is closed: Set1's Spider on the Weasel's slot
    w.main().mnuPreviewMix_Click();
    EXPECT_TRUE(preview.visible);
    EXPECT_TRUE(preview.tmrTurn.enabled);
    EXPECT_EQ(preview.frame, 0);
    EXPECT_TRUE(ShowsFrame(preview.picSlot[5].image, SetSeed(1), 2, 0));
    EXPECT_TRUE(preview.lblSlot[5].bold);
    EXPECT_FALSE(preview.lblSlot[4].bold);
}

}  // namespace
}  // namespace vx::test
