#include "ui/HueSatView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

#include <functional>
#include <memory>

namespace vx {
namespace {

// A click in the track, with any button, steps the value like a page key (the bar's page
// step); it never jumps the thumb to the pointer.
class SteppingTrackStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition ||
            hint == SH_ScrollBar_MiddleClickAbsolutePosition)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A horizontal scroll bar whose arrow keys move the value the way the arrows point (the
// toolkit's own scroll bar turns Left and Right round, as it does Up and Down for a vertical
// bar). Up and Page Up step left, Down and Page Down right, Home and End go to the ends.
class HorizontalScrollBar : public QScrollBar {
public:
    explicit HorizontalScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            const bool mirrored = isRightToLeft();
            if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
                const bool towardsMax = (event->key() == Qt::Key_Right) != mirrored;
                triggerAction(towardsMax ? SliderSingleStepAdd : SliderSingleStepSub);
                event->accept();
                return;
            }
        }
        QScrollBar::keyPressEvent(event);
    }

    // The bar that has the keyboard shows it with a dotted frame round its thumb.
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        if (!hasFocus()) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            style()
                ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)
                .adjusted(2, 2, -2, -2);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
};

// The stock grays of a scroll bar, with dark arrows, inside the black window.
void ApplyClassicLook(QWidget* widget) {
    const QPalette classic = widget->style()->standardPalette();
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setColor(group, r, classic.color(group, r));
        }
    widget->setPalette(palette);
}

QLineEdit* PlaceTextBox(QWidget* parent, const char* name, QRect twips) {
    auto* box = Place(new QLineEdit(parent), name, twips);
    ApplyTextBoxLook(box);
    // A click puts the caret in the box; Tab moves between the scroll bars and buttons only.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

void Show(QLineEdit* widget, const TextBox& box) {
    if (widget->text() != box.text) widget->setText(box.text);
    widget->setReadOnly(box.locked);
    widget->setEnabled(box.enabled);
}

}  // namespace

QImage HueSatView::Enlarged(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return {};
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage enlarged(size, QImage::Format_RGB32);
    const long long w = source.width(), h = source.height();
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(
            source.constScanLine(static_cast<int>(y * h / size.height())));
        auto* out = reinterpret_cast<QRgb*>(enlarged.scanLine(y));
        for (int x = 0; x < size.width(); ++x) out[x] = in[x * w / size.width()];
    }
    return enlarged;
}

HueSatView::HueSatView(frmHueSat& window, QWidget* owner)
    : FixedDialog(window, QSize(TwipsToPixels(5625), TwipsToPixels(2730)), owner),
      Dispatcher(window.app.shell),
      window_(window) {
    auto* trackStyle = new SteppingTrackStyle;
    trackStyle->setParent(this);

    Frame1_ = Place(new GroupFrame(this), "Frame1", {360, 120, 2535, 855});
    // The two boxes lie over the frame, as children of the dialog.
    picSource_ = Place(new PixelBox(0, this), "picSource", {600, 360, 540, 540});
    picResult_ = Place(new PixelBox(0, this), "picResult", {2040, 360, 540, 540});

    Label1_ = Place(new TextLabel(false, this), "Label1", {120, 1080, 375, 255});
    scrHue_ = makeScrollBar("scrHue", {600, 1080, 1815, 255}, &frmHueSat::scrHue_Scroll,
                            &frmHueSat::scrHue_Change);
    txtHue_ = makeNumberBox("txtHue", {2520, 1080, 495, 285}, &frmHueSat::txtHue_EnterPressed);
    Label2_ = Place(new TextLabel(false, this), "Label2", {120, 1440, 375, 255});
    scrSat_ = makeScrollBar("scrSat", {600, 1440, 1815, 255}, &frmHueSat::scrSat_Scroll,
                            &frmHueSat::scrSat_Change);
    txtSat_ = makeNumberBox("txtSat", {2520, 1440, 495, 285}, &frmHueSat::txtSat_EnterPressed);
    Label3_ = Place(new TextLabel(false, this), "Label3", {120, 1800, 375, 255});
    scrGrayDif_ = makeScrollBar("scrGrayDif", {600, 1800, 1815, 255}, &frmHueSat::scrGrayDif_Scroll,
                                &frmHueSat::scrGrayDif_Change);
    lblGrayDif_ = Place(new TextLabel(true, this), "lblGrayDif", {2520, 1800, 495, 285});
    for (QScrollBar* bar : {scrHue_, scrSat_, scrGrayDif_}) bar->setStyle(trackStyle);

    cmdOK_ = Place(new PictureButton(this), "cmdOK", {720, 2280, 855, 375});
    cmdCancel_ = Place(new PictureButton(this), "cmdCancel", {1680, 2280, 735, 375});
    connect(cmdOK_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { window_.cmdOK_Click(); }); });
    connect(cmdCancel_, &QAbstractButton::clicked, this,
            [this] { dispatch([this] { window_.cmdCancel_Click(); }); });

    Frame2_ = Place(new GroupFrame(this), "Frame2", {3120, 120, 2415, 2535});
    imgZoom_ = Place(new PixelBox(0, Frame2_), "imgZoom", {120, 240, 2175, 2175});

    scrHue_->setFocus();
    refresh();
}

