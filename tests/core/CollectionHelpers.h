#pragma once

#include "Fixtures.h"

#include <initializer_list>
#include <memory>

namespace vx::test {

// Sets named "Set0", "Set1", ... (which the listing keeps in that order), set i drawn from
// sheet SetSeed(i).
inline QString SetName(int i) {
    return QStringLiteral("Set%1").arg(i);
}
inline int SetSeed(int i) {
    return 10 + i;
}

// A program folder with `sets` sets and, when `withGame`, a game folder named in the
// settings file, started.
struct World {
    ProgramFolder folder;
    QString game;
    std::unique_ptr<Program> program;

    void startWith(int sets, bool withGame = false) {
        for (int i = 0; i < sets; ++i) folder.addSet(SetName(i), SetSeed(i));
        if (withGame) {
            game = folder.addGame(kGameSeed);
            folder.writeIni(game.toLocal8Bit() + QByteArrayLiteral("\r\n"));
        }
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start()) << program->shell.texts().join(u'|').toStdString();
        ASSERT_TRUE(program->shell.messages.empty())
            << program->shell.texts().join(u'|').toStdString();
    }

    frmMain& main() { return program->main; }
    TestShell& shell() { return program->shell; }

    // Replaces set i's sheet on disk, behind the program's back.
    void rewriteSheet(int i, int seed) {
        WriteBitmap(
            folder.file(QStringLiteral("Shipsets/") + SetName(i) + QStringLiteral("/ships.bm2")),
            MakeSheet(seed));
    }

    // Whether grid row `row` shows frame 0 of each ship of sheet `seed`.
    ::testing::AssertionResult rowShows(int row, int seed) {
        for (int k = 0; k < 8; ++k) {
            auto result =
                ShowsFrame(main().picShipColl[static_cast<size_t>(8 * row + k)].image, seed, k, 0);
            if (!result) return result << " (row " << row << ", ship " << k << ")";
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr int kGameSeed = 90;
};

struct CollectionFixture : ::testing::Test, World {};

// A key pressed where the keyboard focus is (a collection cell or a current slot), as the
// view hands it on.
inline void Press(World& w, FocusKey key) {
    frmMain& m = w.main();
    if (m.focusedCell >= 0)
        m.picShipColl_KeyDown(m.focusedCell, key);
    else
        m.picThumbCurrent_KeyDown(m.focusedSlot, key);
}
inline void Press(World& w, std::initializer_list<FocusKey> keys) {
    for (const FocusKey key : keys) Press(w, key);
}

// File, Continuum Dir, where the player enters game folder `game` and presses OK.
inline void ChooseGame(World& w, const QString& game) {
    w.shell().onModal = [&](Window& window) {
        auto& chooser = dynamic_cast<frmChooseDir&>(window);
        chooser.Dir1_Change(game);
        chooser.cmdOK_Click();
    };
    w.main().mnuContDir_Click();
    w.shell().onModal = nullptr;
}

// The question an add asks before it drops a pending mix, naming its sources ("[a.zip]").
inline QString AddQuestion(const QString& sources) {
    return QStringLiteral(
               "Save the changes to the current ships before you add the shipset(s) "
               "in ") +
           sources + u'?';
}
// Whether the first box shown is that question; it is then taken off the record, so that the
// boxes of the add itself are checked as they come after it.
inline ::testing::AssertionResult TookAddQuestion(TestShell& shell, const QString& sources) {
    if (shell.messages.empty() || shell.messages.front().text != AddQuestion(sources))
        return ::testing::AssertionFailure()
               << "no question first: " << shell.texts().join(u'|').toStdString();
    shell.messages.erase(shell.messages.begin());
    return ::testing::AssertionSuccess();
}

}  // namespace vx::test
