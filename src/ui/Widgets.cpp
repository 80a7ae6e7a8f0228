/*
 * Draws the program's controls with plain painting and copies the core's control state onto them.
 * State comes in through the Show overloads, which lean on comparisons and blocked signals so that
 * a redraw from the core neither reports itself as user input nor repaints unchanged pictures.
 * Input goes out as signals, carrying a box's index, a key event, dropped data or file paths.
 * Constructors set fonts and palettes first, because the later measuring and painting read them
 * back from the widget. The push button and the scroll bar share one bevel routine, and a label
 * works out its font anew whenever text, weight or width changes.
 */
#include "ui/Widgets.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QUrl>

namespace vx {

// The four values are converted one by one, and the integer division drops fractions towards zero:
// a left of kTwipsPerPixel - 1 gives 0. The right edge is therefore converted left plus converted
// width, which can be a pixel less than the right edge converted by itself.
QRect TwipsRect(QRect twips) {
    return {TwipsToPixels(twips.x()), TwipsToPixels(twips.y()), TwipsToPixels(twips.width()),
            TwipsToPixels(twips.height())};
}

// Reads the window's size as it is now, so the window must have its final size before the call. In
// whole pixels, an area from 0 to 99 has its centre at 49, and a window 40 wide is put at 29.
void CentreOn(QWidget* window, const QRect& area) {
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QIcon IconOf(const QImage& picture) {
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // Other icons go on to the proxied style; only the overflow button's picture is drawn here.
    if (icon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // A chevron pointing on, in the menu bar's text colour, at one and two pixels a dot.
    const QColor ink = (option   ? option->palette
                        : widget ? widget->palette()
                                 : QGuiApplication::palette())
                           .color(QPalette::WindowText);
    QIcon chevron;
    // The same coordinates serve both sizes: the painter's scale turns the 16 by 16 drawing into a
    // 32 by 32 one, and the icon picks the pixmap that suits the screen.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.scale(scale, scale);
        painter.setPen(QPen(ink, 1.5));
        painter.setRenderHint(QPainter::Antialiasing);
        for (const qreal x : {4.0, 8.5})
            painter.drawPolyline(QPolygonF{{x, 4}, {x + 3.5, 8}, {x, 12}});
        // The drawing has to be finished before the icon takes its copy of the pixmap.
        painter.end();
        chevron.addPixmap(pixmap);
    }
    return chevron;
}

QFont BaseFont() {
    // The layouts were made for an 8 point sans serif; the toolkit's default family at that
    // size keeps every caption inside its control.
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    return font;
}

void SetColours(QWidget* widget,
                std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours) {
    // Starting from the widget's present palette keeps the roles that are not listed. The palette
    // is set once, after all groups are filled in, so the widget gets a single change.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& [role, colour] : colours) palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

void ApplyBlackLook(QWidget* widget) {
    SetColours(widget, {{QPalette::Window, Qt::black},
                        {QPalette::WindowText, Qt::white},
                        {QPalette::Base, Qt::black},
                        {QPalette::Text, Qt::white},
                        {QPalette::Light, Qt::white},
                        {QPalette::Dark, QColor(0x80, 0x80, 0x80)}});
    // A child widget does not paint its own background by default; with this it is filled with the
    // black Window colour set above.
    widget->setAutoFillBackground(true);
    widget->setFont(BaseFont());
}

void ApplyTextBoxLook(QLineEdit* box) {
    // Comes first for the font and the palette; the style sheet then decides the colours and edges
    // it names.
    ApplyBlackLook(box);
    // The thin sunken edge of the framed labels: gray above and left, white below and right.
    box->setStyleSheet(QStringLiteral(
        "QLineEdit { background: black; color: white; border: 1px solid white;"
        " border-top-color: #808080; border-left-color: #808080; padding: 0 1px; }"));
}

void ShowToolTip(QWidget* widget, const QString& toolTip) {
    if (widget->toolTip() != toolTip) widget->setToolTip(toolTip);
}

void Show(PictureButton* widget, const Button& button) {
    // An ampersand in the caption is kept: paintEvent draws it as a mnemonic underline, and Qt
    // derives the button's shortcut from it where the platform has mnemonics.
    widget->setText(button.caption);
    ShowToolTip(widget, button.toolTip);
    widget->setPicture(button.picture);
    widget->setEnabled(button.enabled);
    widget->setVisible(button.visible);
}

void Show(QScrollBar* widget, const ScrollBar& bar) {
    // Both the range and the value can emit valueChanged, since a narrower range clamps the old
    // value, so signals stay blocked for the whole function.
    const QSignalBlocker quiet(widget);
    // The range has to come before the value, which is clamped to the range in force: going from
    // 0..10 to 0..100 with value 50, the other order would leave the bar at 10.
    widget->setRange(bar.min, bar.max);
    widget->setSingleStep(bar.smallChange);
    widget->setPageStep(bar.largeChange);
    widget->setEnabled(bar.enabled);
    ShowToolTip(widget, bar.toolTip);
    if (!widget->isSliderDown() && widget->value() != bar.value) widget->setValue(bar.value);
}

void Show(QLineEdit* widget, const LiveTextBox& box) {
    // Setting the text also clears the selection and the undo history and moves the caret to the
    // end, so an equal text must not be set while the user is typing.
    if (widget->text() != box.text) {
        const QSignalBlocker quiet(widget);
        widget->setText(box.text);
    }
    if (widget->placeholderText() != box.cue) widget->setPlaceholderText(box.cue);
    ShowToolTip(widget, box.toolTip);
    widget->setEnabled(box.enabled);
}

void Show(TextLabel* widget, const Label& label) {
    widget->setContent(label.caption, label.bold);
    ShowToolTip(widget, label.toolTip);
}

void Show(PixelBox* widget, const PictureBox& box) {
    // Only the position is taken from the core; the box keeps the size it was given when it was
    // placed.
    widget->move(TwipsToPixels(box.left), TwipsToPixels(box.top));
    ShowToolTip(widget, box.toolTip);
    widget->setImage(box.image);
    widget->setEnabled(box.enabled);
    widget->setVisible(box.visible);
}

// ---- PixelBox

PixelBox::PixelBox(int index, QWidget* parent) : QWidget(parent), index_(index) {
    // Qt no longer erases the background before painting, so paintEvent must cover the whole box
    // itself. That is why it fills the box with black before it looks at the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held, and moved() would miss
    // plain hovering.
    setMouseTracking(true);
}

void PixelBox::setImage(const QImage& image) {
    // Equal keys mean the same shared, unchanged pixel data, so the test costs nothing however
    // large the picture is. An equal picture built separately has another key and is repainted;
    // two null images both have key 0 and are not.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    update();
}

void PixelBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull()) return;
    // One picture pixel per logical pixel: the device pixel ratio is a whole number, so each
    // becomes a square of identical device pixels.
    QImage shown = image_;
    // The ratio is changed on a copy, so image_ keeps its own ratio and the cache key that
    // setImage compares. The target rectangle then counts picture pixels as logical ones: a 48 by
    // 48 picture covers 96 by 96 device pixels at scale 2.
    shown.setDevicePixelRatio(1.0);
    painter.drawImage(QRect(QPoint(0, 0), shown.size()), shown);
}

void PixelBox::acceptDropsOf(const QString& mimeType) {
    // A later call replaces the earlier type, and an empty one turns drops off again.
    dropType_ = mimeType;
    setAcceptDrops(!mimeType.isEmpty());
}

bool PixelBox::takes(const QDropEvent* event) const {
    return !dropType_.isEmpty() && event->mimeData() && event->mimeData()->hasFormat(dropType_);
}

void PixelBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!takes(event)) {
        event->ignore();
        return;
    }
    // The action is set to copy whatever the source proposed, so that a source offering a move is
    // not told to remove its data. The move and drop handlers repeat this, as each event carries
    // its own answer.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PixelBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!takes(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    // Passing the whole box says that the answer holds everywhere in it, so Qt need not ask again
    // for every movement inside.
    event->accept(rect());
}

