#pragma once

#include "collection/ReadAhead.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace vx {

// The program's folder as the toolkit will give it (QCoreApplication::applicationDirPath),
// known before the toolkit starts: on Linux the folder of /proc/self/exe. Empty where the
// system does not tell it that way.
QString ProgramFolderBeforeToolkit();

// The collection scan's reads, begun at the very start of the program so that they run while
// the toolkit starts: a thread lists the Shipsets folder as the scan does, and workers then
// measure every set's pictures (SetReadAhead). Nothing is written, shown or changed. The scan
// at start-up takes the reads only when its own listing is the same.
class EarlyScan {
public:
    // Starts listing and reading the collection of the program folder `programDir`, for the
    // picture names the scan starts with (the sheet and the game's rolls).
    explicit EarlyScan(QString programDir);
    ~EarlyScan();
    EarlyScan(const EarlyScan&) = delete;
    EarlyScan& operator=(const EarlyScan&) = delete;

    // The names the early listing found (waiting for it); empty when it failed.
    const QStringList& listing();
    // The reads, when the scan's program folder, listing (`entries`, as ListFolder gave them)
    // and picture names are the ones they were made for; otherwise null, and the reads stop.
    std::unique_ptr<SetReadAhead> claim(const QString& programDir, const QStringList& entries,
                                        const QStringList& bases);

private:
    void list();

    const QString programDir_;
    const QStringList bases_;
    bool listed_ = false;
    QStringList entries_;
    std::unique_ptr<SetReadAhead> readAhead_;
    std::thread lister_;
};

// The early scan of this program's collection; null where the program's folder cannot be
// known yet or no thread can be started.
std::unique_ptr<EarlyScan> StartEarlyScan();

}  // namespace vx
