#include "collection/AddSets.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Leftovers.h"
#include "base/Pictures.h"
#include "base/StagingFolder.h"
#include "collection/CheckDir.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "collection/SetSources.h"
#include "ships/SetNames.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace vx {
namespace {

const QString kChooserTitle = QStringLiteral("Add Ship Set");
const QString kGuardPrefix = QStringLiteral("Error Adding Ship Set. AddSets() :");
// Each part of the summary box lists at least this many of its names before the others
// take the rest of the box.
constexpr int kSummaryShare = 5;
// A set's own work (checks, syncs, its rename) counts as this many bytes in the progress,
// half when it is staged and half when it is placed.
constexpr std::int64_t kSetWork = 64 * 1024;

QString FileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// The name a set at the top of an archive gets: the archive's name without its extensions
// ("Cool Ships.tar.gz" gives "Cool Ships").
QString ArchiveBaseName(const QString& fileName) {
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0) base.truncate(dot);
    if (base.endsWith(QStringLiteral(".tar"), Qt::CaseInsensitive) && base.size() > 4) base.chop(4);
    return base;
}

// One set found in a source, on its way into the collection.
struct PendingSet {
    QString candidate;    // the name it would get: its folder's, or the source's
    QString source;       // the file or folder it came from (its name only)
    StagingFolder stage;  // its hidden folder inside Shipsets, once a file was written
    QString refusal;      // why it cannot be added; empty while it can
    bool hasSheet = false;
    QSet<QString> listed;          // the names of its files, as the listing found them
    QSet<QString> arrived;         // those read (or refused) so far
    std::int64_t listedBytes = 0;  // what its files will write, as far as the source says
    unsigned rollsListed = 0;      // a bit for each ship whose roll it has
    QSize sheetBm2, sheetBmp;      // the ships pictures' sizes, as listed
    bool oversized = false;        // a file listed as larger than kMaxSetFileBytes
    bool finished = false;         // checked, mended and synced (or refused)
    QString mended;                // what was mended while staging, for the problems window
    QString addedAs;               // its name in the collection once renamed into place

    // Whether the sheet the scan would use (".bm2" before ".bmp") has a sheet's size, as
    // listed; a set without is refused.
    bool sheetFits() const {
        const QSize sheet = listed.contains(QStringLiteral("ships.bm2")) ? sheetBm2 : sheetBmp;
        return IsShipSheetSize(sheet.width(), sheet.height());
    }
    // The flat rolls it will get: none when it is refused for its sheet.
    int flatRolls() const { return sheetFits() ? kShipCount - std::popcount(rollsListed) : 0; }
    // Whether the listing leaves it a chance to be added; its rolls and the decoding of its
    // pictures are checked once it is staged.
    bool mayBeAdded() const { return hasSheet && sheetFits() && !oversized; }
};

// One source of the add, as its listing found it.
struct SourcePlan {
    QString path;
    QString name;  // its file name, or a drive's path
    bool isFolder = false;
    bool refused = false;
    std::int64_t readBytes = 0;     // what reading it reads: the archive, or the listed files
    std::vector<SourceFile> files;  // a folder's files, for reading them
    size_t firstSet = 0;
    size_t endSet = 0;
    QHash<QString, size_t> setsByFolder;  // case-folded folder path -> index in the add's sets
};

// The progress dialog of one add and the add's work in bytes: the sources read (twice for an
// archive, whose listing reads it too), a share for each set, the flat rolls written. The bar
// never moves back, though the total grows once the listing has found the sets.
class AddProgress {
public:
    explicit AddProgress(Shell& shell) : shell_(shell) {}

    bool isOpen() const { return dialog_ != nullptr; }
    void open(std::int64_t total) {
        total_ = std::max<std::int64_t>(total, 1);
        dialog_ = shell_.openProgress(kChooserTitle, QStringLiteral("Adding ship sets..."),
                                      kProgressSteps);
    }
    void setTotal(std::int64_t total) { total_ = std::max<std::int64_t>(total, 1); }
    void close() { dialog_.reset(); }

