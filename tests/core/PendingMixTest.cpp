// The question before a pending mix is lost (Save / Discard / Cancel) on every way out: Exit,
// the close button, a whole-set load and the removal of a set the mix takes ships from; and a
// removal of another set, which keeps the mix.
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

}  // namespace
}  // namespace vx::test
