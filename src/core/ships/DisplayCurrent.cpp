#include "ships/DisplayCurrent.h"

#include "base/Error.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

const QString kRecoveryMessage = QStringLiteral(
    "DisplayCurrent() Fail : If you changed your Continuum.exe location,\r\n"
    "delete the zVantorix.ini file and Restart Vantorix");

}  // namespace

void DisplayCurrent(MainState& m) {
    AppState& app = m.app;
    try {
        const FileSystem& fs = app.fs();
        // The ".bmp" sheet is shown in preference to the ".bm2" one.
        const QString bmp = JoinPath(app.ContinuumDir, QStringLiteral("graphics/ships.bmp"));
        const QString bm2 = JoinPath(app.ContinuumDir, QStringLiteral("graphics/ships.bm2"));
        if (fs.FileExists(bmp))
            m.picCurrent.load(LoadPicture(bmp));
        else if (fs.FileExists(bm2))
            m.picCurrent.load(LoadPicture(bm2));

        if (!IsShipSheetSize(m.picCurrent.width, m.picCurrent.height)) {
            app.shell.msgBox(QStringLiteral("Invalid Ships File Size"));
            app.shell.msgBox(kRecoveryMessage);
            app.shell.endProgram(1);
        }
        for (int k = 0; k < kShipCount; ++k)
            CopyRect(m.picCurrent.picture, FrameRect(k, 0),
                     m.picThumbCurrent[static_cast<size_t>(k)].image, {0, 0});
        app.CurrentValid = true;
        m.cmdSaveAs.enabled = true;
    } catch (const Error&) {
        app.shell.msgBox(kRecoveryMessage);
        app.shell.endProgram(1);
    }
}

}  // namespace vx
