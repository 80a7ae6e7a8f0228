#pragma once

#include "base/Pictures.h"

#include <QImage>
#include <QString>

namespace vx {

// The state of the stock controls, as plain data that the views draw.

struct Button {
    QString caption;
    QString toolTip;
    QImage picture;  // a graphical button's icon
    bool enabled = false;
    bool visible = true;
};

struct Label {
    QString caption;
    QString toolTip;
    bool bold = false;
};

struct Frame {
    QString caption;
    QString toolTip{};
};

struct MenuItem {
    QString caption;
    bool enabled = true;
    // A choice shown with a check mark beside it while it holds.
    bool checkable = false;
    bool checked = false;
};

// A black picture for a picture box. The boxes of the thumbnails' size, 36 x 36, share one,
// so the 72 of the main window cost nothing to make or clear; drawing on a box's picture
// gives that box a copy of its own.
inline QImage BlackBox(int width, int height) {
    static const QImage thumbnail = BlackImage(36, 36);
    return width == 36 && height == 36 ? thumbnail : BlackImage(width, height);
}

// A picture box with a persistent back buffer: what is painted into it stays and can be
// read back. Positions are in twips inside its container.
struct PictureBox {
    QImage image = BlackBox(36, 36);
    QString toolTip;
    bool enabled = false;
    bool visible = true;
    int left = 0;
    int top = 0;

    void clear() { image = BlackBox(image.width(), image.height()); }
};

// A hidden surface that sizes itself to the picture loaded into it; loading no picture
// leaves its size as it was.
struct Canvas {
    QImage picture;
    int width = 100;
    int height = 100;

    void load(QImage image) {
        if (!image.isNull()) {
            width = image.width();
            height = image.height();
        }
        picture = std::move(image);
    }
};

struct Timer {
    int interval = 100;
    bool enabled = false;
};

// A scroll bar (the window's design says which way it lies). An arrow click or a click in the
// track moves the value by smallChange or largeChange; the view reports the movement to the
// window's Scroll and Change handlers, which take the new value.
struct ScrollBar {
    int min = 0;
    int max = 32767;
    int value = 0;
    int smallChange = 1;
    int largeChange = 1;
    bool enabled = true;
    QString toolTip;

    // The value a movement to `wanted` leaves: inside min to max.
    int bounded(int wanted) const { return wanted < min ? min : wanted > max ? max : wanted; }
};

// A picture display; a stretching one shows its picture at the display's size.
struct ImageBox {
    QImage picture;
    bool stretch = false;
};

// A text box whose every change the window takes as it is typed: the view hands each edit
// to the window's Change handler at once. While it is empty it shows `cue`, grayed.
struct LiveTextBox {
    QString text;
    QString cue;
    QString toolTip;
    bool enabled = true;
};

// A text box; a locked one shows its text but takes no typing. What is typed stays in the
// view until the window's handler takes it (Enter).
struct TextBox {
    QString text;
    bool locked = false;
    bool enabled = true;
};

}  // namespace vx
