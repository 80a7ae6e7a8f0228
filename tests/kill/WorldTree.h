#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx::kill {

// Every entry below a world folder, hidden ones too, links not followed: by its path relative
// to the world ("program/Game/graphics/ships.bm2"), with the bytes of each file.
struct WorldTree {
    struct Entry {
        enum class Kind { File, Folder, Link, Other };
        Kind kind = Kind::File;
        std::string bytes;  // a file's content, a link's target
    };
    std::map<std::string, Entry> entries;
    // Entries whose bytes differ from one unkilled run to the next: only their kind is compared.
    std::set<std::string> unstable;
};

// A file's bytes; none when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

WorldTree ReadTree(const std::filesystem::path& world);

// The paths that one tree has and the other has not, or holds with other bytes.
std::vector<std::string> DifferingEntries(const WorldTree& a, const WorldTree& b);

// How far a world has turned from before to after: the share of the files that differ between
// the two that `now` holds as after (folders, made early by any operation, do not count); 1
// when none differ.
double Progress(const WorldTree& before, const WorldTree& after, const WorldTree& now);

// What a round left, told against the world before the operation and after an unkilled one.
struct Findings {
    std::vector<std::string> torn;       // neither as before nor as after (missing or changed)
    std::vector<std::string> oldFiles;   // game files as before, where the operation changes them
    std::vector<std::string> newFiles;   // game files as after
    std::vector<std::string> halfSets;   // a set in the collection that neither run leaves
    std::vector<std::string> leftovers;  // entries neither run makes, the topmost of each tree
    bool mixed() const { return !oldFiles.empty() && !newFiles.empty(); }
    bool faulty() const {
        return !torn.empty() || mixed() || !halfSets.empty() || !leftovers.empty();
    }
};

// The game's files are those below "program/Game/"; the collection's sets are the folders
// directly in "program/Shipsets/" (a hidden one there is not a set: it is told as a leftover).
// A set the operation makes (or any set neither tree holds) must be absent or entirely as
// after; every other entry must be as before or as after.
Findings Compare(const WorldTree& before, const WorldTree& after, const WorldTree& now);

}  // namespace vx::kill
