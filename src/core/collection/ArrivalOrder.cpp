#include "collection/ArrivalOrder.h"

#include "base/FileSystem.h"
#include "base/WindowsApi.h"
#include "collection/ReadAhead.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx {

namespace {

#ifdef _WIN32
// File times count 100 ns from 1601; 11644473600 s lie between then and 1970.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

ArrivalTime ArrivalOf(const QString& folder, const QString& name) {
    const std::wstring native = QDir::toNativeSeparators(JoinPath(folder, name)).toStdWString();
    // A folder opens only with backup semantics; a link or junction as itself.
    const HANDLE entry = ::CreateFileW(
        native.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return kNeverArrived;
    FILE_BASIC_INFO info{};
    const bool known =
        ::GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info) != 0;
    ::CloseHandle(entry);
    if (!known) return kNeverArrived;
    // A file system without a change time (FAT, exFAT) gives 0: the later of creation and last
    // write stands in for it.
    std::int64_t ticks = info.ChangeTime.QuadPart;
    if (ticks == 0) ticks = std::max(info.CreationTime.QuadPart, info.LastWriteTime.QuadPart);
    return ticks == 0 ? kNeverArrived : (ticks - kTicksTo1970) * 100;
}
#else
ArrivalTime ArrivalOf(int folder, const QString& name) {
    struct stat status {};
    if (::fstatat(folder, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return kNeverArrived;
    return static_cast<ArrivalTime>(status.st_ctim.tv_sec) * 1000000000 +
           static_cast<ArrivalTime>(status.st_ctim.tv_nsec);
}
#endif

// Below this many sets one thread looks at them all.
constexpr qsizetype kSetsForThreads = 1000;

}  // namespace

std::vector<ArrivalTime> ArrivalsIn(const QString& setsFolder, const QStringList& names) {
    std::vector<ArrivalTime> arrivals(static_cast<size_t>(names.size()), kNeverArrived);
    const QString resolved = FileSystem::Resolve(setsFolder);
#ifdef _WIN32
    const QString& folder = resolved;
#else
    // One open of the folder; each set is then looked at by name relative to it.
    const int folder =
        ::open(QFile::encodeName(resolved).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return arrivals;
#endif
    // Each look is a system call that waits on the file system: thousands of sets are shared
    // among the threads the scan reads with, each taking every n-th set.
    const int threads = names.size() < kSetsForThreads ? 1 : SetReadAhead::DefaultThreads();
    auto look = [&](int first) {
        for (qsizetype i = first; i < names.size(); i += threads)
            arrivals[static_cast<size_t>(i)] = ArrivalOf(folder, names[i]);
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(look, t);
        look(0);
    }
#ifndef _WIN32
    ::close(folder);
#endif
    return arrivals;
}

bool ComesBefore(const MainState& m, const QString& a, const QString& b) {
    if (m.collectionOrder == CollectionOrder::NewestFirst) {
        const ArrivalTime arrivedA = m.setArrivals.value(a, kNeverArrived);
        const ArrivalTime arrivedB = m.setArrivals.value(b, kNeverArrived);
        if (arrivedA != arrivedB) return arrivedA > arrivedB;
    }
    return ListedBefore(a, b);
}

bool IsListed(const MainState& m, const QString& name) {
    if (m.collectionOrder == CollectionOrder::NewestFirst) return m.setArrivals.contains(name);
    return std::binary_search(m.CollectionNames.cbegin(), m.CollectionNames.cend(), name,
                              ListedBefore);
}

void NoteArrivals(MainState& m, const QStringList& names) {
    if (m.collectionOrder != CollectionOrder::NewestFirst) return;
    const std::vector<ArrivalTime> arrivals = ArrivalsIn(SetsFolderIn(m.app.programDir), names);
    for (qsizetype i = 0; i < names.size(); ++i)
        m.setArrivals.insert(names[i], arrivals[static_cast<size_t>(i)]);
}

void OrderCollectionFromNames(MainState& m) {
    m.setArrivals.clear();
    if (m.collectionOrder != CollectionOrder::NewestFirst) return;
    const std::vector<ArrivalTime> arrivals =
        ArrivalsIn(SetsFolderIn(m.app.programDir), m.CollectionNames);
    m.setArrivals.reserve(m.CollectionNames.size());
    // The list holds its sets by name: a stable sort on the arrival alone leaves sets that
    // arrived at the same moment by name, and compares numbers, not names.
    std::vector<std::pair<ArrivalTime, QString>> sets;
    sets.reserve(arrivals.size());
    for (qsizetype i = 0; i < m.CollectionNames.size(); ++i) {
        m.setArrivals.insert(m.CollectionNames[i], arrivals[static_cast<size_t>(i)]);
        sets.emplace_back(arrivals[static_cast<size_t>(i)], std::move(m.CollectionNames[i]));
    }
    std::stable_sort(sets.begin(), sets.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < m.CollectionNames.size(); ++i)
        m.CollectionNames[i] = std::move(sets[static_cast<size_t>(i)].second);
}

}  // namespace vx
