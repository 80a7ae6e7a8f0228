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
    picAni.load(BlackImage(kSheetWidth, kBandHeight));
    for (int k = 0; k < kShipCount; ++k) {
        auto& thumb = picThumbCurrent[static_cast<size_t>(k)];
        thumb.enabled = true;
        thumb.left = 240;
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
    for (SlotRecord& slot : app.SlotAssignment) slot = SlotRecord{};
    for (Label& label : lblSName) label.bold = false;
    mixPending_ = false;
    UpdateMixButtons();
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
    cmdSaveAs.enabled = app.CurrentValid || allFromCollection;
}

void MainState::ClearCurrentThumbnails() {
    for (PictureBox& thumb : picThumbCurrent) thumb.clear();
}

void MainState::BuildCollectionGrid() {
    picShipColl[0].visible = true;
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
    if (!Timer1.enabled) return;
    Timer1.enabled = false;
    CopyRect(picAni.picture, QRect(0, 0, kFrameSize, kFrameSize),
             picShipColl[static_cast<size_t>(AniCell)].image, {0, 0});
}

}  // namespace vx
