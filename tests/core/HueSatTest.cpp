// Recolouring a current slot: the right press on a thumbnail, the hue and saturation dialog
// and what its OK, Cancel and close box leave in the main window.
#include "CollectionHelpers.h"
#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/Colouriser.h"
#include "imaging/PictureBuffer24.h"
#include "imaging/frmHueSat.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace vx::test {
namespace {

using HueSat = CollectionFixture;

// What the colouriser itself makes of a picture.
QImage Recoloured(const QImage& picture, int hue, int saturation, int grayDif) {
    // The tests compare the dialog's pictures with this direct call, so they check what the dialog
    // passes on and shows, not the colour arithmetic itself. The result buffer gets the source's
    // size before Recolour fills it.
    PictureBuffer24 source, result;
    source.CreateFromPicture(picture);
    EXPECT_TRUE(result.Create(source.Width(), source.Height()));
    Recolour(source, result, {hue, saturation, grayDif});
    return result.ToImage();
}

// Near-gray pixels: in column x the red channel lies x above green and blue, so a gray
// threshold of t spares exactly the columns below t.
QImage GrayRamp() {
    // Red peaks at 60 + 4 * 35 + 35 = 235, so no channel overflows. The pixel at (10, 2) is red 78
    // over green and blue 68, a difference of 10. No difference exceeds 35, so a threshold of 36
    // or more spares the whole picture.
    QImage image(36, 36, QImage::Format_RGB32);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            image.setPixel(x, y, qRgb(60 + 4 * y + x, 60 + 4 * y, 60 + 4 * y));
    return image;
}

// Counts matching pixels out of 36 * 36 = 1296. The mask drops the top byte, so two pictures that
// differ only in alpha still count as equal. Both pictures must be at least 36 by 36.
int SamePixels(const QImage& a, const QImage& b) {
    int same = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            same += (a.pixel(x, y) & 0xffffff) == (b.pixel(x, y) & 0xffffff);
    return same;
}

// The parts of the main window that a dismissed or failed dialog has to leave alone. The pictures
// are held as QImage values, so a later change to a thumbnail does not reach the copy kept here.
struct MainSnapshot {
    std::array<QImage, 8> thumbnails;
    std::array<SlotRecord, 8> records;
    std::array<bool, 8> bold;
    bool save, saveAs, cancel;
};

// Takes any World, so it serves both the fixture and a test that builds a World of its own.
MainSnapshot Snapshot(World& w) {
    MainSnapshot s{};
    for (size_t k = 0; k < 8; ++k) {
        s.thumbnails[k] = w.main().picThumbCurrent[k].image;
        s.records[k] = w.program->app.SlotAssignment[k];
        s.bold[k] = w.main().lblSName[k].bold;
    }
    s.save = w.main().cmdSave.enabled;
    s.saveAs = w.main().cmdSaveAs.enabled;
    s.cancel = w.main().cmdCancel.enabled;
    return s;
}

// Takes a second snapshot and compares it field by field. The checks are EXPECTs, so one run
// reports each slot and button that differs instead of stopping at the first.
void ExpectUnchanged(World& w, const MainSnapshot& before) {
    const MainSnapshot now = Snapshot(w);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(now.thumbnails[k], before.thumbnails[k]) << "slot " << k;
        EXPECT_EQ(now.records[k], before.records[k]) << "slot " << k;
        EXPECT_EQ(now.bold[k], before.bold[k]) << "slot " << k;
    }
    EXPECT_EQ(now.save, before.save);
    EXPECT_EQ(now.saveAs, before.saveAs);
    EXPECT_EQ(now.cancel, before.cancel);
}