    // Work finished for good, and the position inside the source being read.
    void add(std::int64_t bytes) { done_ += bytes; }
    void at(std::int64_t bytes) { at_ = bytes; }
    void endSource(std::int64_t bytes) {
        done_ += bytes;
        at_ = 0;
    }

    // Moves the bar and lets events run; false once the player pressed Cancel.
    bool tick() {
        if (!dialog_) return true;
        const std::int64_t value =
            std::min<std::int64_t>(kProgressSteps, (done_ + at_) * kProgressSteps / total_);
        shown_ = std::max(shown_, static_cast<int>(value));
        dialog_->setValue(shown_);
        return !dialog_->wasCancelled();
    }
    void finish() {
        if (dialog_) dialog_->setValue(kProgressSteps);
    }

private:
    Shell& shell_;
    std::unique_ptr<Progress> dialog_;
    std::int64_t total_ = 1;
    std::int64_t done_ = 0;
    std::int64_t at_ = 0;
    int shown_ = 0;
};

// One add, from listing the sources to the summary. Hidden folders that were not renamed
// into place are removed when it ends, however it ends.
class AddRun : public SetFileSink {
public:
    AddRun(MainState& main, const MayDropMix& mayDropMix)
        : m(main),
          app(main.app),
          shell(main.app.shell),
          mayDropMix_(mayDropMix),
          progress(main.app.shell) {}
    ~AddRun() override {
        for (PendingSet& set : sets)
            if (set.addedAs.isEmpty()) dropStage(set);
    }
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

    enum class Ending { Done, Cancelled, TooLarge };
    Ending run(const QStringList& sources);

    QStringList added;
    QStringList refusals;
    QStringList leftOut;
    QStringList mended;  // "Name: reason" of the added sets whose rolls were written
    // What the add would have written, when that was too much, and how many sets.
    std::int64_t tooLarge = 0;
    int tooLargeSets = 0;
    // The sources that hold sets, as the messages name them: "[a.zip], [Folder]".
    QString sourceNames;

    void closeProgress() { progress.close(); }

private:
    // SetFileSink, for the source being listed or read.
    void list(const SourceFile& file) override;
    void leaveOut(const QString& found, const QString& reason) override;
    void take(const SourceFile& file, const QByteArray& bytes) override;
    void refuse(const SourceFile& file, const QString& reason) override;
    bool keepGoing(std::int64_t bytesRead) override;

    // Moves the bar and lets events run; false from the player's Cancel on.
    bool tick() {
        cancelled = cancelled || !progress.tick();
        return !cancelled;
    }
    PendingSet& setFor(const QString& folder);
    PendingSet* listedSet(const SourceFile& file);
    void dropStage(PendingSet& set) noexcept;
    void refuseSource(SourcePlan& plan, const QString& reason);
    std::optional<bool> endedBy(SourcePlan& plan, const SourceOutcome& outcome);
    bool listSource(SourcePlan& plan);
    bool readSource(SourcePlan& plan);
    bool finish(PendingSet& set);
    QString checkStaged(const QString& stage, std::vector<int>& missing);
    void place(PendingSet& set);
    bool placeAll();
    void takeBack() noexcept;
    bool mayDropPendingMix();

    MainState& m;
    AppState& app;
    Shell& shell;
    const MayDropMix& mayDropMix_;
    AddProgress progress;
    bool cancelled = false;
    std::int64_t writing = 0;  // what the add is to write, counted as it is read
    int setsListed = 0;
    std::int64_t archiveBytes = 0;  // of all the sources that are archives
    QString collectionDir;
    QSet<QString> taken;          // case-folded names of the entries in the collection's folder
    std::deque<PendingSet> sets;  // stable references while sets are added
    std::vector<SourcePlan> plans;

    // The source being listed or read.
    SourcePlan* current = nullptr;
    QString topName;
};

