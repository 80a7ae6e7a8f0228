#include "collection/CheckDir.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <optional>

namespace vx {
namespace {

QString InBrackets(const QString& name) {
    return QStringLiteral(" [") + name + u']';
}

}  // namespace

bool GenerateRoll(MainState& m, int ship, const QString& setName) {
    AppState& app = m.app;
    return Guarded(
        app.shell, QStringLiteral("Error Generating Roll file. GenerateRoll() :"),
        AfterFailure::GoOn,
        [&] {
            const QImage sheet = LoadSetSheet(app, setName);
            WriteFileAtomically(SetRollBase(app, setName, ship) + QStringLiteral(".bmp"),
                                EncodeBitmap(FlatRoll(sheet, ship)));
        },
        InBrackets(setName));
}

namespace {

// The checks of CheckDir: true when the set has a sheet and eight rolls of the right sizes
// (missing rolls generated); false after a message naming what is wrong.
bool CheckSetFiles(MainState& m, const QString& stDirName) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    const FileSystem& fs = app.fs();
    const QString folder = SetFolder(app, stDirName);
    // Sets mostly name their files the way the game does, so each name is first measured
    // as spelled: one open per file, which keeps the scan of a large collection close to
    // the cost of opening its files. Once a name is missing so, one listing of the folder
    // answers the remaining look-ups, whatever the letter case on disk.
    std::optional<FileSystem::FolderIndex> index;
    auto measure = [&](const QString& name) -> std::optional<QSize> {
        if (!index) {
            try {
                return PictureSize(JoinPath(folder, name));
            } catch (const Error& e) {
                if (e.number() != err::FileNotFound) throw;
            }
            index = fs.Index(folder);
        }
        const QString path = index->file(name);
        if (path.isEmpty()) return std::nullopt;
        return PictureSize(path);
    };
    // The size of the first of base.bm2 and base.bmp that is a file; nothing when neither is.
    auto find = [&](const QString& base) {
        const std::optional<QSize> size = measure(base + QStringLiteral(".bm2"));
        return size ? size : measure(base + QStringLiteral(".bmp"));
    };

    const std::optional<QSize> sheetSize = find(QStringLiteral("ships"));
    if (!sheetSize) {
        shell.msgBox(QStringLiteral("No Ships file found for ") + stDirName);
        return false;
    }
    if (!IsShipSheetSize(sheetSize->width(), sheetSize->height())) {
        shell.msgBox(QStringLiteral("Invalid Ships file X/Y for ") + stDirName);
        return false;
    }

    for (int s = 0; s < kShipCount; ++s) {
        const QString& roll = app.RollNames[static_cast<size_t>(s)];
        std::optional<QSize> rollSize = find(roll);
        if (!rollSize) {
            shell.msgBox(QStringLiteral("No ") + roll + QStringLiteral(" found for ") + stDirName +
                         QStringLiteral(" [CheckDir]"));
            if (!GenerateRoll(m, s, stDirName)) return false;
            rollSize = PictureSize(JoinPath(folder, roll + QStringLiteral(".bmp")));
        }
        if (!IsRollSheetSize(rollSize->width(), rollSize->height())) {
            shell.msgBox(QStringLiteral("Invalid ") + roll + QStringLiteral(" File X/Y for ") +
                         stDirName);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckDir(MainState& m, const QString& stDirName) {
    bool valid = false;
    Guarded(
        m.app.shell, QStringLiteral("Error Checking Continuum Dir. CheckDir() :"),
        AfterFailure::GoOn, [&] { valid = CheckSetFiles(m, stDirName); }, InBrackets(stDirName));
    return valid;
}

}  // namespace vx
