#include "app/frmMain.h"

#include "app/SettingsFile.h"
#include "app/StartupPrefetch.h"
#include "app/ViewFile.h"
#include "app/frmPreviewMix.h"
#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "collection/AddSets.h"
#include "collection/CollectionView.h"
#include "collection/ExportSet.h"
#include "collection/FindSets.h"
#include "collection/LoadCollection.h"
#include "collection/RemoveSet.h"
#include "collection/RotationPreview.h"
#include "imaging/frmHueSat.h"
#include "mix/Backup.h"
#include "mix/Mixing.h"
#include "mix/SaveJournal.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <algorithm>
#include <utility>

namespace vx {
namespace {

bool IsCell(int c) {
    return c >= 0 && c < kGridCells;
}
bool IsRow(int j) {
    return j >= 0 && j < kGridRows;
}
bool IsSlot(int s) {
    return s >= 0 && s < kSlotCount;
}

// The question before the collection's routines and the chooser lose a pending mix: theirs
// to word, the window's to ask (Save / Discard / Cancel).
MayDropMix AskingBeforeDropping(MainState& m) {
    return [&m](const QString& question) { return MayDropPendingMix(m, question); };
}

}  // namespace

frmMain::frmMain(AppState& appState) : MainState(appState) {}
frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    Shell& shell = app.shell;
    Guarded(shell, QStringLiteral("Error On Load : frmMain.Load() :"), AfterFailure::EndProgram,
            [&] {
                app.fileSystem = std::make_unique<FileSystem>();
                // Before anything is written, so that no other run takes this one's files
                // for leftovers.
                runLock = std::make_unique<RunLock>(app.programDir);
                RepairAtStart();

                auto load = [&](const char* file) {
                    return app.loadProgramPicture(QString::fromLatin1(file));
                };
                icon = load("zMultiS.ico");
                cmdExit.picture = load("zExit.ico");
                cmdCollUp.picture = load("UpA.ico");
                cmdCollDown.picture = load("DownA.ico");
                // Each row's two buttons show the same two pictures, read once.
                const QImage loadAll = load("LeftA.ico");
                for (Button& button : cmdAll) button.picture = loadAll;
                const QImage remove = load("Trash.ico");
                for (Button& button : cmdRemove) button.picture = remove;

                splash = std::make_unique<frmSplash>(app);
                splash->Form_Load();
                splash->visible = true;
                shell.showModeless(*splash);
                shell.processEvents();

                app.RollNames = kRollNames;
                Checkini(app);
                // What ended runs left goes, after the repair above: a record the repair
                // could not act on keeps the staged files it names for the next try.
                if (!app.fs().FileExists(SaveJournalPath(app))) RemoveLeftovers(app);
                ResetSlots();
                // A game folder whose ships cannot be shown (moved, deleted, a bad sheet) is
                // told, and the window opens without them; the chooser then follows it.
                if (!app.ContinuumDir.isEmpty() &&
                    !DisplayCurrent(*this, prefetch ? prefetch->takeSheet() : std::nullopt))
                    chooseGameOnShow = true;
                BuildCollectionGrid();
                collectionOrder = ReadCollectionOrder(app);
                ShowCollectionOrder(*this);
                LoadCollectionAtStart(*this, [this]() -> std::optional<CollectionReadAhead> {
                    if (!prefetch) return std::nullopt;
                    return prefetch->takeCollection();
                });
                prefetch.reset();
                UpdateRestoreMenu(*this);

                splash->visible = false;
                shell.hideWindow(*splash);
            });
}

void frmMain::RepairAtStart() {
    // Before anything else writes, and before leftover temporary files are cleared: a save or
    // restore the program was killed in is finished or undone from its record. A failure is
    // told and start-up goes on; the record stays for the next start or save.
    Guarded(app.shell, QStringLiteral("Error Repairing an Unfinished Save. Form_Load :"),
            AfterFailure::GoOnWithReason, [&] { RepairUnfinishedSave(*this); });
}

void frmMain::Form_Shown() {
    if (std::exchange(chooseGameOnShow, false)) mnuContDir_Click();
}

void frmMain::Form_Unload() {
    // A pending mix would go with the program: the player may save it first, or stay.
    if (!MayDropPendingMix(*this, QStringLiteral("Save the changes to the current ships before "
                                                 "you exit?")))
        return;
    RemoveLeftoversIn(app.programDir, app.programDir);
    WriteNewini(app);
    app.fileSystem.reset();
    runLock.reset();
    app.shell.endProgram(0);
}

void frmMain::cmdExit_Click() {
    Form_Unload();
}

void frmMain::mnuExit_Click() {
    cmdExit_Click();
}

void frmMain::mnuUsage_Click() {
    frmUsage usage(app);
    usage.Form_Load();
    usage.visible = true;
    app.shell.showModal(usage);
}

