#include "mix/SaveJournal.h"

#include "base/ContentDigest.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Shell.h"
#include "mix/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace vx {
namespace {

const QString kJournal = QStringLiteral("zVantorix.journal");
const QString kDamaged = QStringLiteral("zVantorix.journal.damaged");
const QByteArray kHeader = QByteArrayLiteral("Vantorix unfinished save 2 ");

// What a file holds: its length and a hash of its bytes.
struct Digest {
    qint64 size = 0;
    QByteArray hash;  // ContentDigest, 64 hex digits
    bool operator==(const Digest&) const = default;
};

Digest DigestOf(QByteArrayView bytes) {
    return {bytes.size(), ContentDigest(bytes)};
}

// A path as it is on disk, never through a link at its end: missing, a regular file (with its
// bytes, where they were asked for), or something else (a link, a folder, a file that cannot
// be read).
struct Seen {
    enum Kind { Missing, Regular, Other };
    Kind kind = Missing;
    QByteArray bytes = {};
    Digest digest = {};
};

// More than any file a save writes or backs up. A longer file (a game file no picture can be,
// such as a huge sparse one) is known by its length and the digest of its first part, never
// read whole: that is enough to tell whether it is still what it was.
constexpr qint64 kLookLimit = 16 * 1024 * 1024;

// Whether a look keeps the bytes it read, or only knows the file by its digest. A file known
// by its digest alone is read through a small buffer, never held whole.
enum class Keep { Digest, Bytes };

Seen Look(const QString& path, Keep keep = Keep::Digest) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(ToFsPath(path), ec);
    if (status.type() == fs::file_type::not_found) return {Seen::Missing};
    if (ec || !fs::is_regular_file(status)) return {Seen::Other};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {Seen::Other};
    const qint64 size = file.size();
    const qint64 wanted = std::min(size, kLookLimit);
    Seen seen{Seen::Regular};
    if (keep == Keep::Bytes) {
        seen.bytes = file.read(wanted);
        seen.digest = DigestOf(seen.bytes);
    } else {
        ContentDigester digester;
        QByteArray buffer(qMin<qint64>(wanted, 256 * 1024), Qt::Uninitialized);
        qint64 read = 0;
        while (read < wanted) {
            const qint64 got =
                file.read(buffer.data(), std::min<qint64>(buffer.size(), wanted - read));
            if (got <= 0) break;
            digester.add(QByteArrayView(buffer).first(got));
            read += got;
        }
        seen.digest = {read, digester.digest()};
    }
    if (file.error() != QFileDevice::NoError) return {Seen::Other};
    if (size > kLookLimit) {
        seen.digest.size = size;  // never the length of a file read whole
        seen.bytes.clear();
    }
    return seen;
}

// A path made absolute and clean, as the record keeps it.
QString Absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool IsRegularFile(const QString& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(ToFsPath(path), ec));
}

// Removes a regular file (never a link or a folder); true when it is gone.
void RemoveRegular(const QString& path) {
    if (!IsRegularFile(path)) return;
    std::error_code ec;
    if (!fs::remove(ToFsPath(path), ec) && ec) RaiseFor(err::PathFileAccess, path, ec.value());
}

// Removes the folders a commit made, the deepest first, where they are empty.
void RemoveEmptyFolders(const QStringList& folders) {
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
        QDir().rmdir(*folder);
}

// One file of a commit, as recorded.
struct Entry {
    QString target;
    QString staged;             // the complete new file: beside the target, or a copy to write
    bool inPlace = false;       // in place from the copy `staged`
    bool removal = false;       // the target is to go
    bool keep = false;          // stays as far as it got when the commit is undone
    Digest next;                // the new bytes
    std::optional<Digest> was;  // the target's bytes before; none when it had none
    QString oldCopy;            // a backup file holding those bytes
};

struct Record {
    QString what;
    QString game;
    std::vector<Entry> files;
    QStringList madeFolders;
};

