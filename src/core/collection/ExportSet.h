#pragma once

#include "base/AtomicWriter.h"
#include "base/MainState.h"

#include <cstdint>

namespace vx {

// An export shows a progress dialog with Cancel when its set's files come to this many bytes
// or more: a set of 24-bit pictures (13 MB), which takes a fifth of a second or more to pack
// and write; a set of paletted pictures (under 5 MB) is done before a dialog could be read.
inline constexpr std::int64_t kExportProgressFromBytes = 8ll * 1024 * 1024;

// File, Export Ship Set...: writes one set of the collection as a zip that Add Ship Set takes
// back as the same set. The set is the one whose ship has the keyboard focus
// (MainState::focusedCell) or, when none has, the one the player picks in a list
// (frmChooseSet); the player then picks the file, "<set>.zip" to begin with. The zip holds one
// folder of the set's name with the nine files the scan uses (the ships picture and the eight
// rolls, ".bm2" before ".bmp"), named as they are in the set, byte for byte. A set whose
// files are links, no longer regular files or no longer pictures of their sizes is not
// exported, and the player is told which file and why. The zip is written through the atomic
// writer (with `step`, for tests), so that the file chosen is the old one or the whole new
// one; a failure, such as a full disk, is told with its reason and leaves no part of a zip.
void ExportShipSet(MainState& m, const WriteStep* step = nullptr);

// The set whose ship has the keyboard focus, as an index into CollectionNames; -1 when no
// collection ship has it.
std::int32_t FocusedSet(const MainState& m);

}  // namespace vx
