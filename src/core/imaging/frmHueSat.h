#pragma once

#include "base/AppState.h"
#include "base/AtomicWriter.h"
#include "base/Controls.h"
#include "base/MainState.h"
#include "base/Shell.h"
#include "imaging/Colouriser.h"
#include "imaging/PictureBuffer24.h"

#include <QString>

namespace vx {

// The hue and saturation dialog over the main window: the thumbnail of slot HueSatSlot, a
// live recoloured copy and an enlarged view of it, three scroll bars and the number boxes of
// Hue and Sat, which take typed values. OK stores the colouring in the slot's record and
// shows the recoloured thumbnail in the slot; the saves apply it to the ship's pictures. The
// dialog is made anew for each opening and starts at 0, 0, 0 from the thumbnail as it looks
// then.
//
// The pictures pass through the working file temp.dat in the program's folder: the main
// window writes the thumbnail there, the dialog writes the recoloured picture there after
// every Change and on OK (not while a thumb is dragged).
class frmHueSat : public Window {
public:
    explicit frmHueSat(MainState& owner);

    MainState& main;  // the owner, whose slot is recoloured
    AppState& app;

    Frame Frame1{QStringLiteral("Source\\Result")};
    PictureBox picSource, picResult;  // 36 x 36, black
    Label Label1, Label2, Label3, lblGrayDif;
    ScrollBar scrHue, scrSat, scrGrayDif;
    TextBox txtHue, txtSat;
    Button cmdOK, cmdCancel;
    Frame Frame2{QStringLiteral("Zoomed Preview")};
    ImageBox imgZoom;  // the recoloured picture, shown stretched to 145 x 145 pixels

    // The thumbnail being recoloured, as read from temp.dat, and its recoloured copy.
    PictureBuffer24 sourceImage, resultImage;

    // How the writes of temp.dat put their blocks on disk; tests put in one that fails.
    const WriteStep* writeStep = nullptr;

    // The colouring the three scroll bars stand at.
    Colouring colouring() const;

    // Opening: the window icon, then the picture from temp.dat. A failure ends the program.
    void Form_Load();
    // Reads temp.dat into sourceImage and shows the first preview. A failure ends the program.
    void openImage();
    // The numbers, resultImage recoloured with colouring(), the result box, the enlarged view
    // and OK.
    void UpdatePreview();
    // Writes resultImage to temp.dat.
    void SaveWorkingFile();
    void picSource_Paint();
    void picResult_Paint();

    // Each scroll bar's value is now `value`. Scroll comes while its thumb is dragged and
    // updates the preview, the enlarged view with it; Change comes for every other movement
    // and once at the end of a drag, and also writes temp.dat. An arrow moves by 1, a page
    // (Page Up, Page Down, a click in the track) by 16 on Hue and Sat and by 5 on GDif.
    // Failures escape to the caller.
    void scrHue_Scroll(int value);
    void scrHue_Change(int value);
    void scrSat_Scroll(int value);
    void scrSat_Change(int value);
    void scrGrayDif_Scroll(int value);
    void scrGrayDif_Change(int value);

    // Enter in a number box with `typed` in it. A whole number (spaces round it and a sign
    // allowed) moves the box's scroll bar there as a Change does, one outside the bar's range
    // to its nearer end; anything else is refused and the box shows the bar's value again.
    // Typing the value the bar has already moves nothing. Failures escape as a Change's do.
    void txtHue_EnterPressed(const QString& typed);
    void txtSat_EnterPressed(const QString& typed);

    // Puts the colouring into the slot, one step of the mix's history ("Colour Javelin"), and
    // closes. A failure, also a failed write of temp.dat, ends the program.
    void cmdOK_Click();
    // Closes; nothing changes.
    void cmdCancel_Click();
    // The title-bar close box: as Cancel.
    void Form_Unload();

private:
    void scroll(ScrollBar& bar, int value);
    void change(ScrollBar& bar, int value);
    void typed(ScrollBar& bar, const QString& text);
    void close();
    QString tempPath() const;
};

// What a right press on current slot s of the main window does: stops a running rotation
// preview, writes `uncoloured`, the slot's ship before any colouring, to temp.dat and shows the
// dialog modally for the slot; returns once it has closed. Failures escape to the caller, which
// guards it.
void OpenHueSat(MainState& m, int s, const QImage& uncoloured);

}  // namespace vx
