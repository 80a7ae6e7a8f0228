/*
 * Hands out the file-system service and loads pictures from the program's folder.
 */
#include "base/AppState.h"

#include "base/Error.h"
#include "base/Shell.h"

namespace vx {

FileSystem& AppState::fs() const {
    // Dereferencing an empty pointer below would be undefined behaviour.
    if (!fileSystem) Raise(err::ObjectNotSet);
    return *fileSystem;
}

QImage AppState::loadProgramPicture(const QString& name) {
    return LoadPicture(programPath(name));
}

}  // namespace vx
