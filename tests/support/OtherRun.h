#pragma once

// Another run of the program, as the leftovers removal sees one: a run token and the lock file
// it holds in a program folder. Live, it holds the lock as a running process does (RunLock's
// own lock, on an open file of its own, which the system keeps apart from this process's
// other opens); ended, the file stays and nobody holds it, as after a kill.

#include "base/FileSystem.h"
#include "base/Leftovers.h"

#include <QRandomGenerator>
#include <QString>

#include <cstdint>
#include <utility>

namespace vx::test {

class OtherRun {
public:
    enum class State { Live, Ended, NoLock };

    OtherRun(const QString& programFolder, State state)
        : token_(QString::number(QRandomGenerator::global()->generate64() | (1ull << 63), 16)) {
        if (state == State::NoLock) return;
        lock_ = HoldLockFile(
            JoinPath(programFolder, TransientEntryName(token_, TransientKind::RunLock)));
        if (state == State::Ended) end();
    }
    ~OtherRun() { end(); }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // The run is killed: its lock goes free, its file stays.
    void end() { LetGoLockFile(std::exchange(lock_, -1)); }
    const QString& token() const { return token_; }
    QString name(TransientKind kind, std::uint64_t n = 1) const {
        return TransientEntryName(token_, kind, n);
    }

private:
    QString token_;
    int lock_ = -1;
};

}  // namespace vx::test
