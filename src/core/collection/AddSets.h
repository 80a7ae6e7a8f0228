#pragma once

#include "base/MainState.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vx {

// Archives larger than this are unpacked behind a progress dialog with Cancel.
inline constexpr std::int64_t kProgressFromBytes = 4ll * 1024 * 1024;

// File, Add Ship Set...: the player chooses an archive or a folder, and the sets in it are
// added.
void ChooseAndAddSets(MainState& m);

// Adds the ship sets found in archives and folders to the collection. Every folder inside a
// source that holds a ships picture is one set, named after that folder (after the source
// when the picture is at its top); only the set's own pictures are taken. Each set must pass
// the scan's size checks and the loader's decoding, and gets a free, valid name (the player
// is asked for another one when its own is taken or invalid; Cancel skips the set). Each is
// written into a hidden folder and renamed into place, so that no half set ever shows. When
// any set was added, the mix is dropped, the collection is scanned again and the page moves
// to the first new set. One message then tells what was added and what was not, and why.
void AddSets(MainState& m, const QStringList& sources);

}  // namespace vx