QJsonValue DigestJson(const Digest& d) {
    return QJsonObject{{QStringLiteral("size"), d.size},
                       {QStringLiteral("digest"), QString::fromLatin1(d.hash)}};
}

std::optional<Digest> DigestFrom(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    const QJsonValue size = o.value(QStringLiteral("size"));
    const QString hash = o.value(QStringLiteral("digest")).toString();
    if (!size.isDouble() || size.toDouble() < 0 || hash.size() != 64) return std::nullopt;
    return Digest{static_cast<qint64>(size.toDouble()), hash.toLatin1()};
}

QByteArray RecordBytes(const Record& record) {
    QJsonArray files;
    for (const Entry& e : record.files) {
        QJsonObject o{{QStringLiteral("target"), e.target}};
        if (e.removal) {
            o.insert(QStringLiteral("remove"), true);
        } else {
            o.insert(QStringLiteral("staged"), e.staged);
            o.insert(QStringLiteral("new"), DigestJson(e.next));
            if (e.inPlace) o.insert(QStringLiteral("inPlace"), true);
            if (e.keep) o.insert(QStringLiteral("keep"), true);
        }
        if (e.was) o.insert(QStringLiteral("old"), DigestJson(*e.was));
        if (!e.oldCopy.isEmpty()) o.insert(QStringLiteral("oldCopy"), e.oldCopy);
        files.push_back(o);
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("what"), record.what},
                                  {QStringLiteral("game"), record.game},
                                  {QStringLiteral("files"), files},
                                  {QStringLiteral("madeFolders"),
                                   QJsonArray::fromStringList(record.madeFolders)}})
            .toJson(QJsonDocument::Indented);
    return kHeader + DigestOf(body).hash + '\n' + body;
}

// Only what a commit of the program writes may be named: ship files in a game's graphics
// folder, the backup's files in a folder of Backups, staged files beside their targets or in
// the program's folder, each an absolute, clean path.
bool IsCleanAbsolute(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path;
}

bool InBackups(const AppState& app, const QString& folder) {
    return QFileInfo(folder).path() == Absolute(app.programPath(QStringLiteral("Backups")));
}

bool IsRecordable(const AppState& app, const Entry& e) {
    const QFileInfo target(e.target);
    if (!IsCleanAbsolute(e.target)) return false;
    const bool backupFile = InBackups(app, target.path());
    if (!IsGameShipFile(target.fileName()) &&
        !(backupFile && target.fileName() == QStringLiteral("Manifest.txt")))
        return false;
    if (!e.oldCopy.isEmpty() &&
        (!IsCleanAbsolute(e.oldCopy) || !InBackups(app, QFileInfo(e.oldCopy).path()) ||
         !IsGameShipFile(QFileInfo(e.oldCopy).fileName())))
        return false;
    if (e.removal) return true;
    const QFileInfo staged(e.staged);
    const QString home = Absolute(app.programDir);
    return IsCleanAbsolute(e.staged) && e.staged != e.target &&
           (e.inPlace ? staged.path() == home : staged.path() == target.path()) &&
           !IsGameShipFile(staged.fileName()) &&
           staged.fileName().compare(QStringLiteral("Manifest.txt"), Qt::CaseInsensitive) != 0 &&
           !staged.fileName().startsWith(QStringLiteral("zVantorix."), Qt::CaseInsensitive);
}

