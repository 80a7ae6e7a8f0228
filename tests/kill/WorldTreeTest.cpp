// The kill test's judge: what it calls torn, mixed, half made and left over. A judge that
// passes everything would make the kill test pass whatever the saves do.
#include "WorldTree.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace vx::kill {
namespace {

namespace fs = std::filesystem;
using Kind = WorldTree::Entry::Kind;
using Names = std::vector<std::string>;

// Builds a tree as ReadTree would give it, with the folders the files imply:
// "program/Game/graphics/ships.bm2" also adds "program", "program/Game" and
// "program/Game/graphics". Compare looks folders up by path to tell sets and leftovers, so without
// them its answers would differ.
WorldTree Tree(std::initializer_list<std::pair<std::string, std::string>> files) {
    WorldTree tree;
    for (const auto& [path, bytes] : files) {
        // Assigning through operator[] lets several files share a folder; the entry is just
        // written again.
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            tree.entries[path.substr(0, slash)] = {Kind::Folder, {}};
        tree.entries[path] = {Kind::File, bytes};
    }
    return tree;
}

// A game of two files and a collection of one set; the operation rewrites both game files,
// backs one up and adds the set "New".
const WorldTree kBefore = Tree({{"program/Game/graphics/ships.bm2", "old sheet"},
                                {"program/Game/graphics/wbroll.bm2", "old roll"},
                                {"program/Shipsets/Set0/ships.bm2", "set 0"}});
// "Set0" is the same in both trees, so its files are judged one by one. The folder "New" is only
// here, which makes it a set that must be absent or complete.
const WorldTree kAfter = Tree({{"program/Game/graphics/ships.bm2", "new sheet"},
                               {"program/Game/graphics/wbroll.bm2", "new roll"},
                               {"program/Backups/Game-1/ships.bm2", "old sheet"},
                               {"program/Shipsets/Set0/ships.bm2", "set 0"},
                               {"program/Shipsets/New/Ships.bmp", "new set"},
                               {"program/Shipsets/New/wbroll.bmp", "new set roll"}});

// In sorted order, as Compare walks its paths; the checks below compare lists element by element,
// so order counts.
const Names kGameFiles{"program/Game/graphics/ships.bm2", "program/Game/graphics/wbroll.bm2"};

// The expected lists stand in the order torn, oldFiles, newFiles, halfSets, leftovers, and the
// cases fill them by position. Moving a member would silently change what the cases expect, since
// the lists have one type.
struct Case {
    const char* what;
    WorldTree now;
    Names torn, oldFiles, newFiles, halfSets, leftovers;
};

TEST(KillTestJudge, TellsEachFaultOnceAndPassesBothWholeStates) {
    // The case with temporary files shows how entries are grouped. "New" lacks its roll and
    // "Other" is in neither reference tree, so both are half sets; the staging folder starts with
    // a dot, so it is a leftover and not a set; "downloads" alone answers for the file in it. In
    // the last case one changed byte makes the whole set "New" half, and its file is not also told
    // as torn.
    const Case cases[] = {
        {"as before", kBefore, {}, kGameFiles, {}, {}, {}},
        {"as after", kAfter, {}, {}, kGameFiles, {}, {}},
        {"a backup without the rest is still as before",
         Tree({{"program/Game/graphics/ships.bm2", "old sheet"},
               {"program/Game/graphics/wbroll.bm2", "old roll"},
               {"program/Backups/Game-1/ships.bm2", "old sheet"},
               {"program/Shipsets/Set0/ships.bm2", "set 0"}}),
         {},
         kGameFiles,
         {},
         {},
         {}},
        {"one game file new, one old",
         Tree({{"program/Game/graphics/ships.bm2", "new sheet"},
               {"program/Game/graphics/wbroll.bm2", "old roll"},
               {"program/Shipsets/Set0/ships.bm2", "set 0"}}),
         {},
         {"program/Game/graphics/wbroll.bm2"},
         {"program/Game/graphics/ships.bm2"},
         {},
         {}},
        {"a torn sheet and a missing roll",
         Tree({{"program/Game/graphics/ships.bm2", "new sh"},
               {"program/Shipsets/Set0/ships.bm2", "set 0"}}),
         {"program/Game/graphics/ships.bm2 (changed)",
          "program/Game/graphics/wbroll.bm2 (missing)"},
         {},
         {},
         {},
         {}},
        {"temporary files, a staging folder with files, a half set, a set nobody made",
         Tree({{"program/Game/graphics/ships.bm2", "old sheet"},
               {"program/Game/graphics/ships.bm2.vx1-1.tmp", "new sh"},
               {"program/Game/graphics/wbroll.bm2", "old roll"},
               {"program/Shipsets/Set0/ships.bm2", "set 0"},
               {"program/Shipsets/.vantorix-add-1-1/ships.bm2", "staged"},
               {"program/Shipsets/New/Ships.bmp", "new set"},
               {"program/Shipsets/Other/ships.bm2", "other"},
               {"downloads/x.tmp", ""}}),
         {},
         kGameFiles,
         {},
         {"New", "Other"},
         {"downloads", "program/Game/graphics/ships.bm2.vx1-1.tmp",
          "program/Shipsets/.vantorix-add-1-1"}},
        {"a set made whole but with a byte changed",
         Tree({{"program/Game/graphics/ships.bm2", "old sheet"},
               {"program/Game/graphics/wbroll.bm2", "old roll"},
               {"program/Shipsets/Set0/ships.bm2", "set 0"},
               {"program/Shipsets/New/Ships.bmp", "new set"},
               {"program/Shipsets/New/wbroll.bmp", "new set rolL"}}),
         {},
         kGameFiles,
         {},
         {"New"},
         {}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into a failure message, as the checks below are on the same lines
        // for each case.
        SCOPED_TRACE(c.what);
        const Findings found = Compare(kBefore, kAfter, c.now);
        // EXPECT lets the remaining lists be checked after a mismatch, so one run shows how a
        // finding moved from one list to another.
        EXPECT_EQ(found.torn, c.torn);
        EXPECT_EQ(found.oldFiles, c.oldFiles);
        EXPECT_EQ(found.newFiles, c.newFiles);
        // True for one case here, the one with a new sheet beside an old roll.
        EXPECT_EQ(found.mixed(), !c.oldFiles.empty() && !c.newFiles.empty());
        EXPECT_EQ(found.halfSets, c.halfSets);
        EXPECT_EQ(found.leftovers, c.leftovers);
    }
}

// Bytes that change from one unkilled run to the next are compared only by kind.
TEST(KillTestJudge, UnstableBytesAreNotTorn) {
    // A copy, so that the shared tree keeps its empty `unstable` list for the second check below.
    WorldTree after = kAfter;
    // Marked in the `after` tree, because that is where Compare looks the list up.
    after.unstable.insert("program/Backups/Game-1/ships.bm2");
    WorldTree now = kAfter;
    now.entries["program/Backups/Game-1/ships.bm2"].bytes = "stamped differently";
    // The backup now counts as after. The game files are as after too, so there are new ones and
    // no old ones, and the world is not mixed.
    EXPECT_FALSE(Compare(kBefore, after, now).faulty());
    // Without the mark the same backup is neither missing, as before, nor equal to the one after,
    // so it is torn.
    EXPECT_TRUE(Compare(kBefore, kAfter, now).faulty());
}

// The tree holds hidden entries and links as links, never what they point to.
TEST(KillTestJudge, TheTreeSeesHiddenEntriesAndDoesNotFollowLinks) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "program" / ".hidden");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the tree is read.
    std::ofstream(root / "program" / ".hidden" / "a.tmp") << "abc";
    // The link points to a folder with contents: following it would add "link/.hidden" and
    // "link/.hidden/a.tmp" and make six entries.
    fs::create_directory_symlink(root / "program", root / "link");
    const WorldTree tree = ReadTree(root);
    // The four are "program", "program/.hidden", "program/.hidden/a.tmp" and "link"; the root
    // itself is not an entry. ASSERT ends the test here on a wrong count, before the lookups by
    // name.
    ASSERT_EQ(tree.entries.size(), 4u);
    EXPECT_EQ(tree.entries.at("program/.hidden/a.tmp").bytes, "abc");
    EXPECT_EQ(tree.entries.at("link").kind, Kind::Link);
}

}  // namespace
}  // namespace vx::kill
