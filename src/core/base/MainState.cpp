/*
 * Fills in the main window's controls at start and keeps the mix of ships in the current slots.
 * Whatever changes the slots ends in UpdateMixButtons, which derives the buttons and, through
 * UpdateEditMenu, the menu from the slots, the pending flag, the game set's validity and the
 * history. LookOfSlots and ShowSlots are inverse: one copies the slots out, the other puts such a
 * copy back, and the steps of the history are made of these copies.
 */
#include "base/MainState.h"

#include "base/Pictures.h"
#include "base/ShipTables.h"

#include <algorithm>

namespace vx {

MainState::MainState(AppState& appState) : Window(QStringLiteral("frmMain")), app(appState) {
    caption = QStringLiteral("Vantorix : Beta");
    cmdExit.enabled = true;
    cmdExit.toolTip = QStringLiteral("Exit Vantorix");
    cmdSave.caption = QStringLiteral("Save");
    cmdSave.toolTip = QStringLiteral("Saves current Ships into game Directory");
    cmdSaveAs.caption = QStringLiteral("Save As");
    cmdSaveAs.toolTip = QStringLiteral("Saves Current Ships into Collection");
    cmdCancel.caption = QStringLiteral("Cancel");
    // CopyRect raises an error for a null picture, so the band starts as a real black one.
    picAni.load(BlackImage(kSheetWidth, kBandHeight));
    for (int k = 0; k < kShipCount; ++k) {
        auto& thumb = picThumbCurrent[static_cast<size_t>(k)];
        thumb.enabled = true;
        thumb.left = 240;
        // Tops run from 360 for slot 0 in steps of 600 units, which are the 40 pixels between grid
        // rows, so slot 2 lies at 1560.
        thumb.top = 360 + 600 * k;
        lblSName[static_cast<size_t>(k)].caption = kShipLabels[static_cast<size_t>(k)];
    }
    for (auto& button : cmdAll) button.toolTip = QStringLiteral("Load Entire Shipset");
    for (auto& button : cmdRemove) button.toolTip = QStringLiteral("Remove From Collection");
    for (auto& cell : picShipColl) cell.visible = false;
    txtFind.cue = QStringLiteral("Find a set");
    txtFind.toolTip = QStringLiteral(
        "Shows only the sets whose names hold this text, in any letter case and with or without "
        "accents (Ctrl+F; Escape shows them all again)");
    scrCollection.max = 0;
    scrCollection.largeChange = kGridRows;
    scrCollection.enabled = false;
    picShipColl[0].left = 240;
    picShipColl[0].top = 360;
}

void MainState::ResetSlots() {
    // The count is above zero while a StepRecorder lives; clearing then would lose the earlier
    // steps that its own step is to follow.
    if (stepsUnderWay_ == 0) history.clear();
    for (SlotRecord& slot : app.SlotAssignment) slot = SlotRecord{};
    // Bold marks a slot as changed, and UpdateEditMenu reads it for Revert Slot, so it has to be
    // reset before UpdateMixButtons runs below. The thumbnails are not touched here.
    for (Label& label : lblSName) label.bold = false;
    mixPending_ = false;
    UpdateMixButtons();
}

SlotsLook MainState::LookOfSlots() const {
    SlotsLook look;
    for (size_t k = 0; k < look.slots.size(); ++k) {
        SlotLook& slot = look.slots[k];
        slot.record = app.SlotAssignment[k];
        // An index outside the list yields an empty name, and ShowSlots then keeps the recorded
        // index as it is.
        if (slot.record.shipIndex >= 0) slot.setName = CollectionNames.value(slot.record.setIndex);
        // QImage shares its pixels until one copy is written to, so taking a look is cheap.
        slot.thumbnail = picThumbCurrent[k].image;
        slot.changed = lblSName[k].bold;
    }
    look.pending = mixPending_;
    return look;
}

void MainState::ShowSlots(const SlotsLook& look) {
    for (size_t k = 0; k < look.slots.size(); ++k) {
        const SlotLook& slot = look.slots[k];
        SlotRecord record = slot.record;
        // The set by its name, where the list holds it now; ForgetStepsOfUnlistedSets keeps
        // every name of the history listed.
        if (!slot.setName.isEmpty() && CollectionNames.value(record.setIndex) != slot.setName) {
            // If a set was at index 4 when the look was taken and another has since been placed
            // before it, its name is now found at 5 and the record follows. A name not found gives
            // -1, and the old index stays.
            const qsizetype index = CollectionNames.indexOf(slot.setName);
            if (index >= 0) record.setIndex = static_cast<std::int32_t>(index);
        }
        app.SlotAssignment[k] = record;
        picThumbCurrent[k].image = slot.thumbnail;
        lblSName[k].bold = slot.changed;
    }
    mixPending_ = look.pending;
    UpdateMixButtons();
}

void MainState::ForgetStepsOfUnlistedSets() {
    if (history.count() == 0) return;
    const QSet<QString> listed(CollectionNames.cbegin(), CollectionNames.cend());
    for (int i = 0; i < history.count(); ++i) {
        const auto* step = dynamic_cast<const MixStep*>(history.command(i));
        // One unusable step drops the whole history, because the stack can only be walked in
        // order. Clearing deletes the commands, so the loop must not go on.
        if (!step || !step->takesOnlyFrom(listed)) {
            history.clear();
            UpdateEditMenu();
            return;
        }
    }
}

void MainState::UpdateEditMenu() {
    mnuUndo.enabled = history.canUndo();
    mnuUndo.caption = QStringLiteral("&Undo");
    if (mnuUndo.enabled) mnuUndo.caption += u' ' + AsMenuText(history.undoText());
    mnuRedo.enabled = history.canRedo();
    mnuRedo.caption = QStringLiteral("&Redo");
    if (mnuRedo.enabled) mnuRedo.caption += u' ' + AsMenuText(history.redoText());
    // The range is checked before the index is used: -1 means no focused slot and would become a
    // huge value as size_t.
    mnuRevertSlot.enabled = focusedSlot >= 0 && focusedSlot < kSlotCount &&
                            lblSName[static_cast<size_t>(focusedSlot)].bold;
}

void MainState::MarkMixPending() {
    mixPending_ = true;
    UpdateMixButtons();
}

void MainState::UpdateMixButtons() {
    // Without a game set only a set made wholly of collection ships can be stored.
    const bool allFromCollection =
        std::all_of(app.SlotAssignment.begin(), app.SlotAssignment.end(),
                    [](const SlotRecord& slot) { return slot.shipIndex >= 0; });
    cmdCancel.enabled = mixPending_;
    cmdSave.enabled = mixPending_ && app.CurrentValid;
    // Save As does not ask for a pending mix, so an unchanged valid game set can be stored too.
    cmdSaveAs.enabled = app.CurrentValid || allFromCollection;
    UpdateEditMenu();
}

void MainState::ClearCurrentThumbnails() {
    for (PictureBox& thumb : picThumbCurrent) thumb.clear();
}

void MainState::BuildCollectionGrid() {
    picShipColl[0].visible = true;
    // Each cell is placed from one already placed, so the order must be ascending. With cell 0 at
    // 240, 360, cell 1 lies at 840, 360 and cell 9, below it, at 840, 960.
    for (size_t i = 1; i < picShipColl.size(); ++i) {
        PictureBox& cell = picShipColl[i];
        cell = picShipColl[0];  // a copy of cell 0: size, colours, disabled state
        cell.clear();
        cell.enabled = false;
        cell.visible = true;
        if (i < 8) {
            cell.left = picShipColl[i - 1].left + 600;
            cell.top = picShipColl[i - 1].top;
        } else {
            cell.left = picShipColl[i - 8].left;
            cell.top = picShipColl[i - 8].top + 600;
        }
    }
    cellsCreated = static_cast<int>(picShipColl.size());
}

void MainState::StopAnimation() {
    // With no preview running, AniCell need not name a cell that showed the band, so copying would
    // overwrite a thumbnail. The check also makes a second call harmless.
    if (!Timer1.enabled) return;
    Timer1.enabled = false;
    CopyRect(picAni.picture, QRect(0, 0, kFrameSize, kFrameSize),
             picShipColl[static_cast<size_t>(AniCell)].image, {0, 0});
}

}  // namespace vx
