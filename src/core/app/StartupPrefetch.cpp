#include "app/StartupPrefetch.h"

#include "app/SettingsFile.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"
#include "ships/DisplayCurrent.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace vx {

QString ProgramFolderBeforeToolkit() {
#ifdef __linux__
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return QFileInfo(FromFsName(exe)).path();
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
