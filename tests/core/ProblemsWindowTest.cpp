// What a scan refused or mended is told in one window, a line a set, and no box: at start-up,
// at a rescan and after adding sets.
#include "BitmapSamples.h"
#include "CollectionHelpers.h"
#include "collection/AddSets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vx::test {
namespace {

const QString kAllRollsWritten =
    QStringLiteral(": no rolls: flat rolls were written for all eight ships");

struct ProblemsWindow : CollectionFixture {
    int timesShown() const {
        return static_cast<int>(program->shell.windowLog.count(QStringLiteral("show frmProblems")));
    }
};

// Twenty broken sets of four kinds and five sets without rolls among good ones: one window,
// each set once with its reason in listing order, no box; the collection holds the good sets
// and the mended ones.
TEST_F(ProblemsWindow, ManyBrokenSetsAndSetsWithoutRollsAreListedOnceEach) {
    QStringList expected;
    QStringList kept;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("Set%1").arg(i, 2, 10, QLatin1Char('0'));
        const int kind = i % 6;
        const QString f = folder.addSet(name, 10 + i, SetOptions{kind != 4});
        switch (kind) {
            case 0:
                QFile::remove(f + QStringLiteral("/ships.bm2"));
                expected << name + QStringLiteral(": no ships picture (ships.bm2 or ships.bmp)");
                break;
            case 1:
                WriteBitmap(f + QStringLiteral("/ships.bm2"), MakeSheet(i, 360, 1000));
                expected << name + QStringLiteral(": ships picture 360 x 1000, needs 360 x 1152");
                break;
            case 2: {
                const QByteArray rle = RleBitmap(360, 1152);
                WriteBytes(f + QStringLiteral("/ships.bm2"), rle.left(PixelOffset(rle) + 1001));
                expected << name + QStringLiteral(": ships.bm2: damaged or truncated picture");
                break;
            }
            case 3:
                WriteBitmap(f + QStringLiteral("/sproll.bm2"), MakeRoll(i, 360, 1152));
                expected << name + QStringLiteral(": sproll picture 360 x 1152, needs 360 x 1440");
                break;
            case 4:
                expected << name + kAllRollsWritten;
                kept << name;
                break;
            default:
                kept << name;
        }
    }
    program = std::make_unique<Program>(folder);
    ASSERT_TRUE(program->start());

    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
    EXPECT_EQ(timesShown(), 1);
    EXPECT_EQ(program->problems(), expected);
    EXPECT_EQ(main().problems->caption, QStringLiteral("Ship Set Problems"));
    EXPECT_EQ(main().problems->lblIntro.caption.left(32),
              QStringLiteral("25 ship sets have problems. A se"));
    EXPECT_EQ(main().CollectionNames, kept);
    EXPECT_EQ(main().fraCollection.caption,
              QStringLiteral("Collection : 10 Shipset(s) : 80 Ships"));
    EXPECT_TRUE(main().cmdCollDown.enabled);

    // Close hides the window; the collection stays.
    main().problems->cmdClose_Click();
    EXPECT_TRUE(program->problems().empty());
    EXPECT_EQ(shell().windowLog.back(), QStringLiteral("hide frmProblems"));

    // A rescan (a removal) tells the sets still broken again, in one window; the mended ones
    // have their rolls now and are not named.
    QStringList stillBroken;
    for (const QString& line : expected)
        if (!line.endsWith(kAllRollsWritten)) stillBroken << line;
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    EXPECT_EQ(shell().texts().size(), 2);  // the question and the notice, nothing more
    EXPECT_EQ(timesShown(), 2);
    EXPECT_EQ(program->problems(), stillBroken);
    EXPECT_EQ(main().CollectionCount, 9);
}

// A set that cannot be read for its permissions is named with the system's words. Only where
// permissions hold (not as root).
TEST_F(ProblemsWindow, UnreadablePictureNamesTheFileAndTheSystemsWords) {
    const QString f = folder.addSet(QStringLiteral("Locked"), 3);
    folder.addSet(QStringLiteral("Open"), 4);
    QFile::setPermissions(f + QStringLiteral("/ships.bm2"), QFileDevice::WriteOwner);
    QFile probe(f + QStringLiteral("/ships.bm2"));
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "permissions do not hold for this user";
    program = std::make_unique<Program>(folder);
    ASSERT_TRUE(program->start());
    EXPECT_TRUE(shell().messages.empty());
    EXPECT_EQ(program->problems(),
              QStringList{QStringLiteral("Locked: ships.bm2: cannot be read: permission denied")});
    EXPECT_EQ(main().CollectionNames, QStringList{QStringLiteral("Open")});
}

// Adding a folder of sets: the summary box, then one window naming the added sets whose rolls
// were written and, where the refusals are too many for the box, every refused set.
TEST_F(ProblemsWindow, AfterAddingSetsOneSummaryAndOneWindow) {
    startWith(2);
    QTemporaryDir downloads;
    const QString pack = downloads.filePath(QStringLiteral("Pack"));
    QStringList written;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("New%1").arg(i);
        QDir().mkpath(pack + u'/' + name);
        WriteBitmap(pack + u'/' + name + QStringLiteral("/ships.bm2"), MakeSheet(30 + i));
        written << name + kAllRollsWritten;
    }
    QStringList refused;
    for (int i = 0; i < 25; ++i) {
        const QString name = QStringLiteral("Wide%1").arg(i, 2, 10, QLatin1Char('0'));
        QDir().mkpath(pack + u'/' + name);
        WriteBitmap(pack + u'/' + name + QStringLiteral("/ships.bm2"), MakeSheet(40, 361, 1152));
        refused << u'[' + name +
                       QStringLiteral("] (Pack): ships.bm2 is 361 x 1152 pixels, not 360 x 1152");
    }
    main().fraCollection_OLEDragDrop({pack});

    ASSERT_EQ(shell().messages.size(), 1u) << shell().texts().join(u'|').toStdString();
    const QStringList box = shell().texts().front().split(QStringLiteral("\r\n"));
    EXPECT_EQ(box.front(), QStringLiteral("ShipSet(s) added to collection: [New0], [New1], "
                                          "[New2], [New3], [New4]"));
    EXPECT_EQ(box.size(), 23);  // the added sets, "Not added:", twenty refusals, the count
    EXPECT_EQ(box.back(), QStringLiteral("... and 5 more; the Ship Set Problems window lists "
                                         "them all"));
    EXPECT_EQ(timesShown(), 1);
    EXPECT_EQ(program->problems(), written + refused);
    EXPECT_EQ(main().CollectionCount, 7);
}

// A few refusals stay in the summary box alone; with nothing mended no window opens.
TEST_F(ProblemsWindow, AFewRefusalsStayInTheSummaryBox) {
    startWith(1);
    QTemporaryDir downloads;
    const QString set = downloads.filePath(QStringLiteral("Wide"));
    QDir().mkpath(set);
    WriteBitmap(set + QStringLiteral("/ships.bm2"), MakeSheet(40, 361, 1152));
    main().fraCollection_OLEDragDrop({set});
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n[Wide] "
                                         "(Wide): ships.bm2 is 361 x 1152 pixels, not 360 x "
                                         "1152")});
    EXPECT_EQ(timesShown(), 0);
}

}  // namespace
}  // namespace vx::test
