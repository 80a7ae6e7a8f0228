#include "mix/Mixing.h"

#include "base/Error.h"
#include "base/MixStep.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <algorithm>

namespace vx {

void StartDrag(MainState& m, int cell) {
    m.StopAnimation();
    const QImage& image = m.picShipColl[static_cast<size_t>(cell)].image;
    // Entry 1 of the image list is the drag icon; earlier drags' entries are of no further
    // use, so the list never grows beyond it.
    m.imgListIcons.assign(1, image);
    m.dragIcon = m.imgListIcons.front();
    m.dragCell = cell;
}

void DropOnSlot(MainState& m, int slot, int sourceCell) {
    if (slot < 0 || slot >= kShipCount || sourceCell < 0 || sourceCell >= kGridCells ||
        sourceCell != m.dragCell)
        return;
    AppState& app = m.app;
    const auto k = static_cast<size_t>(slot);
    StepRecorder step(m);
    m.picThumbCurrent[k].image = m.picShipColl[static_cast<size_t>(sourceCell)].image;
    // The slot shows the new ship in its own colours, so a colouring chosen for the earlier
    // ship goes with it: what a slot shows is what a save writes.
    app.SlotAssignment[k] = SlotRecord{};
    app.SlotAssignment[k].setIndex = m.HoverSet;
    app.SlotAssignment[k].shipIndex = m.HoverShip;
    m.lblSName[k].bold = true;
    m.MarkMixPending();
    // "Drop Javelin from Aurora"; a ship dropped on the slot of another kind says where.
    const QString ship = kShipLabels.at(static_cast<size_t>(m.HoverShip));
    QString name = QStringLiteral("Drop ") + ship + QStringLiteral(" from ") +
                   m.CollectionNames.value(m.HoverSet);
    if (m.HoverShip != slot) name += QStringLiteral(" on ") + kShipLabels[k];
    step.record(name);
}

void EndDrag(MainState& m) {
    m.dragCell = -1;
    m.dragIcon = QImage();
}

void LoadWholeSet(MainState& m, int row) {
    AppState& app = m.app;
    m.StopAnimation();
    const std::int32_t setIndex = RowSet(m, row);
    if (!MayDropPendingMix(m, QStringLiteral("Save the changes to the current ships before you "
                                             "load the shipset [") +
                                  CollectionName(m, setIndex) + QStringLiteral("]?")))
        return;
    // After the question: a Save there starts the history afresh, and this step follows it.
    StepRecorder step(m);
    m.ResetSlots();
    for (int i = 0; i < kShipCount; ++i) {
        app.SlotAssignment[static_cast<size_t>(i)].setIndex = setIndex;
        app.SlotAssignment[static_cast<size_t>(i)].shipIndex = i;
    }
    for (int i = 0; i < kShipCount; ++i) {
        m.picThumbCurrent[static_cast<size_t>(i)].image =
            m.picShipColl[static_cast<size_t>(kGridColumns * row + i)].image;
        m.lblSName[static_cast<size_t>(i)].bold = true;
    }
    m.MarkMixPending();
    step.record(QStringLiteral("Load ") + CollectionName(m, setIndex));
}

bool MayDropPendingMix(MainState& m, const QString& question) {
    if (!m.MixPending()) return true;
    Shell& shell = m.app.shell;
    switch (shell.msgBox(question, kAppTitle, MsgButtons::SaveDiscardCancel)) {
        case Answer::Discard:
            return true;
        case Answer::Save:
            if (!m.cmdSave.enabled) {
                shell.msgBox(
                    QStringLiteral("There is no game folder to save the current ships "
                                   "into: choose one with File, Continuum Dir, or keep "
                                   "them in the collection with Save As."));
                return false;
            }
            SaveIntoGame(m);
            // A declined or failed save leaves the mix pending.
            return !m.MixPending();
        default:
            return false;
    }
}

void CancelMix(MainState& m) {
    m.StopAnimation();
    StepRecorder step(m);
    ShowGameShipsAgain(m);
    step.record(QStringLiteral("Cancel"));
}

void RevertSlot(MainState& m, int slot) {
    if (slot < 0 || slot >= kSlotCount || !m.lblSName[static_cast<size_t>(slot)].bold) return;
    m.StopAnimation();
    const auto k = static_cast<size_t>(slot);
    StepRecorder step(m);
    SlotsLook look = m.LookOfSlots();
    look.slots[k] = SlotLook{};
    look.slots[k].thumbnail = m.app.CurrentValid ? Thumbnail(m.picCurrent.picture, slot)
                                                 : BlackBox(kFrameSize, kFrameSize);
    // With no slot left changed the mix is no longer pending, as after Cancel.
    look.pending = std::any_of(look.slots.begin(), look.slots.end(),
                               [](const SlotLook& other) { return other.changed; });
    m.ShowSlots(look);
    step.record(QStringLiteral("Revert ") + kShipLabels[k]);
}

void UndoMixStep(MainState& m) {
    if (!m.history.canUndo()) return;
    m.StopAnimation();
    m.history.undo();
    m.UpdateEditMenu();
}

void RedoMixStep(MainState& m) {
    if (!m.history.canRedo()) return;
    m.StopAnimation();
    m.history.redo();
    m.UpdateEditMenu();
}

QImage UncolouredThumbnail(const MainState& m, int slot) {
    const auto k = static_cast<size_t>(slot);
    const QImage& shown = m.picThumbCurrent.at(k).image;
    const SlotRecord& record = m.app.SlotAssignment.at(k);
    if (record.saturation <= 0) return shown;
    if (record.shipIndex < 0) return Thumbnail(m.picCurrent.picture, slot);
    QImage own = BlackImage(shown.width(), shown.height());
    CopyPart(LoadSetThumbnails(m.app, m.CollectionNames.value(record.setIndex)),
             static_cast<size_t>(record.shipIndex), own, {0, 0});
    return own;
}

}  // namespace vx
