// The question before a pending mix is lost (Save / Discard / Cancel) on every way out: Exit,
// the close button, a whole-set load, the removal of a set the mix takes ships from, an add
// and another game folder; and a removal of another set, or an add that adds nothing, which
// keep the mix.
#include "Archives.h"
#include "saves/SaveHelpers.h"

#include <QFileInfo>

#include <functional>
#include <optional>

namespace vx::test {
namespace {

const QString kExitQuestion =
    QStringLiteral("Save the changes to the current ships before you exit?");
const QString kSaveQuestion = QStringLiteral(
    "Are you sure you wish to Save the displayed set?\r\nThis will replace the current set in "
    "your game.");

QString LoadQuestion(const QString& name) {
    return QStringLiteral("Save the changes to the current ships before you load the shipset [") +
           name + QStringLiteral("]?");
}
QString ConfirmRemove(const QString& name) {
    return QStringLiteral("Are you sure you want to permanetly remove the shipset [") + name +
           QStringLiteral("] from the collection");
}
QString RemoveQuestion(const QString& name) {
    return QStringLiteral("The current ships use ships of the shipset [") + name +
           QStringLiteral("]. Save the changes to the current ships before it is removed?");
}
QString Removed(const QString& name) {
    return QStringLiteral("ShipSet [") + name + QStringLiteral("] removed from Collection");
}

struct MixWorld : World {
    QString gameSheet() const { return game + QStringLiteral("/graphics/ships.bm2"); }
    QString setFolder(int i) const { return folder.file(QStringLiteral("Shipsets/") + SetName(i)); }
    QString ini() const { return folder.file(QStringLiteral("zVantorix.ini")); }

    // Runs `act`; the exit code when the program ended in it, nothing when it went on.
    static std::optional<int> endsWith(const std::function<void()>& act) {
        try {
            act();
        } catch (const ProgramEnded& ended) {
            return ended.exitCode;
        }
        return std::nullopt;
    }