PendingSet& AddRun::setFor(const QString& folder) {
    const QString key = folder.toCaseFolded();
    QHash<QString, size_t>& setsByFolder = current->setsByFolder;
    if (auto it = setsByFolder.find(key); it != setsByFolder.end()) return sets[*it];
    PendingSet set;
    set.candidate = folder.isEmpty() ? topName : folder.section(u'/', -1);
    set.source = current->name;
    sets.push_back(std::move(set));
    setsByFolder.insert(key, sets.size() - 1);
    return sets.back();
}

void AddRun::dropStage(PendingSet& set) noexcept {
    set.stage.discard();
}

void AddRun::list(const SourceFile& file) {
    PendingSet& set = setFor(file.folder);
    if (set.listed.contains(file.name)) {
        // Names match in any letter case: the first file of a name is the set's.
        leaveOut(file.found, QStringLiteral("is a second %1 in its folder (names match in any "
                                            "letter case)")
                                 .arg(file.name));
        return;
    }
    set.listed.insert(file.name);
    if (file.name == u"ships.bm2") set.sheetBm2 = file.sheetSize;
    if (file.name == u"ships.bmp") set.sheetBmp = file.sheetSize;
    if (file.name.startsWith(QStringLiteral("ships.")) && !set.hasSheet) {
        set.hasSheet = true;
        // A listing that finds many sets goes on behind the progress dialog already.
        if (++setsListed == kProgressFromSets && !progress.isOpen())
            progress.open(2 * archiveBytes + setsListed * kSetWork);
    }
    for (int s = 0; s < kShipCount; ++s)
        if (file.name.startsWith(app.RollNames[static_cast<size_t>(s)].toLower() + u'.'))
            set.rollsListed |= 1u << s;
    if (file.size > 0 && file.size <= kMaxSetFileBytes) set.listedBytes += file.size;
    if (file.size > kMaxSetFileBytes) set.oversized = true;
}

void AddRun::leaveOut(const QString& found, const QString& reason) {
    leftOut.push_back(u'[' + current->name + QStringLiteral("]: ") + found + u' ' + reason);
}

// The set a file read belongs to, the first time that file arrives; nothing for a file of a
// folder that is no set, or one left out.
PendingSet* AddRun::listedSet(const SourceFile& file) {
    const auto it = current->setsByFolder.find(file.folder.toCaseFolded());
    if (it == current->setsByFolder.end()) return nullptr;
    PendingSet& set = sets[*it];
    if (!set.hasSheet || !set.listed.contains(file.name) || set.arrived.contains(file.name))
        return nullptr;
    set.arrived.insert(file.name);
    return &set;
}

void AddRun::take(const SourceFile& file, const QByteArray& bytes) {
    PendingSet* set = listedSet(file);
    if (!set || !set->refusal.isEmpty() || cancelled) return;
    // A source that does not declare its files' sizes is held to the cap as it is read.
    writing += bytes.size();
    if (writing > kMaxAddBytes) {
        tooLarge = writing;
        cancelled = true;
        return;
    }
    if (set->stage.isEmpty()) set->stage = StagingFolder(collectionDir, TransientKind::AddStage);
    WriteFileAtomically(JoinPath(set->stage.path(), file.name), bytes);
    if (set->arrived.size() == set->listed.size()) finish(*set);
}

void AddRun::refuse(const SourceFile& file, const QString& reason) {
    PendingSet* set = listedSet(file);
    if (!set) return;
    if (set->refusal.isEmpty()) set->refusal = file.name + u' ' + reason;
    dropStage(*set);
}

bool AddRun::keepGoing(std::int64_t bytesRead) {
    progress.at(bytesRead);
    return tick();
}

void AddRun::refuseSource(SourcePlan& plan, const QString& reason) {
    for (size_t i = plan.firstSet; i < sets.size(); ++i) {
        dropStage(sets[i]);
        sets[i].hasSheet = false;  // not reported one by one
    }
    plan.refused = true;
    refusals.push_back(u'[' + plan.name + QStringLiteral("]: ") + reason);
}

