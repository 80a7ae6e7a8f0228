/*
 * Lists the set folders and starts measuring their pictures on a separate thread, then hands the
 * result over once through claim. The thread fills entries_, readAhead_ and listed_ without a
 * lock, so they may be read only after the join in listing(), with which claim begins.
 */
#include "collection/EarlyScan.h"

#include "base/FileSystem.h"
#include "base/ShipTables.h"
#include "ships/ShipGraphics.h"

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

namespace {

// The order counts: claim compares this list with the scan's element by element.
QStringList StartPictureNames() {
    QStringList bases{QStringLiteral("ships")};
    for (const QString& roll : kRollNames) bases.push_back(roll);
    return bases;
}

}  // namespace

EarlyScan::EarlyScan(QString programDir)
    : programDir_(std::move(programDir)), bases_(StartPictureNames()) {
    // Started in the body, once every member the thread uses has been constructed.
    lister_ = std::thread([this] { list(); });
}

// Destroying a std::thread that is still joinable would terminate the program.
EarlyScan::~EarlyScan() {
    if (lister_.joinable()) lister_.join();
}

void EarlyScan::list() {
    // An exception leaving the thread's function would also end the program, so all are caught
    // here.
    try {
        entries_ = FileSystem().ListFolder(JoinPath(programDir_, QStringLiteral("ShipSets")));
        QStringList folders;
        folders.reserve(entries_.size());
        // The dot entries are skipped only here; entries_ keeps them for the comparison with the
        // scan's raw listing.
        for (const QString& name : entries_)
            if (name != u"." && name != u"..") folders.push_back(SetFolderIn(programDir_, name));
        readAhead_ = std::make_unique<SetReadAhead>(std::move(folders), bases_);
        listed_ = true;
    } catch (...) {
        // Nothing read ahead: the scan reads everything itself.
        readAhead_.reset();
    }
}

const QStringList& EarlyScan::listing() {
    if (lister_.joinable()) lister_.join();
    return entries_;
}

std::unique_ptr<SetReadAhead> EarlyScan::claim(const QString& programDir,
                                               const QStringList& entries,
                                               const QStringList& bases) {
    const QStringList& listed = listing();  // the lister has ended from here on
    if (!listed_ || listed != entries || programDir != programDir_ || bases != bases_) {
        readAhead_.reset();
        return nullptr;
    }
    // Moved out, so a second claim gets null.
    return std::move(readAhead_);
}

std::unique_ptr<EarlyScan> StartEarlyScan() {
    const QString programDir = ProgramFolderBeforeToolkit();
    if (programDir.isEmpty()) return nullptr;
    try {
        return std::make_unique<EarlyScan>(programDir);
    } catch (const std::system_error&) {
        return nullptr;
    }
}

}  // namespace vx
