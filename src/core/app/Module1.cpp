/*
 * Keeps the game directory in step between AppState and the settings file. Checkini is the way in:
 * a missing file is first created from the current ContinuumDir and then read back like an
 * existing one. Write errors of type Error and failed reads end in a message box, not in an
 * exception for the caller.
 */
#include "app/Module1.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Shell.h"

#include <QFile>
#include <QFileInfo>

namespace vx {
namespace {

QByteArray SettingsBytes(const AppState& app) {
    return app.ContinuumDir.toLocal8Bit() + QByteArrayLiteral("\r\n");
}

}  // namespace

QString SettingsPath(const AppState& app) {
    return app.programPath(QStringLiteral("zVantorix.ini"));
}

void Checkini(AppState& app) {
    const QString path = FileSystem::Resolve(SettingsPath(app));
    if (!QFileInfo(path).exists()) {
        CreateINI(app);
        GetiniData(app);
        return;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        app.shell.msgBox(QStringLiteral("ini read error- Checkini"));
        return;
    }
    probe.close();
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
    QFile file(FileSystem::Resolve(SettingsPath(app)));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    // An empty file counts as unreadable; either way ContinuumDir keeps its earlier value.
    if (!file.isOpen() || bytes.isEmpty()) {
        app.shell.msgBox(QStringLiteral("Error in GetiniData"));
        return;
    }
    // The first line: up to the first carriage return, or line feed for a file saved by a
    // Linux editor, which ends its lines with a line feed alone.
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    // The line end is left out, so what SettingsBytes wrote comes back without its "\r\n". A file
    // that starts with a line end gives an empty directory.
    app.ContinuumDir = QString::fromLocal8Bit(bytes.left(end));
}

void WriteNewini(AppState& app) {
    try {
        WriteFileAtomically(SettingsPath(app), SettingsBytes(app));
    } catch (const Error& e) {
        app.shell.msgBox(QStringLiteral("Error in WriteNewini"));
        app.shell.msgBox(QString::number(e.number()) + e.description());
    }
}

}  // namespace vx
