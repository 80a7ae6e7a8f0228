#include "app/ViewFile.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileReading.h"
#include "base/Paths.h"

#include <QList>

namespace vx {
namespace {

// Far more than the file ever holds; a larger file is not one the program wrote.
constexpr std::uint64_t kMaxViewFileBytes = 4096;
const QString kViewFileName = QStringLiteral("zVantorix.view");
constexpr QByteArrayView kByName = "order=name";
constexpr QByteArrayView kNewestFirst = "order=newest";

}  // namespace

QString ViewFilePath(const AppState& app) {
    return JoinPath(app.programDir, kViewFileName);
}

CollectionOrder OrderFromViewFile(const QByteArray& bytes) {
    // Lines end with CR LF, or LF alone where an editor wrote them; the last line of its kind
    // counts. Any other line is not the program's, and a file with one is damaged.
    CollectionOrder order = CollectionOrder::ByName;
    QByteArray text = bytes;
    text.replace('\r', '\n');
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        if (line == kNewestFirst)
            order = CollectionOrder::NewestFirst;
        else if (line == kByName)
            order = CollectionOrder::ByName;
        else
            return CollectionOrder::ByName;
    }
    return order;
}

CollectionOrder ReadCollectionOrder(const AppState& app) {
    try {
        const FileBytes read = ReadRegularFile(ViewFilePath(app), kMaxViewFileBytes + 1);
        if (read.size > kMaxViewFileBytes) return CollectionOrder::ByName;
        return OrderFromViewFile(read.bytes);
    } catch (const Error&) {
        return CollectionOrder::ByName;
    }
}

void WriteCollectionOrder(const AppState& app, CollectionOrder order) {
    const QByteArrayView line = order == CollectionOrder::NewestFirst ? kNewestFirst : kByName;
    WriteFileAtomically(ViewFilePath(app), line.toByteArray() + QByteArrayLiteral("\r\n"));
}

}  // namespace vx
