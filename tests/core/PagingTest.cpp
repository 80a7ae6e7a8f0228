#include "CollectionHelpers.h"
#include "collection/CollectionView.h"

#include <QFile>

namespace vx::test {
namespace {

using Paging = CollectionFixture;

TEST_F(Paging, NineSetsDownReadsOnlyTheNewSetAndUpOnlyTheFirst) {
    startWith(9);
    EXPECT_TRUE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);

    // Every sheet changes on disk after the scan: a row that is read again shows the new one.
    for (int i = 0; i < 9; ++i) rewriteSheet(i, SetSeed(i) + 100);
    main().cmdCollDown_Click();
    EXPECT_EQ(main().PageOffset, 1);
    for (int j = 0; j < 7; ++j)
        EXPECT_TRUE(rowShows(j, SetSeed(j + 1))) << "row " << j << " was moved";
    EXPECT_TRUE(rowShows(7, SetSeed(8) + 100)) << "row 7 is read from disk";
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, SetName(j + 1));
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);

    for (int i = 0; i < 9; ++i) rewriteSheet(i, SetSeed(i) + 200);
    main().cmdCollUp_Click();
    EXPECT_EQ(main().PageOffset, 0);
    EXPECT_TRUE(rowShows(0, SetSeed(0) + 200)) << "row 0 is read from disk";
    for (int j = 1; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j))) << "row " << j << " was moved";
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, SetName(j));
    EXPECT_TRUE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_TRUE(shell().messages.empty());
    for (const PictureBox& cell : main().picShipColl) EXPECT_TRUE(cell.enabled);
}

TEST_F(Paging, TenSetsButtonStatesAndHoverAfterTwoPageDowns) {
    startWith(10);
    main().cmdCollDown_Click();
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_TRUE(main().cmdCollDown.enabled);
    main().cmdCollDown_Click();
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j + 2)));

    // A click that reaches a disabled button changes nothing.
    main().cmdCollDown_Click();
    EXPECT_EQ(main().PageOffset, 2);

    main().picShipColl_MouseMove(19);
    EXPECT_EQ(main().HoverSet, 4);
    EXPECT_EQ(main().HoverShip, 3);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set4's Leviathan"));

    main().picShipColl_MouseMove(13);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set3's Weasal"));
    main().fraCollection_MouseMove();
    EXPECT_EQ(main().lblShipDesc.caption, QString());
    EXPECT_EQ(main().HoverSet, 3) << "the hovered set stays until the pointer reaches another cell";
    EXPECT_EQ(main().HoverShip, 5);
}

TEST_F(Paging, EightSetsNeverPage) {
    startWith(8);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    EXPECT_FALSE(main().cmdCollUp.enabled);
    main().cmdCollDown_Click();
    main().cmdCollUp_Click();
    EXPECT_EQ(main().PageOffset, 0);
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(rowShows(j, SetSeed(j)));
    EXPECT_TRUE(shell().messages.empty());
}

TEST_F(Paging, HoverIgnoresEmptyCells) {
    startWith(2);
    main().picShipColl_MouseMove(9);
    main().picShipColl_MouseMove(17);  // row 2 holds no set: the cell is disabled
    EXPECT_EQ(main().HoverSet, 1);
    EXPECT_EQ(main().HoverShip, 1);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Set1's Javelin"));
}

TEST_F(Paging, ASheetThatVanishedEndsTheProgramWithItsMessage) {
    startWith(9);
    const QString sheet = folder.file(QStringLiteral("Shipsets/Set8/ships.bm2"));
    ASSERT_TRUE(QFile::remove(sheet));
    EXPECT_THROW(main().cmdCollDown_Click(), ProgramEnded);
    const QStringList texts = shell().texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("File Not Found ") +
                            folder.file(QStringLiteral("Shipsets/Set8/ships")) +
                            QStringLiteral(".bm2/.bmp [BMPorBM2Full]"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error FastLoad() :")))
        << texts[1].toStdString();
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("Vantorix"));
}

TEST_F(Paging, ClearCollectionGridEmptiesTheWholeView) {
    startWith(10);
    main().cmdCollDown_Click();
    ClearCollectionGrid(main());
    for (const PictureBox& cell : main().picShipColl) {
        EXPECT_FALSE(cell.enabled);
        EXPECT_TRUE(IsBlack(cell.image));
    }
    for (int j = 0; j < 8; ++j) {
        EXPECT_FALSE(main().cmdAll[static_cast<size_t>(j)].enabled);
        EXPECT_FALSE(main().cmdRemove[static_cast<size_t>(j)].enabled);
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, QString());
    }
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
}

}  // namespace
}  // namespace vx::test