// The record, or none when it is damaged: not of this form, its hash wrong, or naming a file
// the program would not write.
std::optional<Record> ParseRecord(const AppState& app, const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (!bytes.startsWith(kHeader) || end != kHeader.size() + 64) return std::nullopt;
    const QByteArray body = bytes.mid(end + 1);
    if (bytes.mid(kHeader.size(), 64) != DigestOf(body).hash) return std::nullopt;
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(body, &error).object();
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    Record record;
    record.what = root.value(QStringLiteral("what")).toString();
    record.game = root.value(QStringLiteral("game")).toString();
    for (const QJsonValue& value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = value.toObject();
        Entry e;
        e.target = o.value(QStringLiteral("target")).toString();
        e.removal = o.value(QStringLiteral("remove")).toBool();
        e.inPlace = o.value(QStringLiteral("inPlace")).toBool();
        e.keep = o.value(QStringLiteral("keep")).toBool();
        e.oldCopy = o.value(QStringLiteral("oldCopy")).toString();
        if (o.contains(QStringLiteral("old"))) {
            e.was = DigestFrom(o.value(QStringLiteral("old")));
            if (!e.was) return std::nullopt;
        }
        if (e.removal) {
            if (!e.was) return std::nullopt;
        } else {
            e.staged = o.value(QStringLiteral("staged")).toString();
            const std::optional<Digest> next = DigestFrom(o.value(QStringLiteral("new")));
            if (!next) return std::nullopt;
            e.next = *next;
        }
        if (!IsRecordable(app, e)) return std::nullopt;
        record.files.push_back(std::move(e));
    }
    for (const QJsonValue& value : root.value(QStringLiteral("madeFolders")).toArray()) {
        const QString folder = value.toString();
        if (!IsCleanAbsolute(folder) ||
            !(InBackups(app, folder) ||
              folder == Absolute(app.programPath(QStringLiteral("Backups")))))
            return std::nullopt;
        record.madeFolders.push_back(folder);
    }
    if (record.what.isEmpty() || record.files.empty()) return std::nullopt;
    return record;
}

// What each entry needs to go forward or back, judged from the disk; `blocked` names the first
// file that allows neither.
enum class Step { Nothing, Rename, WriteFromCopy, Remove, WriteFromOld };

struct Plan {
    std::vector<Step> steps;
    QString blocked;
};

bool FolderExists(const QString& file) {
    return QFileInfo(QFileInfo(file).path()).isDir();
}

Plan PlanForward(const Record& record) {
    Plan plan;
    for (const Entry& e : record.files) {
        const Seen target = Look(e.target);
        Step step = Step::Nothing;
        if (e.removal) {
            if (target.kind == Seen::Regular && target.digest == *e.was)
                step = Step::Remove;
            else if (target.kind != Seen::Missing)
                plan.blocked = e.target;
        } else if (target.kind != Seen::Regular || target.digest != e.next) {
            const Seen staged = Look(e.staged);
            if (staged.kind == Seen::Regular && staged.digest == e.next && FolderExists(e.target))
                step = e.inPlace ? Step::WriteFromCopy : Step::Rename;
            else
                plan.blocked = e.staged;
        }
        if (!plan.blocked.isEmpty()) return plan;
        plan.steps.push_back(step);
    }
    return plan;
}

Plan PlanBack(const Record& record) {
    Plan plan;
    for (const Entry& e : record.files) {
        Step step = Step::Nothing;
        if (!e.keep) {
            const Seen target = Look(e.target);
            const bool asBefore = e.was ? target.kind == Seen::Regular && target.digest == *e.was
                                        : target.kind == Seen::Missing;
            if (asBefore) {
                step = Step::Nothing;
            } else if (!e.was && target.kind == Seen::Regular && target.digest == e.next) {
                step = Step::Remove;
            } else if (e.was && !e.oldCopy.isEmpty() && target.kind != Seen::Other &&
                       FolderExists(e.target) && [&] {
                           const Seen copy = Look(e.oldCopy);
                           return copy.kind == Seen::Regular && copy.digest == *e.was;
                       }()) {
                step = Step::WriteFromOld;
            } else {
                plan.blocked = e.target;
                return plan;
            }
        }
        plan.steps.push_back(step);
    }
    return plan;
}

