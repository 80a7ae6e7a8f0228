#include "imaging/frmHueSat.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/Guard.h"
#include "base/MixStep.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace vx {
namespace {

QString WorkingFile(const AppState& app) {
    return app.programPath(QStringLiteral("temp.dat"));
}

void Place(PictureBox& box, int left, int top) {
    box.image = BlackImage(kFrameSize, kFrameSize);
    box.enabled = true;
    box.left = left;
    box.top = top;
}

void Caption(Label& label, const char* caption, const char* toolTip) {
    label.caption = QString::fromLatin1(caption);
    label.toolTip = QString::fromLatin1(toolTip);
}

// The whole number typed into a number box, or nothing for anything else. Spaces round it
// and a sign are allowed; a number too long for an int saturates, as it lies outside every
// bar's range either way.
std::optional<int> TypedNumber(const QString& typed) {
    const QString text = typed.trimmed();
    qsizetype at = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) at = 1;
    if (at == text.size()) return std::nullopt;
    long long number = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < u'0' || c > u'9') return std::nullopt;
        number = std::min<long long>(number * 10 + (c.unicode() - u'0'), INT_MAX);
    }
    return static_cast<int>(negative ? -number : number);
}

}  // namespace

frmHueSat::frmHueSat(MainState& owner)
    : Window(QStringLiteral("frmHueSat")), main(owner), app(owner.app) {
    caption = QStringLiteral("Hue/Saturation Adjuster");
    Place(picSource, 600, 360);
    Place(picResult, 2040, 360);
    Caption(Label1, "Hue", "Adjust the Hue");
    Caption(Label2, "Sat", "Adjust the Saturation");
    Caption(Label3, "GDif", "Adjust the Threshold for Gray Values");
    lblGrayDif.caption = QStringLiteral("0");
    for (ScrollBar* bar : {&scrHue, &scrSat, &scrGrayDif}) {
        bar->min = 0;
        bar->max = 255;
        bar->value = 0;
        bar->smallChange = 1;
        bar->largeChange = 16;
    }
    scrGrayDif.max = 50;
    scrGrayDif.largeChange = 5;
    for (TextBox* box : {&txtHue, &txtSat}) {
        box->text = QStringLiteral("0");
        box->locked = false;
    }
    cmdOK.caption = QStringLiteral("OK");
    cmdOK.enabled = false;
    cmdCancel.caption = QStringLiteral("Cancel");
    cmdCancel.enabled = true;
    imgZoom.stretch = true;
}

QString frmHueSat::tempPath() const {
    return WorkingFile(app);
}

void frmHueSat::Form_Load() {
    Guarded(app.shell, QStringLiteral("Error frmHueSat.Load() :"), AfterFailure::EndProgram, [&] {
        icon = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico")));
        openImage();
        picSource_Paint();
    });
}

void frmHueSat::openImage() {
    Guarded(app.shell, QStringLiteral("Error frmHueSat.openImage() :"), AfterFailure::EndProgram,
            [&] {
                sourceImage.CreateFromPicture(LoadPicture(tempPath()));
                picSource_Paint();
                if (!resultImage.Create(sourceImage.Width(), sourceImage.Height()))
                    Raise(err::InvalidPicture);  // no picture to recolour
                // All three bars stand at 0: every pixel shows the gray of its lightness.
                scrHue_Change(scrHue.value);
            });
}

Colouring frmHueSat::colouring() const {
    return {scrHue.value, scrSat.value, scrGrayDif.value};
}

void frmHueSat::UpdatePreview() {
    txtHue.text = QString::number(scrHue.value);
    txtSat.text = QString::number(scrSat.value);
    lblGrayDif.caption = QString::number(scrGrayDif.value);
    Recolour(sourceImage, resultImage, colouring());
    picResult_Paint();
    // The enlarged view shows the buffer itself, which is what temp.dat holds after a good
    // write; so it can follow a drag without a write per step.
    imgZoom.picture = resultImage.ToImage();
    cmdOK.enabled = scrSat.value > 0;
}

