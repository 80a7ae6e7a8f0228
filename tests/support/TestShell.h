#pragma once

#include "base/Shell.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure output for Qt's text types.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "[\"" << list.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

namespace vx::test {

// Thrown where the real program would terminate.
struct ProgramEnded {
    int exitCode;
};

struct ShownMessage {
    QString text;
    QString title;
    MsgButtons buttons;
    DefaultButton defaultButton = DefaultButton::First;  // the button Enter would press
    QString typed{};                                     // what an input box held when it opened
};

// A shell that answers from a script and records what the user would have seen.
class TestShell : public Shell {
public:
    Answer showMessage(const QString& text, const QString& title, MsgButtons buttons,
                       DefaultButton defaultButton) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& typed = {}) override;
    void showModal(Window& window) override;
    void showModeless(Window& window) override;
    void hideWindow(Window& window) override;
    void processEvents() override {
        ++processEventsCalls;
        if (onProcessEvents) onProcessEvents();
    }
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
    QString chooseFileOrFolder(const QString& title) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QString& filter) override;
    std::unique_ptr<Progress> openProgress(const QString& title, const QString& text,
                                           int maximum) override;

    // The texts of every message box so far, in order.
    QStringList texts() const;

    std::vector<ShownMessage> messages;
    // For Yes/No and Save/Discard/Cancel boxes, in order; a missing answer, or one the box has
    // no button for, fails the test.
    std::deque<Answer> answers;
    std::deque<QString> inputs;             // for input boxes
    std::function<void(Window&)> onModal;   // what the user does while a modal window is open
    std::function<void()> onProcessEvents;  // what happens while pending events run
    std::function<void(const QString&)> onMessage;  // what the user does while a message is open
    QStringList windowLog;  // "modal frmAbout", "show frmSplash", "hide frmSplash"
    int processEventsCalls = 0;

    std::deque<QString> chosen;  // answers of the file chooser, in order; none is Cancel
    // Answers of the save-file chooser, in order (none is Cancel), and the names it offered.
    std::deque<QString> savedAs;
    QStringList suggestedNames;
    // Every progress dialog opened, with the values it was moved to.
    struct ProgressShown {
        QString title;
        QString text;
        int maximum = 0;
        std::vector<int> values;
        bool open = true;
    };
    std::vector<ProgressShown> progress;
    // The player presses the progress dialog's Cancel once it was moved this many times
    // (never when negative).
    int cancelProgressAfter = -1;
};

}  // namespace vx::test
