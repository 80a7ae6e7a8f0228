#pragma once

// Another run of the program, as the leftovers removal sees one: a run token and the lock file
// it holds in a program folder. Live, it holds the lock as a running process does (a lock on
// an open file of its own, which the kernel keeps apart from this process's other opens);
// ended, the file stays and nobody holds it, as after a kill.

#include "base/FileSystem.h"
#include "base/Leftovers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vx::test {

class OtherRun {
public:
    enum class State { Live, Ended, NoLock };

    OtherRun(const QString& programFolder, State state)
        : token_(QString::number(QRandomGenerator::global()->generate64() | (1ull << 63), 16)) {
        if (state == State::NoLock) return;
        const QString lock =
            JoinPath(programFolder, TransientEntryName(token_, TransientKind::RunLock));
        fd_ = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (state == State::Live) (void)::flock(fd_, LOCK_EX);
        if (state == State::Ended) ::close(std::exchange(fd_, -1));
    }
    ~OtherRun() { end(); }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // The run is killed: its lock goes free, its file stays.
    void end() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    const QString& token() const { return token_; }
    QString name(TransientKind kind, std::uint64_t n = 1) const {
        return TransientEntryName(token_, kind, n);
    }

private:
    QString token_;
    int fd_ = -1;
};

}  // namespace vx::test
