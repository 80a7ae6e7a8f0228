#pragma once

#include "base/AppState.h"
#include "base/Controls.h"
#include "base/Layout.h"
#include "base/MixStep.h"
#include "base/ProblemsWindow.h"
#include "base/Shell.h"

#include <QHash>
#include <QStringList>
#include <QUndoStack>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

enum class MouseButton { Left, Right, Middle };

// The order the collection lists its sets in: by name, as the folder listing sorts them, or
// newest first, by when each set's folder arrived in the collection (collection/ArrivalOrder).
enum class CollectionOrder { ByName, NewestFirst };

// The main window's controls and the state it holds for the whole run, with the small
// operations that every part of the program calls.
class MainState : public Window {
public:
    explicit MainState(AppState& appState);

    AppState& app;
    bool enabled = true;

    // Controls placed on the window.
    Frame Frame1{QStringLiteral("Current Ships")};
    Frame fraCollection{QStringLiteral("Collection")};
    Button cmdCollUp, cmdCollDown, cmdExit, cmdSave, cmdSaveAs, cmdCancel;
    Label lblShipDesc;
    // The status line at the bottom: what the last save or restore did ("Saved 3 ships into
    // ..."); empty until one succeeds, and emptied when the next one starts.
    Label lblStatus;
    // Hidden canvases: the game's sheet the current thumbnails are cut from; the band of the
    // ship the rotation preview plays, whose frames it shows.
    Canvas picCurrent, picAni;
    Timer Timer1;
    std::vector<QImage> imgListIcons;  // the image list that makes the drag icon

    // Current Ships, one per slot.
    std::array<PictureBox, kSlotCount> picThumbCurrent;
    std::array<Label, kSlotCount> lblSName;

    // The collection grid and its rows.
    std::array<PictureBox, kGridCells> picShipColl;
    int cellsCreated = 1;  // only cell 0 exists until the grid is built
    std::array<Button, kGridRows> cmdAll, cmdRemove;
    std::array<Label, kGridRows> lblCollName;

    // Menus.
    MenuItem mnuFile{QStringLiteral("&File")}, mnuContDir{QStringLiteral("&Continuum Dir")},
        mnuSpacer{QStringLiteral("-")}, mnuExit{QStringLiteral("&Exit")},
        mnuHelp{QStringLiteral("&Help")}, mnuUsage{QStringLiteral("&Usage")},
        mnuAbout{QStringLiteral("&About")};
    MenuItem mnuAddSet{QStringLiteral("&Add Ship Set...")};  // File, after Continuum Dir
    // File, after Add Ship Set: available while the collection has a set.
    MenuItem mnuExportSet{QStringLiteral("E&xport Ship Set..."), false};
    // File, Restore Game Ships: available while the game folder has a backup.
    MenuItem mnuRestore{QStringLiteral("&Restore Game Ships"), false};
    // View, between Edit and Help: the order of the collection, one of two choices, the one
    // in force checked; then Preview Mix, which opens the mix turning as Save would write it.
    MenuItem mnuView{QStringLiteral("&View")};
    MenuItem mnuOrderByName{QStringLiteral("&By Name"), true, true, true};
    MenuItem mnuOrderNewest{QStringLiteral("&Newest First"), true, true, false};
    MenuItem mnuViewSpacer{QStringLiteral("-")};
    MenuItem mnuPreviewMix{QStringLiteral("&Preview Mix")};

    // Collection state.
    QStringList CollectionNames;
    // Counts and indexes are 32-bit: a collection of any size a disk holds is counted, paged
    // and pointed at without running out.
    std::int32_t PageOffset = 0;
    std::int32_t CollectionCount = 0;
    std::int32_t HoverSet = 0;
    std::int32_t HoverShip = 0;
    std::int32_t AniX = 0, AniY = 0, AniStep = 0, AniCell = 0;
    // The order of CollectionNames; with NewestFirst, when each listed set's folder arrived
    // (ArrivalOf), by name, so that a set placed into the list needs no look at the others.
    CollectionOrder collectionOrder = CollectionOrder::ByName;
    QHash<QString, std::int64_t> setArrivals;
    // The entries of the collection folder the last look refused, in listing order. A scan
    // tells their problems every time, so sets placed into the collection (InsertNewSets) are
    // checked together with these, and the problems told are the ones a scan would give.
    QStringList refusedSetNames;
    // Set folders whose names are not valid text that the player has been told about, so that
    // each is named once a run and not at every scan.
    QStringList toldUnreadableNames;
    // The window that lists the sets the last scan or add refused or mended; made when first
    // needed.
    std::unique_ptr<frmProblems> problems;

