// A save or restore cut short at any step, as a kill would leave it, is finished or undone by
// the next start: every game file entirely old or entirely new, all of them the same way, and
// nothing of the commit left behind.
#include "SaveHelpers.h"

#include "mix/SaveJournal.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Whether `run` was stopped by a kill.
bool WasKilled(const std::function<void()>& run) {
    try {
        run();
        return false;
    } catch (const Killed&) {
        return true;
    }
}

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
    bool repairKilled = false;  // the repair is killed too, after each of its steps, until done
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// Runs the repair as starts killed after one step each would, until one gets through.
void RepairKilledAfterEachStep(World& w) {
    for (int round = 0; round < 20; ++round) {
        Program killedStart(w.folder);
        KillAt kill(1, SaveJournalPath(killedStart.app));
        try {
            RepairUnfinishedSave(killedStart.main, &kill);
            return;
        } catch (const Killed&) {
        }
    }
    ADD_FAILURE() << "the repair never got through";
}

const Case kCases[] = {
    {"first save", Mix::First, false},
    {"a roll the game lacked", Mix::NewRoll, false},
    {"second save", Mix::Second, false},
    {"first save, a staged file lost", Mix::First, true},
    {"a roll the game lacked, a staged file lost", Mix::NewRoll, true},
    {"second save, a staged file lost", Mix::Second, true},
    {"first save, the repair killed too", Mix::First, false, true},
    {"a roll the game lacked, a staged file lost, the repair killed too", Mix::NewRoll, true, true},
};

class InterruptedSave : public ::testing::TestWithParam<Case> {};