    // Set 1's Shark dropped on the Warbird slot: the pending mix of these tests.
    void dropShark() { Drag(*this, 15, 0); }
    ::testing::AssertionResult sharkStillPending() {
        if (program->app.SlotAssignment[0] != (SlotRecord{1, 7, 0, 0, 0}))
            return ::testing::AssertionFailure() << "slot 0 no longer takes set 1's Shark";
        if (!main().MixPending() || !main().cmdSave.enabled || !main().cmdCancel.enabled)
            return ::testing::AssertionFailure() << "the mix is not pending";
        if (!main().lblSName[0].bold) return ::testing::AssertionFailure() << "label not bold";
        return ShowsFrame(main().picThumbCurrent[0].image, SetSeed(1), 7, 0);
    }
    // Whether the game's sheet on disk holds set 1's Shark on the Warbird band.
    bool sharkSaved() const {
        return Band(Picture(gameSheet()), 0) == Band(MakeSheet(SetSeed(1)), 7);
    }
};

struct PendingMix : ::testing::Test, MixWorld {};

// What a pending mix is, in full: the slots as the player sees them and the history.
struct MixState {
    MixSeen seen;
    int steps;
    QString undo;
    bool operator==(const MixState&) const = default;
};
MixState StateOf(MixWorld& w) {
    return {SeenMix(w), w.main().history.count(), w.main().history.undoText()};
}

// An add's source outside the collection: Downloads/Extra, a complete set from sheet 60, as a
// folder or zipped ("Extra.zip", the set at its top).
constexpr int kExtraSeed = 60;
QString ExtraFolder(MixWorld& w) {
    const QString from = w.folder.file(QStringLiteral("Downloads/Extra"));
    WriteBitmap(from + QStringLiteral("/ships.bm2"), MakeSheet(kExtraSeed));
    for (const QString& roll : kRollNames)
        WriteBitmap(from + u'/' + roll + QStringLiteral(".bm2"), MakeRoll(kExtraSeed));
    return from;
}
QString ExtraZip(MixWorld& w) {
    const QString from = ExtraFolder(w);
    std::vector<ArchiveEntry> entries;
    for (const QString& name : QDir(from).entryList(QDir::Files))
        entries.push_back({name, ReadBytes(from + u'/' + name)});
    QDir(from).removeRecursively();
    const QString zip = w.folder.file(QStringLiteral("Downloads/Extra.zip"));
    EXPECT_TRUE(WriteArchive(zip, ArchiveFormat::Zip, entries));
    return zip;
}

// Another game folder, "Other", from sheet 91, taken in the chooser with OK (ChooseGame).
constexpr int kOtherGameSeed = 91;
QString ChooserQuestion(const QString& game) {
    return QStringLiteral(
               "Save the changes to the current ships before you change the "
               "Continuum directory to [") +
           DisplayPath(game) + QStringLiteral("]?");
}

// The question as a player sees it: title, text, its three buttons, Enter on Save.
void ExpectQuestion(const ShownMessage& message, const QString& text) {
    EXPECT_EQ(message.text, text);
    EXPECT_EQ(message.title, QStringLiteral("Vantorix"));
    EXPECT_EQ(message.buttons, MsgButtons::SaveDiscardCancel);
    EXPECT_EQ(message.defaultButton, DefaultButton::First);
}

struct Way {
    const char* name;
    void (frmMain::*handler)();
};
const Way kWaysOut[] = {{"close button", &frmMain::Form_Unload},
                        {"Exit button", &frmMain::cmdExit_Click},
                        {"File, Exit", &frmMain::mnuExit_Click}};

// The player's answers to the question (and to the save's own question after Save): whether
// the program then goes on with what it was asked, and whether the game's ships were saved.
struct Answers {
    const char* name;
    std::vector<Answer> answers;
    bool goesOn, saved;
};
const Answers kAnswers[] = {
    {"Save, and Yes to the save", {Answer::Save, Answer::Yes}, true, true},
    {"Save, and No to the save", {Answer::Save, Answer::No}, false, false},
    {"Discard", {Answer::Discard}, true, false},
    {"Cancel (also Escape and the box's close button)", {Answer::Cancel}, false, false},
};

TEST(PendingMixExit, EachAnswerOnEachWayOut) {
    for (const Way& way : kWaysOut) {
        for (const Answers& c : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            MixWorld w;
            w.startWith(2, true);
            w.dropShark();
            w.folder.writeIni("\r\n");  // only a shut-down brings the game folder back
            const QByteArray gameSheet = ReadBytes(w.gameSheet());
            w.shell().answers.assign(c.answers.begin(), c.answers.end());

            const std::optional<int> ended = w.endsWith([&] { (w.main().*way.handler)(); });

            EXPECT_TRUE(w.shell().answers.empty());
            ASSERT_FALSE(w.shell().messages.empty());
            ExpectQuestion(w.shell().messages[0], kExitQuestion);
            if (c.answers[0] == Answer::Save) {
                EXPECT_EQ(w.shell().texts()[1], kSaveQuestion);
            }
            EXPECT_EQ(w.shell().messages.size(), c.answers.size());
            EXPECT_EQ(ended, c.goesOn ? std::optional<int>(0) : std::nullopt);
            EXPECT_EQ(ReadBytes(w.ini()),
                      c.goesOn ? w.game.toLocal8Bit() + "\r\n" : QByteArray("\r\n"));
            if (c.saved)
                EXPECT_TRUE(w.sharkSaved());
            else
                EXPECT_EQ(ReadBytes(w.gameSheet()), gameSheet);
            if (!c.goesOn) {
                EXPECT_TRUE(w.sharkStillPending());
                EXPECT_NE(w.program->app.fileSystem, nullptr);
            }
        }
    }
}

// Nothing pending: at the start, after Cancel, after a save. Every way out ends at once.
TEST(PendingMixExit, NothingIsAskedWithoutAPendingMix) {
    const struct {
        const char* name;
        std::function<void(MixWorld&)> before;
    } states[] = {
        {"at the start", [](MixWorld&) {}},
        {"after Cancel",
         [](MixWorld& w) {
             w.dropShark();
             w.main().cmdCancel_Click();
         }},
        {"after a save",
         [](MixWorld& w) {
             w.dropShark();
             w.shell().answers.push_back(Answer::Yes);
             w.main().cmdSave_Click();
         }},
    };
    for (const Way& way : kWaysOut) {
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(way.name) + ", " + state.name);
            MixWorld w;
            w.startWith(2, true);
            state.before(w);
            const size_t shown = w.shell().messages.size();
            EXPECT_EQ(w.endsWith([&] { (w.main().*way.handler)(); }), std::optional<int>(0));
            EXPECT_EQ(w.shell().messages.size(), shown);
        }
    }
}

