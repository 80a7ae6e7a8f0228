#pragma once

#include <QImage>
#include <QString>

#include <memory>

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

// SaveDiscardCancel asks before work that is not saved is lost: Save keeps it first, Discard
// goes on without it, Cancel (also Escape and the box's close button) stays.
enum class MsgButtons { OK, YesNo, SaveDiscardCancel };
enum class Answer { OK, Yes, No, Save, Discard, Cancel };
// The button that Enter presses: the first (OK, Yes, Save) unless the second (No, Discard) is
// asked for.
enum class DefaultButton { First, Second };

inline const QString kAppTitle = QStringLiteral("Vantorix");

// A progress dialog with a Cancel button, open until the object is destroyed.
class Progress {
public:
    virtual ~Progress() = default;
    // Moves the bar (0 to the maximum it was opened with) and lets pending events run, so
    // that the dialog paints and its Cancel button can be pressed.
    virtual void setValue(int value) = 0;
    virtual bool wasCancelled() const = 0;
};

// The one door between the core and the desktop.
class Shell {
public:
    virtual ~Shell() = default;

    // A message box without icon; OK only unless YesNo or SaveDiscardCancel is asked for.
    Answer msgBox(const QString& text, const QString& title = kAppTitle,
                  MsgButtons buttons = MsgButtons::OK,
                  DefaultButton defaultButton = DefaultButton::First) {
        return showMessage(text, title, buttons, defaultButton);
    }
    // The input box, holding `typed` to begin with; an empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& typed = {}) = 0;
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

    // A file chooser that takes either a file or a folder; the chosen path, or an empty text
    // on Cancel. Without a desktop nothing is chosen.
    virtual QString chooseFileOrFolder(const QString& title) {
        (void)title;
        return {};
    }
    // A file chooser for a new file: `suggestedName` to begin with, `filter` its types ("Zip
    // archives (*.zip)"). The chosen path, or an empty text on Cancel. Without a desktop
    // nothing is chosen.
    virtual QString chooseSaveFile(const QString& title, const QString& suggestedName,
                                   const QString& filter) {
        (void)title;
        (void)suggestedName;
        (void)filter;
        return {};
    }
    // Opens a progress dialog over the main window. Without a desktop it shows nothing and is
    // never cancelled.
    virtual std::unique_ptr<Progress> openProgress(const QString& title, const QString& text,
                                                   int maximum);

protected:
    // Shows what msgBox asks for.
    virtual Answer showMessage(const QString& text, const QString& title, MsgButtons buttons,
                               DefaultButton defaultButton) = 0;
};

namespace detail {
class SilentProgress : public Progress {
public:
    void setValue(int) override {}
    bool wasCancelled() const override { return false; }
};
}  // namespace detail

inline std::unique_ptr<Progress> Shell::openProgress(const QString&, const QString&, int) {
    return std::make_unique<detail::SilentProgress>();
}

}  // namespace vx