// Right-presses slot s while `user` acts in the dialog; returns whether the dialog opened.
bool OpenSlot(World& w, int s, const std::function<void(frmHueSat&)>& user) {
    bool opened = false;
    // The hook runs while the right press is still being handled, so `user` acts on a live dialog
    // and the press returns only after the dialog has closed. An action that leaves the dialog
    // open has no further chance to close it.
    w.shell().onModal = [&](Window& window) {
        // The hook receives a general Window, so the type is checked first. A failed ASSERT leaves
        // only this lambda: `user` is not called and `opened` stays false.
        auto* dialog = dynamic_cast<frmHueSat*>(&window);
        ASSERT_NE(dialog, nullptr) << window.name.toStdString();
        opened = true;
        user(*dialog);
    };
    w.main().picThumbCurrent_MouseDown(s, MouseButton::Right);
    w.shell().onModal = nullptr;
    return opened;
}

// The file through which main window and dialog exchange the picture: the right press writes it,
// the dialog loads its source from it, and the finished changes write the result back to it.
QString TempFile(World& w) {
    return w.folder.file(QStringLiteral("temp.dat"));
}

TEST_F(HueSat, OnlyTheRightButtonOpensTheDialog) {
    startWith(1, true);
    bool opened = false;
    // A hook of its own, because OpenSlot can only press the right button.
    shell().onModal = [&](Window&) { opened = true; };
    for (MouseButton button : {MouseButton::Left, MouseButton::Middle})
        main().picThumbCurrent_MouseDown(2, button);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(QFile::exists(TempFile(*this)));
    EXPECT_TRUE(shell().windowLog.filter(QStringLiteral("frmHueSat")).isEmpty());
    // The same slot does open with the right button, so the checks above cannot pass merely
    // because slot 2 never opens.
    EXPECT_TRUE(OpenSlot(*this, 2, [](frmHueSat& d) { d.cmdCancel_Click(); }));
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(HueSat, OpensOnTheSlotsThumbnailAtZeroWithAGrayPreview) {
    startWith(1, true);
    // Taken before the press, so the expected preview does not depend on anything the dialog does.
    const QImage thumbnail = main().picThumbCurrent[3].image;
    const QImage gray = Recoloured(thumbnail, 0, 0, 0);
    EXPECT_TRUE(OpenSlot(*this, 3, [&](frmHueSat& d) {
        EXPECT_EQ(program->app.HueSatSlot, 3);
        EXPECT_EQ(d.caption, QStringLiteral("Hue/Saturation Adjuster"));
        EXPECT_FALSE(d.icon.isNull());
        for (const ScrollBar* bar : {&d.scrHue, &d.scrSat, &d.scrGrayDif}) EXPECT_EQ(bar->value, 0);
        EXPECT_EQ(d.scrHue.max, 255);
        EXPECT_EQ(d.scrSat.max, 255);
        EXPECT_EQ(d.scrGrayDif.max, 50);
        EXPECT_EQ(d.txtHue.text, QStringLiteral("0"));
        EXPECT_EQ(d.txtSat.text, QStringLiteral("0"));
        EXPECT_EQ(d.lblGrayDif.caption, QStringLiteral("0"));
        EXPECT_FALSE(d.cmdOK.enabled);
        EXPECT_TRUE(d.cmdCancel.enabled);
        // The source stays the uncoloured ship 3 of the game's sheet, while the result and the
        // enlarged view start from the preview at saturation 0.
        EXPECT_TRUE(ShowsFrame(d.picSource.image, kGameSeed, 3, 0));
        EXPECT_EQ(d.picResult.image, gray);
        EXPECT_EQ(d.imgZoom.picture, gray);
        // The working file holds the preview, as the image buffer writes it.
        EXPECT_EQ(ReadBytes(TempFile(*this)).size(), 3946);
        // Loading the dialog has already replaced the thumbnail in the file with the gray preview,
        // before any bar is moved.
        EXPECT_EQ(LoadPicture(TempFile(*this)), gray);
        d.cmdCancel_Click();
    }));
    // The exact list also rules out a second showing: the dialog opens modally once and is hidden
    // once.
    EXPECT_EQ(shell().windowLog.filter(QStringLiteral("frmHueSat")),
              (QStringList{QStringLiteral("modal frmHueSat"), QStringLiteral("hide frmHueSat")}));
}

TEST_F(HueSat, ARightPressWhileAPreviewPlaysStopsItFirst) {
    startWith(2, true);
    // Cell 10 is ship 2 of set 1 (8 * 1 + 2). The pointer has to be over the cell before the right
    // press that starts its rotation.
    main().picShipColl_MouseMove(10);
    main().picShipColl_MouseDown(10, MouseButton::Right);
    for (int tick = 0; tick < 5; ++tick) main().Timer1_Timer();
    ASSERT_TRUE(main().Timer1.enabled);
    // Checked while the dialog is open, so the timer must have stopped and the cell must be back
    // at frame 0 before the dialog appears, not after it closes.
    EXPECT_TRUE(OpenSlot(*this, 0, [&](frmHueSat& d) {
        EXPECT_FALSE(main().Timer1.enabled);
        EXPECT_TRUE(ShowsFrame(main().picShipColl[10].image, SetSeed(1), 2, 0));
        d.cmdCancel_Click();
    }));
}

TEST_F(HueSat, DraggingUpdatesNumbersResultAndEnlargedViewAndWritesOnlyAtTheEnd) {
    startWith(1, true);
    const QImage thumbnail = main().picThumbCurrent[5].image;
    OpenSlot(*this, 5, [&](frmHueSat& d) {
        // The file as loading left it, with the gray preview; the drag below must not alter a byte
        // of it.
        const QByteArray fileAtOpen = ReadBytes(TempFile(*this));
        // Scroll stands for the bar moving under the pointer. It refreshes everything on screen
        // but leaves the file alone.
        for (int sat : {1, 40, 130}) {
            d.scrSat_Scroll(sat);
            EXPECT_EQ(d.txtSat.text, QString::number(sat));
            EXPECT_EQ(d.picResult.image, Recoloured(thumbnail, 0, sat, 0));
            EXPECT_EQ(d.imgZoom.picture, d.picResult.image) << "the enlarged view follows";
            EXPECT_TRUE(d.cmdOK.enabled);
        }
        EXPECT_EQ(ReadBytes(TempFile(*this)), fileAtOpen) << "no write while dragging";

        // The bar already stands at 130 from the last Scroll, so Change must write even when the
        // value it brings is not new.
        d.scrSat_Change(130);  // the end of the drag
        const QImage result = Recoloured(thumbnail, 0, 130, 0);
        EXPECT_EQ(d.imgZoom.picture, result);
        EXPECT_EQ(LoadPicture(TempFile(*this)), result);

        // No Scroll comes before this one: Change alone has to update the number, the result and
        // the enlarged view.
        d.scrHue_Change(200);  // an arrow or the keyboard
        EXPECT_EQ(d.txtHue.text, QStringLiteral("200"));
        EXPECT_EQ(d.picResult.image, Recoloured(thumbnail, 200, 130, 0));
        EXPECT_EQ(d.imgZoom.picture, d.picResult.image);
        d.cmdCancel_Click();
    });
    EXPECT_TRUE(shell().messages.empty());
}

// Enter in a number box with what was typed: a whole number moves the bar as a Change does,
// clamped to the bar's range; anything else is refused and the box shows the bar's value.
TEST_F(HueSat, TypedNumbersMoveTheBarAsAChangeDoesAndOtherTextIsRefused) {
    startWith(1, true);
    const QImage thumbnail = main().picThumbCurrent[3].image;
    OpenSlot(*this, 3, [&](frmHueSat& d) {
        // `hue` and `sat` are the values both bars must have after the step, not just the one
        // typed into. `written` tells whether the file's contents differ afterwards; rewriting the
        // same bytes would not show.
        struct Step {
            std::function<void(frmHueSat&, const QString&)> enter;
            const char* typed;
            int hue, sat;
            bool written;
        };
        const auto hue = [](frmHueSat& f, const QString& t) { f.txtHue_EnterPressed(t); };
        const auto sat = [](frmHueSat& f, const QString& t) { f.txtSat_EnterPressed(t); };
        // The steps build on each other, so their order matters. After "300" the saturation stays
        // at 255 until the last step, which is why the refused texts expect 255 there and leave
        // the hue at 0.
        const Step steps[] = {
            {sat, "120", 0, 120, true},
            {hue, "7", 7, 120, true},
            {hue, " 42 ", 42, 120, true},
            {hue, "+43", 43, 120, true},
            {sat, "300", 43, 255, true},                    // clamped to the end
            {sat, "99999999999999999999", 43, 255, false},  // clamped: already there
            {hue, "-4", 0, 255, true},
            {hue, "0", 0, 255, false},  // the value the bar has: nothing moves
            {hue, "12.5", 0, 255, false},
            {hue, "abc", 0, 255, false},
            {hue, "", 0, 255, false},
            {hue, "  ", 0, 255, false},
            {sat, "1e2", 0, 255, false},
            {sat, "-", 0, 255, false},
            {sat, "0x10", 0, 255, false},
            {sat, "0", 0, 0, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.typed);
            // Read again for each step, so `written` is judged against the step before and not
            // against the file at opening.
            const QByteArray fileBefore = ReadBytes(TempFile(*this));
            step.enter(d, QString::fromLatin1(step.typed));
            EXPECT_EQ(d.scrHue.value, step.hue);
            EXPECT_EQ(d.scrSat.value, step.sat);
            EXPECT_EQ(d.txtHue.text, QString::number(step.hue));
            EXPECT_EQ(d.txtSat.text, QString::number(step.sat));
            // OK follows the saturation alone: the last step brings it to 0 and disables the
            // button again.
            EXPECT_EQ(d.cmdOK.enabled, step.sat > 0);
            const QImage result = Recoloured(thumbnail, step.hue, step.sat, 0);
            EXPECT_EQ(d.picResult.image, result);
            EXPECT_EQ(d.imgZoom.picture, result);
            EXPECT_EQ(ReadBytes(TempFile(*this)) != fileBefore, step.written);
            // Holds for refused texts as well: the file keeps matching what the dialog shows.
            EXPECT_EQ(LoadPicture(TempFile(*this)), result);
        }
        EXPECT_FALSE(d.txtHue.locked);
        EXPECT_FALSE(d.txtSat.locked);
        // Saturation goes first to enable OK again after the last step left it at 0; the hue
        // entered next must keep it enabled.
        d.txtSat_EnterPressed(QStringLiteral("64"));
        d.txtHue_EnterPressed(QStringLiteral("200"));
        d.cmdOK_Click();
    });
    // The fields are set, ship, hue, saturation and gray threshold. Nothing was dropped on this
    // slot, so the ship stays -1 and only the colouring is stored.
    EXPECT_EQ(program->app.SlotAssignment[3], (SlotRecord{0, -1, 200, 64, 0}));
    EXPECT_EQ(main().picThumbCurrent[3].image, Recoloured(thumbnail, 200, 64, 0));
    EXPECT_TRUE(shell().messages.empty());
}

// The steps the view asks the toolkit for: an arrow 1, a page (Page Up and Down, a click in
// the track) 16 on the 0 to 255 bars and 5 on GDif; a page past an end stops at the end.
TEST_F(HueSat, ArrowsStepByOneAndPagesBySixteenOrFiveOnGDif) {
    startWith(1, true);
    OpenSlot(*this, 0, [](frmHueSat& d) {
        // Pairs each bar with its Change handler through a member pointer, so one loop can drive
        // all three.
        struct Bar {
            ScrollBar* bar;
            void (frmHueSat::*change)(int);
            int page;
        };
        for (const Bar& b : {Bar{&d.scrHue, &frmHueSat::scrHue_Change, 16},
                             Bar{&d.scrSat, &frmHueSat::scrSat_Change, 16},
                             Bar{&d.scrGrayDif, &frmHueSat::scrGrayDif_Change, 5}}) {
            EXPECT_EQ(b.bar->smallChange, 1);
            EXPECT_EQ(b.bar->largeChange, b.page);
            (d.*b.change)(b.bar->max - 1 + b.page);
            // The move above starts one short of the end: 255 - 1 + 16 = 270 must stop at 255, and
            // on GDif 50 - 1 + 5 = 54 must stop at 50.
            EXPECT_EQ(b.bar->value, b.bar->max);
            (d.*b.change)(b.bar->max - b.page);
            EXPECT_EQ(b.bar->value, b.bar->max - b.page);
        }
        // One page back from the end: 255 - 16 = 239 for hue and saturation, 50 - 5 = 45 for GDif.
        EXPECT_EQ(d.txtHue.text, QStringLiteral("239"));
        EXPECT_EQ(d.txtSat.text, QStringLiteral("239"));
        EXPECT_EQ(d.lblGrayDif.caption, QStringLiteral("45"));
        d.cmdCancel_Click();
    });
}

TEST_F(HueSat, SaturationBackToZeroDisablesOK) {
    startWith(1, true);
    OpenSlot(*this, 0, [](frmHueSat& d) {
        // The smallest saturation above zero is enough to enable OK. The way back to zero is tried
        // through Scroll first and then through Change, since either can be the last event.
        d.scrSat_Change(1);
        EXPECT_TRUE(d.cmdOK.enabled);
        d.scrSat_Scroll(0);
        EXPECT_FALSE(d.cmdOK.enabled);
        d.scrSat_Change(7);
        d.scrSat_Change(0);
        EXPECT_FALSE(d.cmdOK.enabled);
        d.scrHue_Change(90);
        d.scrGrayDif_Change(20);
        EXPECT_FALSE(d.cmdOK.enabled) << "only Sat enables OK";
        // The click must leave the dialog open, and the slot's record below must still be the
        // default one.
        d.cmdOK_Click();  // disabled: no event
        EXPECT_TRUE(d.visible);
        d.cmdCancel_Click();
    });
    EXPECT_EQ(program->app.SlotAssignment[0], SlotRecord{});
}

TEST_F(HueSat, OKPutsTheColouringIntoTheSlot) {
    startWith(1, true);
    const MainSnapshot before = Snapshot(*this);
    const QImage thumbnail = main().picThumbCurrent[6].image;
    // Worked out from the untouched thumbnail in a single step. The result matches only if each
    // move recolours the source afresh; recolouring the previous result would add up the
    // intermediate values.
    const QImage expected = Recoloured(thumbnail, 77, 180, 12);
    OpenSlot(*this, 6, [](frmHueSat& d) {
        d.scrHue_Change(77);
        // A drag as the bar reports it: two positions on the way, then a Change at the value where
        // it was let go.
        d.scrSat_Scroll(90);
        d.scrSat_Scroll(180);
        d.scrSat_Change(180);
        d.scrGrayDif_Change(12);
        d.cmdOK_Click();
        EXPECT_FALSE(d.visible);
    });
    EXPECT_TRUE(shell().windowLog.contains(QStringLiteral("hide frmHueSat")));
    EXPECT_EQ(main().picThumbCurrent[6].image, expected);
    EXPECT_EQ(LoadPicture(TempFile(*this)), expected);
    EXPECT_EQ(program->app.SlotAssignment[6], (SlotRecord{0, -1, 77, 180, 12}));
    EXPECT_TRUE(main().lblSName[6].bold);
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSave.enabled);
    // Colouring a slot enables Save and Cancel but leaves Save As as it was.
    EXPECT_EQ(main().cmdSaveAs.enabled, before.saveAs);
    // The other seven slots keep picture, record and plain label, so OK touches only the slot the
    // dialog was opened on.
    for (size_t k = 0; k < 8; ++k) {
        if (k == 6) continue;
        EXPECT_EQ(main().picThumbCurrent[k].image, before.thumbnails[k]) << k;
        EXPECT_EQ(program->app.SlotAssignment[k], SlotRecord{}) << k;
        EXPECT_FALSE(main().lblSName[k].bold) << k;
    }
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(HueSat, WithoutAGameSetABlackSlotStoresTheColouringButSaveStaysOff) {
    // Started without a game, so there is no valid current set and the thumbnails are black.
    startWith(1);
    ASSERT_FALSE(program->app.CurrentValid);
    ASSERT_TRUE(IsBlack(main().picThumbCurrent[1].image));
    OpenSlot(*this, 1, [](frmHueSat& d) {
        EXPECT_TRUE(IsBlack(d.picSource.image));
        EXPECT_TRUE(IsBlack(d.picResult.image));
        // Black stays black at full saturation, so only the record and the bold label can show
        // that the colouring was taken.
        d.scrSat_Change(255);
        d.scrHue_Change(3);
        d.cmdOK_Click();
    });
    EXPECT_EQ(program->app.SlotAssignment[1], (SlotRecord{0, -1, 3, 255, 0}));
    EXPECT_TRUE(IsBlack(main().picThumbCurrent[1].image));
    EXPECT_TRUE(main().lblSName[1].bold);
    EXPECT_TRUE(main().cmdCancel.enabled);
    // In contrast to a slot with a game behind it, the stored colouring enables Cancel but not
    // Save.
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdSaveAs.enabled);
}

