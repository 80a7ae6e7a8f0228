/*
 * Decides whether a ship set may be used, by measuring its sheet and then its rolls, and writes
 * flat rolls for missing ones on the way. CheckDir hands a SetPictures to CheckSetFiles and folds
 * the reasons it collects into one line for the set. SetPictures tries names as spelled until one
 * is not found, then answers from a single folder listing. It also remembers the name it last
 * tried, which CheckDir puts into the message when a read throws.
 */
#include "collection/CheckDir.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/Leftovers.h"
#include "base/Pictures.h"
#include "collection/LoadCollection.h"
#include "ships/ShipGraphics.h"

#include <optional>

namespace vx {
// Members are initialised in the order they are declared, so folder_ has to be declared ahead of
// readAhead_: it copies the folder name before the move takes it.
SetPictures::SetPictures(const FileSystem& fs, ReadAheadSet readAhead)
    : fs_(fs), folder_(readAhead.folder), readAhead_(std::move(readAhead)) {}

// Created on first need and then kept, so a set whose pictures were all measured ahead never gets
// here.
const FolderFiles& SetPictures::files() {
    if (!files_) files_ = std::make_unique<FolderFiles>(folder_);
    return *files_;
}

// Empty means that the listing has no such file. A file that is there but can't be read throws
// instead, so callers can tell missing from damaged.
std::optional<QSize> SetPictures::measure(const QString& base, QLatin1StringView extension) {
    if (!index_) {
        triedBase_ = base;
        triedExtension_ = extension;
        try {
            // A name measured ahead is used once: a second look reads the file again.
            if (extension == QLatin1StringView(".bm2")) {
                if (const std::optional<ReadAheadFile> ahead = readAhead_.take(base)) {
                    // Raised inside the try, so a file that reading ahead did not find goes on to
                    // the listing, like one not found here.
                    if (ahead->error != 0) Raise(ahead->error);
                    return ahead->size;
                }
            }
            return PictureSize(files(), base + extension);
        } catch (const Error& e) {
            if (e.number() != err::FileNotFound) throw;
        }
        // From here on exact spellings are no longer tried. With only ships.bmp present, the miss
        // on ships.bm2 makes the listing, and both names are then looked up in it.
        index_ = fs_.Index(folder_);
    }
    QString path = index_->file(base + extension);
    if (path.isEmpty()) return std::nullopt;
    // Set before the file is read, so that lastTried names it if the read throws.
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

// The .bm2 file wins over a .bmp of the same name. A damaged .bm2 throws, so the .bmp does not
// stand in for it.
std::optional<QSize> SetPictures::size(const QString& base) {
    std::optional<QSize> found = measure(base, QLatin1StringView(".bm2"));
    return found ? found : measure(base, QLatin1StringView(".bmp"));
}

std::optional<SetPictures::Found> SetPictures::find(const QString& base) {
    const std::optional<QSize> found = size(base);
    if (!found) return std::nullopt;
    return Found{lastTried(), *found};
}

QString FailureWords(const Error& error) {
    QString words =
        error.description().isEmpty() ? StandardDescription(error.number()) : error.description();
    if (!words.isEmpty()) words[0] = words[0].toLower();
    return words;
}

// The sheet is decoded first, so a sheet that fails to load leaves the folder untouched. Only an
// Error becomes `failure`; other exceptions pass through.
bool GenerateRoll(MainState& m, int ship, const QString& setName, QString& failure) {
    AppState& app = m.app;
    try {
        const QImage sheet = LoadSetSheet(app, setName);
        // A run killed while writing a roll here left its temporary file.
        RemoveLeftoversIn(SetFolder(app, setName), app.programDir);
        WriteFileAtomically(SetRollBase(app, setName, ship) + QStringLiteral(".bmp"),
                            EncodeBitmap(FlatRoll(sheet, ship)));
        return true;
    } catch (const Error& e) {
        failure = FailureWords(e);
        return false;
    }
}

// Expects at least one name. Two names a and b give "rolls missing: flat rolls were written (a,
// b)".
QString FlatRollsWritten(const QStringList& rolls) {
    if (rolls.size() == kShipCount)
        return QStringLiteral("no rolls: flat rolls were written for all eight ships");
    return rolls.size() == 1
               ? QStringLiteral("roll missing: a flat roll was written (") + rolls.front() + u')'
               : QStringLiteral("rolls missing: flat rolls were written (") +
                     rolls.join(QStringLiteral(", ")) + u')';
}

namespace {

QString SizeText(const QSize& size) {
    return QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height());
}

QString FileNameIn(const QString& path) {
    qsizetype start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return path.mid(start);
}

// The checks of CheckDir: true when the set has a sheet and eight rolls of the right sizes
// (missing rolls generated). What was wrong or mended goes to `reasons`.
bool CheckSetFiles(MainState& m, const QString& setName, SetPictures& pictures,
                   QStringList& reasons) {
    AppState& app = m.app;
    auto find = [&](const QString& base) { return pictures.size(base); };

    // The sheet comes before the rolls because flat rolls are made from it: a missing or wrongly
    // sized one refuses the set before anything is written.
    const std::optional<QSize> sheetSize = find(QStringLiteral("ships"));
    if (!sheetSize) {
        reasons.push_back(QStringLiteral("no ships picture (ships.bm2 or ships.bmp)"));
        return false;
    }
    if (!IsShipSheetSize(sheetSize->width(), sheetSize->height())) {
        reasons.push_back(QStringLiteral("ships picture ") + SizeText(*sheetSize) +
                          QStringLiteral(", needs 360 x 1152"));
        return false;
    }

    QStringList written;  // the rolls that were missing, written flat
    // Called on each return from here on, so rolls already written are told even when a later roll
    // refuses the set.
    auto tellWritten = [&] {
        if (!written.isEmpty()) reasons.push_back(FlatRollsWritten(written));
    };
    for (int s = 0; s < kShipCount; ++s) {
        const QString& roll = app.RollNames[static_cast<size_t>(s)];
        std::optional<QSize> rollSize = find(roll);
        if (!rollSize) {
            QString failure;
            if (!GenerateRoll(m, s, setName, failure)) {
                tellWritten();
                reasons.push_back(QStringLiteral("roll missing (") + roll +
                                  QStringLiteral("), and a flat roll could not be written: ") +
                                  failure);
                return false;
            }
            written.push_back(roll);
            // Measured by its path, not through `pictures`, whose listing was made before this
            // file existed.
            rollSize =
                PictureSize(JoinPath(SetFolder(app, setName), roll + QStringLiteral(".bmp")));
        }
        if (!IsRollSheetSize(rollSize->width(), rollSize->height())) {
            tellWritten();
            reasons.push_back(roll + QStringLiteral(" picture ") + SizeText(*rollSize) +
                              QStringLiteral(", needs 360 x 1440"));
            return false;
        }
    }
    tellWritten();
    return true;
}

}  // namespace

bool CheckDir(MainState& m, const QString& setName) {
    QStringList problems;
    const bool valid = CheckDir(m, setName, ReadAheadSet{}, problems);
    TellSetProblems(m, problems);
    return valid;
}

bool CheckDir(MainState& m, const QString& setName, QStringList& problems) {
    return CheckDir(m, setName, ReadAheadSet{}, problems);
}

// Appends at most one line to `problems` and leaves earlier ones, so one list can serve many sets.
// A line does not mean refusal: a set mended with flat rolls returns true and still adds one.
bool CheckDir(MainState& m, const QString& setName, ReadAheadSet readAhead, QStringList& problems) {
    // Sets mostly name their files the way the game does, so each name is first measured as
    // spelled; once one is missing so, one listing of the folder answers the rest.
    if (readAhead.folder.isEmpty()) readAhead.folder = SetFolder(m.app, setName);
    SetPictures pictures(m.app.fs(), std::move(readAhead));
    QStringList reasons;
    bool valid = false;
    try {
        valid = CheckSetFiles(m, setName, pictures, reasons);
    } catch (const Error& e) {
        // A picture that cannot be read refuses the set: the line names the file.
        const QString file = FileNameIn(pictures.lastTried());
        const QString what = e.number() == err::InvalidPicture
                                 ? QStringLiteral("damaged or truncated picture")
                                 : QStringLiteral("cannot be read: ") + FailureWords(e);
        reasons.push_back(file.isEmpty() ? what : file + QStringLiteral(": ") + what);
        valid = false;
    }
    if (!reasons.isEmpty())
        problems.push_back(setName + QStringLiteral(": ") + reasons.join(QStringLiteral("; ")));
    return valid;
}

}  // namespace vx