// What listing or reading a source that did not end Done means: false for a Cancel, which
// stops the add; true once the source is refused; nothing when it was Done.
std::optional<bool> AddRun::endedBy(SourcePlan& plan, const SourceOutcome& outcome) {
    auto withDetail = [&](const QString& text) {
        return outcome.detail.isEmpty() ? text
                                        : text + QStringLiteral(" (") + outcome.detail + u')';
    };
    using Kind = SourceOutcome::Kind;
    switch (outcome.kind) {
        case Kind::Cancelled:
            return false;
        case Kind::Unreadable:
            refuseSource(plan, withDetail(plan.isFolder ? QStringLiteral("cannot be read")
                                                        : QStringLiteral("is not an archive the "
                                                                         "program can read")));
            return true;
        case Kind::Damaged:
            refuseSource(plan, withDetail(QStringLiteral("is damaged")));
            return true;
        case Kind::TooLarge:
            refuseSource(plan, plan.isFolder
                                   ? QStringLiteral("holds more than 200 MB of ship pictures")
                                   : QStringLiteral("unpacks to more than 200 MB"));
            return true;
        case Kind::Done:
            break;
    }
    return std::nullopt;
}

// Lists one source's sets; false when the player cancelled.
bool AddRun::listSource(SourcePlan& plan) {
    const QFileInfo info(plan.path);
    plan.name = info.fileName().isEmpty() ? QDir(plan.path).dirName() : info.fileName();
    // A folder with no name of its own is the top of a drive: it is named by its path.
    const bool wholeDrive = plan.name.isEmpty();
    if (wholeDrive) plan.name = QDir::toNativeSeparators(plan.path);
    current = &plan;
    plan.firstSet = sets.size();

    SourceOutcome outcome;
    plan.isFolder = info.isDir();
    if (plan.isFolder && wholeDrive) {
        // Not searched: a set at its top would have no name to take, and the search would
        // read the whole drive, the collection's own sets among it.
        refuseSource(plan,
                     QStringLiteral("is a whole drive; choose the folder that holds the sets"));
    } else if (plan.isFolder) {
        topName = plan.name;
        outcome = ListSourceFolder(plan.path, app.RollNames, kTransientPrefix, *this, plan.files);
        for (const SourceFile& file : plan.files)
            plan.readBytes += std::max<std::int64_t>(file.size, 0);
    } else if (info.isFile()) {
        topName = ArchiveBaseName(plan.name);
        outcome = ListArchive(plan.path, app.RollNames, *this);
        plan.readBytes = info.size();
        progress.endSource(info.size());
    } else {
        refuseSource(plan, info.exists() || info.isSymLink()
                               ? QStringLiteral("is not an archive or a folder")
                               : QStringLiteral("cannot be found"));
    }
    plan.endSet = sets.size();
    if (plan.refused) return true;

    if (const std::optional<bool> ended = endedBy(plan, outcome)) return *ended;
    bool anySet = false;
    for (size_t i = plan.firstSet; i < plan.endSet; ++i) anySet = anySet || sets[i].hasSheet;
    if (!anySet)
        refuseSource(plan, QStringLiteral("holds no ship set (no ships.bm2 or ships.bmp)"));
    return true;
}

// Reads one listed source into hidden folders, each set checked and mended as soon as all of
// its files are there; false when the player cancelled.
bool AddRun::readSource(SourcePlan& plan) {
    current = &plan;
    const SourceOutcome outcome = plan.isFolder ? ReadFolderFiles(plan.files, *this)
                                                : ReadArchive(plan.path, app.RollNames, *this);
    progress.endSource(plan.readBytes);
    if (const std::optional<bool> ended = endedBy(plan, outcome)) return *ended;
    // A set some of whose files did not come again (the source changed meanwhile) is checked
    // with what came.
    for (size_t i = plan.firstSet; i < plan.endSet; ++i) {
        PendingSet& set = sets[i];
        if (set.hasSheet && !set.finished && set.refusal.isEmpty() && !finish(set)) return false;
    }
    return true;
}

