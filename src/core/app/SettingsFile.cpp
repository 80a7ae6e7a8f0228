#include "app/SettingsFile.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Shell.h"

#include <QFileInfo>

namespace vx {
namespace {

constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;
const QString kSettingsName = QStringLiteral("zVantorix.ini");

QByteArray SettingsBytes(const AppState& app) {
    return app.ContinuumDir.toLocal8Bit() + QByteArrayLiteral("\r\n");
}

}  // namespace

QString SettingsPath(const QString& programDir) {
    return JoinPath(programDir, kSettingsName);
}

QString SettingsPath(const AppState& app) {
    return SettingsPath(app.programDir);
}

QByteArray ReadSettings(const QString& programDir) {
    // The first line is all that is read; a megabyte holds any path.
    return ReadRegularFile(SettingsPath(programDir), kMaxSettingsBytes).bytes;
}

void Checkini(AppState& app) {
    const QString path = FileSystem::Resolve(SettingsPath(app));
    if (!QFileInfo(path).exists()) {
        CreateINI(app);
        GetiniData(app);
        return;
    }
    // Opened only as a regular file and without blocking: a named pipe or a device under the
    // settings file's name is a read error, never a hang at start-up.
    try {
        (void)ReadRegularFile(path, 0);
    } catch (const Error&) {
        app.shell.msgBox(QStringLiteral("ini read error- Checkini"));
        return;
    }
    GetiniData(app);
}

void CreateINI(AppState& app) {
    try {
        WriteFileAtomically(SettingsPath(app), SettingsBytes(app));
    } catch (const Error&) {
        app.shell.msgBox(QStringLiteral("Error in CreateINI"));
    }
}

void GetiniData(AppState& app) {
    QByteArray bytes;
    try {
        bytes = ReadSettings(app.programDir);
    } catch (const Error&) {
    }
    if (bytes.isEmpty()) {
        app.shell.msgBox(QStringLiteral("Error in GetiniData"));
        return;
    }
    app.ContinuumDir = GameDirFromSettings(bytes);
}

QString GameDirFromSettings(const QByteArray& bytes) {
    // Up to the first carriage return, or line feed for a file saved by a Linux editor, which
    // ends its lines with a line feed alone.
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    return QString::fromLocal8Bit(bytes.left(end));
}

void WriteNewini(AppState& app) {
    try {
        WriteFileAtomically(SettingsPath(app), SettingsBytes(app));
    } catch (const Error& e) {
        app.shell.msgBox(QStringLiteral("Error in WriteNewini"));
        // The number and the words apart, as the player reads them: "61 Disk full".
        app.shell.msgBox(QString::number(e.number()) + u' ' + e.description());
    }
}

}  // namespace vx
