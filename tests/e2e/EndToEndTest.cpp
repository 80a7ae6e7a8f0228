// Starts the real program under Xvfb on a demo world and checks what the screen shows.
#include "DemoWorld.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kBinDir = QStringLiteral(VANTORIX_BIN_DIR);

QString Tool(const QString& name) {
    for (const QString& dir : {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")})
        if (QFileInfo(dir + u'/' + name).isExecutable()) return dir + u'/' + name;
    return {};
}

// Where a tile appears on the screen, if it does, matched pixel for pixel.
std::optional<QPoint> Find(const QImage& screen, const QImage& tile) {
    QPoint anchor(-1, -1);
    for (int y = 0; y < tile.height() && anchor.x() < 0; ++y)
        for (int x = 0; x < tile.width(); ++x)
            if ((tile.pixel(x, y) & 0xFFFFFF) != 0) {
                anchor = {x, y};
                break;
            }
    if (anchor.x() < 0) return std::nullopt;
    const QRgb key = tile.pixel(anchor) & 0xFFFFFF;
    for (int y = anchor.y(); y <= screen.height() - tile.height() + anchor.y(); ++y) {
        for (int x = anchor.x(); x <= screen.width() - tile.width() + anchor.x(); ++x) {
            if ((screen.pixel(x, y) & 0xFFFFFF) != key) continue;
            const QPoint origin(x - anchor.x(), y - anchor.y());
            bool same = true;
            for (int ty = 0; ty < tile.height() && same; ++ty)
                for (int tx = 0; tx < tile.width() && same; ++tx)
                    same = (screen.pixel(origin.x() + tx, origin.y() + ty) & 0xFFFFFF) ==
                           (tile.pixel(tx, ty) & 0xFFFFFF);
            if (same) return origin;
        }
    }
    return std::nullopt;
}

class EndToEnd : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString program, game, display;
    QProcess xvfb, app;

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (Tool(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";

        // The program's folder is the executable's folder: give it a private copy.
        program = dir.filePath(QStringLiteral("program"));
        game = dir.filePath(QStringLiteral("game"));
        QDir().mkpath(program);
        for (const char* file : {"vantorix", "zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico",
                                 "LeftA.ico", "Trash.ico", "Splash1.jpg"}) {
            const QString name = QString::fromLatin1(file);
            ASSERT_TRUE(QFile::copy(kBinDir + u'/' + name, program + u'/' + name)) << file;
        }
        QFile::setPermissions(program + QStringLiteral("/vantorix"),
                              QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(vx::demo::MakeDemoWorld(program, game, 12));
        QFile ini(program + QStringLiteral("/zVantorix.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(game.toLocal8Bit() + "\r\n");
        ini.close();

        int n = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
               QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        display = QStringLiteral(":%1").arg(n);
        xvfb.start(
            Tool(QStringLiteral("Xvfb")),
            {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted());
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
            QThread::msleep(50);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(program + QStringLiteral("/vantorix"), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(run(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Vantorix : Beta$")}))
            << "the main window did not appear";
    }

    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            xvfb.waitForFinished();
        }
    }

    bool run(const QString& tool, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(Tool(tool), args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            return false;
        }
        if (out) *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The screen as it is now.
    QImage grabOnce() {
        const QString file = dir.filePath(QStringLiteral("now.png"));
        if (!run(QStringLiteral("import"),
                 {QStringLiteral("-display"), display, QStringLiteral("-window"),
                  QStringLiteral("root"), file}))
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // The screen once it has settled (two equal screenshots in a row).
    QImage screenshot() {
        QImage last;
        for (int i = 0; i < 40; ++i) {
            QThread::msleep(150);
            const QString file = dir.filePath(QStringLiteral("shot.png"));
            if (!run(QStringLiteral("import"),
                     {QStringLiteral("-display"), display, QStringLiteral("-window"),
                      QStringLiteral("root"), file}))
                continue;
            QImage shot(file);
            if (!shot.isNull() && shot == last) return shot.convertToFormat(QImage::Format_RGB32);
            last = shot;
        }
        return last.convertToFormat(QImage::Format_RGB32);
    }

    QImage sheet(const QString& path) const { return vx::LoadPicture(path); }
    QImage gameSheet() const { return sheet(game + QStringLiteral("/graphics/ships.bm2")); }
    QImage setSheet(const QString& name) const {
        return sheet(program + QStringLiteral("/Shipsets/") + name + QStringLiteral("/ships.bm2"));
    }

    void click(QPoint at, int button = 1) {
        ASSERT_TRUE(
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QString::number(button)}));
    }

    // A drag with the left button, in small steps, as a hand moves.
    void drag(QPoint from, QPoint to) {
        QStringList args = {QStringLiteral("mousemove"), QString::number(from.x()),
                            QString::number(from.y()),   QStringLiteral("mousedown"),
                            QStringLiteral("1"),         QStringLiteral("sleep"),
                            QStringLiteral("0.2")};
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint at = from + (to - from) * i / kSteps;
            args << QStringLiteral("mousemove") << QString::number(at.x())
                 << QString::number(at.y()) << QStringLiteral("sleep") << QStringLiteral("0.05");
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        ASSERT_TRUE(run(QStringLiteral("xdotool"), args));
    }

    // The top-left corner of the main window's client area, found by the game's first ship.
    std::optional<QPoint> clientOrigin(const QImage& screen) const {
        const auto slot0 = Find(screen, vx::Thumbnail(gameSheet(), 0));
        if (!slot0) return std::nullopt;
        return *slot0 - QPoint(32, 40);
    }

    QStringList setNames() const {
        return QDir(program + QStringLiteral("/Shipsets"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    }
};

// Places in the client area: current slot s, collection cell c, the Save and Cancel buttons.
QPoint SlotAt(int s) {
    return {32, 40 + 40 * s};
}
QPoint CellAt(int c) {
    return {152 + 16 + 40 * (c % 8), 16 + 24 + 40 * (c / 8)};
}
const QRect kSaveButton(16, 376, 65, 17);
const QRect kCancelButton(152, 376, 57, 17);

// Whether a button face shows its caption in black, as an enabled button does; a disabled one
// draws it in gray on a white shadow.
bool LooksEnabled(const QImage& screen, const QRect& button) {
    for (int y = button.top() + 3; y <= button.bottom() - 3; ++y)
        for (int x = button.left() + 3; x <= button.right() - 3; ++x)
            if (qGray(screen.pixel(x, y)) < 0x40) return true;
    return false;
}

// Whether the 36 x 36 square of the screen at `at` is exactly `picture`.
bool ShowsAt(const QImage& screen, QPoint at, const QImage& picture) {
    if (picture.size() != QSize(36, 36)) return false;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if ((screen.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) !=
                (picture.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

TEST_F(EndToEnd, ShowsTheGameShipsAndTheCollectionAndExitsCleanly) {
    const QImage screen = screenshot();
    ASSERT_FALSE(screen.isNull());
    screen.save(dir.filePath(QStringLiteral("startup.png")));

    // The eight current thumbnails, one below the other, 40 pixels apart.
    std::optional<QPoint> first;
    for (int k = 0; k < 8; ++k) {
        const auto at = Find(screen, vx::Thumbnail(gameSheet(), k));
        ASSERT_TRUE(at) << "current ship " << k << " is not on screen";
        if (!first) first = at;
        EXPECT_EQ(*at, *first + QPoint(0, 40 * k)) << k;
    }
    // The first collection rows: the sets in name order, 40 pixels apart each way.
    const QStringList sets = setNames();
    std::optional<QPoint> cell0;
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 8; ++k) {
            const auto at = Find(screen, vx::Thumbnail(setSheet(sets[row]), k));
            ASSERT_TRUE(at) << sets[row].toStdString() << " ship " << k << " is not on screen";
            if (!cell0) cell0 = at;
            EXPECT_EQ(*at, *cell0 + QPoint(40 * k, 40 * row));
        }
    }

    // The exit button, at its place in the window, ends the program and rewrites the settings.
    const QPoint client = *first - QPoint(32, 40);
    click(client + QPoint(640 + 16, 360 + 16));
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitCode(), 0);
    QFile ini(program + QStringLiteral("/zVantorix.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), game.toLocal8Bit() + "\r\n");
}

// A left press on a collection ship drags it; released on slot 0 the slot shows that ship and
// Save and Cancel become available.
TEST_F(EndToEnd, DraggingACollectionShipOntoSlot0ShowsItThere) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    EXPECT_FALSE(LooksEnabled(before, kSaveButton.translated(*client)));
    EXPECT_FALSE(LooksEnabled(before, kCancelButton.translated(*client)));

    // The second set's Shark: row 1, column 7.
    const QImage shark = vx::Thumbnail(setSheet(setNames()[1]), 7);
    ASSERT_TRUE(ShowsAt(before, *client + CellAt(15), shark));
    ASSERT_FALSE(ShowsAt(before, *client + SlotAt(0), shark));
    drag(*client + CellAt(15) + QPoint(18, 18), *client + SlotAt(0) + QPoint(18, 18));

    const QImage after = screenshot();
    after.save(dir.filePath(QStringLiteral("dropped.png")));
    EXPECT_TRUE(ShowsAt(after, *client + SlotAt(0), shark)) << "slot 0 does not show the Shark";
    for (int s = 1; s < 8; ++s)
        EXPECT_TRUE(ShowsAt(after, *client + SlotAt(s), vx::Thumbnail(gameSheet(), s)))
            << "slot " << s;
    EXPECT_TRUE(LooksEnabled(after, kSaveButton.translated(*client)));
    EXPECT_TRUE(LooksEnabled(after, kCancelButton.translated(*client)));
}

// A right click on a collection ship plays its rotation in the cell; a second one stops it
// and the cell shows the first frame again.
TEST_F(EndToEnd, RightClickPlaysTheShipsRotationUntilClickedAgain) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage sheet = setSheet(setNames()[1]);
    constexpr int kShip = 3, kCell = 8 + kShip;
    const QPoint cell = *client + CellAt(kCell);
    ASSERT_TRUE(ShowsAt(before, cell, vx::Thumbnail(sheet, kShip)));

    click(cell + QPoint(18, 18), 3);
    // After about half a second the cell shows a later frame of the ship; a few looks, since
    // a screenshot may fall on any moment of a turn.
    int shown = -1;
    for (int look = 0; look < 10 && shown < 1; ++look) {
        QThread::msleep(look == 0 ? 500 : 150);
        const QImage now = grabOnce();
        for (int frame = 1; frame < 40 && shown < 1; ++frame)
            if (ShowsAt(now, cell, sheet.copy(vx::FrameRect(kShip, frame)))) shown = frame;
    }
    EXPECT_GE(shown, 1) << "the cell does not show a later frame of the ship";

    click(cell + QPoint(18, 18), 3);
    const QImage stopped = screenshot();
    EXPECT_TRUE(ShowsAt(stopped, cell, vx::Thumbnail(sheet, kShip)))
        << "the cell does not show the first frame";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
