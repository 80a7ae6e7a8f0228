#pragma once

#include "app/frmChooseDir.h"
#include "base/AuxWindows.h"
#include "base/Leftovers.h"
#include "base/MainState.h"

#include <memory>

namespace vx {

class StartupPrefetch;
class frmPreviewMix;

// The keys that page the collection: Up and Down move it by one set (the arrows in the find box,
// which has no lines to move over).
enum class PagingKey { PageUp, PageDown, Home, End, Up, Down };

// The keys a focused collection cell or current slot takes: the arrows, Enter, Space, the menu
// key (Shift+F10 too) and the digits 1 to 8, which name the slots 0 to 7.
enum class FocusKey {
    Left,
    Right,
    Up,
    Down,
    Enter,
    Space,
    Menu,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8
};
// The slot of a digit key (0 to 7), -1 for any other key.
constexpr int SlotOfDigitKey(FocusKey key) {
    return key >= FocusKey::Digit1 ? static_cast<int>(key) - static_cast<int>(FocusKey::Digit1)
                                   : -1;
}

// The main window: its event handlers. Each one dispatches to the routine that owns the
// behaviour; the controls and shared state live in MainState.
class frmMain : public MainState {
public:
    explicit frmMain(AppState& appState);
    ~frmMain() override;

    // Start-up, run before the window is first shown.
    void Form_Load();
    // The first step of start-up, before anything writes: an interrupted save or restore is
    // finished or undone (RepairUnfinishedSave). Leftover temporary files are cleared only
    // after it, since an unfinished save's staged files are such files.
    void RepairAtStart();
    // Shut-down: rewrites the settings file and ends the program. Over a pending mix it asks
    // first (Save / Discard / Cancel) and returns, the program going on, when the player stays.
    void Form_Unload();
    void cmdExit_Click();
    void mnuExit_Click();

    void mnuUsage_Click();
    void mnuAbout_Click();
    // File, Continuum Dir: the game directory chooser, then the game's ships afresh.
    void mnuContDir_Click();
    // The window was shown for the first time, after start-up: when start-up could not show
    // the game's ships, the Continuum Dir chooser opens over it (mnuContDir_Click).
    void Form_Shown();
    // View, By Name and Newest First: the order of the collection, kept for the next runs in
    // the view file (ViewFile.h).
    void mnuOrderByName_Click();
    void mnuOrderNewest_Click();
    // File, Add Ship Set...: an archive or a folder of ship sets into the collection.
    void mnuAddSet_Click();
    // File, Export Ship Set...: the focused collection ship's set, or one picked in a list, as
    // a zip.
    void mnuExportSet_Click();
    // Files or folders from the file manager dropped on the collection frame (local paths).
    void fraCollection_OLEDragDrop(const QStringList& paths);

    // The collection view: paging and the description of the ship under the pointer.
    void cmdCollUp_Click();
    void cmdCollDown_Click();
    // The wheel over the collection: one set per notch, as the paging buttons (positive
    // notches turn it away from the player: back towards the first set).
    void fraCollection_MouseWheel(int notches);
    // Page Up / Page Down: eight sets; Home / End: the first and the last page; Up / Down: one
    // set.
    void Form_KeyDown(PagingKey key);
    void picShipColl_MouseMove(int c);
    void fraCollection_MouseMove();
    // The scroll bar beside the rows moved to `value` (dragged, an arrow, a click in its
    // track): the page goes there.
    void scrCollection_Change(int value);

    // The find box's text changed (typed, deleted, pasted): only the sets whose names hold it
    // are shown. Escape in the box empties it, and the whole collection shows again.
    void txtFind_Change(const QString& text);
    void txtFind_Escape();
    // Text typed while the collection has the focus: printable text other than the keys that
    // mix from the keyboard goes on into the find box. True when it did, and the view then
    // puts the focus into the box.
    bool fraCollection_KeyPress(const QString& typed);

    // A press on collection cell c: the left button starts a drag of the cell (the view
    // then drags dragIcon), the right button starts or stops the rotation preview.
    void picShipColl_MouseDown(int c, MouseButton button);
    // The dragged cell was dropped on current slot s.
    void picThumbCurrent_DragDrop(int s, int sourceCell);
    // The drag was released, wherever that was (after picThumbCurrent_DragDrop on a slot).
    void DragEnded();
    // A press on current slot s: the right button opens the hue and saturation dialog for
    // the slot; other buttons do nothing.
    void picThumbCurrent_MouseDown(int s, MouseButton button);
    // The keyboard focus came to collection cell c or current slot s (a click, Tab), or left
    // it for another control. A focused cell's ship is described as the one under the pointer.
    void picShipColl_GotFocus(int c);
    void picShipColl_LostFocus(int c);
    void picThumbCurrent_GotFocus(int s);
    void picThumbCurrent_LostFocus(int s);
    // A key on the focused collection cell c, each through the same steps as the mouse: the
    // arrows move the focus (MoveCellFocus, paging past the top and bottom rows); a digit drags
    // the cell onto its slot; Enter is the row's Load Entire Shipset button; Space the right
    // press that starts or stops the rotation preview.
    void picShipColl_KeyDown(int c, FocusKey key);
    // A key on the focused current slot s: Up and Down move the focus along the slots; the
    // menu key is the right press that opens the hue and saturation dialog.
    void picThumbCurrent_KeyDown(int s, FocusKey key);
    // Whole-set load of grid row r, and Cancel.
    void cmdAll_Click(int r);
    void cmdCancel_Click();
    // Edit: undo and redo of the mix's steps (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), and the
    // focused slot back to the game's ship (Revert Slot, the Delete key on the slot).
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuRevertSlot_Click();
    // Save into the game, Save As into the collection, and putting the game's own ships back.
    void cmdSave_Click();
    void cmdSaveAs_Click();
    void mnuRestore_Click();
    // View, Preview Mix: the window with the eight slots turning (frmPreviewMix), opened
    // afresh, or brought to the front while it is open.
    void mnuPreviewMix_Click();
    // Removing the set of grid row j.
    void cmdRemove_Click(int j);
    // Each 100 ms while Timer1 is enabled: the preview's next frame.
    void Timer1_Timer();

    // Derives the tool tips that tell where things come from: the game folder on the Current
    // Ships frame, each current slot's pending ship and colouring, each collection row's whole
    // set name. The view runs it before drawing, so that no handler can leave them stale.
    void UpdateToolTips();

    // Set by start-up when the game folder's ships could not be shown; Form_Shown acts on it.
    bool chooseGameOnShow = false;
    std::unique_ptr<frmSplash> splash;  // loaded once, lives hidden after start-up
    // Made when first opened; stays loaded while hidden, made afresh after its close box.
    std::unique_ptr<frmChooseDir> chooseDir;
    // Made when first opened; hidden, not destroyed, when closed.
    std::unique_ptr<frmPreviewMix> previewMix;
    // What was read from the program's start for Form_Load (the game's sheet and the
    // collection's reads); Form_Load takes from it and releases it.
    std::unique_ptr<StartupPrefetch> prefetch;
    // Held from start-up to shut-down: tells other runs that this one's temporary files and
    // hidden folders are in use.
    std::unique_ptr<RunLock> runLock;

private:
    // The collection in `order`, which the view file keeps.
    void ChooseCollectionOrder(CollectionOrder order);
};

}  // namespace vx
