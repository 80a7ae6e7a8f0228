/*
 * Builds the small secondary windows and keeps them in step with the core's window objects. Each
 * constructor places its widgets in twips and ends with refresh(), which copies the texts or
 * pictures from the core object held by reference; that object must outlive the view. FixedDialog
 * supplies the fixed size, look and closing keys that the About and Usage dialogs share.
 */
#include "ui/AuxViews.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace vx {
namespace {

// A fixed text of a small window: a borderless label that shrinks its text to fit.
TextLabel* PlaceFixedText(QWidget* parent, const char* name, QRect twips, Qt::Alignment alignment,
                          bool wrap) {
    auto* label = Place(new TextLabel(false, parent), name, twips);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setShrinkToFit(true);
    return label;
}

QRect ScreenArea(const QWidget* widget) {
    // A widget without a screen falls back to the primary one; with no screen at all the area is
    // an empty rectangle.
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// ---- SplashView

SplashView::SplashView(frmSplash& window)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      window_(window),
      imgSplash_(new PixelBox(0, this)) {
    setObjectName(window.name);
    // Qt then does not clear the background before painting, so the whole window has to be
    // covered; the picture box is given the full rect() for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At 15 twips to a pixel, 4905 x 1755 becomes 327 x 117. The size is fixed before centring,
    // which depends on it.
    setFixedSize(TwipsToPixels(4905), TwipsToPixels(1755));
    imgSplash_->setGeometry(rect());
    CentreOn(this, ScreenArea(this));
    refresh();
}

void SplashView::refresh() {
    imgSplash_->setImage(window_.imgSplash);
}

// ---- WorkingView

WorkingView::WorkingView(frmWorking& window, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), window_(window) {
    setObjectName(window.name);
    ApplyBlackLook(this);
    setFixedSize(TwipsToPixels(2880), TwipsToPixels(1065));

    // The picture and the label are children of the frame, so their positions count from the
    // frame's corner, not the window's.
    auto* frame = Place(new GroupFrame(this), "Frame1", {120, 0, 2655, 975});
    image_ = Place(new QLabel(frame), "Image1", {120, 240, 615, 615});
    image_->setScaledContents(true);
    label_ = Place(new TextLabel(false, frame), "Label1", {1080, 360, 1455, 375});
    QFont font = BaseFont();
    // The base font's family stays second in the list, as the fallback where "MS Sans Serif" is
    // not installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), font.family()});
    font.setPointSizeF(13.5);
    label_->setDesignFont(font);
    label_->setShrinkToFit(true);

    // A hidden owner has no useful place on screen, so the window is then centred on the screen
    // instead.
    CentreOn(this, owner && owner->isVisible() ? owner->window()->geometry() : ScreenArea(this));
    refresh();
}

void WorkingView::refresh() {
    // The cache key changes when the image is replaced or altered, so the pixmap is rebuilt only
    // then and a repeated refresh stays cheap.
    if (window_.Image1.cacheKey() != shownImage_.cacheKey()) {
        shownImage_ = window_.Image1;
        image_->setPixmap(QPixmap::fromImage(shownImage_));
    }
    Show(label_, window_.Label1);
}

// ---- FixedDialog

FixedDialog::FixedDialog(Window& window, QSize clientSize, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(window.name);
    ApplyBlackLook(this);
    // Fixing the size also keeps the layout valid, since the widgets sit at absolute positions.
    setFixedSize(clientSize);
    setWindowTitle(window.caption);
    setWindowIcon(IconOf(window.icon));
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog exactly as its title-bar button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // QDialog's own Escape handling calls reject(), which hides the dialog without a close
        // event. close() sends one, so a closeEvent override such as ChooseDirView's runs for the
        // key too.
        close();
        return;
    }
    // Other keys keep QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

// ---- AboutView

AboutView::AboutView(frmAbout& window, QWidget* owner)
    : FixedDialog(window, QSize(TwipsToPixels(5490), TwipsToPixels(3075)), owner), window_(window) {
    // The labels are placed from top to bottom, which is why Label4 comes before Label3.
    lblAbout_ = PlaceFixedText(this, "lblAbout", {240, 120, 5055, 255}, Qt::AlignHCenter, false);
    QFont title = BaseFont();
    title.setPointSizeF(9.75);
    title.setBold(true);
    lblAbout_->setDesignFont(title);
    label1_ = PlaceFixedText(this, "Label1", {1560, 480, 2175, 255}, Qt::AlignHCenter, false);
    label2_ = PlaceFixedText(this, "Label2", {120, 840, 5295, 855}, Qt::AlignLeft, true);
    label4_ = PlaceFixedText(this, "Label4", {120, 1800, 5295, 855}, Qt::AlignHCenter, true);
    label3_ = PlaceFixedText(this, "Label3", {960, 2760, 3495, 255}, Qt::AlignHCenter, false);
    // Must stay last: refresh() uses all five label pointers, which are unset until the lines
    // above have run.
    refresh();
}

void AboutView::refresh() {
    Show(lblAbout_, window_.lblAbout);
    Show(label1_, window_.Label1);
    Show(label2_, window_.Label2);
    Show(label4_, window_.Label4);
    Show(label3_, window_.Label3);
}

// ---- UsageView

UsageView::UsageView(frmUsage& window, QWidget* owner)
    : FixedDialog(window, QSize(TwipsToPixels(8250), TwipsToPixels(5085)), owner), window_(window) {
    // One wrapping label holds the whole usage text; shrink-to-fit applies when it is too long for
    // the box.
    label1_ = PlaceFixedText(this, "Label1", {120, 120, 8055, 4815}, Qt::AlignLeft, true);
    refresh();
}

void UsageView::refresh() {
    Show(label1_, window_.Label1);
}

}  // namespace vx