HueSatView::~HueSatView() {
    // A box with typing in it reports its focus loss while the dialog's widgets go, after
    // this view's own part is gone: nothing may reach the view then.
    for (QLineEdit* box : {txtHue_, txtSat_}) box->disconnect(this);
}

QScrollBar* HueSatView::makeScrollBar(const char* name, QRect twips, BarHandler onScroll,
                                      BarHandler onChange) {
    auto* bar = Place(new HorizontalScrollBar(this), name, twips);
    bar->setFocusPolicy(Qt::StrongFocus);
    ApplyClassicLook(bar);
    bar->setTracking(true);

    // A drag reports each new thumb position as Scroll (sliderMoved comes before the value
    // follows), and once at its end, when the value moved, as Change. Every other movement
    // changes the value while the thumb is not held: Change.
    auto dragStart = std::make_shared<int>(0);
    connect(bar, &QAbstractSlider::sliderPressed, this,
            [bar, dragStart] { *dragStart = bar->value(); });
    connect(bar, &QAbstractSlider::sliderMoved, this, [this, onScroll](int position) {
        dispatch([&] { std::invoke(onScroll, window_, position); });
    });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, onChange, dragStart] {
        if (bar->value() != *dragStart)
            dispatch([&] { std::invoke(onChange, window_, bar->value()); });
    });
    connect(bar, &QAbstractSlider::valueChanged, this, [this, bar, onChange](int value) {
        if (!bar->isSliderDown()) dispatch([&] { std::invoke(onChange, window_, value); });
    });
    return bar;
}

QLineEdit* HueSatView::makeNumberBox(const char* name, QRect twips, TextHandler onEnter) {
    QLineEdit* box = PlaceTextBox(this, name, twips);
    // Enter hands the typed text to the core, which moves the bar or refuses it; either way
    // the box then shows the bar's value, selected, so that the next number replaces it.
    connect(box, &QLineEdit::returnPressed, this, [this, box, onEnter] {
        const QString typed = box->text();
        dispatch([&] { std::invoke(onEnter, window_, typed); });
        box->selectAll();
    });
    // Typing left without Enter is dropped: the box shows the bar's value again.
    connect(box, &QLineEdit::editingFinished, this, [this] { refresh(); });
    return box;
}

void HueSatView::refresh() {
    const frmHueSat& w = window_;
    setWindowTitle(w.caption);
    Frame1_->setCaption(w.Frame1.caption);
    Frame2_->setCaption(w.Frame2.caption);
    picSource_->setImage(w.picSource.image);
    picResult_->setImage(w.picResult.image);
    Show(Label1_, w.Label1);
    Show(Label2_, w.Label2);
    Show(Label3_, w.Label3);
    Show(lblGrayDif_, w.lblGrayDif);
    Show(scrHue_, w.scrHue);
    Show(scrSat_, w.scrSat);
    Show(scrGrayDif_, w.scrGrayDif);
    Show(txtHue_, w.txtHue);
    Show(txtSat_, w.txtSat);
    Show(cmdOK_, w.cmdOK);
    Show(cmdCancel_, w.cmdCancel);
    if (w.imgZoom.picture.cacheKey() != shownZoom_.cacheKey()) {
        shownZoom_ = w.imgZoom.picture;
        const QSize box = imgZoom_->size();
        imgZoom_->setImage(w.imgZoom.stretch ? Enlarged(shownZoom_, box) : shownZoom_);
    }
}

void HueSatView::closeEvent(QCloseEvent* event) {
    event->ignore();
    dispatch([this] { window_.Form_Unload(); });
}

void HueSatView::keyPressEvent(QKeyEvent* event) {
    // The number boxes take Enter for their number and a focused button presses itself; on a
    // bar, which has no use for it, it accepts the colour, once there is one to accept.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        qobject_cast<QScrollBar*>(focusWidget())) {
        event->accept();
        if (cmdOK_->isEnabled()) cmdOK_->click();
        return;
    }
    FixedDialog::keyPressEvent(event);
}

}  // namespace vx