// Carries out a plan; the staged files left, the record and the folders made go after.
void Carry(AppState& app, const Record& record, const Plan& plan, bool back,
           const WriteStep* step) {
    QStringList touched;
    for (size_t n = 0; n < record.files.size(); ++n) {
        // Undoing goes from the last change to the first.
        const size_t i = back ? record.files.size() - 1 - n : n;
        const Entry& e = record.files[i];
        if (plan.steps[i] == Step::Nothing) continue;
        if (step) step->beforeReplace(e.target);
        switch (plan.steps[i]) {
            case Step::Nothing:
                break;
            case Step::Rename:
                RenameOver(e.staged, e.target);
                break;
            case Step::WriteFromCopy:
                WriteFileAtomically(e.target, Look(e.staged, Keep::Bytes).bytes);
                break;
            case Step::WriteFromOld:
                WriteFileAtomically(e.target, Look(e.oldCopy, Keep::Bytes).bytes);
                break;
            case Step::Remove:
                RemoveRegular(e.target);
                break;
        }
        touched.push_back(e.target);
    }
    // The changes last before the record goes. What follows needs no sync: a staged file or
    // a record that comes back after a power failure is removed again.
    SyncFolders(touched);
    for (const Entry& e : record.files)
        if (!e.removal) RemoveRegular(e.staged);
    if (back) RemoveEmptyFolders(record.madeFolders);
    RemoveRegular(SaveJournalPath(app));
}

enum class Outcome { None, Forward, Back, Undecided, Damaged };
enum class Prefer { Forward, Back };

// Sets the record aside so that it is neither acted on nor lost, and tells the player.
void SetAside(AppState& app, const QString& text) {
    const QString aside = app.programPath(kDamaged);
    std::error_code ec;
    fs::rename(ToFsPath(SaveJournalPath(app)), ToFsPath(aside), ec);
    SyncFolder(app.programDir);
    app.shell.msgBox(text +
                         QStringLiteral("\r\nNo game file was changed on its basis; the record "
                                        "was kept as ") +
                         DisplayPath(aside) + u'.',
                     QStringLiteral("Unfinished Save"), MsgButtons::OK);
}

Outcome Repair(AppState& app, Prefer prefer, const WriteStep* step = nullptr,
               Record* repaired = nullptr) {
    const QString path = SaveJournalPath(app);
    const Seen seen = Look(path, Keep::Bytes);
    if (seen.kind == Seen::Missing) return Outcome::None;
    const std::optional<Record> record =
        seen.kind == Seen::Regular ? ParseRecord(app, seen.bytes) : std::nullopt;
    if (!record) {
        SetAside(app, QStringLiteral("The record of an unfinished save cannot be read:\r\n") +
                          DisplayPath(path));
        return Outcome::Damaged;
    }
    if (repaired) *repaired = *record;
    const Plan forward = PlanForward(*record);
    const Plan back = PlanBack(*record);
    if (back.blocked.isEmpty() && (prefer == Prefer::Back || !forward.blocked.isEmpty())) {
        Carry(app, *record, back, true, step);
        return Outcome::Back;
    }
    if (forward.blocked.isEmpty()) {
        Carry(app, *record, forward, false, step);
        return Outcome::Forward;
    }
    SetAside(app, QStringLiteral("The last ") + record->what + QStringLiteral(" into ") +
                      DisplayPath(record->game) +
                      QStringLiteral(" was interrupted and can be neither finished nor undone: ") +
                      DisplayPath(forward.blocked) + QStringLiteral(" is missing or changed."));
    return Outcome::Undecided;
}

}  // namespace

QString SaveJournalPath(const AppState& app) {
    return app.programPath(kJournal);
}

struct JournaledCommit::Planned {
    Entry entry;
    StagedFile staged;
    StagedFile copy;  // the new bytes in the program's folder, for a target written in place
};

JournaledCommit::JournaledCommit(AppState& app, QString what, const WriteStep* step)
    : app_(app), what_(std::move(what)), step_(step) {}

JournaledCommit::~JournaledCommit() {
    if (ran_) return;
    files_.clear();  // removes every staged file
    RemoveEmptyFolders(madeFolders_);
}

void JournaledCommit::makeFolders(const QString& folder) {
    const QString clean = Absolute(folder);
    if (QFileInfo(clean).isDir()) return;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean) makeFolders(parent);
    app_.fs().CreateFolder(clean);
    madeFolders_.push_back(clean);
}

