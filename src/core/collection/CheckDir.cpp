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

SetPictures::SetPictures(const FileSystem& fs, QString folder, ReadAheadSet readAhead)
    : fs_(fs),
      folder_(std::move(folder)),
      files_(std::move(readAhead.folder)),
      readAhead_(std::move(readAhead.files)) {
    if (!files_) files_ = std::make_unique<FolderFiles>(folder_);
}

QSize SetPictures::measureFile(const QString& name) {
    const auto ahead = readAhead_.constFind(name);
    if (ahead == readAhead_.cend()) return PictureSize(*files_, name);
    // Used once: a second look at the name reads the file again, as it would have.
    const ReadAheadFile file = *ahead;
    readAhead_.erase(ahead);
    if (file.error != 0) Raise(file.error);
    return PictureSize(*files_, name, &file.start);
}

std::optional<SetPictures::Found> SetPictures::measure(const QString& name) {
    if (!index_) {
        tried_ = JoinPath(folder_, name);
        try {
            return Found{tried_, measureFile(name)};
        } catch (const Error& e) {
            if (e.number() != err::FileNotFound) throw;
        }
        index_ = fs_.Index(folder_);
    }
    const QString path = index_->file(name);
    if (path.isEmpty()) return std::nullopt;
    tried_ = path;
    // The index gives the name as spelled on disk, which the open folder takes as it is.
    qsizetype start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return Found{path, PictureSize(*files_, path.mid(start))};
}

std::optional<SetPictures::Found> SetPictures::find(const QString& base) {
    std::optional<Found> found = measure(base + QStringLiteral(".bm2"));
    return found ? found : measure(base + QStringLiteral(".bmp"));
}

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
bool CheckSetFiles(MainState& m, const QString& stDirName, SetPictures& pictures, bool& spoke) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    const QString folder = SetFolder(app, stDirName);
    auto find = [&](const QString& base) -> std::optional<QSize> {
        const std::optional<SetPictures::Found> found = pictures.find(base);
        if (!found) return std::nullopt;
        return found->size;
    };

    const std::optional<QSize> sheetSize = find(QStringLiteral("ships"));
    if (!sheetSize) {
        spoke = true;
        shell.msgBox(QStringLiteral("No Ships file found for ") + stDirName);
        return false;
    }
    if (!IsShipSheetSize(sheetSize->width(), sheetSize->height())) {
        spoke = true;
        shell.msgBox(QStringLiteral("Invalid Ships file X/Y for ") + stDirName);
        return false;
    }

    for (int s = 0; s < kShipCount; ++s) {
        const QString& roll = app.RollNames[static_cast<size_t>(s)];
        std::optional<QSize> rollSize = find(roll);
        if (!rollSize) {
            spoke = true;
            shell.msgBox(QStringLiteral("No ") + roll + QStringLiteral(" found for ") + stDirName +
                         QStringLiteral(" [CheckDir]"));
            if (!GenerateRoll(m, s, stDirName)) return false;
            rollSize = PictureSize(JoinPath(folder, roll + QStringLiteral(".bmp")));
        }
        if (!IsRollSheetSize(rollSize->width(), rollSize->height())) {
            spoke = true;
            shell.msgBox(QStringLiteral("Invalid ") + roll + QStringLiteral(" File X/Y for ") +
                         stDirName);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckDir(MainState& m, const QString& stDirName) {
    bool spoke = false;
    return CheckDir(m, stDirName, ReadAheadSet{}, spoke);
}

bool CheckDir(MainState& m, const QString& stDirName, ReadAheadSet readAhead, bool& spoke) {
    bool valid = false;
    const bool checked = Guarded(
        m.app.shell, QStringLiteral("Error Checking Continuum Dir. CheckDir() :"),
        AfterFailure::GoOn,
        [&] {
            // Sets mostly name their files the way the game does, so each name is first
            // measured as spelled; once one is missing so, one listing of the folder answers
            // the rest.
            SetPictures pictures(m.app.fs(), SetFolder(m.app, stDirName), std::move(readAhead));
            valid = CheckSetFiles(m, stDirName, pictures, spoke);
        },
        InBrackets(stDirName));
    if (!checked) spoke = true;
    return valid;
}

}  // namespace vx