// A second colouring starts again from the ship itself, as Save recolours the ship itself once
// with the slot's last colouring: the slot then shows what Save writes.
TEST_F(HueSat, ReopeningStartsAtZeroFromTheUncolouredShip) {
    startWith(1, true);
    // The ship before any colouring, which the second opening must show as its source.
    const QImage own = main().picThumbCurrent[2].image;
    OpenSlot(*this, 2, [](frmHueSat& d) {
        d.scrHue_Change(30);
        d.scrSat_Change(200);
        d.scrGrayDif_Change(5);
        d.cmdOK_Click();
    });
    // The first colouring must visibly change the thumbnail; otherwise the source check below
    // would also pass for a dialog that started from the coloured picture.
    ASSERT_NE(main().picThumbCurrent[2].image, own);
    OpenSlot(*this, 2, [&](frmHueSat& d) {
        EXPECT_EQ(d.scrHue.value, 0);
        EXPECT_EQ(d.scrSat.value, 0);
        EXPECT_EQ(d.scrGrayDif.value, 0);
        EXPECT_EQ(d.txtSat.text, QStringLiteral("0"));
        EXPECT_FALSE(d.cmdOK.enabled);
        EXPECT_EQ(d.picSource.image, own);
        d.scrSat_Change(50);
        d.cmdOK_Click();
    });
    // The second colouring replaces the first whole: hue 30 and threshold 5 are back at 0, not
    // kept beside the new saturation.
    EXPECT_EQ(program->app.SlotAssignment[2], (SlotRecord{0, -1, 0, 50, 0}));
    EXPECT_EQ(main().picThumbCurrent[2].image, Recoloured(own, 0, 50, 0));
}