void PixelBox::dropEvent(QDropEvent* event) {
    if (!takes(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The data is taken out here because the event and its mime data last only as long as the drop
    // is being handled.
    Q_EMIT dropped(index_, event->mimeData()->data(dropType_));
}

void PixelBox::keyPressEvent(QKeyEvent* event) {
    // Must stand before the signal: a receiver's accept() is then the last word. The receiver has
    // to be connected directly, since the event pointer is valid only during this call.
    event->ignore();
    Q_EMIT keyPressed(index_, event);
}

void PixelBox::contextMenuEvent(QContextMenuEvent* event) {
    // A request made with the mouse is left to the parent, because the right button has already
    // been reported through pressed().
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT menuKeyPressed(index_);
}

void PixelBox::mousePressEvent(QMouseEvent* event) {
    // The press stays accepted, so it does not go on to the parent. Until the button is released
    // Qt sends moves and the release to this same box, even with the pointer outside it, so the
    // index in released() is that of the box pressed, not of the one under the pointer.
    Q_EMIT pressed(index_, event->button(), event->position().toPoint());
}

void PixelBox::mouseMoveEvent(QMouseEvent*) {
    Q_EMIT moved(index_);
}

void PixelBox::mouseReleaseEvent(QMouseEvent* event) {
    Q_EMIT released(index_, event->button());
}

// ---- FocusFrame

FocusFrame::FocusFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    lower();  // boxes made after it lie above it too
    hide();
}

void FocusFrame::showAround(const QWidget* box) {
    if (!box) {
        hide();
        return;
    }
    // The box's geometry is in its parent's coordinates, which is why it must be a sibling. A box
    // at (10, 10) of 48 by 48 gives a frame at (8, 8) of 52 by 52. The frame does not follow the
    // box: call again after the box has moved.
    const QRect around = box->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    if (geometry() != around) setGeometry(around);
    show();
}

void FocusFrame::paintEvent(QPaintEvent*) {
    // Every other pixel of the outermost ring, white on the black window; filled, not stroked,
    // so that at any whole scale each dot is one block of device pixels.
    QPainter painter(this);
    const int w = width(), h = height();
    for (int x = 0; x < w; x += 2) {
        painter.fillRect(x, 0, 1, 1, Qt::white);
        painter.fillRect(x, h - 1, 1, 1, Qt::white);
    }
    // The top and bottom rows belong to the loop above, so this one starts at 2 and stops before
    // the last row. In a frame 52 high it paints y = 2, 4, ... 50, while rows 0 and 51 are done
    // already.
    for (int y = 2; y < h - 1; y += 2) {
        painter.fillRect(0, y, 1, 1, Qt::white);
        painter.fillRect(w - 1, y, 1, 1, Qt::white);
    }
}

// ---- GroupFrame

GroupFrame::GroupFrame(QWidget* parent) : QWidget(parent) {
    ApplyBlackLook(this);
    setMouseTracking(true);
}

void GroupFrame::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QFontMetrics metrics(font());
    // With a caption the top line runs through the middle of the text: a font 13 pixels high puts
    // it at 6. Without one it lies on the top row.
    const int lineY = caption_.isEmpty() ? 0 : metrics.height() / 2;
    // An etched edge: a gray line with a white one just inside it.
    const QRect outer(0, lineY, width() - 1, height() - lineY - 1);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // drawRect covers one pixel more than the rectangle's size, which the corrections here allow
    // for: in a frame 100 wide the gray line spans x = 0 to 98 and the white one 1 to 99.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(outer.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty()) return;
    const QRect text(7, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
    // Blanks the line behind the caption, with two spare pixels on either side of the text, so it
    // has to come after both rectangles and before the text.
    painter.fillRect(text, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void GroupFrame::mouseMoveEvent(QMouseEvent*) {
    Q_EMIT moved();
}

namespace {

QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    // Web addresses and other remote items are skipped, so a mixed drag yields just its local
    // paths, in the order given. An empty list means there is nothing to take.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(url.toLocalFile());
    return paths;
}

// Takes a drag of local files as a copy, when the source offers one.
bool TakeAsCopy(QDropEvent* event) {
    // Checked on enter, on every move and again on the drop, so a drag with no local path, or from
    // a source that allows only a move, is refused throughout.
    if (!(event->possibleActions() & Qt::CopyAction) || LocalPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

void GroupFrame::acceptFileDrops() {
    setAcceptDrops(true);
}

void GroupFrame::dragEnterEvent(QDragEnterEvent* event) {
    TakeAsCopy(event);
}

void GroupFrame::dragMoveEvent(QDragMoveEvent* event) {
    TakeAsCopy(event);
}

void GroupFrame::dropEvent(QDropEvent* event) {
    if (TakeAsCopy(event)) Q_EMIT filesDropped(LocalPaths(event->mimeData()));
}

// ---- TextLabel

TextLabel::TextLabel(bool bordered, QWidget* parent) : QLabel(parent), bordered_(bordered) {
    ApplyBlackLook(this);
    // Copied after the black look has set the base font; the other way round the design font would
    // be the toolkit's default size.
    design_ = font();
    // Markup in a caption is shown as typed and not interpreted.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bordered) setContentsMargins(3, 1, 2, 1);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    // The label paints first so that the edge lies on top. Of the four sides the white ones come
    // last and so own the top-right and bottom-left corners.
    QLabel::paintEvent(event);
    if (!bordered_) return;
    // A sunken edge one pixel wide on the label's outermost pixels: gray above and left, white
    // below and right. Filled, not stroked, so that at any whole scale each side is one block
    // of device pixels.
    QPainter painter(this);
    const int w = width(), h = height();
    const QColor gray(0x80, 0x80, 0x80);
    painter.fillRect(0, 0, w, 1, gray);
    painter.fillRect(0, 0, 1, h, gray);
    painter.fillRect(0, h - 1, w, 1, Qt::white);
    painter.fillRect(w - 1, 0, 1, h, Qt::white);
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    applyFont();  // what fits depends on the width
}

void TextLabel::setContent(const QString& text, bool bold) {
    const QString shown = DisplayText(text);
    // Compared after the line ends are converted, since text() holds the converted form; a raw
    // text with CR LF would look changed at every redraw.
    if (shown == this->text() && bold == bold_) return;
    if (shown != this->text()) setText(shown);
    bold_ = bold;
    // Has to follow both assignments, because the fitting measures text() and reads bold_.
    applyFont();
}

void TextLabel::setDesignFont(const QFont& font) {
    design_ = font;
    applyFont();
}

void TextLabel::setShrinkToFit(bool shrink) {
    shrink_ = shrink;
    applyFont();
}

bool TextLabel::fits(const QFont& candidate) const {
    const QRect box = contentsRect();
    // Measures the way the label draws, with wrapping when it is on: the height then decides for
    // wrapped text, and the width for a single word too long for the box.
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = QFontMetrics(candidate).boundingRect(box, flags, text());
    return needed.width() <= box.width() && needed.height() <= box.height();
}

bool TextLabel::cutsText() const {
    const int width = contentsRect().width();
    // The font compared and measured is the one applyFont finally set, so closer letters count.
    // The text is measured as one line, without regard to wrapping.
    if (width != measured_.width || text() != measured_.text || font() != measured_.font) {
        measured_ = {text(), font(), width, QFontMetrics(font()).horizontalAdvance(text()) > width};
    }
    return measured_.cut;
}

bool TextLabel::inkFits(const QFont& candidate) const {
    const QFontMetricsF metrics(candidate);
    const qreal room = contentsRect().width();
    // Both measures are needed, as a slanted or bold glyph can reach past its advance. Lines are
    // split at line feeds only, and the height is not looked at.
    for (const QString& line : text().split(u'\n'))
        if (metrics.horizontalAdvance(line) > room ||
            metrics.tightBoundingRect(line).right() > room)
            return false;
    return true;
}

void TextLabel::applyFont() {
    // Begins from the design font each time, not from the current one, so earlier shrinking does
    // not add up and the text grows back when the label gets wider or the text shorter.
    QFont wanted = design_;
    wanted.setBold(design_.bold() || bold_);
    if (shrink_) {
        constexpr double kSmallest = 6.0;
        // From 8 points this tries 7.75, 7.5 and so on down to 6, and stops there even if the text
        // still does not fit. A font sized in pixels reports a point size of -1 and is left as it
        // is.
        while (!fits(wanted) && wanted.pointSizeF() - 0.25 >= kSmallest)
            wanted.setPointSizeF(wanted.pointSizeF() - 0.25);
    }
    if (bold_ && !design_.bold()) {
        // The label's box was laid out for the regular face, and the bold one is wider: a name
        // that fits in regular ("Lancaster") would run under the right edge. Its letters are
        // set a little closer instead, just enough for the ink to stay inside the box, and at
        // most a pixel a letter; family, size and weight stay those of the layout.
        constexpr qreal kStep = 0.125, kClosest = -1.0;
        // With the usual spacing of 0 this takes at most eight steps, -0.125 to -1. It runs after
        // the shrinking, so it starts from the size chosen there. A design font that is bold
        // already is left alone, as its box was laid out for it.
        while (!inkFits(wanted) && wanted.letterSpacing() - kStep >= kClosest)
            wanted.setLetterSpacing(QFont::AbsoluteSpacing, wanted.letterSpacing() - kStep);
    }
    // Setting a font sends a change event and lays the text out again, so an equal one is not set.
    if (wanted != font()) setFont(wanted);
}

// ---- PictureButton

namespace {

// The two-pixel edge of a push button: raised (light above and left, dark below and right),
// or pressed in, the other way round.
void DrawBevel(QPainter& painter, const QRect& area, bool sunken) {
    const QColor white(Qt::white), black(Qt::black), gray(0x80, 0x80, 0x80);
    // Raised, the outer ring is white and black and the inner one face colour and gray. Pressed,
    // the outer ring is black and white and the inner one gray and face colour.
    const QColor outerLight = sunken ? black : white, outerDark = sunken ? white : black;
    const QColor innerLight = sunken ? gray : PictureButton::kFace,
                 innerDark = sunken ? PictureButton::kFace : gray;
    // The dark sides are drawn second and so own the two corners that they share with the light
    // ones.
    auto edge = [&](const QRect& r, const QColor& light, const QColor& dark) {
        painter.setPen(light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect outer = area.adjusted(0, 0, -1, -1);
    edge(outer, outerLight, outerDark);
    edge(outer.adjusted(1, 1, -1, -1), innerLight, innerDark);
}

}  // namespace

// ---- ClassicScrollBar

ClassicScrollBar::ClassicScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void ClassicScrollBar::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Found before the base class handles the press, which may move the thumb and so change what
    // lies under the pointer. A press on the track or the thumb is recorded too, but only the two
    // arrow buttons are drawn differently for it.
    pressed_ = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option,
                                              event->position().toPoint(), this);
    QScrollBar::mousePressEvent(event);
    update();
}

void ClassicScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(event);
    update();
}

void ClassicScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    const bool vertical = orientation() == Qt::Vertical;
    // With an empty range there is nothing to scroll: the arrows are then etched in gray, neither
    // button looks pressed and no thumb is drawn, just as for a disabled bar.
    const bool movable = isEnabled() && maximum() > minimum();
    for (const QStyle::SubControl control :
         {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect button = part(control);
        const bool sunken = movable && pressed_ == control;
        painter.fillRect(button, PictureButton::kFace);
        DrawBevel(painter, button, sunken);
        // A triangle of three rows, 1, 3 and 5 pixels wide, pointing away from the thumb.
        const QPoint centre = button.center() + (sunken ? QPoint(1, 1) : QPoint());
        const int away = control == QStyle::SC_ScrollBarSubLine ? -1 : 1;
        auto arrow = [&](QPoint offset, const QColor& colour) {
            for (int i = 0; i < 3; ++i) {
                // For the arrow pointing on (away = 1) the rows lie at -1, 0 and 1 and are 5, 3
                // and 1 pixels wide, so the tip comes last; away = -1 mirrors the positions.
                const int along = away * (i - 1), across = 2 - i;
                const QPoint at = centre + offset;
                if (vertical)
                    painter.fillRect(at.x() - across, at.y() + along, 2 * across + 1, 1, colour);
                else
                    painter.fillRect(at.x() + along, at.y() - across, 1, 2 * across + 1, colour);
            }
        };
        if (movable) {
            arrow({}, Qt::black);
        } else {
            // The white copy, one pixel down and right, must be painted first so that the gray
            // arrow covers it and leaves only a highlight.
            arrow({1, 1}, Qt::white);
            arrow({}, QColor(0x80, 0x80, 0x80));
        }
    }
    if (movable) {
        const QRect thumb = part(QStyle::SC_ScrollBarSlider);
        painter.fillRect(thumb, PictureButton::kFace);
        DrawBevel(painter, thumb, false);
    }
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    SetColours(this, {{QPalette::Button, kFace}, {QPalette::ButtonText, Qt::black}});
    setFont(BaseFont());
    // Reachable by Tab as well as by a click, since keyPressEvent works only for the button that
    // has the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setPicture(const QImage& picture) {
    if (picture.cacheKey() == picture_.cacheKey()) return;
    picture_ = picture;
    update();
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // On the classic desktop the focused button is the one Enter presses, in a dialog and in
    // the main window alike. A held key presses it once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, so that one is disregarded. Enter with Ctrl,
    // Shift or Alt is not a press and goes to the base class, as Space does.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // Repeats are accepted above but do not click, so a held Enter does not reach the parent
    // window either.
    if (!event->isAutoRepeat()) click();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const bool sunken = isDown();
    painter.fillRect(rect(), kFace);
    DrawBevel(painter, rect(), sunken);

    const QRect inner = rect().adjusted(2, 2, -2, -2).translated(sunken ? 1 : 0, sunken ? 1 : 0);
    // The clip is not shifted with the contents, so a pressed button's picture and caption move by
    // one pixel without painting over the edge.
    painter.setClipRect(rect().adjusted(2, 2, -2, -2));
    const QFontMetrics metrics(font());
    const QString caption = text();
    QRect pictureArea = inner;
    // With both present the picture is centred above the caption line. In a button 64 high with a
    // 13 pixel font, the area is 47 high instead of 60, and a picture 32 high starts at 2 + 15 / 2
    // = 9.
    if (!caption.isEmpty() && !picture_.isNull())
        pictureArea.setBottom(inner.bottom() - metrics.height());

    if (!picture_.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(picture_);
        pixmap.setDevicePixelRatio(1.0);
        if (!isEnabled()) {
            QStyleOption option;
            option.initFrom(this);
            // The desktop style does the graying; the option hands it this button's palette and
            // state.
            pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        const QSize size = pixmap.size();
        // A picture larger than its area gets a negative offset and stays centred: 64 wide in an
        // area 60 wide starting at 2 begins at 0, and the clip cuts both sides.
        const QPoint at(pictureArea.left() + (pictureArea.width() - size.width()) / 2,
                        pictureArea.top() + (pictureArea.height() - size.height()) / 2);
        painter.drawPixmap(QRect(at, size), pixmap);
    }
    if (!caption.isEmpty()) {
        const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignHCenter |
                          (picture_.isNull() ? Qt::AlignVCenter : Qt::AlignBottom);
        if (isEnabled()) {
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(inner, flags, caption);
        } else {
            // Grayed text with a white shadow, the classic disabled caption.
            painter.setPen(Qt::white);
            painter.drawText(inner.translated(1, 1), flags, caption);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawText(inner, flags, caption);
        }
    }
    if (hasFocus()) {
        // The classic focus mark, a dotted black rectangle inside the edge: it shows on the
        // light face whatever the style would draw on the black window.
        painter.setClipping(false);
        QPen dots(Qt::black, 0, Qt::DotLine);
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        // The outline reaches one pixel beyond the rectangle's size, hence 4 and not 3 at the far
        // sides: in a button 64 wide it runs from 3 to 60, three pixels in from either side.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

}  // namespace vx
