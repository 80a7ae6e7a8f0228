#pragma once

#include <QImage>
#include <QString>

namespace vx {

// Base of every window object of the core. A window holds its controls as plain data;
// the desktop shows it through the shell.
class Window {
public:
    explicit Window(QString windowName) : name(std::move(windowName)) {}
    virtual ~Window() = default;

    const QString name;  // "frmMain", "frmAbout", ...
    QString caption;
    QImage icon;  // the window icon, as loaded from the program's folder
    bool visible = false;
};

enum class MsgButtons { OK, YesNo };
enum class Answer { OK, Yes, No };
// The button that Enter presses: the first (OK, Yes) unless the second (No) is asked for.
enum class DefaultButton { First, Second };

inline const QString kAppTitle = QStringLiteral("Vantorix");

// The one door between the core and the desktop.
class Shell {
public:
    virtual ~Shell() = default;

    // A message box without icon; OK only unless YesNo is asked for.
    virtual Answer msgBox(const QString& text, const QString& title = kAppTitle,
                          MsgButtons buttons = MsgButtons::OK,
                          DefaultButton defaultButton = DefaultButton::First) = 0;
    // The input box; an empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title) = 0;
    // Shows the window modally over the main window; returns once it is hidden or closed.
    virtual void showModal(Window& window) = 0;
    // Shows the window without waiting (splash, busy window).
    virtual void showModeless(Window& window) = 0;
    // Hides a window shown by either call above; a modal one stops waiting.
    virtual void hideWindow(Window& window) = 0;
    // Lets pending window events run once (keeps a busy window painted).
    virtual void processEvents() = 0;
    // Terminates at once: no further events, no shut-down routine, no settings rewrite.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

}  // namespace vx
