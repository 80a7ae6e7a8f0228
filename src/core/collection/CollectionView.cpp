#include "collection/CollectionView.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

constexpr int kRows = 8;
constexpr int kCells = 64;

PictureBox& Cell(MainState& m, int c) {
    return m.picShipColl[static_cast<size_t>(c)];
}
Label& RowName(MainState& m, int j) {
    return m.lblCollName[static_cast<size_t>(j)];
}

// Reads the sheet of set `setIndex` and draws frame 0 of each ship into grid row `row`.
void ReadRow(MainState& m, int row, int setIndex) {
    const QString& name = CollectionName(m, setIndex);
    m.picWork.load(LoadPicture(BMPorBM2Full(m.app, SetSheetBase(m.app, name))));
    RowName(m, row).caption = name;
    for (int k = 0; k < kShipCount; ++k) {
        PictureBox& cell = Cell(m, 8 * row + k);
        CopyRect(m.picWork.picture, FrameRect(k, 0), cell.image, {0, 0});
        cell.enabled = true;
    }
}

}  // namespace

const QString& CollectionName(const MainState& m, int index) {
    if (index < 0 || index >= m.CollectionNames.size()) Raise(err::SubscriptOutOfRange);
    return m.CollectionNames[index];
}

void FastLoad(MainState& m, std::int16_t direction) {
    Guarded(m.app.shell, QStringLiteral("Error FastLoad() :"), AfterFailure::EndProgram, [&] {
        if (direction == 0) {
            for (int c = 0; c < kCells - 8; ++c) Cell(m, c).image = Cell(m, c + 8).image;
            for (int j = 0; j < kRows - 1; ++j) RowName(m, j).caption = RowName(m, j + 1).caption;
            ReadRow(m, kRows - 1, m.PageOffset + kRows - 1);
        } else if (direction == -1) {
            for (int c = kCells - 1; c >= 8; --c) Cell(m, c).image = Cell(m, c - 8).image;
            for (int j = kRows - 1; j >= 1; --j) RowName(m, j).caption = RowName(m, j - 1).caption;
            ReadRow(m, 0, m.PageOffset);
        }
    });
}

void ClearCollectionGrid(MainState& m) {
    for (PictureBox& cell : m.picShipColl) {
        cell.clear();
        cell.enabled = false;
    }
    for (Button& button : m.cmdAll) button.enabled = false;
    for (Button& button : m.cmdRemove) button.enabled = false;
    for (Label& label : m.lblCollName) label.caption.clear();
    m.cmdCollUp.enabled = false;
    m.cmdCollDown.enabled = false;
}

void PageDown(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked16(m.PageOffset + 1);
    FastLoad(m, 0);
    m.cmdCollUp.enabled = true;
    if (m.CollectionCount - m.PageOffset <= kRows) m.cmdCollDown.enabled = false;
}

void PageUp(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked16(m.PageOffset - 1);
    FastLoad(m, -1);
    m.cmdCollDown.enabled = true;
    if (m.PageOffset == 0) m.cmdCollUp.enabled = false;
}

void HoverCell(MainState& m, int c) {
    m.HoverShip = Checked16(c % 8);
    m.HoverSet = Checked16(c / 8 + m.PageOffset);
    m.lblShipDesc.caption = CollectionName(m, m.HoverSet) + QStringLiteral("'s ") +
                            ShipDescriptions[static_cast<size_t>(m.HoverShip)];
}

void ClearHoverDescription(MainState& m) {
    m.lblShipDesc.caption.clear();
}

}  // namespace vx