void JournaledCommit::stage(const QString& target, const QByteArray& bytes, OnUndo onUndo,
                            const QString& oldCopy) {
    Planned planned;
    // Every staged file is flushed in run(), once all are written (StagedFile::Flush).
    planned.staged = StageFile(target, {QByteArrayView(bytes)}, step_, StagedFile::Flush::Later);
    Entry& e = planned.entry;
    e.target = Absolute(planned.staged.target());
    e.next = DigestOf(bytes);
    e.keep = onUndo == OnUndo::Keep;
    e.oldCopy = oldCopy.isEmpty() ? QString() : Absolute(FileSystem::Resolve(oldCopy));
    const Seen before = Look(e.target);
    if (before.kind == Seen::Regular) e.was = before.digest;
    if (planned.staged.inPlace()) {
        // No file can be made beside the target: the new bytes wait in the program's folder,
        // so that a write in place cut short can be done again.
        e.inPlace = true;
        planned.copy = StageFile(
            app_.programPath(QStringLiteral("in-place-") + QString::number(files_.size())),
            {QByteArrayView(bytes)}, step_, StagedFile::Flush::Later);
        e.staged = Absolute(planned.copy.temporary());
    } else {
        e.staged = Absolute(planned.staged.temporary());
    }
    files_.push_back(std::move(planned));
}

void JournaledCommit::remove(const QString& target) {
    const QString resolved = Absolute(FileSystem::Resolve(target));
    const Seen seen = Look(resolved);
    if (seen.kind != Seen::Regular) return;
    Planned planned;
    planned.entry.target = resolved;
    planned.entry.removal = true;
    planned.entry.was = seen.digest;
    files_.push_back(std::move(planned));
}

void JournaledCommit::run() {
    // Every staged file on the disk before the record names it; a flush that fails fails the
    // commit before anything is replaced.
    for (Planned& p : files_) {
        p.staged.flush();
        p.copy.flush();
    }
    // A commit left unfinished before would lose its record now.
    Repair(app_, Prefer::Forward);
    Record record{what_, app_.ContinuumDir, {}, madeFolders_};
    QStringList staged;
    for (const Planned& p : files_) {
        record.files.push_back(p.entry);
        if (!p.entry.removal) staged.push_back(p.entry.staged);
    }
    // The staged files' names last through a power failure before the record names them.
    SyncFolders(staged);
    WriteFileAtomically(SaveJournalPath(app_), RecordBytes(record));
    ran_ = true;
    try {
        QStringList touched;
        for (Planned& p : files_) {
            if (step_) step_->beforeReplace(p.entry.target);
            if (p.entry.removal)
                RemoveRegular(p.entry.target);
            else
                p.staged.commit(StagedFile::FolderSync::Later);
            touched.push_back(p.entry.target);
        }
        SyncFolders(touched);
        for (Planned& p : files_) p.copy.discard();
        RemoveRegular(SaveJournalPath(app_));
    } catch (const Error&) {
        handOver();
        try {
            Repair(app_, Prefer::Back);
        } catch (const Error&) {
            // Left recorded: the next start or save finishes it.
        }
        throw;
    } catch (...) {
        // The program is ending: the record finishes the commit at the next start.
        handOver();
        throw;
    }
}

void JournaledCommit::handOver() noexcept {
    for (Planned& p : files_) {
        p.staged.release();
        p.copy.release();
    }
}

void RepairUnfinishedSave(MainState& m, const WriteStep* step) {
    Record record;
    switch (Repair(m.app, Prefer::Forward, step, &record)) {
        case Outcome::Forward:
            m.lblStatus.caption = QStringLiteral("Finished the interrupted ") + record.what +
                                  QStringLiteral(" into ") + DisplayPath(record.game);
            break;
        case Outcome::Back:
            m.lblStatus.caption = QStringLiteral("Undid the interrupted ") + record.what +
                                  QStringLiteral(" into ") + DisplayPath(record.game);
            break;
        default:
            break;
    }
}

}  // namespace vx