void frmMain::mnuAbout_Click() {
    StopAnimation();
    frmAbout about(app);
    about.Form_Load();
    about.visible = true;
    app.shell.showModal(about);
}

void frmMain::mnuContDir_Click() {
    StopAnimation();
    if (!chooseDir) {
        chooseDir = std::make_unique<frmChooseDir>(app);
        chooseDir->mayDropMix = AskingBeforeDropping(*this);
    }
    if (!chooseDir->loaded)
        chooseDir->Form_Load();
    else
        chooseDir->RefreshDrives();  // a prefix made since the last opening is offered too
    const QString before = app.ContinuumDir;
    chooseDir->visible = true;
    app.shell.showModal(*chooseDir);
    if (!chooseDir->loaded) chooseDir.reset();  // closed with its close box

    // Whichever way the dialog ended, the game's ships are shown afresh and the mix dropped;
    // but a pending mix is kept where the game folder stayed the same, since the player was
    // asked only for a new one (frmChooseDir::cmdOK_Click).
    if (!app.ContinuumDir.isEmpty() && (app.ContinuumDir != before || !MixPending())) {
        ResetSlots();
        DisplayCurrent(*this);
    }
    UpdateRestoreMenu(*this);
}

void frmMain::mnuOrderByName_Click() {
    ChooseCollectionOrder(CollectionOrder::ByName);
}

void frmMain::mnuOrderNewest_Click() {
    ChooseCollectionOrder(CollectionOrder::NewestFirst);
}

void frmMain::ChooseCollectionOrder(CollectionOrder order) {
    const bool changed = order != collectionOrder;
    ChangeCollectionOrder(*this, order);
    // Kept at once, so that the next run shows the same order however this one ends. A file
    // that cannot be written leaves the order for this run only, and says so.
    if (changed)
        Guarded(app.shell, QStringLiteral("Error Saving the View. mnuView_Click :"),
                AfterFailure::GoOnWithReason, [&] { WriteCollectionOrder(app, order); });
}

void frmMain::mnuAddSet_Click() {
    if (mnuAddSet.enabled) ChooseAndAddSets(*this, AskingBeforeDropping(*this));
}

void frmMain::mnuExportSet_Click() {
    if (mnuExportSet.enabled) ExportShipSet(*this);
}

void frmMain::fraCollection_OLEDragDrop(const QStringList& paths) {
    if (enabled) AddSets(*this, paths, AskingBeforeDropping(*this));
}

// A disabled control receives no events: each handler below ignores one that reaches it.

void frmMain::cmdCollUp_Click() {
    if (cmdCollUp.enabled) PageUp(*this);
}

void frmMain::cmdCollDown_Click() {
    if (cmdCollDown.enabled) PageDown(*this);
}

void frmMain::fraCollection_MouseWheel(int notches) {
    for (; notches > 0; --notches) cmdCollUp_Click();
    for (; notches < 0; ++notches) cmdCollDown_Click();
}

void frmMain::Form_KeyDown(PagingKey key) {
    switch (key) {
        case PagingKey::PageUp:
            PageBy(*this, -8);
            break;
        case PagingKey::PageDown:
            PageBy(*this, 8);
            break;
        case PagingKey::Home:
            PageHome(*this);
            break;
        case PagingKey::End:
            PageEnd(*this);
            break;
        case PagingKey::Up:
            PageBy(*this, -1);
            break;
        case PagingKey::Down:
            PageBy(*this, 1);
            break;
    }
}

void frmMain::picShipColl_MouseMove(int c) {
    if (IsCell(c) && picShipColl[static_cast<size_t>(c)].enabled) HoverCell(*this, c);
}

void frmMain::fraCollection_MouseMove() {
    ClearHoverDescription(*this);
}

void frmMain::scrCollection_Change(int value) {
    if (scrCollection.enabled) PageTo(*this, value);
}

void frmMain::txtFind_Change(const QString& text) {
    if (txtFind.enabled) FindText(*this, text);
}

void frmMain::txtFind_Escape() {
    txtFind_Change({});
}

bool frmMain::fraCollection_KeyPress(const QString& typed) {
    if (!txtFind.enabled || !StartsFind(typed)) return false;
    txtFind_Change(txtFind.text + typed);
    return true;
}

void frmMain::picShipColl_MouseDown(int c, MouseButton button) {
    if (!IsCell(c) || !picShipColl[static_cast<size_t>(c)].enabled) return;
    if (button != MouseButton::Left && button != MouseButton::Right) return;
    Guarded(app.shell, QStringLiteral("Error picShipColl_MouseDown() :"), AfterFailure::EndProgram,
            [&] {
                // The pressed cell is the one under the pointer, even when no move reached it first
                // (the rows may have moved under a resting pointer).
                HoverCell(*this, c);
                if (button == MouseButton::Left)
                    StartDrag(*this, c);
                else
                    PreviewPress(*this, c);
            });
}