void frmHueSat::SaveWorkingFile() {
    // temp.dat holds the latest preview; nothing reads it back here, so a failed write leaves
    // only a stale working file. OK writes again and reports a failure.
    (void)resultImage.SavePicture(tempPath(), writeStep);
}

void frmHueSat::picSource_Paint() {
    sourceImage.PaintOnto(picSource.image, 0, 0, -1, -1, 0, 0);
}

void frmHueSat::picResult_Paint() {
    resultImage.PaintOnto(picResult.image, 0, 0, -1, -1, 0, 0);
}

void frmHueSat::scroll(ScrollBar& bar, int value) {
    bar.value = bar.bounded(value);
    UpdatePreview();
}

void frmHueSat::change(ScrollBar& bar, int value) {
    bar.value = bar.bounded(value);
    UpdatePreview();
    SaveWorkingFile();
}

void frmHueSat::typed(ScrollBar& bar, const QString& text) {
    // A refused text needs nothing here: the box's text is still the bar's value, and the
    // view shows it again.
    const std::optional<int> number = TypedNumber(text);
    if (number && bar.bounded(*number) != bar.value) change(bar, *number);
}

void frmHueSat::scrHue_Scroll(int value) {
    scroll(scrHue, value);
}
void frmHueSat::scrHue_Change(int value) {
    change(scrHue, value);
}
void frmHueSat::scrSat_Scroll(int value) {
    scroll(scrSat, value);
}
void frmHueSat::scrSat_Change(int value) {
    change(scrSat, value);
}
void frmHueSat::scrGrayDif_Scroll(int value) {
    scroll(scrGrayDif, value);
}
void frmHueSat::scrGrayDif_Change(int value) {
    change(scrGrayDif, value);
}

void frmHueSat::txtHue_EnterPressed(const QString& text) {
    typed(scrHue, text);
}
void frmHueSat::txtSat_EnterPressed(const QString& text) {
    typed(scrSat, text);
}

void frmHueSat::cmdOK_Click() {
    if (!cmdOK.enabled) return;
    Guarded(app.shell, QStringLiteral("Error frmHueSat.cmdOK_Click() :"), AfterFailure::EndProgram,
            [&] {
                // The slot takes the buffer's own pixels, which the file holds only after a
                // good write; a failed or short write is a failure, not a stale thumbnail.
                int failure = 0;
                if (!resultImage.SavePicture(tempPath(), writeStep, &failure))
                    Raise(failure != 0 ? failure : err::PathFileAccess);
                const int s = app.HueSatSlot;
                if (s < 0 || s >= kShipCount) Raise(err::SubscriptOutOfRange);
                const auto slot = static_cast<size_t>(s);
                StepRecorder step(main);

                // Saturation 0 is no colouring: Save writes the ship as it is, so the slot shows
                // it so, not the gray the preview draws for it.
                PictureBox& thumb = main.picThumbCurrent[slot];
                QImage shown = BlackImage(thumb.image.width(), thumb.image.height());
                (scrSat.value > 0 ? resultImage : sourceImage).PaintOnto(shown);
                thumb.image = shown;

                SlotRecord& record = app.SlotAssignment[slot];
                record.hue = static_cast<std::int16_t>(scrHue.value);
                record.saturation = static_cast<std::int16_t>(scrSat.value);
                record.grayDif = static_cast<std::int16_t>(scrGrayDif.value);
                main.lblSName[slot].bold = true;
                main.MarkMixPending();
                step.record(QStringLiteral("Colour ") + kShipLabels[slot]);
                close();
            });
}

void frmHueSat::cmdCancel_Click() {
    close();
}

void frmHueSat::Form_Unload() {
    close();
}

void frmHueSat::close() {
    visible = false;
    app.shell.hideWindow(*this);
}

void OpenHueSat(MainState& m, int s, const QImage& uncoloured) {
    if (s < 0 || s >= kShipCount) Raise(err::SubscriptOutOfRange);
    m.StopAnimation();
    AppState& app = m.app;
    WriteFileAtomically(WorkingFile(app), EncodeBitmap(uncoloured));
    app.HueSatSlot = s;

    frmHueSat dialog(m);
    dialog.Form_Load();
    dialog.visible = true;
    app.shell.showModal(dialog);
}

}  // namespace vx
