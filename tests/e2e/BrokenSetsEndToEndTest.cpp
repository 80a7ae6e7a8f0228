// The real program on a collection with a broken ship sheet among the sets of the first page
// and another among those of the second: both are refused by name at start-up in one problems
// window over the main window with the other sets, and paging reaches the second page.
#include "BitmapSamples.h"
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

class BrokenSetsEndToEnd : public EndToEnd {
protected:
    QStringList good;  // the demo sets, in listing order
    QStringList broken;
    QStringList problems;  // the problems window's lines, as Ctrl+C copies them

    void changeWorld() override {
        good = setNames();
        // Sorted right after the second and the tenth set: rows 2 and 10 if they were accepted.
        broken = {good[1] + QStringLiteral(" broken"), good[9] + QStringLiteral(" broken")};
        for (const QString& name : broken) {
            const QString from = program + QStringLiteral("/Shipsets/") + good[0];
            const QString to = program + QStringLiteral("/Shipsets/") + name;
            QDir().mkpath(to);
            for (const QString& file : QDir(from).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from + u'/' + file, to + u'/' + file));
            // A sheet whose header is sound and whose RLE stream stops inside a code.
            const QByteArray rle = vx::test::RleBitmap(360, 1152);
            QFile sheet(to + QStringLiteral("/ships.bm2"));
            ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
            sheet.write(rle.left(vx::test::PixelOffset(rle) + 2001));
        }
    }

    void awaitMainWindow() override {
        EndToEnd::awaitMainWindow();
        QByteArray id;
        ASSERT_TRUE(
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--sync"),
                 QStringLiteral("--onlyvisible"), QStringLiteral("--limit"), QStringLiteral("1"),
                 QStringLiteral("--name"), QStringLiteral("^Ship Set Problems$")},
                &id))
            << "the problems window did not appear";
        const QString window = QString::fromLatin1(id.trimmed());
        QByteArray text;
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        window, QStringLiteral("key"), QStringLiteral("ctrl+c")});
        run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
            &text);
        problems = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
        // Close presses with Enter; the window goes and the main window stays.
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        window, QStringLiteral("key"), QStringLiteral("Return")});
        awaitGone(QStringLiteral("^Ship Set Problems$"), id);
    }
};

TEST_F(BrokenSetsEndToEnd, BothBrokenSetsAreRefusedByNameAndPagingWorks) {
    ASSERT_EQ(problems.size(), 2) << problems.join(u'|').toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(problems[i],
                  broken[i] + QStringLiteral(": ships.bm2: damaged or truncated picture"));

    const QImage screen = screenshot();
    screen.save(dir.filePath(QStringLiteral("broken-startup.png")));
    const auto client = clientOrigin(screen);
    ASSERT_TRUE(client) << "the main window is not on screen";
    // The rows close up over the refused set: row 2 shows the third demo set.
    for (int row = 0; row < 8; ++row)
        for (int k = 0; k < 8; k += 7)
            EXPECT_TRUE(ShowsAt(screen, *client + CellAt(8 * row + k),
                                vx::Thumbnail(setSheet(good[row]), k)))
                << "row " << row << " ship " << k;

    // Page down four times: the last row shows the twelfth set, past where the second broken
    // set would have been, and the program is still running.
    for (int i = 0; i < 4; ++i) click(*client + QPoint(640 + 16, 192 + 16));
    const QImage paged = screenshot();
    paged.save(dir.filePath(QStringLiteral("broken-paged.png")));
    ASSERT_EQ(app.state(), QProcess::Running);
    for (int row = 0; row < 8; ++row)
        EXPECT_TRUE(
            ShowsAt(paged, *client + CellAt(8 * row), vx::Thumbnail(setSheet(good[row + 4]), 0)))
            << "row " << row;
}

}  // namespace
}  // namespace vx::e2e
