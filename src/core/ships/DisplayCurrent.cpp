#include "ships/DisplayCurrent.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

const QString kRecoveryMessage = QStringLiteral(
    "DisplayCurrent() Fail : If you changed your Continuum.exe location,\r\n"
    "delete the zVantorix.ini file and Restart Vantorix");

}  // namespace

QString GameSheetPath(const FileSystem& fs, const QString& continuumDir) {
    // The ".bmp" sheet is shown in preference to the ".bm2" one.
    for (const char* name : {"graphics/ships.bmp", "graphics/ships.bm2"}) {
        QString path = JoinPath(continuumDir, QString::fromLatin1(name));
        if (fs.FileExists(path)) return path;
    }
    return {};
}

void DisplayCurrent(MainState& m, std::optional<StampedPicture> early) {
    AppState& app = m.app;
    try {
        const QString sheet = GameSheetPath(app.fs(), app.ContinuumDir);
        if (!sheet.isEmpty()) {
            const bool ahead = early && early->holdsFor(sheet);
            m.picCurrent.load(ahead ? std::move(early->picture) : LoadPicture(sheet));
        }

        if (!IsShipSheetSize(m.picCurrent.width, m.picCurrent.height)) {
            app.shell.msgBox(QStringLiteral("Invalid Ships File Size"));
            app.shell.msgBox(kRecoveryMessage);
            app.shell.endProgram(1);
        }
        for (int k = 0; k < kShipCount; ++k)
            CopyRect(m.picCurrent.picture, FrameRect(k, 0),
                     m.picThumbCurrent[static_cast<size_t>(k)].image, {0, 0});
        app.CurrentValid = true;
        m.UpdateMixButtons();
    } catch (const Error&) {
        app.shell.msgBox(kRecoveryMessage);
        app.shell.endProgram(1);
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