// Checks a staged set and writes the flat rolls it lacks, so that they count as the add's
// and the rescan finds the set whole; false when the player cancelled.
bool AddRun::finish(PendingSet& set) {
    set.finished = true;
    if (!set.refusal.isEmpty()) return true;
    std::vector<int> missing;
    set.refusal = set.stage.isEmpty() ? QStringLiteral("has no ships picture")
                                      : checkStaged(set.stage.path(), missing);
    if (set.refusal.isEmpty() && !tick()) return false;
    if (!set.refusal.isEmpty()) {
        dropStage(set);
        return true;
    }
    // The scan's own writer of flat rolls, pointed at the hidden folder inside Shipsets.
    const QString stageName = QFileInfo(set.stage.path()).fileName();
    QStringList written;
    for (const int s : missing) {
        QString failure;
        if (!GenerateRoll(m, s, stageName, failure)) {
            set.refusal = app.RollNames[static_cast<size_t>(s)] +
                          QStringLiteral(".bmp: a flat roll could not be written (") + failure +
                          u')';
            dropStage(set);
            return true;
        }
        written.push_back(app.RollNames[static_cast<size_t>(s)]);
        progress.add(FlatRollBytes());
        if (!tick()) return false;
    }
    if (!written.isEmpty()) set.mended = FlatRollsWritten(written);
    SyncFolder(set.stage.path());
    progress.add(kSetWork / 2);
    return tick();
}

// The scan's own checks on a staged set (the ships picture and every roll it has, ".bm2"
// before ".bmp"), then the loader decodes each picture the scan would use; the first problem,
// or empty. The ships whose rolls are missing go to `missing`.
QString AddRun::checkStaged(const QString& stage, std::vector<int>& missing) {
    SetPictures pictures(app.fs(), stage);
    QString decoding;
    try {
        const std::optional<SetPictures::Found> sheet = pictures.find(QStringLiteral("ships"));
        if (!sheet) return QStringLiteral("has no ships picture");
        const QString pixels = QStringLiteral(" is %1 x %2 pixels, not %3 x %4");
        if (!IsShipSheetSize(sheet->size.width(), sheet->size.height()))
            return FileNameOf(sheet->path) + pixels.arg(sheet->size.width())
                                                 .arg(sheet->size.height())
                                                 .arg(kSheetWidth)
                                                 .arg(kSheetHeight);
        std::vector<QString> used{sheet->path};
        for (int s = 0; s < kShipCount; ++s) {
            const QString& roll = app.RollNames[static_cast<size_t>(s)];
            const std::optional<SetPictures::Found> found = pictures.find(roll);
            if (!found) {
                missing.push_back(s);
                continue;
            }
            if (!IsRollSheetSize(found->size.width(), found->size.height()))
                return FileNameOf(found->path) + pixels.arg(found->size.width())
                                                     .arg(found->size.height())
                                                     .arg(kRollWidth)
                                                     .arg(kRollHeight);
            used.push_back(found->path);
        }
        for (const QString& path : used) {
            if (!tick()) return {};  // the caller sees the Cancel
            decoding = path;
            LoadPicture(path);
        }
    } catch (const Error&) {
        return FileNameOf(decoding.isEmpty() ? pictures.lastTried() : decoding) +
               QStringLiteral(" is not a picture the program can read");
    }
    return {};
}

