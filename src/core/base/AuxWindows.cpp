#include "base/AuxWindows.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"

namespace vx {

template <typename Body>
void AuxWindow::guardedLoad(const QString& prefix, Body body) {
    Guarded(app.shell, prefix, AfterFailure::EndProgram, body);
}

void frmSplash::Form_Load() {
    guardedLoad(QStringLiteral("Error frmSplash.Load() :"),
                [&] { imgSplash = app.loadProgramPicture(QStringLiteral("Splash1.jpg")); });
}

void frmWorking::Form_Load() {
    guardedLoad(QStringLiteral("Error frmWorking.Load() :"),
                [&] { Image1 = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico"))); });
}

frmAbout::frmAbout(AppState& appState) : AuxWindow(appState, QStringLiteral("frmAbout")) {
    caption = QStringLiteral("About Vantorix");
    lblAbout.caption = QStringLiteral("Quarnelby's Subspace / Continuum Vantorix");
    Label1.caption = QStringLiteral(".9 Beta August 27, 2006");
    Label3.caption = QStringLiteral("Contact: see README.md");
}

void frmAbout::Form_Load() {
    guardedLoad(QStringLiteral("Error frmAbout.Load() :"), [&] {
        icon = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico")));
        Label2.caption = QString() +
                         QStringLiteral(
                             "This Program is for use at your own risk. I maintain that it "
                             "is free from Damaging or Malicious code to the best") +
                         QStringLiteral(" of my knowledge and ability.");
        Label4.caption =
            QStringLiteral(
                "The image buffer, its bitmap writer and the colouriser are Vantorix's own work.") +
            QStringLiteral("\r\n") + QStringLiteral("Vantorix is built on the Qt 6 toolkit.") +
            QStringLiteral("\r\n") +
            QStringLiteral("Read the README that comes with Vantorix for help and news.");
    });
}

frmUsage::frmUsage(AppState& appState) : AuxWindow(appState, QStringLiteral("frmUsage")) {
    caption = QStringLiteral("How to Use Vantorix");
}

void frmUsage::Form_Load() {
    guardedLoad(QStringLiteral("Error frmUsage.Load() :"), [&] {
        icon = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico")));
        const QString gap = QStringLiteral("\r\n\r\n");
        Label1.caption =
            QStringLiteral(
                "Choosing Your Continuum Directory : Clicking File/Continuum Dir will allow you") +
            QStringLiteral(
                " to choose the location of your Continuum.exe, and in relation the ship graphics "
                "files.") +
            gap +
            QStringLiteral(
                "Adding Shipsets into the Collection : If you wish to add new shipsets that you "
                "have aquired") +
            QStringLiteral(
                " from the internet or other sources, simply create a folder inside the Shipsets "
                "folder and place") +
            QStringLiteral(
                " all the ship related files into it. One should note that Vantorix only supports "
                "36x36 VIE sized whole shipsets.") +
            QStringLiteral(
                " They also need to be in the .bmp(bm2) format. Rolls are not required and "
                "(fake/flat) roll files will be ") +
            QStringLiteral("generated for shipsets without rolls.") + gap +
            QStringLiteral(
                "Removing Shipsets from the Collection : One can remove shipsets from the "
                "collection by clicking the Angle ") +
            QStringLiteral(
                "Arrow icon located to the right of the desired Set. You can also simply delete "
                "folders of unwanted Sets.") +
            QStringLiteral(
                "The second method, however may cause problems unless you restart Vantorix so it "
                "can note the removal.") +
            gap +
            QStringLiteral(
                "Mixing Shipsets : Drag / Drop Ships from the Collection to the Desired Location "
                "in the Current set.") +
            QStringLiteral(
                " After achieving the desired result Click Save to make the pictured mix your "
                "In-Game ships. Click Save As ") +
            QStringLiteral(
                " to Save the New Mix into the Collection for later use. Shipsets in the "
                "Collection can be loaded into ") +
            QStringLiteral(
                " the Current Set all at once by click the Left Arrow Icon to the right of the "
                "desired Set.") +
            gap +
            QStringLiteral(
                "Previewing an Animation : Right Click any Ship in the Collection to animate its "
                "rotation.") +
            gap +
            QStringLiteral(
                "Adjusting Hue/Saturation : Right Click any Ship in the Current Set to display the "
                "HUE/SAT ") +
            QStringLiteral(
                "Adjustment Dialog. Hue Scroll adjusts the color of the Non-Gray areas of the "
                "ship. Sat Scroll ") +
            QStringLiteral(
                "Adjusts the strength of the Hue color. GDif adjusts the threshold for Gray/White "
                "areas of the ship ") +
            QStringLiteral(
                "that will not be affected by the HUE/SAT adjustments. A Higher value equals more "
                "Gray/White colors to ") +
            QStringLiteral("be ignored.");
    });
}

}  // namespace vx
