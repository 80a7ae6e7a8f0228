#include "app/StartupPrefetch.h"

#include "app/SettingsFile.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"
#include "base/WindowsApi.h"
#include "ships/DisplayCurrent.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace vx {

QString ProgramFolderBeforeToolkit() {
#if defined(__linux__)
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return QFileInfo(FromFsName(exe)).path();
#elif defined(_WIN32)
    // The module's own path, made canonical as the toolkit makes it (each name in its
    // spelling on disk, "/" between them).
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (length == 0) return {};
        if (length < exe.size()) {
            exe.resize(length);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const QFileInfo info(QDir::fromNativeSeparators(QString::fromStdWString(exe)));
    return info.exists() ? QFileInfo(info.canonicalFilePath()).path() : QString();
#else
    return {};
#endif
}

StartupPrefetch::StartupPrefetch(QString programDir)
    : programDir_(std::move(programDir)),
      sheetReader_(programDir_.isEmpty() ? WorkerThread() : WorkerThread([this] { readSheet(); })),
      collectionReader_(programDir_.isEmpty() ? WorkerThread()
                                              : WorkerThread([this] { readCollection(); })) {}

void StartupPrefetch::readSheet() {
    try {
        // No settings file, an empty game directory or no sheet there: start-up shows none.
        const QString game = GameDirFromSettings(ReadSettings(programDir_));
        if (game.isEmpty()) return;
        StampedPicture sheet;
        sheet.path = GameSheetPath(FileSystem(), game);
        if (sheet.path.isEmpty()) return;
        // The stamp comes first: a file changed while it is read then no longer has it.
        sheet.stamp = StampOf(sheet.path);
        sheet.picture = LoadPicture(sheet.path);
        sheet_ = std::move(sheet);
    } catch (...) {
        // Left out: DisplayCurrent reads the sheet, with its messages.
    }
}

void StartupPrefetch::readCollection() {
    try {
        collection_ = ReadCollectionAhead(programDir_, kRollNames, &stop_);
    } catch (...) {
        // Nothing read ahead: the scan reads everything itself.
    }
}

std::optional<StampedPicture> StartupPrefetch::takeSheet() {
    sheetReader_.wait();
    return std::exchange(sheet_, std::nullopt);
}

std::optional<CollectionReadAhead> StartupPrefetch::takeCollection() {
    stop_ = true;
    collectionReader_.wait();
    return std::exchange(collection_, std::nullopt);
}

}  // namespace vx
