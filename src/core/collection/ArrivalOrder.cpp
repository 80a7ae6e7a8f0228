#include "collection/ArrivalOrder.h"

#include "base/FileSystem.h"
#include "base/WindowsApi.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx {

std::vector<ArrivalTime> ArrivalsIn(const QString& setsFolder, const QStringList& names) {
    std::vector<ArrivalTime> arrivals(static_cast<size_t>(names.size()), kNeverArrived);
    const QString folder = FileSystem::Resolve(setsFolder);
#ifdef _WIN32
    // File times count 100 ns from 1601; 11644473600 s lie between then and 1970.
    constexpr std::int64_t kTicksTo1970 = 116444736000000000;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::wstring native =
            QDir::toNativeSeparators(JoinPath(folder, names[i])).toStdWString();
        // A folder opens only with backup semantics; a link or junction as itself.
        const HANDLE entry = ::CreateFileW(
            native.c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (entry == INVALID_HANDLE_VALUE) continue;
        FILE_BASIC_INFO info{};
        const bool known =
            ::GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info) != 0;
        ::CloseHandle(entry);
        if (!known) continue;
        // A file system without a change time (FAT, exFAT) gives 0: the later of creation
        // and last write stands in for it.
        std::int64_t ticks = info.ChangeTime.QuadPart;
        if (ticks == 0) ticks = std::max(info.CreationTime.QuadPart, info.LastWriteTime.QuadPart);
        if (ticks != 0) arrivals[static_cast<size_t>(i)] = (ticks - kTicksTo1970) * 100;
    }
#else
    // One open of the folder; each set is then looked at by name relative to it.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return arrivals;
    for (qsizetype i = 0; i < names.size(); ++i) {
        struct stat status {};
        if (::fstatat(fd, QFile::encodeName(names[i]).constData(), &status, AT_SYMLINK_NOFOLLOW) !=
            0)
            continue;
        arrivals[static_cast<size_t>(i)] =
            static_cast<ArrivalTime>(status.st_ctim.tv_sec) * 1000000000 +
            static_cast<ArrivalTime>(status.st_ctim.tv_nsec);
    }
    ::close(fd);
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
