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

SetPictures::SetPictures(const FileSystem& fs, ReadAheadSet readAhead)
    : fs_(fs), folder_(readAhead.folder), readAhead_(std::move(readAhead)) {}

const FolderFiles& SetPictures::files() {
    if (!files_) files_ = std::make_unique<FolderFiles>(folder_);
    return *files_;
}

std::optional<QSize> SetPictures::measure(const QString& base, QLatin1StringView extension) {
    if (!index_) {
        triedBase_ = base;
        triedExtension_ = extension;
        try {
            // A name measured ahead is used once: a second look reads the file again.
            if (extension == QLatin1StringView(".bm2")) {
                if (const std::optional<ReadAheadFile> ahead = readAhead_.take(base)) {
                    if (ahead->error != 0) Raise(ahead->error);
                    return ahead->size;
                }
            }
            return PictureSize(files(), base + extension);
        } catch (const Error& e) {
            if (e.number() != err::FileNotFound) throw;
        }
        index_ = fs_.Index(folder_);
    }
    QString path = index_->file(base + extension);
    if (path.isEmpty()) return std::nullopt;
    triedPath_ = std::move(path);
    // The index gives the name as spelled on disk, which the open folder takes as it is.
    qsizetype start = triedPath_.size();
    while (start > 0 && !IsPathSeparator(triedPath_[start - 1])) --start;
    return PictureSize(files(), triedPath_.mid(start));
}

QString SetPictures::lastTried() const {
    if (!triedPath_.isEmpty()) return triedPath_;
    if (triedBase_.isEmpty()) return {};
    return JoinPath(folder_, triedBase_ + triedExtension_);
}

std::optional<QSize> SetPictures::size(const QString& base) {
    std::optional<QSize> found = measure(base, QLatin1StringView(".bm2"));
    return found ? found : measure(base, QLatin1StringView(".bmp"));
}

std::optional<SetPictures::Found> SetPictures::find(const QString& base) {
    const std::optional<QSize> found = size(base);
    if (!found) return std::nullopt;
    return Found{lastTried(), *found};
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
bool CheckSetFiles(MainState& m, const QString& setName, SetPictures& pictures, bool& spoke) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    auto find = [&](const QString& base) { return pictures.size(base); };

    const std::optional<QSize> sheetSize = find(QStringLiteral("ships"));
    if (!sheetSize) {
        spoke = true;
        shell.msgBox(QStringLiteral("No Ships file found for ") + setName);
        return false;
    }
    if (!IsShipSheetSize(sheetSize->width(), sheetSize->height())) {
        spoke = true;
        shell.msgBox(QStringLiteral("Invalid Ships file X/Y for ") + setName);
        return false;
    }

    for (int s = 0; s < kShipCount; ++s) {
        const QString& roll = app.RollNames[static_cast<size_t>(s)];
        std::optional<QSize> rollSize = find(roll);
        if (!rollSize) {
            spoke = true;
            shell.msgBox(QStringLiteral("No ") + roll + QStringLiteral(" found for ") + setName +
                         QStringLiteral(" [CheckDir]"));
            if (!GenerateRoll(m, s, setName)) return false;
            rollSize =
                PictureSize(JoinPath(SetFolder(app, setName), roll + QStringLiteral(".bmp")));
        }
        if (!IsRollSheetSize(rollSize->width(), rollSize->height())) {
            spoke = true;
            shell.msgBox(QStringLiteral("Invalid ") + roll + QStringLiteral(" File X/Y for ") +
                         setName);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckDir(MainState& m, const QString& setName) {
    bool spoke = false;
    return CheckDir(m, setName, ReadAheadSet{}, spoke);
}

bool CheckDir(MainState& m, const QString& setName, ReadAheadSet readAhead, bool& spoke) {
    bool valid = false;
    const bool checked = Guarded(
        m.app.shell, QStringLiteral("Error Checking Continuum Dir. CheckDir() :"),
        AfterFailure::GoOn,
        [&] {
            // Sets mostly name their files the way the game does, so each name is first
            // measured as spelled; once one is missing so, one listing of the folder answers
            // the rest.
            if (readAhead.folder.isEmpty()) readAhead.folder = SetFolder(m.app, setName);
            SetPictures pictures(m.app.fs(), std::move(readAhead));
            valid = CheckSetFiles(m, setName, pictures, spoke);
        },
        [&] { return InBrackets(setName); });
    if (!checked) spoke = true;
    return valid;
}

}  // namespace vx
