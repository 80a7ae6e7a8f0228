// A save or restore cut short at any step, as a kill would leave it, is finished or undone by
// the next start: every game file entirely old or entirely new, all of them the same way, and
// nothing of the commit left behind.
#include "SaveHelpers.h"

#include "mix/SaveJournal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace vx::test {
namespace {

// What a kill does to the program: it stops at once, here by an exception that no handler of
// the program catches.
struct Killed {};

// Stops a commit (or its repair) before its replacement number `at`, and keeps the record as
// it was when the first replacement came, so that a test can put it back.
class KillAt : public WriteStep {
public:
    KillAt(int at, QString journal) : at_(at), journal_(std::move(journal)) {}
    void beforeReplace(const QString&) const override {
        if (calls == 0) record = ReadBytes(journal_);
        if (calls++ == at_) throw Killed{};
    }
    mutable int calls = 0;
    mutable QByteArray record;

private:
    int at_;
    QString journal_;
};

// The files a record names: each target and the staged file beside it (or its copy).
struct Recorded {
    QString target, staged;
};
std::vector<Recorded> RecordedFiles(const QByteArray& record) {
    std::vector<Recorded> files;
    const QByteArray body = record.mid(record.indexOf('\n') + 1);
    for (const QJsonValue& v :
         QJsonDocument::fromJson(body).object().value(QStringLiteral("files")).toArray())
        files.push_back(
            {v[QStringLiteral("target")].toString(), v[QStringLiteral("staged")].toString()});
    return files;
}

// Everything in the program's folder that a commit or its repair may leave behind.
QStringList LeftOver(const QString& folder) {
    QStringList left = TemporaryFiles(folder);
    for (const auto& [path, bytes] : Snapshot(folder))
        if (path.startsWith(QStringLiteral("zVantorix.journal")) ||
            path.startsWith(QStringLiteral("in-place-")))
            left.push_back(path);
    return left;
}

// The mix of each case: a first save (the backup takes the game's files), one that makes a
// roll the game did not have, and a second save over files the first one wrote.
enum class Mix { First, NewRoll, Second };

void MakeMix(World& w, Mix mix) {
    if (mix == Mix::NewRoll) {
        ASSERT_TRUE(QFile::remove(w.game + QStringLiteral("/graphics/wbroll.bm2")));
    }
    if (mix == Mix::Second) {
        Drag(w, 4, 0);  // set 0's ships, whose rolls the second save replaces with set 1's
        Drag(w, 1, 6);
        w.shell().answers.push_back(Answer::Yes);
        SaveIntoGame(w.main());
        ASSERT_FALSE(w.main().cmdSave.enabled) << w.shell().texts().join(u'|').toStdString();
    }
    Drag(w, 15, 0);
    Drag(w, 10, 6);
    Colour(w, 1, 200, 90, 0);
}

std::map<QString, QByteArray> GameAfterFullSave(Mix mix) {
    World twin;
    twin.startWith(2, true);
    MakeMix(twin, mix);
    twin.shell().answers.push_back(Answer::Yes);
    SaveIntoGame(twin.main());
    return Snapshot(twin.game);
}

// What the next start finds: the game as it was before the save or as saved, told on the
// status line, or neither (the files left as they are and the player told).
enum class Outcome { Finished, Undone, Told };

struct Case {
    const char* what;
    Mix mix;
    bool loseStaged;  // a staged game file that was not yet in place is gone by the next start
};

TEST(InterruptedSave, TheNextStartFinishesOrUndoesItWholly) {
    const Case cases[] = {
        {"first save", Mix::First, false},
        {"a roll the game lacked", Mix::NewRoll, false},
        {"second save", Mix::Second, false},
        {"first save, a staged file lost", Mix::First, true},
        {"a roll the game lacked, a staged file lost", Mix::NewRoll, true},
        {"second save, a staged file lost", Mix::Second, true},
    };
    for (const Case& c : cases) {
        const auto saved = GameAfterFullSave(c.mix);
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << c.what << ", killed before replacement " << k);
            World w;
            w.startWith(2, true);
            MakeMix(w, c.mix);
            const auto before = Snapshot(w.game);
            const QString journal = SaveJournalPath(w.program->app);
            KillAt kill(k, journal);
            w.shell().answers.push_back(Answer::Yes);
            bool killed = false;
            try {
                SaveIntoGame(w.main(), &kill);
            } catch (const Killed&) {
                killed = true;
            }
            if (!killed) {
                EXPECT_EQ(Snapshot(w.game), saved);
                // Killed after the last replacement, before the record went: the record back.
                WriteBytes(journal, kill.record);
            }
            const std::vector<Recorded> recorded = RecordedFiles(kill.record);
            ASSERT_FALSE(recorded.empty());
            const int backupFiles = static_cast<int>(
                std::count_if(recorded.begin(), recorded.end(),
                              [&](const Recorded& r) { return !r.target.startsWith(w.game); }));
            std::optional<int> lost;
            if (c.loseStaged && k < static_cast<int>(recorded.size())) {
                lost = std::max(k, backupFiles);
                ASSERT_TRUE(QFile::remove(recorded[static_cast<size_t>(*lost)].staged));
            }
            const auto killedState = Snapshot(w.game);

            // The next start.
            w.program.reset();
            w.program = std::make_unique<Program>(w.folder);
            ASSERT_TRUE(w.program->start());
            // Undone from the backup where it holds what each file replaced had: always for a
            // first save, for a second one only while no game file was replaced yet.
            const Outcome expected = !lost                                      ? Outcome::Finished
                                     : c.mix != Mix::Second || k <= backupFiles ? Outcome::Undone
                                                                                : Outcome::Told;
            const QString status = w.main().lblStatus.caption;
            switch (expected) {
                case Outcome::Finished:
                    EXPECT_EQ(Snapshot(w.game), saved);
                    EXPECT_EQ(status, QStringLiteral("Finished the interrupted save into ") +
                                          DisplayPath(w.game));
                    EXPECT_TRUE(w.shell().messages.empty());
                    break;
                case Outcome::Undone:
                    EXPECT_EQ(Snapshot(w.game), before);
                    EXPECT_EQ(status, QStringLiteral("Undid the interrupted save into ") +
                                          DisplayPath(w.game));
                    EXPECT_TRUE(w.shell().messages.empty());
                    break;
                case Outcome::Told:
                    EXPECT_EQ(Snapshot(w.game), killedState);
                    ASSERT_EQ(w.shell().messages.size(), 1u) << status.toStdString();
                    EXPECT_EQ(w.shell().messages[0].title, QStringLiteral("Unfinished Save"));
                    EXPECT_EQ(
                        w.shell().messages[0].text,
                        QStringLiteral("The last save into ") + DisplayPath(w.game) +
                            QStringLiteral(" was interrupted and can be neither finished nor "
                                           "undone: ") +
                            DisplayPath(recorded[static_cast<size_t>(*lost)].staged) +
                            QStringLiteral(" is missing or changed.\r\nNo game file was changed "
                                           "on its basis; the record was kept as ") +
                            DisplayPath(
                                w.folder.file(QStringLiteral("zVantorix.journal.damaged"))) +
                            u'.');
                    EXPECT_TRUE(QFileInfo::exists(
                        w.folder.file(QStringLiteral("zVantorix.journal.damaged"))));
                    break;
            }
            QStringList left = LeftOver(w.folder.path);
            if (expected == Outcome::Told) {
                left.removeAll(QStringLiteral("zVantorix.journal.damaged"));
                left = left.filter(QStringLiteral("zVantorix"));  // temporaries are left then
            }
            EXPECT_EQ(left, QStringList());
            // The game shows what is on disk; a later save and the backup work as before.
            EXPECT_EQ(HasBackup(w.program->app), w.main().mnuRestore.enabled);
            if (!killed) break;
        }
    }
}

}  // namespace
}  // namespace vx::test
