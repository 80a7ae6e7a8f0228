#include "ships/DisplayCurrent.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QStringList>

namespace vx {
namespace {

// The last lines of every message about a game folder whose ships cannot be shown: the
// player chooses the folder again, which the program then shows.
const QString kRecoveryMessage = QStringLiteral(
    "DisplayCurrent() Fail : If you changed your Continuum.exe location,\r\n"
    "choose its folder again with File > Continuum Dir");

// Tells in one message what is wrong with the game's sheet and what the player does about
// it; the game's set is then unknown: no ships shown, nothing to save into.
void TellGameNotShown(MainState& m, const QStringList& lines) {
    m.app.shell.msgBox(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                       kRecoveryMessage);
    m.app.CurrentValid = false;
    m.picCurrent = Canvas{};
    m.ClearCurrentThumbnails();
    m.UpdateMixButtons();
}

// Why there is no sheet to show: the game folder itself or the sheet in it is missing.
QString MissingSheet(const FileSystem& fs, const QString& continuumDir) {
    const QString folder = DisplayPath(continuumDir);
    if (!fs.FolderExists(continuumDir))
        return QStringLiteral("The game folder ") + folder + QStringLiteral(" is not there.");
    return QStringLiteral("The game folder ") + folder + QStringLiteral(" has no ") +
           DisplayPath(QStringLiteral("graphics/ships.bm2")) + QStringLiteral(" or .bmp.");
}

}  // namespace

QString GameSheetPath(const FileSystem& fs, const QString& continuumDir) {
    // The ".bmp" sheet is shown in preference to the ".bm2" one.
    for (const char* name : {"graphics/ships.bmp", "graphics/ships.bm2"}) {
        QString path = JoinPath(continuumDir, QString::fromLatin1(name));
        if (fs.FileExists(path)) return path;
    }
    return {};
}

bool DisplayCurrent(MainState& m, std::optional<StampedPicture> early) {
    AppState& app = m.app;
    QString sheet;
    try {
        sheet = GameSheetPath(app.fs(), app.ContinuumDir);
        if (sheet.isEmpty()) {
            TellGameNotShown(m, {MissingSheet(app.fs(), app.ContinuumDir)});
            return false;
        }
        const bool ahead = early && early->holdsFor(sheet);
        m.picCurrent.load(ahead ? std::move(early->picture) : LoadPicture(sheet));

        if (!IsShipSheetSize(m.picCurrent.width, m.picCurrent.height)) {
            TellGameNotShown(m, {QStringLiteral("Invalid Ships File Size"),
                                 DisplayPath(sheet) + QStringLiteral(" is %1 x %2, needs %3 x %4.")
                                                          .arg(m.picCurrent.width)
                                                          .arg(m.picCurrent.height)
                                                          .arg(kSheetWidth)
                                                          .arg(kSheetHeight)});
            return false;
        }
        for (int k = 0; k < kShipCount; ++k)
            CopyRect(m.picCurrent.picture, FrameRect(k, 0),
                     m.picThumbCurrent[static_cast<size_t>(k)].image, {0, 0});
        app.CurrentValid = true;
        m.UpdateMixButtons();
        return true;
    } catch (const Error& e) {
        const QString file = sheet.isEmpty() ? DisplayPath(app.ContinuumDir) : DisplayPath(sheet);
        // The system's words where it gave them: "permission denied", ...
        TellGameNotShown(m, {e.number() == err::InvalidPicture
                                 ? file + QStringLiteral(" is not a picture the program can read.")
                                 : file + QStringLiteral(" cannot be read: ") +
                                       e.description().toLower() + u'.'});
        return false;
    }
}

void ShowGameShipsAgain(MainState& m) {
    m.ResetSlots();
    if (m.app.CurrentValid)
        DisplayCurrent(m);
    else
        m.ClearCurrentThumbnails();
}

}  // namespace vx
