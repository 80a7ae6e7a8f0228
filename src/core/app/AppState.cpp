/*
 * Hands out the file system service, raising ObjectNotSet while none is set.
 */
#include "app/AppState.h"

#include "app/Error.h"

namespace vx {

FileSystem& AppState::fs() const {
    if (!fileSystem) Raise(err::ObjectNotSet);
    return *fileSystem;
}

}  // namespace vx