// Without a game folder Save has nowhere to write: the player is told so and stays.
TEST_F(PendingMix, SaveWithoutAGameFolderTellsAndStays) {
    startWith(2);
    main().cmdAll_Click(1);
    ASSERT_FALSE(main().cmdSave.enabled);
    shell().answers = {Answer::Save};
    EXPECT_EQ(endsWith([&] { main().cmdExit_Click(); }), std::nullopt);
    ASSERT_EQ(shell().messages.size(), 2u);
    EXPECT_EQ(shell().messages[1].text,
              QStringLiteral("There is no game folder to save the current ships into: choose one "
                             "with File, Continuum Dir, or keep them in the collection with Save "
                             "As."));
    EXPECT_EQ(shell().messages[1].buttons, MsgButtons::OK);
    EXPECT_TRUE(main().MixPending());
    EXPECT_EQ(program->app.SlotAssignment[3], (SlotRecord{1, 3, 0, 0, 0}));

    shell().answers = {Answer::Discard};
    EXPECT_EQ(endsWith([&] { main().cmdExit_Click(); }), std::optional<int>(0));
}

TEST_F(PendingMix, AWholeSetLoadOverAPendingMixAsksFirst) {
    for (const Answers& c : kAnswers) {
        SCOPED_TRACE(c.name);
        MixWorld w;
        w.startWith(2, true);
        w.dropShark();
        const QByteArray gameSheet = ReadBytes(w.gameSheet());
        w.shell().answers.assign(c.answers.begin(), c.answers.end());
        w.main().cmdAll_Click(0);

        EXPECT_TRUE(w.shell().answers.empty());
        ASSERT_EQ(w.shell().messages.size(), c.answers.size());
        ExpectQuestion(w.shell().messages[0], LoadQuestion(SetName(0)));
        if (c.saved)
            EXPECT_TRUE(w.sharkSaved());
        else
            EXPECT_EQ(ReadBytes(w.gameSheet()), gameSheet);
        if (c.goesOn) {
            for (int s = 0; s < 8; ++s) {
                const auto k = static_cast<size_t>(s);
                EXPECT_EQ(w.program->app.SlotAssignment[k],
                          (SlotRecord{0, static_cast<std::int16_t>(s), 0, 0, 0}));
                EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[k].image, SetSeed(0), s, 0));
            }
            EXPECT_TRUE(w.main().MixPending());
        } else {
            EXPECT_TRUE(w.sharkStillPending());
            for (int s = 1; s < 8; ++s)
                EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[static_cast<size_t>(s)].image,
                                       kGameSeed, s, 0));
        }
    }

    // Over nothing pending, a whole set loads without a question.
    MixWorld w;
    w.startWith(2, true);
    w.main().cmdAll_Click(1);
    EXPECT_TRUE(w.shell().messages.empty());
    EXPECT_EQ(w.program->app.SlotAssignment[5], (SlotRecord{1, 5, 0, 0, 0}));
}

// A removal of a set the mix takes ships from: Confirm Remove first (a No asks nothing more),
// then the question, while the set is still there to be saved from.
TEST_F(PendingMix, RemovingASourceOfTheMixAsksAfterConfirmRemove) {
    // No to Confirm Remove, which asks no more; then Yes to it and each answer.
    const Answers confirmedNo{"No to Confirm Remove", {Answer::No}, false, false};
    for (size_t i = 0; i <= std::size(kAnswers); ++i) {
        const Answers& c = i == 0 ? confirmedNo : kAnswers[i - 1];
        SCOPED_TRACE(c.name);
        MixWorld w;
        w.startWith(3, true);
        w.dropShark();  // from Set1, on row 1
        const QByteArray gameSheet = ReadBytes(w.gameSheet());
        w.shell().answers.assign(c.answers.begin(), c.answers.end());
        if (i > 0) w.shell().answers.push_front(Answer::Yes);
        w.main().cmdRemove_Click(1);

        EXPECT_TRUE(w.shell().answers.empty());
        QStringList expected{ConfirmRemove(SetName(1))};
        if (i > 0) expected.push_back(RemoveQuestion(SetName(1)));
        if (i > 0 && c.answers[0] == Answer::Save) expected.push_back(kSaveQuestion);
        if (c.goesOn) expected.push_back(Removed(SetName(1)));
        EXPECT_EQ(w.shell().texts(), expected);
        if (i > 0) ExpectQuestion(w.shell().messages[1], RemoveQuestion(SetName(1)));

        EXPECT_EQ(QFileInfo::exists(w.setFolder(1)), !c.goesOn);
        EXPECT_EQ(w.main().CollectionCount, c.goesOn ? 2 : 3);
        if (c.saved)
            EXPECT_TRUE(w.sharkSaved());
        else
            EXPECT_EQ(ReadBytes(w.gameSheet()), gameSheet);
        if (c.goesOn) {
            EXPECT_FALSE(w.main().MixPending());
            for (int s = 0; s < 8; ++s) {
                const auto k = static_cast<size_t>(s);
                EXPECT_EQ(w.program->app.SlotAssignment[k], SlotRecord{});
                EXPECT_FALSE(w.main().lblSName[k].bold);
                EXPECT_TRUE(ShowsFrame(w.main().picThumbCurrent[k].image,
                                       c.saved && s == 0 ? SetSeed(1) : kGameSeed,
                                       c.saved && s == 0 ? 7 : s, 0));
            }
        } else {
            EXPECT_TRUE(w.sharkStillPending());
            EXPECT_TRUE(w.rowShows(1, SetSeed(1)));
        }
    }
}