    // Where the keyboard focus is inside the window, as the view reports it: the current slot
    // and the collection cell that hold it, -1 when neither does. Keyboard mixing, Revert Slot
    // and Export Ship Set act on them.
    std::int32_t focusedSlot = -1;
    std::int32_t focusedCell = -1;

    // The steps of the mix since it was last dropped from outside (MixStep), and the Edit menu,
    // after File, that undoes and redoes them: Undo and Redo name their step ("&Undo Drop
    // Javelin from Aurora") and are available while there is one; Revert Slot while the
    // focused slot holds a change (UpdateEditMenu).
    QUndoStack history;
    MenuItem mnuEdit{QStringLiteral("&Edit")}, mnuUndo{QStringLiteral("&Undo"), false},
        mnuRedo{QStringLiteral("&Redo"), false}, mnuEditSpacer{QStringLiteral("-")},
        mnuRevertSlot{QStringLiteral("Revert &Slot"), false};

    // The cell being dragged, -1 when no drag is under way.
    int dragCell = -1;
    QImage dragIcon;

    // Finding sets by name (collection/FindSets): the find box in the bottom row, and the
    // scroll bar beside the collection rows, whose value is PageOffset over the sets shown.
    LiveTextBox txtFind;
    ScrollBar scrCollection;
    // While txtFind holds text, PageOffset and the rows count in the sets it shows: their
    // CollectionNames indexes, in the collection's order.
    std::vector<std::int32_t> shownSets;
    // Every collection name with its folding for finding (letter case and accents dropped),
    // entry for entry of CollectionNames as it was when last kept (KeepFoldedNames).
    struct FoldedName {
        QString name;
        QString folded;
    };
    std::vector<FoldedName> foldedNames;
    // The set that was on top when the find text last changed: emptying the box shows the
    // whole collection from there.
    QString findReturnTo;

    // Every slot back to the game's ship without colouring; name labels back to normal. The
    // mix is no longer pending. Outside a step (StepRecorder) the mix is dropped from outside
    // (a save, a restore, another game folder, an add, a removal that takes the mix), and the
    // history goes with it: its steps would lead back to ships shown over what is there now.
    void ResetSlots();
    // The player changed the mix (a drop, a whole set, an accepted colouring): it is pending
    // until it is saved, cancelled or otherwise dropped with ResetSlots.
    void MarkMixPending();
    // Whether a mix is pending: changed since the last save, cancel or drop.
    bool MixPending() const { return mixPending_; }
    // Derives the states of Save, Save As and Cancel from the mix: Cancel while a mix is
    // pending; Save while one is pending and the game's set is valid; Save As while the game's
    // set is valid or all eight slots hold a collection ship. Every routine that changes one
    // of these runs it.
    void UpdateMixButtons();
    // The slots as the player sees them, and the slots shown as `look` has them: each slot on
    // its set by name, the buttons following (UpdateMixButtons).
    SlotsLook LookOfSlots() const;
    void ShowSlots(const SlotsLook& look);
    // After the list of sets lost some: a history with a step that takes a ship from a set no
    // longer listed is cleared, since that step could not be shown again.
    void ForgetStepsOfUnlistedSets();
    // Derives the Edit menu: Undo and Redo from the history, Revert Slot from the focused
    // slot. UpdateMixButtons runs it, and the view before drawing, as the focus moves.
    void UpdateEditMenu();
    // The eight current thumbnails back to their black background.
    void ClearCurrentThumbnails();
    // Creates cells 1 to 63 as copies of cell 0, 40 pixels apart, all visible and disabled.
    void BuildCollectionGrid();
    // Ends a running rotation preview and restores its cell's first frame.
    void StopAnimation();

private:
    friend class StepRecorder;
    bool mixPending_ = false;
    int stepsUnderWay_ = 0;  // StepRecorders alive: ResetSlots is then part of a step
};

}  // namespace vx