void frmMain::picThumbCurrent_DragDrop(int s, int sourceCell) {
    DropOnSlot(*this, s, sourceCell);
}

void frmMain::picThumbCurrent_MouseDown(int s, MouseButton button) {
    if (button != MouseButton::Right || s < 0 || s >= kShipCount ||
        !picThumbCurrent[static_cast<size_t>(s)].enabled)
        return;
    Guarded(app.shell, QStringLiteral("Error picThumbCurrent_MouseDown() :"),
            AfterFailure::EndProgram, [&] { OpenHueSat(*this, s, UncolouredThumbnail(*this, s)); });
}

void frmMain::DragEnded() {
    EndDrag(*this);
}

void frmMain::picShipColl_GotFocus(int c) {
    if (!IsCell(c) || !picShipColl[static_cast<size_t>(c)].enabled) return;
    focusedCell = c;
    focusedSlot = -1;
    HoverCell(*this, c);
}

void frmMain::picShipColl_LostFocus(int c) {
    if (focusedCell == c) focusedCell = -1;
}

void frmMain::picThumbCurrent_GotFocus(int s) {
    if (!IsSlot(s)) return;
    focusedSlot = s;
    focusedCell = -1;
}

void frmMain::picThumbCurrent_LostFocus(int s) {
    if (focusedSlot == s) focusedSlot = -1;
}

void frmMain::picShipColl_KeyDown(int c, FocusKey key) {
    if (!IsCell(c) || !picShipColl[static_cast<size_t>(c)].enabled) return;
    switch (key) {
        case FocusKey::Left:
            MoveCellFocus(*this, c, 0, -1);
            return;
        case FocusKey::Right:
            MoveCellFocus(*this, c, 0, 1);
            return;
        case FocusKey::Up:
            MoveCellFocus(*this, c, -1, 0);
            return;
        case FocusKey::Down:
            MoveCellFocus(*this, c, 1, 0);
            return;
        case FocusKey::Enter:
            cmdAll_Click(c / kGridColumns);
            return;
        case FocusKey::Space:
            picShipColl_MouseDown(c, MouseButton::Right);
            return;
        case FocusKey::Menu:
            return;
        default:
            break;
    }
    // A digit: the cell dragged onto that slot, step by step as the mouse does it.
    picShipColl_MouseDown(c, MouseButton::Left);
    if (dragCell == c) picThumbCurrent_DragDrop(SlotOfDigitKey(key), c);
    DragEnded();
}

void frmMain::picThumbCurrent_KeyDown(int s, FocusKey key) {
    if (!IsSlot(s)) return;
    if (key == FocusKey::Menu) {
        picThumbCurrent_MouseDown(s, MouseButton::Right);
    } else if (key == FocusKey::Up || key == FocusKey::Down) {
        focusedSlot = std::clamp(s + (key == FocusKey::Up ? -1 : 1), 0, kSlotCount - 1);
        focusedCell = -1;
    }
}

void frmMain::cmdAll_Click(int r) {
    if (IsRow(r) && cmdAll[static_cast<size_t>(r)].enabled) LoadWholeSet(*this, r);
}

void frmMain::cmdCancel_Click() {
    if (cmdCancel.enabled) CancelMix(*this);
}

// The Edit keys are window shortcuts: a busy window (a save letting events run) ignores them.

void frmMain::mnuUndo_Click() {
    if (enabled && mnuUndo.enabled) UndoMixStep(*this);
}

void frmMain::mnuRedo_Click() {
    if (enabled && mnuRedo.enabled) RedoMixStep(*this);
}

void frmMain::mnuRevertSlot_Click() {
    // The focus may have moved since the menu was last derived.
    UpdateEditMenu();
    if (enabled && mnuRevertSlot.enabled) RevertSlot(*this, focusedSlot);
}

void frmMain::cmdSave_Click() {
    if (cmdSave.enabled) SaveIntoGame(*this);
}

void frmMain::cmdSaveAs_Click() {
    if (cmdSaveAs.enabled) SaveAs(*this);
}

void frmMain::mnuRestore_Click() {
    if (mnuRestore.enabled) RestoreGameShips(*this);
    UpdateRestoreMenu(*this);
}

void frmMain::mnuPreviewMix_Click() {
    if (!previewMix) previewMix = std::make_unique<frmPreviewMix>(*this);
    if (!previewMix->visible) previewMix->Form_Load();
    previewMix->visible = true;
    app.shell.showModeless(*previewMix);
}

void frmMain::cmdRemove_Click(int j) {
    if (IsRow(j) && cmdRemove[static_cast<size_t>(j)].enabled)
        RemoveSet(*this, j, AskingBeforeDropping(*this));
}

void frmMain::Timer1_Timer() {
    PreviewTick(*this);
}

}  // namespace vx
