/*
 * Fills the four auxiliary windows in two stages. The About and Usage constructors set the text
 * that needs no file, and the Form_Load methods read the pictures and add the remaining text. Each
 * Form_Load hands its work as a lambda to guardedLoad, which runs it under Guarded with the
 * program's shell. The lambdas write straight into the window's own members, so whatever ran
 * before a failure stays set and the steps after it are skipped.
 */
#include "base/AuxWindows.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"

namespace vx {

// Defined here rather than in the header, which is enough because the Form_Load methods that use
// it are in this same source file. A call from another source file would compile but fail to link
// until the definition is moved to the header.
template <typename Body>
void AuxWindow::guardedLoad(const QString& prefix, Body body) {
    Guarded(app.shell, prefix, AfterFailure::EndProgram, body);
}

void frmSplash::Form_Load() {
    // The prefix names the window, so the message tells which load failed. It ends in a colon
    // because the error number follows it.
    guardedLoad(QStringLiteral("Error frmSplash.Load() :"),
                [&] { imgSplash = app.loadProgramPicture(QStringLiteral("Splash1.jpg")); });
}

// Only the picture is loaded here, since the constructor in the header has already set the label's
// text.
void frmWorking::Form_Load() {
    guardedLoad(QStringLiteral("Error frmWorking.Load() :"),
                [&] { Image1 = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico"))); });
}

// Label2 and Label4 are left out here and get their text in Form_Load.
frmAbout::frmAbout(AppState& appState) : AuxWindow(appState, QStringLiteral("frmAbout")) {
    caption = QStringLiteral("About Vantorix");
    lblAbout.caption = QStringLiteral("Quarnelby's Subspace / Continuum Vantorix");
    Label1.caption = QStringLiteral(".9 Beta August 27, 2006");
    Label3.caption = QStringLiteral("Contact: see README.md");
}

void frmAbout::Form_Load() {
    guardedLoad(QStringLiteral("Error frmAbout.Load() :"), [&] {
        // Read before the captions are set, so a failure here leaves Label2 and Label4 without
        // their text.
        icon = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico")));
        // The compiler joins neighbouring literals with nothing between them, so each piece must
        // carry its own space at the join, as "that it " does before "is free". The same holds
        // across the + operator, where the second part starts with a space.
        Label2.caption = QString() +
                         QStringLiteral(
                             "This Program is for use at your own risk. I maintain that it "
                             "is free from Damaging or Malicious code to the best") +
                         QStringLiteral(" of my knowledge and ability.");
        // One caption shown as three lines, split by the two line breaks.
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
        // Two line breaks in a row end the paragraph and leave one empty line before the next.
        const QString gap = QStringLiteral("\r\n\r\n");
        // The whole help text is one caption of six sections, with gap between them but not after
        // the last. It is fixed text that takes nothing from the running program, so a change to a
        // menu name, the ship size or a mouse action must be repeated here by hand.
        Label1.caption =
            QStringLiteral(
                "Choosing Your Continuum Directory : Clicking File/Continuum Dir will allow you "
                "to choose the location of your Continuum.exe, and in relation the ship graphics "
                "files. Where OK stays disabled, the line under the folder tells what is missing "
                "or has the wrong size.") +
            gap +
            QStringLiteral(
                "Adding Shipsets into the Collection : Click File/Add Ship Set... and pick a "
                "downloaded archive (zip, 7z, rar and the like) or a folder, or drag them onto "
                "the Collection. Each set found inside is added under its folder's name. "
                "Vantorix only supports 36x36 VIE sized whole shipsets in the .bmp(bm2) format. "
                "Rolls are not required; flat roll files are generated for shipsets without "
                "rolls.") +
            gap +
            QStringLiteral(
                "Removing Shipsets from the Collection : Click the Trash icon to the right of "
                "the desired Set and answer Yes; its folder is deleted for good.") +
            gap +
            QStringLiteral(
                "Mixing Shipsets : Drag / Drop Ships from the Collection to the Desired Location "
                "in the Current set, or load a whole Set at once with the Left Arrow icon to the "
                "right of it. Cancel drops the mix. Click Save to make the pictured mix your "
                "In-Game ships, or Save As to store it in the Collection as a new Set. "
                "File/Restore Game Ships puts back the ships the game had before your first "
                "Save.") +
            gap +
            QStringLiteral(
                "Previewing an Animation : Right Click any Ship in the Collection to animate its "
                "rotation; Right Click it again to stop. The arrow buttons, the mouse wheel, Page "
                "Up/Page Down and Home/End page through the Collection.") +
            gap +
            QStringLiteral(
                "Recolouring Ships : Right Click any Ship in the Current Set to display the "
                "HUE/SAT Adjustment Dialog; OK keeps the recolouring for that ship, and Save or "
                "Save As writes it. Hue Scroll adjusts the color of the Non-Gray areas of the "
                "ship. Sat Scroll Adjusts the strength of the Hue color. GDif adjusts the "
                "threshold for Gray/White areas of the ship that will not be affected by the "
                "HUE/SAT adjustments. A Higher value equals more Gray/White colors to be "
                "ignored.");
    });
}

}  // namespace vx
