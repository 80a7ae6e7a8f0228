#pragma once

#include "base/FileSystem.h"
#include "base/Pictures.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace vx {

class Shell;

// What one current slot is to become: a collection ship (shipIndex >= 0) or the game's own
// (shipIndex -1), and its colouring (saturation 0 means none). The set's index is 32-bit, as
// the collection's count is; the colouring keeps the scroll bars' 16-bit values.
struct SlotRecord {
    std::int32_t setIndex = 0;
    std::int32_t shipIndex = -1;
    std::int16_t hue = 0;
    std::int16_t saturation = 0;
    std::int16_t grayDif = 0;

    bool operator==(const SlotRecord&) const = default;
};

// Program-wide state shared by every window, for the whole run.
struct AppState {
    AppState(Shell& shellRef, QString programFolder)
        : shell(shellRef), programDir(std::move(programFolder)) {}

    Shell& shell;
    const QString programDir;  // the folder of the executable

    std::unique_ptr<FileSystem> fileSystem;  // created at start-up, released at shut-down
    QString ContinuumDir;
    std::array<QString, 8> RollNames;
    std::array<SlotRecord, 8> SlotAssignment;
    std::int32_t HueSatSlot = 0;
    bool CurrentValid = false;

    // The file-system service; fails with 91 when it has not been created.
    FileSystem& fs() const;
    // A path inside the program's folder.
    QString programPath(const QString& relative) const { return JoinPath(programDir, relative); }
    // The picture file `name` of the program's folder, as LoadPicture loads it.
    QImage loadProgramPicture(const QString& name);
};

}  // namespace vx
