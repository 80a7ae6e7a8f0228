// The end-to-end fixture: the real program under Xvfb on a demo world, driven by real input.
#pragma once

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

namespace vx::e2e {

inline const QString kBinDir = QStringLiteral(VANTORIX_BIN_DIR);

inline QString Tool(const QString& name) {
    for (const QString& dir : {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")})
        if (QFileInfo(dir + u'/' + name).isExecutable()) return dir + u'/' + name;
    return {};
}

// Where a tile appears on the screen, if it does, matched pixel for pixel.
inline std::optional<QPoint> Find(const QImage& screen, const QImage& tile) {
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
    // What a check may choose before SetUp (in its constructor): the screen, and the scale
    // factor the desktop asks the program for (QT_SCALE_FACTOR; none when empty).
    QString screenGeometry = QStringLiteral("1024x768x24");
    QString scaleFactor;

    void SetUp() override {
        // A missing tool fails the check rather than skipping it: scripts/deps.sh installs them.
        for (const char* tool : {"Xvfb", "xdotool", "import", "xclip"})
            ASSERT_FALSE(Tool(QString::fromLatin1(tool)).isEmpty())
                << tool << " is not installed (scripts/deps.sh installs it)";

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
        changeWorld();

        // The server picks a free display itself and writes its number on standard output, so
        // runs in parallel (other suites, other checkouts) never race for the same one.
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.setStandardErrorFile(QProcess::nullDevice());
        xvfb.start(Tool(QStringLiteral("Xvfb")),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), screenGeometry, QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted());
        QByteArray number;
        while (!number.endsWith('\n') && xvfb.waitForReadyRead(10000)) number += xvfb.readAll();
        bool isNumber = false;
        const int n = number.trimmed().toInt(&isNumber);
        ASSERT_TRUE(isNumber) << "Xvfb gave no display number: " << number.constData();
        display = QStringLiteral(":%1").arg(n);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!scaleFactor.isEmpty()) env.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(program + QStringLiteral("/vantorix"), {});
        ASSERT_TRUE(app.waitForStarted());
        awaitMainWindow();
    }

    // A check's own changes to the demo world, made before the program starts.
    virtual void changeWorld() {}

    // Waits until the main window is on screen; a check that expects messages at start-up
    // answers them first.
    virtual void awaitMainWindow() {
        ASSERT_TRUE(run(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Vantorix : Beta$")}))
            << "the main window did not appear";
    }

    // Waits for the next message box, reads its text (a message box copies it on Ctrl+C) and
    // answers it with Enter. Empty when no message box appeared or its text could not be read.
    QString answerMessage() {
        QByteArray id;
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--limit"), QStringLiteral("1"),
                  QStringLiteral("--name"), QStringLiteral("^Vantorix$")},
                 &id))
            return {};
        const QString window = QString::fromLatin1(id.trimmed());
        QByteArray text;
        const bool read =
            run(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                 QStringLiteral("key"), QStringLiteral("ctrl+c")}) &&
            run(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                &text);
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        window, QStringLiteral("key"), QStringLiteral("Return")});
        // Wait until that box is gone, so that the next search finds the next one.
        awaitGone(QStringLiteral("^Vantorix$"), id);
        return read ? QString::fromUtf8(text) : QString();
    }

    // Waits (up to five seconds) until the window `id`, found by the title pattern, is no
    // longer shown.
    void awaitGone(const QString& titlePattern, const QByteArray& id) {
        for (int i = 0; i < 100; ++i) {
            QByteArray visible;
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), titlePattern},
                &visible);
            if (!visible.split('\n').contains(id.trimmed())) break;
            QThread::msleep(50);
        }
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

    // Gives the main window the keyboard, as a click on its title would.
    void focusMain() {
        QByteArray ids;
        ASSERT_TRUE(run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Vantorix : Beta$")},
                        &ids));
        const QString id = QString::fromLatin1(ids).split(u'\n').first().trimmed();
        ASSERT_TRUE(run(QStringLiteral("xdotool"),
                        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
    }
    // A key press on the window that has the keyboard ("Next", "ctrl+z").
    void key(const char* name) {
        ASSERT_TRUE(
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(name)}));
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
inline QPoint SlotAt(int s) {
    return {32, 40 + 40 * s};
}
inline QPoint CellAt(int c) {
    return {152 + 16 + 40 * (c % 8), 16 + 24 + 40 * (c / 8)};
}
inline const QRect kSaveButton(16, 376, 65, 17);
inline const QRect kCancelButton(152, 376, 57, 17);

// Whether a button face shows its caption in black, as an enabled button does; a disabled one
// draws it in gray on a white shadow.
inline bool LooksEnabled(const QImage& screen, const QRect& button) {
    for (int y = button.top() + 3; y <= button.bottom() - 3; ++y)
        for (int x = button.left() + 3; x <= button.right() - 3; ++x)
            if (qGray(screen.pixel(x, y)) < 0x40) return true;
    return false;
}

// Whether the 36 x 36 square of the screen at `at` is exactly `picture`.
inline bool ShowsAt(const QImage& screen, QPoint at, const QImage& picture) {
    if (picture.size() != QSize(36, 36)) return false;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if ((screen.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) !=
                (picture.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

}  // namespace vx::e2e