// Gives an accepted set its name and renames it into place; the player names it anew while
// its name is taken or invalid (Save As's rule), and skips it with Cancel. A file of that name,
// or a folder made meanwhile, makes the name taken too.
void AddRun::place(PendingSet& set) {
    QString name = set.candidate;
    for (;;) {
        SetNameProblem problem =
            CheckNewSetName(name, [&] { return taken.contains(name.toCaseFolded()); });
        if (problem == SetNameProblem::None) {
            try {
                set.stage.placeAs(JoinPath(collectionDir, name));
                taken.insert(name.toCaseFolded());
                set.addedAs = name;
                added.push_back(name);
                return;
            } catch (const Error& e) {
                if (e.number() != err::FileAlreadyExists) throw;
                problem = SetNameProblem::Taken;
            }
        }
        TellSetNameProblem(shell, problem, name);
        name = AskSetName(shell, name);
        if (name.isEmpty()) {
            set.refusal = QStringLiteral("skipped, no name given");
            return;
        }
    }
}

// Renames every checked set into place; false when the player cancelled, and then the sets
// renamed so far are taken back out of the collection.
bool AddRun::placeAll() {
    for (PendingSet& set : sets) {
        if (!set.hasSheet) continue;  // a folder of other files, not a set
        if (set.refusal.isEmpty()) place(set);
        if (!set.refusal.isEmpty()) {
            dropStage(set);
            refusals.push_back(u'[' + set.candidate + QStringLiteral("] (") + set.source +
                               QStringLiteral("): ") + set.refusal);
        } else if (!set.mended.isEmpty()) {
            mended.push_back(set.addedAs + QStringLiteral(": ") + set.mended);
        }
        progress.add(kSetWork / 2);
        if (!tick()) {
            takeBack();
            return false;
        }
    }
    return true;
}

// After a Cancel while placing: the sets already renamed into place go back to their hidden
// folders (and so away with them), leaving the collection as it was. A set that cannot be
// moved back stays added.
void AddRun::takeBack() noexcept {
    added.clear();
    for (PendingSet& set : sets) {
        if (set.addedAs.isEmpty()) continue;
        try {
            set.stage.takeBack(JoinPath(collectionDir, set.addedAs));
            set.addedAs.clear();
        } catch (const Error&) {
            added.push_back(set.addedAs);
        }
    }
}

// The sets found will drop a pending mix once they are added (InsertNewSets): the player is
// asked now, once the listing found a set that may be added and before anything is written,
// so that a Cancel leaves the collection as it was. A progress dialog the listing opened stays
// open under the question, as under the set-name box.
bool AddRun::mayDropPendingMix() {
    return mayDropMix_(QStringLiteral("Save the changes to the current ships before you add the "
                                      "shipset(s) in ") +
                       sourceNames + u'?');
}

