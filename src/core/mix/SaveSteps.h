#pragma once

// Building blocks shared by Save and Save As.

#include "base/AtomicWriter.h"
#include "base/AuxWindows.h"
#include "base/MainState.h"

#include <QByteArray>
#include <QImage>
#include <QString>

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
// the collection (no label changes; the sheet canvas is sized to a sheet first).
enum class SaveTarget { Game, Collection };

// Copies the band of every slot with a collection ship from its set's sheet onto picCurrent.
void ComposeSheet(MainState& m, SaveTarget target);

// Recolours, slot by slot, the band of every slot with a colouring inside `sheet`, through
// the band canvas picAni; lets events run after every slot.
void RecolourBands(MainState& m, QImage& sheet, SaveTarget target);

// The bitmap file of the roll picture `source` recoloured with slot i's colouring; `file`, when
// given, holds the source's bytes already read.
QByteArray RecolourRoll(MainState& m, const QString& source, int slot,
                        const QByteArray* file = nullptr);

// picWork back to its empty 100 x 100 pixels.
void ResetWorkCanvas(MainState& m);

// The end of a write into the game: the work canvas emptied, the busy window closed, Save and
// Cancel disabled, the mix dropped, and the game's ships shown as they are now on disk.
void ShowGameAfterWriting(MainState& m, BusyWindow& busy);

// One file a save writes: where and what.
struct SaveOutput {
    QString target;
    QByteArray bytes;
};

// Stages every output beside its target, in order; a failure removes the ones staged.
void StageOutputs(const std::vector<SaveOutput>& outputs, std::vector<StagedFile>& staged,
                  const WriteStep* step);

}  // namespace vx
