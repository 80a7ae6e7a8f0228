// The keyboard focus over the collection's ships and the current slots: where the arrows move
// it, how it pages the collection, and which of the two holds it.
#include "CollectionHelpers.h"
#include "base/ShipTables.h"

#include <vector>

namespace vx::test {
namespace {

// What the description line says of grid cell `cell` with the collection at `offset`.
QString Described(int offset, int cell) {
    return SetName(offset + cell / 8) + QStringLiteral("'s ") +
           ShipDescriptions[static_cast<size_t>(cell % 8)];
}

TEST(KeyboardFocus, ArrowsMoveOverTheShipsAndPagePastTheTopAndBottomRows) {
    using K = FocusKey;
    struct Case {
        const char* name;
        int sets;
        int pagedDown;  // paging button presses before the focus comes
        int start;      // the cell that gets the focus
        std::vector<FocusKey> keys;
        int focused;  // then: the focused cell and the first set shown
        int offset;
    };
    const Case cases[] = {
        {"along a row", 10, 0, 9, {K::Right, K::Right, K::Left}, 10, 0},
        {"down and up the rows", 10, 0, 2, {K::Down, K::Down, K::Up}, 10, 0},
        {"off the right side it stays", 10, 0, 15, {K::Right}, 15, 0},
        {"off the left side it stays", 10, 0, 8, {K::Left}, 8, 0},
        {"past the bottom row one set a step", 10, 0, 52, {K::Down, K::Down, K::Down}, 60, 2},
        {"on the last page the bottom row stays", 10, 2, 60, {K::Down}, 60, 2},
        {"past the top row back one set", 10, 2, 3, {K::Up}, 3, 1},
        {"on the first page the top row stays", 10, 0, 3, {K::Up, K::Up}, 3, 0},
        {"onto an empty row it stays", 3, 0, 17, {K::Down, K::Left}, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.startWith(c.sets);
        for (int i = 0; i < c.pagedDown; ++i) w.main().cmdCollDown_Click();
        w.main().picShipColl_GotFocus(c.start);
        for (const FocusKey key : c.keys) Press(w, key);
        EXPECT_EQ(w.main().focusedCell, c.focused);
        EXPECT_EQ(w.main().focusedSlot, -1);
        EXPECT_EQ(w.main().PageOffset, c.offset);
        // The rows are those the paging buttons show, with their buttons' states.
        const int shown = std::min(8, c.sets - c.offset);
        for (int row = 0; row < shown; ++row) EXPECT_TRUE(w.rowShows(row, SetSeed(c.offset + row)));
        EXPECT_EQ(w.main().cmdCollUp.enabled, c.offset > 0);
        EXPECT_EQ(w.main().cmdCollDown.enabled, c.sets - c.offset > 8);
        // The description line names the focused ship, as it names the one under the pointer.
        EXPECT_EQ(w.main().lblShipDesc.caption, Described(c.offset, c.focused));
        EXPECT_TRUE(w.shell().messages.empty());
    }
}

TEST(KeyboardFocus, PagingWithTheArrowsStopsThePreviewAsTheButtonsDo) {
    World w;
    w.startWith(10);
    w.main().picShipColl_GotFocus(58);
    Press(w, FocusKey::Space);
    ASSERT_TRUE(w.main().Timer1.enabled);
    w.main().Timer1_Timer();
    Press(w, FocusKey::Down);
    EXPECT_FALSE(w.main().Timer1.enabled);
    EXPECT_EQ(w.main().PageOffset, 1);
    EXPECT_TRUE(w.rowShows(7, SetSeed(8))) << "the stopped cell shows its row's ship";
}

// Either a slot or a cell holds the focus, or neither; an empty cell takes none, and keys
// reach no empty cell.
TEST(KeyboardFocus, ASlotOrACellHoldsItAndTheSlotsMoveAlongTheirColumn) {
    World w;
    w.startWith(2, true);
    frmMain& m = w.main();
    auto focus = [&] { return std::pair{m.focusedSlot, m.focusedCell}; };

    m.picShipColl_GotFocus(9);
    EXPECT_EQ(focus(), std::pair(-1, 9));
    EXPECT_EQ(m.lblShipDesc.caption, Described(0, 9));
    m.picThumbCurrent_GotFocus(6);
    EXPECT_EQ(focus(), std::pair(6, -1));
    for (const FocusKey key : {FocusKey::Down, FocusKey::Down}) Press(w, key);
    EXPECT_EQ(focus(), std::pair(7, -1)) << "the last slot keeps it";
    for (int i = 0; i < 9; ++i) Press(w, FocusKey::Up);
    EXPECT_EQ(focus(), std::pair(0, -1)) << "the first slot keeps it";
    for (const FocusKey key : {FocusKey::Left, FocusKey::Space, FocusKey::Digit3}) Press(w, key);
    EXPECT_EQ(focus(), std::pair(0, -1)) << "keys of the cells do nothing on a slot";
    EXPECT_FALSE(m.MixPending());
    EXPECT_FALSE(m.Timer1.enabled);

    m.picThumbCurrent_LostFocus(3);  // another slot
    EXPECT_EQ(focus(), std::pair(0, -1));
    m.picThumbCurrent_LostFocus(0);
    EXPECT_EQ(focus(), std::pair(-1, -1));

    // Row 2 is empty: its cells take neither the focus nor keys.
    m.picShipColl_GotFocus(20);
    EXPECT_EQ(focus(), std::pair(-1, -1));
    m.picShipColl_KeyDown(20, FocusKey::Digit1);
    m.picShipColl_KeyDown(20, FocusKey::Enter);
    EXPECT_FALSE(m.MixPending());
    EXPECT_TRUE(w.shell().messages.empty());

    m.picShipColl_GotFocus(12);
    m.picShipColl_LostFocus(11);
    EXPECT_EQ(focus(), std::pair(-1, 12));
    m.picShipColl_LostFocus(12);
    EXPECT_EQ(focus(), std::pair(-1, -1));
}

}  // namespace
}  // namespace vx::test