AddRun::Ending AddRun::run(const QStringList& sources) {
    const FileSystem& files = app.fs();
    const QString shipsets = app.programPath(QStringLiteral("Shipsets"));
    if (!files.FolderExists(shipsets)) files.CreateFolder(shipsets);
    collectionDir = FileSystem::Resolve(shipsets);
    // The names the collection's folder held at its last scan, sets and refused entries alike:
    // a name checked against the folder itself would list it again for every set, which grows
    // with the square of the sets added. An entry made behind the program's back since then
    // still takes its name: the rename into place never replaces one.
    taken.reserve(m.CollectionNames.size() + m.refusedSetNames.size());
    for (const QStringList* names : {&m.CollectionNames, &m.refusedSetNames})
        for (const QString& name : *names) taken.insert(name.toCaseFolded());
    RemoveLeftoversIn(collectionDir, app.programDir);

    // Archives of some size are listed behind the progress dialog already: their listing
    // reads them once, and the reading once more.
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (info.isFile()) archiveBytes += info.size();
    }
    if (archiveBytes >= kProgressFromBytes) progress.open(2 * archiveBytes);

    // 1. The listing: which sets there are, what they will write. Nothing is written yet.
    plans.resize(static_cast<size_t>(sources.size()));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        plans[static_cast<size_t>(i)].path = QDir::cleanPath(sources[i]);
        if (!listSource(plans[static_cast<size_t>(i)])) return Ending::Cancelled;
    }
    int setCount = 0;
    int mayBeAdded = 0;
    std::int64_t writes = 0;
    std::int64_t flatBytes = 0;
    std::int64_t reads = 0;
    std::int64_t listings = 0;
    for (const SourcePlan& plan : plans) {
        if (plan.refused) continue;
        reads += plan.readBytes;
        if (!plan.isFolder) listings += plan.readBytes;
        for (size_t i = plan.firstSet; i < plan.endSet; ++i) {
            const PendingSet& set = sets[i];
            if (!set.hasSheet) continue;
            ++setCount;
            if (set.mayBeAdded()) ++mayBeAdded;
            writes += set.listedBytes;
            flatBytes += set.flatRolls() * FlatRollBytes();
        }
    }
    writes += flatBytes;
    tooLargeSets = setCount;
    QStringList names;
    for (const SourcePlan& plan : plans)
        if (!plan.refused) names.push_back(u'[' + plan.name + u']');
    sourceNames = names.join(QStringLiteral(", "));
    if (writes > kMaxAddBytes) {
        tooLarge = writes;
        return Ending::TooLarge;
    }
    writing = flatBytes;
    if (mayBeAdded > 0 && !mayDropPendingMix()) return Ending::Cancelled;

    // 2. Staging: each set read into its hidden folder, checked and given its flat rolls.
    const std::int64_t total = listings + reads + setCount * kSetWork + flatBytes;
    if (progress.isOpen())
        progress.setTotal(total);
    else if (setCount >= kProgressFromSets || reads + flatBytes >= kProgressFromBytes)
        progress.open(total);
    for (SourcePlan& plan : plans)
        if (!plan.refused && !readSource(plan))
            return tooLarge > 0 ? Ending::TooLarge : Ending::Cancelled;
    if (tooLarge > 0) return Ending::TooLarge;

    // 3. Placing: each set renamed into place under a free name.
    if (!placeAll()) return Ending::Cancelled;
    progress.finish();
    progress.close();
    if (!added.isEmpty()) SyncFolder(collectionDir);
    return Ending::Done;
}

}  // namespace

void ChooseAndAddSets(MainState& m, const MayDropMix& mayDropMix) {
    m.StopAnimation();
    const QString path = m.app.shell.chooseFileOrFolder(kChooserTitle);
    if (!path.isEmpty()) AddSets(m, {path}, mayDropMix);
}

namespace {

// How many names each part of the summary box lists: every part first its share
// (kSummaryShare), then the refusals and the entries left out take what is left of the box
// (kSummaryNames) before the added sets do.
struct SummaryShares {
    qsizetype added;
    qsizetype refused;
    qsizetype leftOut;
};

SummaryShares ShareOutTheBox(qsizetype added, qsizetype refused, qsizetype leftOut) {
    const qsizetype share = kSummaryShare;
    SummaryShares s{std::min(added, share), std::min(refused, share), std::min(leftOut, share)};
    qsizetype room = kSummaryNames - s.added - s.refused - s.leftOut;
    auto more = [&room](qsizetype& listed, qsizetype count) {
        const qsizetype extra = std::clamp<qsizetype>(count - listed, 0, room);
        listed += extra;
        room -= extra;
    };
    more(s.refused, refused);
    more(s.leftOut, leftOut);
    more(s.added, added);
    return s;
}

QString Megabytes(std::int64_t bytes) {
    constexpr std::int64_t mb = 1024 * 1024;
    return QString::number((bytes + mb - 1) / mb);
}

}  // namespace

std::int64_t FlatRollBytes() {
    static const std::int64_t bytes = Bitmap24File(kRollWidth, kRollHeight, {}).size() +
                                      std::int64_t{Bitmap24StorageBytes(kRollWidth, kRollHeight)};
    return bytes;
}

