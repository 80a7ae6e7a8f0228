#include "base/AppState.h"

#include "base/Error.h"

namespace vx {

FileSystem& AppState::fs() const {
    if (!fileSystem) Raise(err::ObjectNotSet);
    return *fileSystem;
}

}  // namespace vx