TEST_F(HueSat, CancelAndTheCloseBoxChangeNothing) {
    const std::pair<const char*, std::function<void(frmHueSat&)>> ways[] = {
        {"Cancel", [](frmHueSat& d) { d.cmdCancel_Click(); }},
        {"close box", [](frmHueSat& d) { d.Form_Unload(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // A new World for each way of closing, so that the second starts without the drop and
        // colouring of the first.
        World w;
        w.startWith(2, true);
        // An earlier drop and colouring of slot 4 stay as they were.
        w.main().picShipColl_MouseMove(9);
        // Cell 9 is ship 1 of set 1 (8 * 1 + 1). The calls follow a real drag: pointer over the
        // cell, press, drop on slot 4, end of the drag.
        w.main().picShipColl_MouseDown(9, MouseButton::Left);
        w.main().picThumbCurrent_DragDrop(4, 9);
        w.main().DragEnded();
        OpenSlot(w, 4, [](frmHueSat& d) {
            d.scrSat_Change(100);
            d.cmdOK_Click();
        });
        // Taken after the first colouring, so the comparison would also catch a Cancel that
        // cleared the slot instead of restoring nothing and changing nothing.
        const MainSnapshot before = Snapshot(w);
        OpenSlot(w, 4, [&](frmHueSat& d) {
            d.scrHue_Change(10);
            d.scrSat_Change(250);
            d.scrGrayDif_Scroll(40);
            close(d);
            EXPECT_FALSE(d.visible);
        });
        ExpectUnchanged(w, before);
        // The drop (set 1, ship 1) and the earlier saturation of 100 are both still there; the 10,
        // 250 and 40 tried in the dialog are not.
        EXPECT_EQ(w.program->app.SlotAssignment[4], (SlotRecord{1, 1, 0, 100, 0}));
        EXPECT_TRUE(w.shell().messages.empty());
    }
}

TEST_F(HueSat, RaisingGDifSparesMoreNearGrayPixels) {
    startWith(1, true);
    const QImage ramp = GrayRamp();
    // Put in place before the press, because the dialog takes its source when it opens.
    main().picThumbCurrent[0].image = ramp;
    OpenSlot(*this, 0, [&](frmHueSat& d) {
        d.scrHue_Change(170);
        d.scrSat_Change(255);
        // Starts below zero, so that the first step, where no pixel is spared, already counts as a
        // rise.
        int spared = -1;
        for (int grayDif : {0, 1, 10, 25, 50}) {
            SCOPED_TRACE(grayDif);
            d.scrGrayDif_Scroll(grayDif);
            EXPECT_EQ(d.lblGrayDif.caption, QString::number(grayDif));
            EXPECT_EQ(d.picResult.image, Recoloured(ramp, 170, 255, grayDif));
            const int same = SamePixels(d.picResult.image, ramp);
            // Each spared column holds 36 pixels: threshold 10 spares 360 and 25 spares 900. At 50
            // the picture has run out of columns, so the count stops at 36 * 36 = 1296.
            EXPECT_EQ(same, 36 * std::min(grayDif, 36)) << "columns below GDif keep their colour";
            EXPECT_GT(same, spared);
            spared = same;
        }
        d.cmdCancel_Click();
    });
}

// --- Failures

TEST_F(HueSat, AMissingIconEndsTheProgramWhenTheDialogOpens) {
    startWith(1, true);
    // Removed only after the start, so it is opening the dialog that misses the icon.
    folder.removeResource(QStringLiteral("zMultiS.ico"));
    bool opened = false;
    shell().onModal = [&](Window&) { opened = true; };
    // The failure passes out through the right press itself, and the modal hook is never reached:
    // loading comes before showing.
    EXPECT_THROW(main().picThumbCurrent_MouseDown(0, MouseButton::Right), ProgramEnded);
    EXPECT_FALSE(opened);
    EXPECT_EQ(shell().texts(), QStringList{QStringLiteral("Error frmHueSat.Load() :53")});
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("Vantorix"));
}

TEST_F(HueSat, AWorkingFileThatIsNoPictureEndsTheProgramWithTheOpenImageMessage) {
    startWith(1, true);
    WriteBytes(TempFile(*this), QByteArray("BM not really a bitmap"));
    // The dialog is built and loaded directly, because a right press would first overwrite the bad
    // file with the thumbnail.
    frmHueSat dialog(main());
    EXPECT_THROW(dialog.Form_Load(), ProgramEnded);
    EXPECT_EQ(shell().texts(), QStringList{QStringLiteral("Error frmHueSat.openImage() :481")});
}

TEST_F(HueSat, AWorkingFileThatCannotBeWrittenEndsTheRightPress) {
    startWith(1, true);
    // A directory cannot be opened as a file for writing. The test counts on TEMP.DAT and temp.dat
    // being taken for the same name.
    ASSERT_TRUE(QDir(folder.path).mkdir(QStringLiteral("TEMP.DAT")));
    EXPECT_THROW(main().picThumbCurrent_MouseDown(0, MouseButton::Right), ProgramEnded);
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("Error picThumbCurrent_MouseDown() :75")});
    // The working file is written before the dialog is shown, so a failure there leaves no trace
    // of it in the window log.
    EXPECT_TRUE(shell().windowLog.filter(QStringLiteral("frmHueSat")).isEmpty());
}

