#include "collection/FindSets.h"

#include "base/Guard.h"
#include "collection/CollectionView.h"

#include <QChar>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace vx {
namespace {

// How far past a name the entries folded before are searched for it: the sets that went since
// (a removal) lie just there.
constexpr size_t kLookAhead = 8;

}  // namespace

void KeepFoldedNames(MainState& m) {
    const QStringList& names = std::as_const(m.CollectionNames);
    std::vector<MainState::FoldedName>& kept = m.foldedNames;
    const size_t count = static_cast<size_t>(names.size());
    auto same = [&](size_t keptAt, size_t nameAt) {
        MainState::FoldedName& entry = kept[keptAt];
        const QString& name = names[static_cast<qsizetype>(nameAt)];
        if (entry.name.constData() == name.constData()) return true;
        if (entry.name != name) return false;
        entry.name = name;  // the same name read again (a rescan): shared from now on
        return true;
    };
    // Only what lies between the entries that stayed at the start and those at the end
    // changed: the names added or removed (or, after a new order, moved).
    size_t head = 0;
    while (head < count && head < kept.size() && same(head, head)) ++head;
    if (head == count && head == kept.size()) return;
    size_t tail = 0;
    while (tail < count - head && tail < kept.size() - head &&
           same(kept.size() - 1 - tail, count - 1 - tail))
        ++tail;
    // Each name between keeps the folding it had, found in order among the entries between;
    // only the names new to the list are folded.
    const size_t keptEnd = kept.size() - tail;
    std::vector<MainState::FoldedName> between;
    between.reserve(count - tail - head);
    size_t next = head;
    for (size_t i = head; i < count - tail; ++i) {
        size_t at = next;
        while (at < keptEnd && at < next + kLookAhead && !same(at, i)) ++at;
        if (at < keptEnd && same(at, i)) {
            between.push_back(kept[at]);
            next = at + 1;
        } else {
            const QString& name = names[static_cast<qsizetype>(i)];
            between.push_back({name, FoldedForFinding(name)});
        }
    }
    const auto from = kept.begin() + static_cast<std::ptrdiff_t>(head);
    kept.erase(from, kept.begin() + static_cast<std::ptrdiff_t>(keptEnd));
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(head),
                std::make_move_iterator(between.begin()), std::make_move_iterator(between.end()));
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
    const QString wanted = FoldedForFinding(m.txtFind.text);
    for (size_t i = 0; i < m.foldedNames.size(); ++i)
        if (m.foldedNames[i].folded.contains(wanted))
            m.shownSets.push_back(static_cast<std::int32_t>(i));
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
    // The description line names the ship last pointed at: once its set is no longer shown,
    // it would name a ship the grid does not hold.
    if (ShownPosition(m, m.HoverSet) < 0) ClearHoverDescription(m);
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