// A removal of a set the mix takes nothing from keeps the mix, each slot on the set it took
// its ship from though the sets after the removed one move up the list: the tool tips name
// them, and Save writes their ships.
TEST_F(PendingMix, RemovingAnotherSetKeepsTheMixOnItsSets) {
    startWith(4, true);
    Drag(*this, 8 * 2 + 3, 0);  // Set2's Leviathan on the Warbird slot
    Drag(*this, 8 * 3 + 5, 1);  // Set3's Weasal on the Javelin slot
    Colour(*this, 1, 100, 150, 0);
    main().UpdateToolTips();
    const QString tip0 = main().picThumbCurrent[0].toolTip;
    const QString tip1 = main().picThumbCurrent[1].toolTip;
    ASSERT_TRUE(tip0.startsWith(QStringLiteral("Set2's "))) << tip0.toStdString();
    ASSERT_TRUE(tip1.startsWith(QStringLiteral("Set3's "))) << tip1.toStdString();
    const QImage thumb1 = main().picThumbCurrent[1].image;

    shell().answers = {Answer::Yes};
    main().cmdRemove_Click(0);  // Set0: Set2 and Set3 move up to places 1 and 2
    EXPECT_EQ(shell().texts(), (QStringList{ConfirmRemove(SetName(0)), Removed(SetName(0))}));
    EXPECT_FALSE(QFileInfo::exists(setFolder(0)));
    EXPECT_EQ(main().CollectionNames, (QStringList{SetName(1), SetName(2), SetName(3)}));

    EXPECT_TRUE(main().MixPending());
    EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 3, 0, 0, 0}));
    EXPECT_EQ(program->app.SlotAssignment[1], (SlotRecord{2, 5, 100, 150, 0}));
    for (int s = 2; s < 8; ++s)
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[0].image, SetSeed(2), 3, 0));
    EXPECT_EQ(main().picThumbCurrent[1].image, thumb1);
    EXPECT_TRUE(main().lblSName[0].bold);
    EXPECT_TRUE(main().lblSName[1].bold);
    main().UpdateToolTips();
    EXPECT_EQ(main().picThumbCurrent[0].toolTip, tip0);
    EXPECT_EQ(main().picThumbCurrent[1].toolTip, tip1);

    shell().answers = {Answer::Yes};
    main().cmdSave_Click();
    const QImage sheet = Picture(gameSheet());
    EXPECT_EQ(Band(sheet, 0), Band(MakeSheet(SetSeed(2)), 3));
    EXPECT_EQ(Band(sheet, 1), Recoloured(Band(MakeSheet(SetSeed(3)), 5), 100, 150, 0));
    for (int k = 2; k < 8; ++k) EXPECT_EQ(Band(sheet, k), Band(MakeSheet(kGameSeed), k)) << k;
    const QString graphics = game + QStringLiteral("/graphics/");
    EXPECT_EQ(ReadBytes(graphics + QStringLiteral("wbroll.bm2")),
              ReadBytes(setFolder(2) + QStringLiteral("/lvroll.bm2")));
    EXPECT_EQ(Picture(graphics + QStringLiteral("jvroll.bm2")),
              Recoloured(MakeRoll(SetSeed(3)), 100, 150, 0));
}

