/*
 * Turns changes of the mix into undoable steps. A StepRecorder copies the slots when made and
 * again in record(), and the history then owns the resulting MixStep and shows either copy through
 * ShowSlots.
 */
#include "base/MixStep.h"

#include "base/MainState.h"

#include <utility>

namespace vx {

MixStep::MixStep(MainState& m, const QString& name, SlotsLook before, SlotsLook after)
    : QUndoCommand(name), main_(m), before_(std::move(before)), after_(std::move(after)) {}

void MixStep::undo() {
    main_.ShowSlots(before_);
}

void MixStep::redo() {
    // The flag is cleared as it is read, so just the first redo is skipped.
    if (std::exchange(done_, false)) return;
    main_.ShowSlots(after_);
}

bool MixStep::takesOnlyFrom(const QSet<QString>& listed) const {
    for (const SlotsLook* look : {&before_, &after_})
        for (const SlotLook& slot : look->slots)
            if (!slot.setName.isEmpty() && !listed.contains(slot.setName)) return false;
    return true;
}

StepRecorder::StepRecorder(MainState& m) : main_(m), before_(m.LookOfSlots()) {
    ++main_.stepsUnderWay_;
}

StepRecorder::~StepRecorder() {
    --main_.stepsUnderWay_;
}

void StepRecorder::record(const QString& name) {
    SlotsLook after = main_.LookOfSlots();
    if (after == before_) return;
    // before_ is moved away here, so a recorder can push one step only.
    main_.history.push(new MixStep(main_, name, std::move(before_), std::move(after)));
    main_.UpdateEditMenu();
}

QString AsMenuText(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}

}  // namespace vx
