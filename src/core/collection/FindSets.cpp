#include "collection/FindSets.h"

#include "base/Guard.h"
#include "collection/CollectionView.h"

#include <QChar>

#include <algorithm>
#include <utility>

namespace vx {
namespace {

// Whether two entries are the same name: mostly the very same string, shared.
bool SameName(const QString& a, const QString& b) {
    return a.constData() == b.constData() || a == b;
}

// How far past a name the last folding's list is searched for it: the sets that went since
// (a removal) lie just there.
constexpr size_t kLookAhead = 8;

}  // namespace

void KeepFoldedNames(MainState& m) {
    const QStringList& names = std::as_const(m.CollectionNames);
    const QStringList& before = std::as_const(m.foldedFrom);
    if (m.foldedNames.size() == static_cast<size_t>(before.size()) &&
        names.size() == before.size() &&
        std::equal(names.cbegin(), names.cend(), before.cbegin(), SameName))
        return;
    // Each name keeps the folding it had, found in the last folding's list in order; only the
    // names new to the list (or moved in it) are folded.
    std::vector<QString> folded;
    folded.reserve(static_cast<size_t>(names.size()));
    const size_t known = std::min(m.foldedNames.size(), static_cast<size_t>(before.size()));
    size_t next = 0;
    for (const QString& name : names) {
        size_t at = next;
        while (at < known && at < next + kLookAhead &&
               !SameName(before[static_cast<qsizetype>(at)], name))
            ++at;
        if (at < known && SameName(before[static_cast<qsizetype>(at)], name)) {
            folded.push_back(m.foldedNames[at]);
            next = at + 1;
        } else {
            folded.push_back(FoldedForFinding(name));
        }
    }
    m.foldedNames = std::move(folded);
    m.foldedFrom = names;
}

bool Finding(const MainState& m) {
    return !m.txtFind.text.isEmpty();
}

QString FoldedForFinding(const QString& name) {
    // Most names are plain ASCII: only the capitals change, and a name without any is its own
    // folding.
    bool capitals = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Letters with accents come apart into a base letter and combining marks, which
            // go; what is left is folded for case.
            const QString apart = name.normalized(QString::NormalizationForm_D);
            QString bare;
            bare.reserve(apart.size());
            for (const char32_t point : apart.toUcs4())
                if (!QChar::isMark(point)) bare.append(QStringView(QChar::fromUcs4(point)));
            return bare.toCaseFolded();
        }
        capitals = capitals || (u >= u'A' && u <= u'Z');
    }
    if (!capitals) return name;
    QString folded = name;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z') c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return folded;
}

void NarrowCollection(MainState& m) {
    m.shownSets.clear();
    if (!Finding(m)) return;
    KeepFoldedNames(m);
    const std::vector<QString>& names = m.foldedNames;
    const QString wanted = FoldedForFinding(m.txtFind.text);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].contains(wanted)) m.shownSets.push_back(static_cast<std::int32_t>(i));
}

int ShownPosition(const MainState& m, int set) {
    if (set < 0 || set >= m.CollectionCount) return -1;
    if (!Finding(m)) return set;
    const auto at = std::lower_bound(m.shownSets.begin(), m.shownSets.end(), set);
    return at != m.shownSets.end() && *at == set ? static_cast<int>(at - m.shownSets.begin()) : -1;
}

QString CollectionCaption(const MainState& m) {
    const std::int32_t shown = ShownCount(m);
    QString sets = QString::number(shown);
    if (Finding(m)) sets += QStringLiteral(" of ") + QString::number(m.CollectionCount);
    // The ship count is counted in 64 bits: eight ships a set never overflows it.
    return QStringLiteral("Collection : ") + sets + QStringLiteral(" Shipset(s) : ") +
           QString::number(std::int64_t{shown} * kShipCount) + QStringLiteral(" Ships");
}

void FindText(MainState& m, const QString& text) {
    if (text == m.txtFind.text) return;
    m.StopAnimation();
    // The set on top now is where the whole collection shows again once the box is empty.
    if (ShownCount(m) > 0) m.findReturnTo = m.CollectionNames[RowSet(m, 0)];
    m.txtFind.text = text;
    if (Finding(m)) {
        m.PageOffset = 0;
    } else {
        const qsizetype top = m.CollectionNames.indexOf(m.findReturnTo);
        m.PageOffset = top >= 0 ? Checked32(top) : 0;
    }
    ClearCollectionGrid(m);
    Guarded(m.app.shell, QStringLiteral("Error FastLoad() :"), AfterFailure::EndProgram,
            [&] { ShowCollectionPage(m); });
}

bool StartsFind(const QString& typed) {
    if (typed.isEmpty()) return false;
    for (const char32_t point : typed.toUcs4())
        if (!QChar::isPrint(point)) return false;  // Enter, Tab, Escape, Backspace
    // Keyboard mixing: a digit puts the focused ship on that slot, Space plays its rotation.
    const QChar first = typed.front();
    return !(typed.size() == 1 && (first == u' ' || (first >= u'1' && first <= u'8')));
}

}  // namespace vx
