#pragma once

#include "TestShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::test {

// A sheet whose every pixel tells its seed, ship, frame and place, so that a wrong copy shows.
QImage MakeSheet(int seed, int width = 360, int height = 1152);
// A roll picture of the given size.
QImage MakeRoll(int seed, int width = 360, int height = 1440);
// The pixel MakeSheet puts at sheet position (x, y).
QRgb SheetPixel(int seed, int x, int y);

// Whether a picture is exactly frame `frame` of ship `ship` of MakeSheet(seed).
::testing::AssertionResult ShowsFrame(const QImage& image, int seed, int ship, int frame);
// Whether a picture shows nothing but black.
::testing::AssertionResult IsBlack(const QImage& image);

// Whether this system lets the tests make symbolic links (Windows needs a privilege for them,
// and Wine cannot make them at all), and what a test of links that cannot run says.
bool CanMakeSymlinks();
inline constexpr const char* kNoSymlinks =
    "symbolic links cannot be made here (Windows needs a privilege for them; Wine has none)";

// The classic error number `f` fails with, 0 when it succeeds.
int ErrorOf(const std::function<void()>& f);

void WriteBitmap(const QString& path, const QImage& image);  // creates missing folders
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

struct SetOptions {
    bool rolls = true;
    QString sheetExt = QStringLiteral(".bm2");
    QString rollExt = QStringLiteral(".bm2");
};

// A temporary program folder: resources, a Shipsets folder, a game folder.
class ProgramFolder {
    QTemporaryDir dir_;

public:
    ProgramFolder();
    const QString path;  // the program's folder

    QString file(const QString& relative) const;
    void writeResources();
    void removeResource(const QString& name);
    // A complete set Shipsets/<name>, made from MakeSheet(seed).
    QString addSet(const QString& name, int seed, const SetOptions& options = {});
    // A game folder <path>/<folder> with continuum.exe, graphics/ships.bm2 and eight rolls.
    QString addGame(int seed, const QString& folder = QStringLiteral("Game"));
    void writeIni(const QByteArray& bytes);
};

// Runs a test from a working directory of its own (where the chooser starts), and goes back
// to the one before when it ends.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& path) : saved_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingDirectory() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// One program run: the shell, the shared state and the main window.
struct Program {
    explicit Program(const ProgramFolder& folder) : app(shell, folder.path), main(app) {}
    TestShell shell;
    AppState app;
    frmMain main;

    // Runs start-up; returns false when the program ended during it.
    bool start();
    // The lines the problems window shows while it is open; none when it is closed.
    QStringList problems() const {
        return main.problems && main.problems->visible ? main.problems->lstProblems : QStringList{};
    }
};

}  // namespace vx::test