// A mix of the game's own ships, only recoloured, takes nothing from any set.
TEST_F(PendingMix, ARecolouredGameShipIsKeptThroughARemoval) {
    startWith(2, true);
    Colour(*this, 4, 30, 120, 5);
    shell().answers = {Answer::Yes};
    main().cmdRemove_Click(1);
    EXPECT_EQ(shell().texts(), (QStringList{ConfirmRemove(SetName(1)), Removed(SetName(1))}));
    EXPECT_TRUE(main().MixPending());
    EXPECT_EQ(program->app.SlotAssignment[4], (SlotRecord{0, -1, 30, 120, 5}));
}

// The ways from outside the mix that take it: an add (an archive or a folder, by File, Add Ship
// Set... or dropped from the file manager) and another game folder. `make` prepares the source
// and gives the question; `act` does it; `wentOn` tells whether it was done, after the boxes
// `after` (the saved Shark shows on the game's Warbird when the mix was saved).
struct Taking {
    const char* name;
    std::function<QString(MixWorld&)> make;
    std::function<void(MixWorld&)> act;
    std::function<::testing::AssertionResult(MixWorld&, bool saved)> wentOn;
    QStringList after;
};

::testing::AssertionResult ExtraAdded(MixWorld& w, bool saved) {
    if (w.main().CollectionNames.indexOf(QStringLiteral("Extra")) < 0)
        return ::testing::AssertionFailure() << "Extra was not added";
    for (int s = 0; s < 8; ++s) {
        const bool shark = saved && s == 0;
        ::testing::AssertionResult shown =
            ShowsFrame(w.main().picThumbCurrent[static_cast<size_t>(s)].image,
                       shark ? SetSeed(1) : World::kGameSeed, shark ? 7 : s, 0);
        if (!shown) return shown << " (slot " << s << ")";
    }
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult OtherGameShown(MixWorld& w, bool) {
    if (w.program->app.ContinuumDir != w.folder.file(QStringLiteral("Other")))
        return ::testing::AssertionFailure() << "the game folder did not change";
    for (int s = 0; s < 8; ++s) {
        ::testing::AssertionResult shown = ShowsFrame(
            w.main().picThumbCurrent[static_cast<size_t>(s)].image, kOtherGameSeed, s, 0);
        if (!shown) return shown << " (slot " << s << ")";
    }
    return ::testing::AssertionSuccess();
}

const QStringList kExtraAdded{QStringLiteral("ShipSet(s) added to collection: [Extra]")};
std::vector<Taking> TakingWays() {
    auto source = std::make_shared<QString>();
    auto choose = [source](MixWorld& w) {
        w.shell().chosen.push_back(*source);
        w.main().mnuAddSet_Click();
    };
    auto drop = [source](MixWorld& w) { w.main().fraCollection_OLEDragDrop({*source}); };
    auto zip = [source](MixWorld& w) {
        *source = ExtraZip(w);
        return AddQuestion(QStringLiteral("[Extra.zip]"));
    };
    auto folder = [source](MixWorld& w) {
        *source = ExtraFolder(w);
        return AddQuestion(QStringLiteral("[Extra]"));
    };
    return {
        {"File, Add Ship Set...: an archive", zip, choose, ExtraAdded, kExtraAdded},
        {"File, Add Ship Set...: a folder", folder, choose, ExtraAdded, kExtraAdded},
        {"an archive dropped from the file manager", zip, drop, ExtraAdded, kExtraAdded},
        {"a folder dropped from the file manager", folder, drop, ExtraAdded, kExtraAdded},
        {"File, Continuum Dir: another game folder",
         [source](MixWorld& w) {
             *source = w.folder.addGame(kOtherGameSeed, QStringLiteral("Other"));
             return ChooserQuestion(*source);
         },
         [source](MixWorld& w) { ChooseGame(w, *source); },
         OtherGameShown,
         {}},
    };
}

// Discard goes on and the mix goes with its history; Save saves into the game first; Cancel,
// and No to the save, leave everything as it was: files, collection, game folder, slots and
// history.
TEST(PendingMixTaken, EachAnswerOnEachWayThatTakesTheMix) {
    for (const Taking& way : TakingWays()) {
        for (const Answers& c : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            MixWorld w;
            w.startWith(2, true);
            w.dropShark();
            const QString question = way.make(w);
            const auto files = Snapshot(w.folder.path);
            const QStringList sets = w.main().CollectionNames;
            const MixState before = StateOf(w);
            w.shell().answers.assign(c.answers.begin(), c.answers.end());

            way.act(w);

            EXPECT_TRUE(w.shell().answers.empty());
            ASSERT_FALSE(w.shell().messages.empty());
            ExpectQuestion(w.shell().messages[0], question);
            QStringList expected{question};
            if (c.answers[0] == Answer::Save) expected.push_back(kSaveQuestion);
            if (c.goesOn) expected += way.after;
            EXPECT_EQ(w.shell().texts(), expected);
            EXPECT_EQ(w.sharkSaved(), c.saved);
            if (c.goesOn) {
                EXPECT_TRUE(way.wentOn(w, c.saved));
                EXPECT_FALSE(w.main().MixPending());
                EXPECT_FALSE(w.main().cmdCancel.enabled);
                for (size_t k = 0; k < kSlotCount; ++k) {
                    EXPECT_EQ(w.program->app.SlotAssignment[k], SlotRecord{});
                    EXPECT_FALSE(w.main().lblSName[k].bold);
                }
                EXPECT_EQ(w.main().history.count(), 0);
            } else {
                EXPECT_TRUE(Snapshot(w.folder.path) == files) << "files changed";
                EXPECT_EQ(w.main().CollectionNames, sets);
                EXPECT_EQ(w.program->app.ContinuumDir, w.game);
                EXPECT_TRUE(StateOf(w) == before) << "the mix or its history changed";
                EXPECT_TRUE(w.sharkStillPending());
            }
        }
    }
}

TEST(PendingMixTaken, NothingIsAskedWithoutAPendingMix) {
    for (const Taking& way : TakingWays()) {
        SCOPED_TRACE(way.name);
        MixWorld w;
        w.startWith(2, true);
        way.make(w);
        way.act(w);
        EXPECT_EQ(w.shell().texts(), way.after);
        EXPECT_TRUE(way.wentOn(w, false));
    }
}

// What takes nothing keeps the mix and asks nothing: an add whose sources hold no set that could
// be added, or whose file chooser was cancelled, and the chooser left on the game folder.
TEST(PendingMixTaken, WhatTakesNothingAsksNothingAndKeepsTheMix) {
    const struct {
        const char* name;
        std::function<void(MixWorld&)> act;
        QStringList told;
    } cases[] = {
        {"the add's file chooser cancelled", [](MixWorld& w) { w.main().mnuAddSet_Click(); }, {}},
        {"a folder with no set in it",
         [](MixWorld& w) {
             const QString notes = w.folder.file(QStringLiteral("Downloads/Notes"));
             WriteBytes(notes + QStringLiteral("/readme.txt"), "no ships here");
             w.main().fraCollection_OLEDragDrop({notes});
         },
         {QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n[Notes]: holds no "
                         "ship set (no ships.bm2 or ships.bmp)")}},
        {"a set whose sheet has not a sheet's size",
         [](MixWorld& w) {
             const QString wide = w.folder.file(QStringLiteral("Downloads/Wide"));
             WriteBitmap(wide + QStringLiteral("/ships.bm2"), MakeSheet(40, 361, 1152));
             w.main().fraCollection_OLEDragDrop({wide});
         },
         {QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n[Wide] (Wide): "
                         "ships.bm2 is 361 x 1152 pixels, not 360 x 1152")}},
        {"the chooser closed",
         [](MixWorld& w) {
             w.shell().onModal = [](Window& window) {
                 dynamic_cast<frmChooseDir&>(window).Form_Unload();
             };
             w.main().mnuContDir_Click();
         },
         {}},
        {"OK on the game folder it had", [](MixWorld& w) { ChooseGame(w, w.game); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixWorld w;
        w.startWith(2, true);
        w.dropShark();
        const MixState before = StateOf(w);
        c.act(w);
        EXPECT_EQ(w.shell().texts(), c.told);
        EXPECT_EQ(w.main().CollectionNames, (QStringList{SetName(0), SetName(1)}));
        EXPECT_EQ(w.program->app.ContinuumDir, w.game);
        EXPECT_TRUE(StateOf(w) == before) << "the mix or its history changed";
        EXPECT_TRUE(w.sharkStillPending());
    }
}

}  // namespace
}  // namespace vx::test
