#pragma once

#include "base/AppState.h"
#include "base/Layout.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QUndoCommand>

#include <array>

namespace vx {

class MainState;

// One current slot as the player sees it: what it holds, its thumbnail and whether its name
// is bold (changed). The set is kept by name too: a slot's setIndex is a place in
// CollectionNames, which moves when sets come, go or are ordered otherwise.
struct SlotLook {
    SlotRecord record;
    QString setName;  // the set of a collection ship; empty for the game's own ship
    QImage thumbnail;
    bool changed = false;

    bool operator==(const SlotLook&) const = default;
};

// The eight slots, and whether the mix is pending.
struct SlotsLook {
    std::array<SlotLook, kSlotCount> slots;
    bool pending = false;

    bool operator==(const SlotsLook&) const = default;
};

// One step of the mix's history (a drop, a whole set, a colouring, a revert, Cancel): the
// eight slots before and after it. Undo shows them as they were before, redo as after.
class MixStep final : public QUndoCommand {
public:
    MixStep(MainState& m, const QString& name, SlotsLook before, SlotsLook after);

    void undo() override;
    void redo() override;

    // Whether every set the step's slots take ships from is among `listed`.
    bool takesOnlyFrom(const QSet<QString>& listed) const;

private:
    MainState& main_;
    SlotsLook before_, after_;
    bool done_ = true;  // pushed once done: the push's own redo has nothing left to do
};

// Records one change of the mix as a step. Made before the change, it takes the slots' look;
// record() takes it again once the change is made and pushes a step named `name` when the
// slots changed. Meanwhile ResetSlots is part of the step and keeps the history.
class StepRecorder {
public:
    explicit StepRecorder(MainState& m);
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    void record(const QString& name);

private:
    MainState& main_;
    SlotsLook before_;
};

// A name as a menu shows it: an "&" in it (a set may be called "R&D") is a letter, not the
// mark of the menu's key.
QString AsMenuText(QString name);

}  // namespace vx
