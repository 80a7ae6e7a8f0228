#pragma once

#include "base/MainState.h"
#include "collection/RemoveSet.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vx {

// An add shows a progress dialog with Cancel when its work comes to about half a second or
// more: this many sets, or this many bytes read from its sources or written as flat rolls.
inline constexpr int kProgressFromSets = 20;
inline constexpr std::int64_t kProgressFromBytes = 4ll * 1024 * 1024;
// The steps of that dialog's bar, from nothing done to all of it.
inline constexpr int kProgressSteps = 10000;

// What one add may write into the collection: the sets' own files and the flat rolls written
// for the rolls they lack. An add that would write more writes nothing.
inline constexpr std::int64_t kMaxAddBytes = 200ll * 1024 * 1024;
// The file a flat roll is (EncodeBitmap of a roll picture: headers and 24-bit rows).
std::int64_t FlatRollBytes();

// The summary box after an add names at most this many sets and files; the whole lists go to
// a window of their own.
inline constexpr int kSummaryNames = 25;

// File, Add Ship Set...: the player chooses an archive or a folder, and the sets in it are
// added (AddSets).
void ChooseAndAddSets(MainState& m, const MayDropMix& mayDropMix);

// Adds the ship sets found in archives and folders to the collection. Every folder inside a
// source that holds a ships picture is one set, named after that folder (after the source
// when the picture is at its top); only the set's own pictures are taken, and entries named
// like them that are left out (links, paths out of the folder, a second file of a name) are
// told. The sources are listed first: an add that would write more than kMaxAddBytes, flat
// rolls counted, stops with one message before it writes anything. Each set must pass the
// scan's size checks and the loader's decoding, gets flat rolls for the rolls it lacks, and a
// free, valid name (the player is asked for another one when its own is taken or invalid;
// Cancel skips the set). Each is written into a hidden folder and renamed into place, so that
// no half set ever shows; Cancel in the progress dialog leaves the collection as it was. When
// any set was added, the mix is dropped, the collection is scanned again and the page moves to
// the first new set. One message then tells what was added and what was not, and why.
// A pending mix is lost by an add, so once the listing has found sets to add, and before
// anything is written, `mayDropMix` is asked; where the player stays nothing is added. An add
// whose sources hold no set, or that would write too much, asks nothing.
void AddSets(MainState& m, const QStringList& sources, const MayDropMix& mayDropMix);

}  // namespace vx
