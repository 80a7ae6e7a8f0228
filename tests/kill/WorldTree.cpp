/*
 * Turns folder trees into maps from relative path to kind and bytes, and judges such maps against
 * each other. ReadTree fills a map from disk, DifferingEntries and Progress measure how far trees
 * are apart, and Compare sorts what a world holds into the lists of Findings. The comparisons go
 * through Find and Same, where a null pointer stands for a path the tree lacks. Compare first
 * settles whole sets below "program/Shipsets/", then takes the remaining paths one by one, so a
 * file of a half-made set is not told a second time as torn.
 */
#include "WorldTree.h"

#include <cstdio>
#include <cstdlib>

namespace vx::kill {
namespace {

namespace fs = std::filesystem;
using Entry = WorldTree::Entry;

const std::string kGame = "program/Game/";
const std::string kShipsets = "program/Shipsets/";

// The pointer leads into the tree's own map, so it holds only while the tree lives and keeps that
// entry.
const Entry* Find(const WorldTree& tree, const std::string& path) {
    const auto it = tree.entries.find(path);
    return it == tree.entries.end() ? nullptr : &it->second;
}

// Whether two entries (either may be missing) are the same: kind, and bytes unless the path
// is one whose bytes change from run to run.
bool Same(const Entry* a, const Entry* b, const WorldTree& reference, const std::string& path) {
    // Missing on both sides counts as the same, which lets a file the operation removes be "as
    // after" once it is gone.
    if (!a || !b) return !a && !b;
    // The unstable list is read from `reference` alone; a list in the other tree has no effect.
    // Compare and Progress pass `after`, DifferingEntries its first tree.
    return a->kind == b->kind && (reference.unstable.count(path) > 0 || a->bytes == b->bytes);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The set a path below the collection belongs to ("program/Shipsets/Name"), or "" for none.
std::string SetOf(const std::string& path) {
    if (!StartsWith(path, kShipsets)) return {};
    const size_t slash = path.find('/', kShipsets.size());
    // For "program/Shipsets/New/Ships.bmp" the prefix is 17 long and the slash is at 20, so 3
    // characters, "New", are taken. For the set's own folder there is no further slash; the count
    // is then huge and substr stops at the end of the path.
    const std::string name = path.substr(kShipsets.size(), slash - kShipsets.size());
    return name.empty() || name[0] == '.' ? std::string() : kShipsets + name;
}

}  // namespace

std::string ReadFile(const fs::path& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

WorldTree ReadTree(const fs::path& world) {
    WorldTree tree;
    std::error_code error;
    // The error_code forms report a failed step through `error` instead of throwing; it is tested
    // before `end`, and again after the loop.
    for (fs::recursive_directory_iterator it(world, error), end; !error && it != end;
         it.increment(error)) {
        // The status of the link itself, so a link to a folder is recorded as a link and a
        // dangling one still gets an entry.
        const fs::file_status status = it->symlink_status();
        Entry entry;
        if (fs::is_symlink(status)) {
            entry.kind = Entry::Kind::Link;
            entry.bytes = fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            entry.kind = Entry::Kind::Folder;
        } else if (fs::is_regular_file(status)) {
            entry.bytes = ReadFile(it->path());
        } else {
            entry.kind = Entry::Kind::Other;
        }
        // Generic form has forward slashes on each platform, as the prefixes above and Parent
        // need. The lexical form does not touch the disk, so links in the path stay unresolved.
        tree.entries.emplace(it->path().lexically_relative(world).generic_string(),
                             std::move(entry));
    }
    // A tree read in part would look like a world with files missing, so the process ends here
    // rather than return it.
    if (error) {
        std::fprintf(stderr, "kill_test: cannot read %s: %s\n", world.c_str(),
                     error.message().c_str());
        std::exit(2);
    }
    return tree;
}

// The first loop finds what differs or is only in `a`, the second adds what is only in `b`, so a
// path comes once. The result is sorted within each of these two parts, not as a whole.
std::vector<std::string> DifferingEntries(const WorldTree& a, const WorldTree& b) {
    std::vector<std::string> paths;
    for (const auto& [path, entry] : a.entries)
        if (!Same(&entry, Find(b, path), a, path)) paths.push_back(path);
    for (const auto& [path, entry] : b.entries)
        if (!Find(a, path)) paths.push_back(path);
    return paths;
}

double Progress(const WorldTree& before, const WorldTree& after, const WorldTree& now) {
    size_t changing = 0;
    size_t turned = 0;
    for (const std::string& path : DifferingEntries(before, after)) {
        const Entry* old = Find(before, path);
        const Entry* made = Find(after, path);
        if ((old && old->kind == Entry::Kind::Folder) ||
            (made && made->kind == Entry::Kind::Folder))
            continue;
        ++changing;
        // Adds 1 when `now` agrees with `after`, and that includes a removed file that is gone.
        // With five files changing and one of them turned, the result is 1 / 5 = 0.2.
        turned += Same(made, Find(now, path), after, path);
    }
    return changing == 0 ? 1 : static_cast<double>(turned) / static_cast<double>(changing);
}

Findings Compare(const WorldTree& before, const WorldTree& after, const WorldTree& now) {
    Findings found;
    std::set<std::string> paths;
    // Paths from `now` are needed too, or entries that neither run makes would go unseen.
    for (const WorldTree* tree : {&before, &after, &now})
        for (const auto& [path, entry] : tree->entries) paths.insert(path);

    // The sets that are not as before: each must be entirely as after, or absent.
    std::set<std::string> sets;
    for (const std::string& path : paths) {
        const std::string set = SetOf(path);
        // Folder entries hold no bytes, so two folders are the same whatever is in them. A set
        // whose folder is in both trees therefore stays out of `sets`, and its files are judged
        // singly further down.
        if (!set.empty() && !Same(Find(before, set), Find(after, set), after, set))
            sets.insert(set);
        if (!set.empty() && !Find(before, set) && !Find(after, set)) sets.insert(set);
    }
    for (const std::string& set : sets) {
        // An absent set is accepted: the operation had not yet made it, or had removed it.
        if (!Find(now, set)) continue;
        // `paths` covers all three trees, so a file too many breaks the set just as a missing or
        // changed one does. A set that `after` lacks can't be whole, since its own folder already
        // differs.
        bool whole = true;
        for (const std::string& path : paths)
            if (SetOf(path) == set && !Same(Find(after, path), Find(now, path), after, path))
                whole = false;
        if (!whole) found.halfSets.push_back(set.substr(kShipsets.size()));
    }

    for (const std::string& path : paths) {
        // SetOf gives "" for paths outside the collection, and "" is not put in `sets`, so these
        // go on to the checks below.
        if (sets.count(SetOf(path)) > 0) continue;
        const Entry* old = Find(before, path);
        const Entry* made = Find(after, path);
        const Entry* seen = Find(now, path);
        const bool asBefore = Same(old, seen, after, path);
        const bool asAfter = Same(made, seen, after, path);
        // The operation leaves this entry alone and so did the round: nothing to tell.
        if (asBefore && asAfter) continue;
        // The path can only come from `now`. For a staging folder with a file in it, the folder is
        // told because its parent is known, and the file is passed over because its parent is not.
        if (!old && !made) {
            // Only the topmost entry of a tree neither run makes is told.
            const std::string parent = Parent(path);
            if (parent.empty() || Find(before, parent) || Find(after, parent))
                found.leftovers.push_back(path);
        } else if (asBefore || asAfter) {
            // Outside the game either state is fine by itself, so a backup that is there or not
            // yet there adds nothing to the findings.
            if (StartsWith(path, kGame))
                (asBefore ? found.oldFiles : found.newFiles).push_back(path);
        } else {
            found.torn.push_back(path + (seen ? " (changed)" : " (missing)"));
        }
    }
    return found;
}

}  // namespace vx::kill