// The disk fills up while the dialog is open.
class FullDisk : public WriteStep {
public:
    // Lets `writesLeft` calls through and then writes only half of what was asked. The caller gets
    // a short count, not an error, so it has to compare the count with the size to notice.
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        if (writesLeft-- > 0) return file.write(data, size);
        return file.write(data, size / 2);
    }
    // Mutable because write() is const. It goes on falling below zero, so writes keep being cut
    // until a test sets it again.
    mutable int writesLeft = 0;
};

TEST_F(HueSat, AFailedWriteOnOKIsAFailureNotAStaleThumbnail) {
    startWith(1, true);
    const MainSnapshot before = Snapshot(*this);
    const QImage thumbnail = main().picThumbCurrent[0].image;
    const FullDisk full;
    EXPECT_THROW(OpenSlot(*this, 0,
                          [&](frmHueSat& d) {
                              const QByteArray atOpen = ReadBytes(TempFile(*this));
                              // Installed once the dialog is open, so that loading and its first
                              // write go through.
                              d.writeStep = &full;
                              // The first call succeeds and the next is cut, so the save breaks
                              // off partway; the file must then still hold its former contents.
                              full.writesLeft = 1;
                              // The enlarged view shows the new colours all the same.
                              d.scrSat_Change(160);
                              EXPECT_EQ(d.imgZoom.picture, Recoloured(thumbnail, 0, 160, 0));
                              EXPECT_EQ(ReadBytes(TempFile(*this)), atOpen);
                              EXPECT_TRUE(shell().messages.empty());
                              // Two more full writes do not rescue the save: OK must end the
                              // program rather than hand over the old file as the result.
                              full.writesLeft = 2;
                              d.cmdOK_Click();
                          }),
                 ProgramEnded);
    EXPECT_EQ(shell().texts(), QStringList{QStringLiteral("Error frmHueSat.cmdOK_Click() :61")});
    // The failure comes before the main window takes anything over, so slot 0 has neither a new
    // picture nor a record.
    ExpectUnchanged(*this, before);
}

TEST_F(HueSat, AWorkingFileLockedWhileTheDialogIsOpenFailsTheChange) {
    startWith(1, true);
    OpenSlot(*this, 0, [&](frmHueSat& d) {
        // Read-only from here on, so the write that ends the change is refused outright instead of
        // being cut short.
        QFile::setPermissions(TempFile(*this), QFileDevice::ReadOwner);
        // Caught inside the dialog's actions, so the dialog can still be cancelled in the ordinary
        // way. Unlike the short write above, this failure leaves scrSat_Change as an Error at
        // once.
        try {
            d.scrSat_Change(10);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 17);
        }
        // Writable again before the dialog closes, so the read-only state does not outlast the
        // check.
        QFile::setPermissions(TempFile(*this), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        d.cmdCancel_Click();
    });
    EXPECT_TRUE(shell().messages.empty()) << "the error is left to the event's caller";
}

}  // namespace
}  // namespace vx::test