// Each case runs as a test of its own, so that they run side by side.
TEST_P(InterruptedSave, TheNextStartFinishesOrUndoesItWholly) {
    const Case& c = GetParam();
    {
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
            const bool killed = WasKilled([&] { SaveIntoGame(w.main(), &kill); });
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
            if (c.repairKilled) RepairKilledAfterEachStep(w);
            w.program = std::make_unique<Program>(w.folder);
            ASSERT_TRUE(w.program->start());
            // Undone from the backup where it holds what each file replaced had: always for a
            // first save, for a second one only while no game file was replaced yet.
            const Outcome expected = !lost                                      ? Outcome::Finished
                                     : c.mix != Mix::Second || k <= backupFiles ? Outcome::Undone
                                                                                : Outcome::Told;
            const QString status = w.main().lblStatus.caption;
            if (expected != Outcome::Told) {
                const bool finished = expected == Outcome::Finished;
                EXPECT_EQ(Snapshot(w.game), finished ? saved : before);
                if (!c.repairKilled) {
                    EXPECT_EQ(status,
                              (finished ? QStringLiteral("Finished") : QStringLiteral("Undid")) +
                                  QStringLiteral(" the interrupted save into ") +
                                  DisplayPath(w.game));
                }
                EXPECT_TRUE(w.shell().messages.empty());
            } else {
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
                        DisplayPath(w.folder.file(QStringLiteral("zVantorix.journal.damaged"))) +
                        u'.');
                EXPECT_TRUE(
                    QFileInfo::exists(w.folder.file(QStringLiteral("zVantorix.journal.damaged"))));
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

// A case's name for the test list: its words run together, each capitalised.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool capital = true;
    for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            capital = false;
        } else {
            capital = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedSave, ::testing::ValuesIn(kCases), CaseName);

// Restore Game Ships cut short, with a file the saves created to remove: the next start puts
// back every one of the game's own files and removes the created one; with a staged copy lost
// it can only undo a restore that had replaced nothing yet, and otherwise tells.
TEST(InterruptedRestore, TheNextStartFinishesItOrTells) {
    for (const bool loseStaged : {false, true}) {
        for (int k = 0;; ++k) {
            SCOPED_TRACE(testing::Message() << (loseStaged ? "a staged file lost, " : "")
                                            << "killed before replacement " << k);
            World w;
            w.startWith(2, true);
            MakeMix(w, Mix::NewRoll);
            const auto original = Snapshot(w.game);
            w.shell().answers.push_back(Answer::Yes);
            SaveIntoGame(w.main());
            const auto saved = Snapshot(w.game);
            ASSERT_NE(saved, original);
            KillAt kill(k, SaveJournalPath(w.program->app));
            w.shell().answers.push_back(Answer::Yes);
            const bool killed = WasKilled([&] { RestoreGameShips(w.main(), &kill); });
            if (!killed) {
                EXPECT_EQ(Snapshot(w.game), original);
                break;
            }
            const std::vector<Recorded> recorded = RecordedFiles(kill.record);
            ASSERT_LT(k, static_cast<int>(recorded.size()));
            const bool lost = loseStaged && !recorded[static_cast<size_t>(k)].staged.isEmpty();
            if (lost) {
                ASSERT_TRUE(QFile::remove(recorded[static_cast<size_t>(k)].staged));
            }
            const auto killedState = Snapshot(w.game);

            w.program.reset();
            w.program = std::make_unique<Program>(w.folder);
            ASSERT_TRUE(w.program->start());
            if (!lost) {
                EXPECT_EQ(Snapshot(w.game), original);
                EXPECT_EQ(
                    w.main().lblStatus.caption,
                    QStringLiteral("Finished the interrupted restore into ") + DisplayPath(w.game));
            } else if (k == 0) {
                EXPECT_EQ(Snapshot(w.game), saved);
                EXPECT_EQ(
                    w.main().lblStatus.caption,
                    QStringLiteral("Undid the interrupted restore into ") + DisplayPath(w.game));
            } else {
                EXPECT_EQ(Snapshot(w.game), killedState);
                EXPECT_EQ(w.shell().messages.size(), 1u);
            }
            EXPECT_EQ(LeftOver(w.folder.path).filter(QStringLiteral(".journal")).size(),
                      lost && k > 0 ? 1 : 0);
            if (!lost || k == 0) {
                EXPECT_EQ(LeftOver(w.folder.path), QStringList());
            }
        }
    }
}

// The hash the record's first line gives its body.
QByteArray WithHeader(const QByteArray& body) {
    return QByteArrayLiteral("Vantorix unfinished save 1 ") +
           QCryptographicHash::hash(body, QCryptographicHash::Blake2b_256).toHex() + '\n' + body;
}

// A record that cannot be trusted is acted on in no way: the game's files stay as they are,
// the player is told once, the record is set aside where it can be read, and the program
// goes on and saves as before.
TEST(DamagedSaveRecord, IsToldAndSetAsideAndNoGameFileIsTouched) {
    struct Damage {
        const char* what;
        std::function<QByteArray(const QByteArray& record, const QString& game)> make;
    };
    const Damage damages[] = {
        {"cut short", [](const QByteArray& r, const QString&) { return r.left(r.size() / 2); }},
        {"a byte changed",
         [](const QByteArray& r, const QString&) {
             QByteArray changed = r;
             changed[changed.size() - 20] = changed[changed.size() - 20] == 'a' ? 'b' : 'a';
             return changed;
         }},
        {"empty", [](const QByteArray&, const QString&) { return QByteArray(); }},
        {"naming a file the program never writes",
         [](const QByteArray& r, const QString& game) {
             QByteArray body = r.mid(r.indexOf('\n') + 1);
             body.replace(QFile::encodeName(game + QStringLiteral("/graphics/ships.bm2")),
                          QFile::encodeName(game + QStringLiteral("/continuum.exe")));
             return WithHeader(body);
         }},
        {"staging into another folder",
         [](const QByteArray& r, const QString& game) {
             const QByteArray body = r.mid(r.indexOf('\n') + 1);
             QJsonObject root = QJsonDocument::fromJson(body).object();
             QJsonArray files = root[QStringLiteral("files")].toArray();
             QJsonObject last = files.last().toObject();
             last[QStringLiteral("staged")] = game + QStringLiteral("/continuum.exe");
             files.replace(files.size() - 1, last);
             root[QStringLiteral("files")] = files;
             return WithHeader(QJsonDocument(root).toJson());
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        World w;
        w.startWith(2, true);
        MakeMix(w, Mix::First);
        const QString journal = SaveJournalPath(w.program->app);
        KillAt kill(4, journal);  // the backup in, the sheet replaced, the rolls not
        w.shell().answers.push_back(Answer::Yes);
        EXPECT_THROW(SaveIntoGame(w.main(), &kill), Killed);
        const QByteArray damaged = d.make(ReadBytes(journal), w.game);
        WriteBytes(journal, damaged);
        const auto killedState = Snapshot(w.folder.path);

        w.program.reset();
        w.program = std::make_unique<Program>(w.folder);
        ASSERT_TRUE(w.program->start());
        const QString aside = w.folder.file(QStringLiteral("zVantorix.journal.damaged"));
        ASSERT_EQ(w.shell().messages.size(), 1u);
        EXPECT_EQ(w.shell().messages[0].title, QStringLiteral("Unfinished Save"));
        EXPECT_EQ(w.shell().messages[0].text,
                  QStringLiteral("The record of an unfinished save cannot be read:\r\n") +
                      DisplayPath(journal) +
                      QStringLiteral("\r\nNo game file was changed on its basis; the record was "
                                     "kept as ") +
                      DisplayPath(aside) + u'.');
        auto expected = killedState;
        expected.erase(QStringLiteral("zVantorix.journal"));
        expected[QStringLiteral("zVantorix.journal.damaged")] = damaged;
        const auto now = Snapshot(w.folder.path);
        for (const auto& [path, bytes] : expected)
            EXPECT_TRUE(now.count(path) && now.at(path) == bytes) << path.toStdString();
        EXPECT_EQ(now.size(), expected.size());

        // Told once; the program goes on and saves as before.
        w.program.reset();
        w.program = std::make_unique<Program>(w.folder);
        ASSERT_TRUE(w.program->start());
        EXPECT_TRUE(w.shell().messages.empty());
        Drag(w, 15, 3);
        w.shell().answers.push_back(Answer::Yes);
        SaveIntoGame(w.main());
        EXPECT_FALSE(w.main().cmdSave.enabled) << w.shell().texts().join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(journal));
    }
}

// A save that fails before anything is replaced leaves no trace: no backup folder it made, no
// record, no temporary file.
TEST(FailedSave, LeavesNoEmptyBackupFolderAndNoRecord) {
    for (int failAt = 0; failAt < 9; ++failAt) {
        SCOPED_TRACE(failAt);
        World w;
        w.startWith(2, true);
        MakeMix(w, Mix::First);
        const auto before = Snapshot(w.folder.path);
        FailingStep step(failAt);
        w.shell().answers.push_back(Answer::Yes);
        SaveIntoGame(w.main(), &step);
        EXPECT_TRUE(w.main().cmdCancel.enabled) << "the save failed, the mix is pending";
        EXPECT_EQ(Snapshot(w.folder.path), before);
        EXPECT_FALSE(QFileInfo::exists(w.folder.file(QStringLiteral("Backups"))));
    }
}

#ifndef _WIN32
// Runs `body` in a forked child as the user `nobody` when the tests run as root (who may write
// any folder), and returns its exit code.
int AsOrdinaryUser(const std::function<int()>& body) {
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(200);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 300;
}

// Hands a folder tree to the user the child runs as.
void GiveTo(const QString& folder, uid_t user, gid_t group) {
    (void)!::chown(QFile::encodeName(folder).constData(), user, group);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) (void)!::chown(QFile::encodeName(it.next()).constData(), user, group);
}
#endif

// Stops a commit in the middle of its write in place number `at`: half the bytes written.
class KillInsideWrite : public WriteStep {
public:
    explicit KillInsideWrite(int at) : at_(at) {}
    void beforeReplace(const QString&) const override { armed_ = replacements_++ == at_; }
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        if (!armed_) return file.write(data, size);
        (void)file.write(data, size / 2);
        throw Killed{};
    }

private:
    int at_;
    mutable int replacements_ = 0;
    mutable bool armed_ = false;
};

