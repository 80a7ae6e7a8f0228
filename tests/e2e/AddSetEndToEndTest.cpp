// The real program under Xvfb: File > Add Ship Set... with a downloaded zip, the path typed
// into the file dialog, and the new set on screen.
#include "Archives.h"
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

// Adds a zipped ship set through the menu and the file dialog, then looks for its ships on the
// screen. The base fixture has already started the program; the helpers here drive it through
// xdotool. A title search gives a window id, and that window must be focused before keys or text
// are sent, since these go to whichever window has the keyboard. One drawn sheet is the reference
// throughout: it is packed into the zip, shown to be absent beforehand, and then found ship by
// ship.
class AddSetEndToEnd : public EndToEnd {
protected:
    // The id of the visible window whose title matches `pattern`, once it is there.
    QString waitForWindow(const QString& pattern) {
        QByteArray out;
        // The synchronous search blocks until a match appears; run() kills it after 20 seconds,
        // and the caller then gets an empty id.
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern},
                 &out))
            return {};
        return QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts).value(0);
    }
    // Whether no visible window has the id any more, after a short wait.
    bool waitForWindowGone(const QString& window) {
        for (int i = 0; i < 10; ++i) {
            // The name lookup fails once the id no longer exists. A window that is only hidden can
            // still have a name, so the visible windows are searched as well.
            if (!run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}))
                return true;
            QByteArray out;
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral(".")},
                &out);
            // Whole ids are compared, so 123 is not found inside 1234. An empty list counts as
            // gone.
            if (!QString::fromLatin1(out).split(u'\n', Qt::SkipEmptyParts).contains(window))
                return true;
            QThread::msleep(150);
        }
        return false;
    }
    bool focus(const QString& window) {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }
    bool keys(const QStringList& names) {
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        return run(QStringLiteral("xdotool"), args + names);
    }
    bool type(const QString& text) {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
};

TEST_F(AddSetEndToEnd, FileAddShipSetWithAZipShowsTheNewSetInTheCollection) {
    // A download: one set in a folder, with a read-me beside it.
    constexpr int kNewSet = 40;
    const QImage sheet = vx::demo::DrawSheet(kNewSet);
    std::vector<vx::test::ArchiveEntry> entries{
        {QStringLiteral("readme.txt"), QByteArrayLiteral("Enjoy")},
        {QStringLiteral("Newcomer/Ships.bm2"), vx::EncodeBitmap(sheet)}};
    for (int s = 0; s < 8; ++s)
        entries.push_back({QStringLiteral("Newcomer/") + vx::kRollNames[static_cast<size_t>(s)] +
                               QStringLiteral(".bm2"),
                           vx::EncodeBitmap(vx::demo::DrawRoll(sheet, s))});
    const QString zip = dir.filePath(QStringLiteral("Newcomer ships.zip"));
    ASSERT_TRUE(vx::test::WriteArchive(zip, vx::test::ArchiveFormat::Zip, entries));

    const QImage before = screenshot();
    ASSERT_TRUE(clientOrigin(before)) << "the main window is not on screen";
    // If a ship were already on screen, finding it after the import would prove nothing.
    for (int k = 0; k < 8; ++k) ASSERT_FALSE(Find(before, vx::Thumbnail(sheet, k)));

    const QString main = waitForWindow(QStringLiteral("^Vantorix : Beta$"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(keys({QStringLiteral("alt+f"), QStringLiteral("a")}));

    const QString chooser = waitForWindow(QStringLiteral("^Add Ship Set$"));
    ASSERT_FALSE(chooser.isEmpty()) << "the file dialog did not open";
    ASSERT_TRUE(focus(chooser));
    QThread::msleep(300);
    ASSERT_TRUE(type(zip));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    // A completion list may take the first Return.
    QThread::msleep(500);
    // Return is repeated only while the dialog is still open, because a spare one could dismiss
    // the summary before it is found.
    if (!waitForWindowGone(chooser)) {
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
    }

    // One message tells what was added.
    const QString summary = waitForWindow(QStringLiteral("^Vantorix$"));
    // The anchored title cannot match the main window, whose title continues after the same word.
    ASSERT_FALSE(summary.isEmpty()) << "no summary message";
    const QImage told = screenshot();
    told.save(dir.filePath(QStringLiteral("summary.png")));
    ASSERT_TRUE(focus(summary));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));

    const QImage after = screenshot();
    after.save(dir.filePath(QStringLiteral("added.png")));
    std::optional<QPoint> first;
    for (int k = 0; k < 8; ++k) {
        const auto at = Find(after, vx::Thumbnail(sheet, k));
        ASSERT_TRUE(at) << "ship " << k << " of the new set is not on screen";
        if (!first) first = at;
        // Ship 0 sets the reference point, so ship 3 must be 120 pixels to its right at the same
        // height.
        EXPECT_EQ(*at, *first + QPoint(40 * k, 0));
    }
    // The set is named after its folder in the archive, not after the zip, "Newcomer ships".
    EXPECT_TRUE(setNames().contains(QStringLiteral("Newcomer")));
    // A missing file has size 0, so this also fails if the sheet was not stored under its
    // lower-case name.
    EXPECT_EQ(QFile(program + QStringLiteral("/Shipsets/Newcomer/ships.bm2")).size(),
              vx::EncodeBitmap(sheet).size());
}

}  // namespace
}  // namespace vx::e2e
