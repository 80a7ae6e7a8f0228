#pragma once

// Building blocks shared by Save and Save As.

#include "base/AtomicWriter.h"
#include "base/AuxWindows.h"
#include "base/MainState.h"
#include "base/ShipTables.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vx {

// The busy window while a save writes: the main window takes no input from the moment it is
// shown until close(), and the busy window gets one chance to paint.
class BusyWindow {
public:
    explicit BusyWindow(MainState& m);
    ~BusyWindow() { close(); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // Unloads the busy window and enables the main window again.
    void close();

private:
    MainState& m_;
    frmWorking working_;
    bool open_ = false;
};

// Which save is composing: into the game (name labels turn normal as slots are done) or into
// the collection (no label changes; the sheet is sized to a sheet first).
enum class SaveTarget { Game, Collection };

// The sheet a save writes, composed in a picture of its own: the sheet the window shows, with
// the band of every slot that has a collection ship copied from its set's sheet, of which only
// the rows of those bands are read. Into the collection, a shown sheet that is not of a sheet's
// size is first enlarged to one (what it showed stays in its top-left part), where a slot takes
// a collection ship. Nothing program-wide changes but the name labels.
QImage ComposeSheet(MainState& m, SaveTarget target);

// Recolours, slot by slot, the band of every slot with a colouring inside `sheet`; lets events
// run after every slot.
void RecolourBands(MainState& m, QImage& sheet, SaveTarget target);

// The eight bands of the sheet Save writes for the mix as it is now, composed and recoloured
// by the same steps as ComposeSheet and RecolourBands, without a label changed, an event run
// or a file written: band i (360 x 144) is slot i's, black for a game's slot while no game
// sheet is shown. Fails as composing does (a set's sheet missing or unreadable).
using MixBands = std::array<QImage, kShipCount>;
MixBands ComposeMixBands(const MainState& m);

// The roll file a save writes for one slot: the file it comes from and its bytes, none when
// the save leaves the slot's roll alone.
struct SlotRoll {
    QString source;
    std::optional<QByteArray> bytes;
};
using SlotRolls = std::array<SlotRoll, kShipCount>;

// The rolls of a save, read: for every slot with a collection ship its set's roll (a byte copy
// under the slot's roll name); for the other slots, when `everySlot`, the game's own (53 when
// no game folder is set). A roll longer than any roll can be (kMaxRollFileBytes) is no picture
// and fails with 481, unread. Then every slot with a colouring has its roll recoloured, that of
// the game where none was read; events run after every slot.
SlotRolls ReadRolls(MainState& m, bool everySlot);
void RecolourRolls(MainState& m, SlotRolls& rolls);

// One file a save writes: where and what.
struct SaveOutput {
    QString target;
    QByteArray bytes;
};

// The files of a mix in `folder`: `sheet` as "Ships" + extension, then every slot's roll that
// has bytes as its roll name + extension.
std::vector<SaveOutput> MixOutputs(const AppState& app, const QString& folder,
                                   const QString& extension, const QImage& sheet, SlotRolls& rolls);

// The end of a write into the game: the busy window closed, Save and Cancel disabled, the mix
// dropped, and the game's ships shown as they are now on disk.
void ShowGameAfterWriting(MainState& m, BusyWindow& busy);

// Stages every output beside its target, in order, each flushed by CommitAll once all are
// written; a failure removes the ones staged.
void StageOutputs(const std::vector<SaveOutput>& outputs, std::vector<StagedFile>& staged,
                  const WriteStep* step);

}  // namespace vx