// A game folder that cannot be written while its files can: every game file is written in
// place. A kill halfway through any of those writes leaves a torn file, which the next start
// (as the same user) writes again in full from the copy kept in the program's folder.
TEST(InPlaceSave, AWriteInPlaceCutHalfwayIsFinishedByTheNextStart) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a game folder that cannot be written while its files can (POSIX "
                    "modes; Windows ignores a folder's read-only attribute) and fork to kill "
                    "the commit";
#else
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && (!nobody || nobody->pw_uid == 0))
        GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
    const auto saved = GameAfterFullSave(Mix::First);
    int cut = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE(testing::Message() << "killed inside replacement " << at);
        World w;
        w.startWith(2, true);
        MakeMix(w, Mix::First);
        const auto before = Snapshot(w.game);
        const QString graphics = w.game + QStringLiteral("/graphics");
        if (nobody) GiveTo(w.folder.path, nobody->pw_uid, nobody->pw_gid);
        (void)!::chown(QFile::encodeName(graphics).constData(), 0, 0);
        ASSERT_TRUE(QFile::setPermissions(graphics, QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadGroup | QFile::ExeGroup |
                                                        QFile::ReadOther | QFile::ExeOther));
        // Writable again at the end, so that the temporary folder can be removed.
        const struct Writable {
            QString folder;
            ~Writable() {
                QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } writable{graphics};
        // The commit of the save as SaveIntoGame makes it (the composing stays in this
        // process: a forked child has none of the picture conversion's threads).
        QStringList targets;
        for (const auto& [path, bytes] : saved)
            if (!before.count(path) || before.at(path) != bytes) targets.push_back(path);
        const int killed = AsOrdinaryUser([&] {
            AppState& app = w.program->app;
            KillInsideWrite kill(at);
            try {
                JournaledCommit commit(app, QStringLiteral("save"), &kill);
                QStringList files;
                for (const QString& name : targets) files.push_back(JoinPath(w.game, name));
                const QStringList held = StageBackup(app, files, commit);
                for (qsizetype i = 0; i < files.size(); ++i)
                    commit.stage(files[i], saved.at(targets[i]), JournaledCommit::OnUndo::Restore,
                                 held[i]);
                commit.run();
            } catch (const Killed&) {
                return 1;
            } catch (const Error&) {
                return 2;
            }
            return 0;
        });
        ASSERT_NE(killed, 2) << "the save failed";
        const auto killedState = Snapshot(w.game);
        if (killed == 0) {
            // Replacement `at` was a rename (the backup's) or there was none: nothing to cut.
            EXPECT_EQ(killedState, saved);
            ASSERT_LT(at, 20);
            if (at > targets.size() * 2) break;
            continue;
        }
        ASSERT_EQ(killed, 1);
        ++cut;
        int torn = 0;
        for (const auto& [path, bytes] : killedState)
            torn += bytes != before.at(path) && bytes != saved.at(path);
        EXPECT_EQ(torn, 1) << "one file half written";
        const int started = AsOrdinaryUser([&] {
            Program next(w.folder);
            try {
                next.main.RepairAtStart();
            } catch (const ProgramEnded&) {
                return 2;
            }
            return next.main.lblStatus.caption.startsWith(
                       QStringLiteral("Finished the interrupted save"))
                       ? 0
                       : 1;
        });
        EXPECT_EQ(started, 0);
        EXPECT_EQ(Snapshot(w.game), saved);
        EXPECT_EQ(LeftOver(w.folder.path), QStringList());
    }
    EXPECT_EQ(cut, 4) << "every game file is written in place";
#endif
}

}  // namespace
}  // namespace vx::test
