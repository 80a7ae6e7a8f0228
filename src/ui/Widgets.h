#pragma once

#include "base/Controls.h"
#include "base/Layout.h"

#include <QAbstractButton>
#include <QAnyStringView>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace vx {

// Window layouts are given in twips (kTwipsPerPixel to a pixel at 100 %).
inline int TwipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
// A rectangle in twips (left, top, width, height) in pixels.
QRect TwipsRect(QRect twips);

// Puts a new control in its place: its object name (the name the window gives the control)
// and its rectangle in twips inside its container. Returns the control.
template <class Control>
Control* Place(Control* control, QAnyStringView name, QRect twips) {
    control->setObjectName(name);
    control->setGeometry(TwipsRect(twips));
    return control;
}

// Moves a window so that its centre is the area's centre.
void CentreOn(QWidget* window, const QRect& area);
// A window's icon: the picture, or none for no picture.
QIcon IconOf(const QImage& picture);

// Text with CR LF line ends as a label shows it.
QString DisplayText(const QString& text);

// The look every window of the program shares: white text on black, and the toolkit's
// default family at the size the windows' layouts were made for.
void ApplyBlackLook(QWidget* widget);
QFont BaseFont();
// A text box in the black window: white on black, with the thin sunken edge of the framed
// labels.
void ApplyTextBoxLook(QLineEdit* box);
// Gives the widget these colours in every state: active, inactive and disabled.
void SetColours(QWidget* widget,
                std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours);

// The desktop's style, with one picture of its own: the menu bar's overflow button (shown
// only when the menus do not fit). The style's own picture for it is read from files, and
// reading it would load every image-format plug-in while the main window is being made.
class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// A picture box: shows its image at the top-left, pixel for pixel. On a high-density screen
// each picture pixel becomes a square block of whole device pixels; nothing is smoothed.
// Mouse input is reported with the box's index so that arrays of boxes share one handler.
class PixelBox : public QWidget {
    Q_OBJECT
public:
    PixelBox(int index, QWidget* parent);

    int index() const { return index_; }
    const QImage& image() const { return image_; }
    // Repaints only when the picture differs from the one shown.
    void setImage(const QImage& image);
    // From now on the box takes drops that carry data of this type, and no others.
    void acceptDropsOf(const QString& mimeType);

Q_SIGNALS:
    // `at` is the press point inside the box.
    void pressed(int index, Qt::MouseButton button, QPoint at);
    void moved(int index);
    void released(int index, Qt::MouseButton button);
    // Data of the accepted type was dropped on the box.
    void dropped(int index, const QByteArray& data);
    // A key was pressed while the box has the focus. The event arrives ignored: a receiver
    // that takes the key accepts it, and a key nobody takes goes on to the box's parent.
    void keyPressed(int index, QKeyEvent* event);
    // The keyboard asked for the box's context menu (the menu key; the mouse's right button
    // is a press).
    void menuKeyPressed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takes(const QDropEvent* event) const;

    const int index_;
    QImage image_;
    QString dropType_;
};

// The keyboard focus on a picture box: a dotted frame in the gap round the box, outside its
// picture, so that what the box shows stays as it is. It lies beneath the boxes and takes no
// input.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    explicit FocusFrame(QWidget* parent);
    // Frames `box`, a sibling; none hides the frame.
    void showAround(const QWidget* box);

    // The frame's distance outside the box: the half of the gap between two boxes.
    static constexpr int kMargin = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A group frame: a thin line round its area with the caption at the top-left, on black.
// Children are placed at absolute positions inside it.
class GroupFrame : public QWidget {
    Q_OBJECT
public:
    explicit GroupFrame(QWidget* parent);

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // From now on the frame takes files and folders dragged from the file manager, always as
    // a copy: the file manager keeps its own.
    void acceptFileDrops();

Q_SIGNALS:
    void moved();
    // Local files or folders were dropped on the frame (or on a child that takes no drops).
    void filesDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString caption_;
};

// A label; with a border it gets the thin sunken edge of a framed label.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(bool bordered, QWidget* parent);
    // Sets text and weight; does nothing when both are as shown. A text made bold keeps the
    // box of its regular face: where the bold face would run over the edge, its letters are
    // set closer.
    void setContent(const QString& text, bool bold);
    // The font the label was laid out for (the base font unless set).
    void setDesignFont(const QFont& font);
    // Fixed texts of the small windows: when the text does not fit the label in its design
    // font (the toolkit's font may be wider than the one the layout was made for), the label
    // uses the largest smaller size that fits, so that nothing is cut off.
    void setShrinkToFit(bool shrink);
    // Whether the text is wider than the label's contents; measured again only when the
    // text, the font or the width changed (the window is redrawn from the core often).
    bool cutsText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFont();
    bool fits(const QFont& font) const;
    // Whether every line's ink and advance stay inside the contents' width.
    bool inkFits(const QFont& font) const;

    const bool bordered_;
    bool shrink_ = false;
    bool bold_ = false;
    QFont design_;
    struct Measured {
        QString text;
        QFont font;
        int width = -1;
        bool cut = false;
    };
    mutable Measured measured_;
};

// A graphical button: light gray face with a raised edge, its picture centred at its own
// size (clipped by the face) and the caption below it, or the caption alone in the middle.
// Disabled, both are drawn grayed. Enter presses it while it has the focus, as Space does.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);

    static inline const QColor kFace{0xE0, 0xE0, 0xE0};

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage picture_;
};

// A scroll bar drawn as on the classic desktop: a light track, arrow buttons and a thumb with
// the raised edge of the program's buttons, black arrows (gray when disabled). Its parts lie
// where the style puts them, so the style's hit tests still hold. It paints with plain fills
// only: the style's own scroll bar is painted with gradients, which the toolkit fills on
// worker threads, and a process forked from one that did so (a death test) would wait for
// those threads for ever.
class ClassicScrollBar : public QScrollBar {
    Q_OBJECT
public:
    ClassicScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStyle::SubControl pressed_ = QStyle::SC_None;
};

// Showing the core's state of a control on its widget. The windows are drawn again from the
// core after every input, every mouse move and every tick of the preview, so what sends an
// event whenever it is set (a tool tip) is set only when it differs.
void ShowToolTip(QWidget* widget, const QString& toolTip);
void Show(PictureButton* widget, const Button& button);
void Show(TextLabel* widget, const Label& label);
// A picture box is also placed where the core puts it (in twips inside its container).
void Show(PixelBox* widget, const PictureBox& box);
// A scroll bar is set without reporting a movement, and its value not while its thumb is
// held: the pointer puts the thumb, and the core has that value already.
void Show(QScrollBar* widget, const ScrollBar& bar);
// A live text box shows the core's text without reporting it as typed; the caret stays
// where it is unless the text changed.
void Show(QLineEdit* widget, const LiveTextBox& box);

}  // namespace vx
