#include "mix/Backup.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "base/ShipTables.h"
#include "mix/SaveSteps.h"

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

// The names the saves write into a game's graphics folder; nothing else is ever restored or
// removed, whatever a manifest says.
bool IsGameShipFile(const QString& name) {
    for (const QString& extension : {QStringLiteral(".bm2"), QStringLiteral(".bmp")}) {
        if (name.compare(QStringLiteral("ships") + extension, Qt::CaseInsensitive) == 0)
            return true;
        for (const QString& roll : kRollNames)
            if (name.compare(roll + extension, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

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

// Creates a folder and the folders above it, up to one that exists.
void MakeFolders(const FileSystem& fs, const QString& path) {
    if (fs.FolderExists(path)) return;
    const QString parent = QFileInfo(path).path();
    if (parent != path) MakeFolders(fs, parent);
    fs.CreateFolder(path);
}

}  // namespace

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

std::vector<StagedFile> StageBackup(AppState& app, const QStringList& targets,
                                    const WriteStep* step) {
    const FileSystem& fs = app.fs();
    const QString folder = BackupFolder(app);
    Manifest manifest = ReadManifest(folder);
    std::vector<SaveOutput> copies;
    bool grown = false;
    for (const QString& target : targets) {
        const QString resolved = FileSystem::Resolve(target);
        const QString name = QFileInfo(resolved).fileName();
        if (manifest.count(name.toCaseFolded())) continue;
        grown = true;
        const bool had = fs.FileExists(resolved);
        manifest[name.toCaseFolded()] = {name, had};
        if (had) copies.push_back({JoinPath(folder, name), ReadWholeFile(resolved)});
    }
    std::vector<StagedFile> staged;
    if (!grown) return staged;
    MakeFolders(fs, folder);
    // The copies go first, so the manifest never names a copy that is not there.
    copies.push_back({JoinPath(folder, kManifest), ManifestBytes(app, manifest)});
    StageOutputs(copies, staged, step);
    return staged;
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
                const QString folder = BackupFolder(app);
                const QString graphics = GraphicsFolder(app);
                std::vector<SaveOutput> outputs;
                QStringList created;
                for (const auto& [key, entry] : ReadManifest(folder)) {
                    const QString target = JoinPath(graphics, entry.name);
                    if (entry.had)
                        outputs.push_back({target, ReadWholeFile(JoinPath(folder, entry.name))});
                    else
                        created.push_back(target);
                }
                // What ended runs left there goes before the folder is written again.
                RemoveLeftoversIn(graphics, app.programDir);
                std::vector<StagedFile> staged;
                StageOutputs(outputs, staged, step);
                CommitAll(staged);
                for (const QString& target : created) {
                    const QString resolved = FileSystem::Resolve(target);
                    const QFileInfo info(resolved);
                    if (!info.isFile() || info.isSymLink()) continue;
                    std::error_code ec;
                    if (!std::filesystem::remove(ToFsPath(resolved), ec) && ec)
                        RaiseFor(err::PathFileAccess, resolved, ec.value());
                }
                ShowGameAfterWriting(m, busy);
                m.lblStatus.caption = QStringLiteral("Restored the game's own ships into ") +
                                      DisplayPath(app.ContinuumDir);
            });
}

void UpdateRestoreMenu(MainState& m) {
    m.mnuRestore.enabled = HasBackup(m.app);
}

}  // namespace vx