void AddSets(MainState& m, const QStringList& sources, const MayDropMix& mayDropMix) {
    // A drop that arrives while an add waits for the player (a name, the progress dialog)
    // is not taken.
    static bool busy = false;
    if (busy || sources.isEmpty()) return;
    busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy};

    AppState& app = m.app;
    Shell& shell = app.shell;
    m.StopAnimation();

    AddRun add(m, mayDropMix);
    bool finished = false;
    AddRun::Ending ending = AddRun::Ending::Cancelled;
    Guarded(shell, kGuardPrefix, AfterFailure::GoOn, [&] {
        // The progress dialog goes before any message, a failure's too.
        struct Closer {
            AddRun& run;
            ~Closer() { run.closeProgress(); }
        } closer{add};
        ending = add.run(sources);
        finished = true;
    });
    if (finished && ending == AddRun::Ending::TooLarge) {
        shell.msgBox(
            QStringLiteral("No ShipSet added to collection: the %1 ship set(s) in %2 would "
                           "write %3 MB into the collection, more than the %4 MB one add may "
                           "write. A flat roll is written for every roll a set lacks: %5 MB for "
                           "a set without rolls.")
                .arg(add.tooLargeSets)
                .arg(add.sourceNames)
                .arg(Megabytes(add.tooLarge), Megabytes(kMaxAddBytes),
                     Megabytes(kShipCount * FlatRollBytes())),
            QStringLiteral("Error : Too Large"));
        return;
    }
    // A Cancel leaves the collection as it was; so does a failure before any set was added.
    if (add.added.isEmpty() && (!finished || ending == AddRun::Ending::Cancelled)) return;

    QStringList problems;
    if (!add.added.isEmpty()) {
        // The set indexes of the mix change with the list: the mix goes, as after Save As.
        InsertNewSets(m, add.added, &problems);
    }

    // The box names at most a screenful; whatever part it cuts goes whole to the window,
    // which opens once the box is closed, with what was mended and what the rescan found.
    const SummaryShares shares =
        ShareOutTheBox(add.added.size(), add.refusals.size(), add.leftOut.size());
    const bool addedCut = shares.added < add.added.size();
    const QString windowTitle =
        addedCut ? QStringLiteral("Ship Sets Added") : QStringLiteral("Ship Set Problems");
    QStringList lines;
    QStringList listed = add.mended + problems;
    auto moreLine = [&](qsizetype count, qsizetype shown) {
        lines.push_back(QStringLiteral("... and %1 more; the %2 window lists them all")
                            .arg(count - shown)
                            .arg(windowTitle));
    };
    if (add.added.isEmpty()) {
        lines.push_back(QStringLiteral("No ShipSet added to collection"));
    } else {
        lines.push_back(QStringLiteral("ShipSet(s) added to collection: [") +
                        add.added.mid(0, shares.added).join(QStringLiteral("], [")) + u']');
        if (addedCut) moreLine(add.added.size(), shares.added);
    }
    auto part = [&](const QString& heading, const QStringList& all, qsizetype shown) {
        if (all.isEmpty()) return;
        lines.push_back(heading);
        lines.append(all.mid(0, shown));
        if (shown < all.size()) {
            moreLine(all.size(), shown);
            listed.append(all);
        }
    };
    part(QStringLiteral("Not added:"), add.refusals, shares.refused);
    part(QStringLiteral("Left out:"), add.leftOut, shares.leftOut);
    if (addedCut)
        for (const QString& name : add.added)
            listed.push_back(name + QStringLiteral(": added to collection"));
    shell.msgBox(lines.join(QStringLiteral("\r\n")));

    if (addedCut) {
        if (!m.problems) m.problems = std::make_unique<frmProblems>(shell);
        m.problems->Tell(listed, windowTitle,
                         QStringLiteral("%1 ship set(s) added, %2 not added, %3 file(s) left "
                                        "out: the whole list, with what was mended and what "
                                        "the collection's scan found.")
                             .arg(add.added.size())
                             .arg(add.refusals.size())
                             .arg(add.leftOut.size()));
    } else if (!add.added.isEmpty() || !listed.isEmpty()) {
        TellSetProblems(m, listed);
    }
}

}  // namespace vx
