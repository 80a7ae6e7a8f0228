#include "mix/Backup.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "base/ShipTables.h"
#include "mix/SaveJournal.h"
#include "mix/SaveSteps.h"
#include "ships/ShipGraphics.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <map>
#include <system_error>

namespace vx {
namespace {

const QString kManifest = QStringLiteral("Manifest.txt");
const QString kHad = QStringLiteral("had ");
const QString kNew = QStringLiteral("new ");

// One line of the manifest: a file name in the graphics folder, as spelled on disk, and
// whether the game had it before the first save that wrote it.
struct Entry {
    QString name;
    bool had = false;
};
using Manifest = std::map<QString, Entry>;  // keyed by the case-folded name

Manifest ReadManifest(const QString& folder) {
    Manifest manifest;
    const QString path = JoinPath(folder, kManifest);
    if (!QFileInfo(FileSystem::Resolve(path)).isFile()) return manifest;
    const QString text = QString::fromUtf8(ReadWholeFile(path));
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const bool had = line.startsWith(kHad);
        if (!had && !line.startsWith(kNew)) continue;
        const QString name = line.mid(kHad.size());
        if (IsGameShipFile(name)) manifest[name.toCaseFolded()] = {name, had};
    }
    return manifest;
}

QByteArray ManifestBytes(const AppState& app, const Manifest& manifest) {
    QString text = QStringLiteral("Vantorix backup of the ships of\r\n") + app.ContinuumDir +
                   QStringLiteral("\r\n");
    for (const auto& [key, entry] : manifest)
        text += (entry.had ? kHad : kNew) + entry.name + QStringLiteral("\r\n");
    return text.toUtf8();
}

QString GraphicsFolder(const AppState& app) {
    return JoinPath(app.ContinuumDir, QStringLiteral("graphics"));
}

// The bytes of a game file for the backup, or of a backup's file for the game, at most as many
// as a picture of its kind can hold (kMaxSheetFileBytes, kMaxRollFileBytes): a longer file is no
// picture the game or the program can use, and only that much of its start is copied, never the
// whole of a huge file (a backup made before copies were bounded may hold one).
QByteArray BackupCopy(const QString& path, const QString& name) {
    const bool sheet = name.startsWith(QStringLiteral("ships."), Qt::CaseInsensitive);
    return ReadRegularFile(path, sheet ? kMaxSheetFileBytes : kMaxRollFileBytes).bytes;
}

}  // namespace

bool IsGameShipFile(const QString& name) {
    for (const QString& extension : {QStringLiteral(".bm2"), QStringLiteral(".bmp")}) {
        if (name.compare(QStringLiteral("ships") + extension, Qt::CaseInsensitive) == 0)
            return true;
        for (const QString& roll : kRollNames)
            if (name.compare(roll + extension, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString BackupFolder(const AppState& app) {
    const QString resolved = FileSystem::Resolve(app.ContinuumDir);
    const QFileInfo info(resolved);
    QString full = info.canonicalFilePath();
    if (full.isEmpty()) full = QDir::cleanPath(info.absoluteFilePath());
    QString last = QFileInfo(full).fileName();
    if (!IsPortableFileName(last) || last.size() > 64) last = QStringLiteral("game");
    const QByteArray hash =
        QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(10);
    return app.programPath(QStringLiteral("Backups/") + last + u'-' + QString::fromLatin1(hash));
}

bool HasBackup(const AppState& app) {
    if (app.ContinuumDir.isEmpty() || !app.fileSystem) return false;
    return app.fileSystem->FileExists(JoinPath(BackupFolder(app), kManifest));
}

QStringList StageBackup(AppState& app, const QStringList& targets, JournaledCommit& commit) {
    const FileSystem& fs = app.fs();
    const QString folder = BackupFolder(app);
    Manifest manifest = ReadManifest(folder);
    std::vector<SaveOutput> copies;
    QStringList held;
    bool grown = false;
    for (const QString& target : targets) {
        const QString resolved = FileSystem::Resolve(target);
        const QString name = QFileInfo(resolved).fileName();
        const auto known = manifest.find(name.toCaseFolded());
        if (known != manifest.end()) {
            held.push_back(known->second.had ? JoinPath(folder, known->second.name) : QString());
            continue;
        }
        grown = true;
        const bool had = fs.FileExists(resolved);
        manifest[name.toCaseFolded()] = {name, had};
        held.push_back(had ? JoinPath(folder, name) : QString());
        if (had) copies.push_back({JoinPath(folder, name), BackupCopy(resolved, name)});
    }
    if (!grown) return held;
    commit.makeFolders(folder);
    // The copies go first, so the manifest never names a copy that is not there.
    copies.push_back({JoinPath(folder, kManifest), ManifestBytes(app, manifest)});
    for (const SaveOutput& copy : copies)
        commit.stage(copy.target, copy.bytes, JournaledCommit::OnUndo::Keep);
    return held;
}

void RestoreGameShips(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    if (!HasBackup(app)) return;
    m.StopAnimation();
    const Answer answer = shell.msgBox(
        QStringLiteral("Are you sure you wish to restore the game's own ships?\r\n"
                       "This will put back the ships your game had before its first Save."),
        QStringLiteral("Restore Game Ships"), MsgButtons::YesNo);
    if (answer != Answer::Yes) return;
    m.lblStatus.caption.clear();

    Guarded(shell, QStringLiteral("Error Restoring Game Ships. mnuRestore_Click :"),
            AfterFailure::GoOnWithReason, [&] {
                BusyWindow busy(m);
                RepairUnfinishedSave(m);
                const QString folder = BackupFolder(app);
                const QString graphics = GraphicsFolder(app);
                // What ended runs left there goes before the folder is written again.
                RemoveLeftoversIn(graphics, app.programDir);
                // The copies go back in, then the files the saves created go, all or nothing.
                JournaledCommit commit(app, QStringLiteral("restore"), step);
                const Manifest manifest = ReadManifest(folder);
                for (const auto& [key, entry] : manifest)
                    if (entry.had)
                        commit.stage(JoinPath(graphics, entry.name),
                                     BackupCopy(JoinPath(folder, entry.name), entry.name));
                for (const auto& [key, entry] : manifest)
                    if (!entry.had) commit.remove(JoinPath(graphics, entry.name));
                commit.run();
                ShowGameAfterWriting(m, busy);
                m.lblStatus.caption = QStringLiteral("Restored the game's own ships into ") +
                                      DisplayPath(app.ContinuumDir);
            });
}

void UpdateRestoreMenu(MainState& m) {
    m.mnuRestore.enabled = HasBackup(m.app);
}

}  // namespace vx
