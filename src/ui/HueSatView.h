#pragma once

#include "imaging/frmHueSat.h"
#include "ui/AuxViews.h"
#include "ui/RunHandler.h"
#include "ui/Widgets.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSize>

namespace vx {

// The hue and saturation dialog on the desktop. It holds no state of its own: every input
// goes to a handler of frmHueSat, after which the dialog is drawn again from it.
//
// Each scroll bar reports to the core's two events: Scroll for every step of a drag of its
// thumb, Change for every other movement (arrows, track, keys, wheel) and once when a drag
// that moved the value ends. Enter in a number box hands its text to the core.
class HueSatView : public FixedDialog, private Dispatcher<HueSatView> {
    Q_OBJECT
public:
    HueSatView(frmHueSat& window, QWidget* owner);
    ~HueSatView() override;

    void refresh();

    // The picture enlarged to `size` without smoothing: every output pixel takes the colour
    // of the source pixel it falls in, so each source pixel becomes a block of one colour.
    static QImage Enlarged(const QImage& picture, QSize size);

    static constexpr int kZoomSize = 145;  // pixels; 2175 twips

protected:
    // The title-bar button acts as Cancel; the core then hides the dialog.
    void closeEvent(QCloseEvent* event) override;
    // Enter on a scroll bar presses OK, as on a dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Dispatcher<HueSatView>;

    using BarHandler = void (frmHueSat::*)(int);
    QScrollBar* makeScrollBar(const char* name, QRect twips, BarHandler onScroll,
                              BarHandler onChange);
    using TextHandler = void (frmHueSat::*)(const QString&);
    QLineEdit* makeNumberBox(const char* name, QRect twips, TextHandler onEnter);

    frmHueSat& window_;
    GroupFrame *Frame1_, *Frame2_;
    PixelBox *picSource_, *picResult_, *imgZoom_;
    TextLabel *Label1_, *Label2_, *Label3_, *lblGrayDif_;
    QScrollBar *scrHue_, *scrSat_, *scrGrayDif_;
    QLineEdit *txtHue_, *txtSat_;
    PictureButton *cmdOK_, *cmdCancel_;
    QImage shownZoom_;  // the core's picture that imgZoom_ shows enlarged
};

}  // namespace vx
