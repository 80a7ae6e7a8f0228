#pragma once

#include "base/Shell.h"

#include <QString>

namespace vx {

// A shell for benchmarks and helpers that need a program without a desktop: it answers every
// Yes/No question Yes, every Save/Discard/Cancel question Discard (work goes on without a save
// nobody asked for), every input box with `input`, hides a modal window at once, counts the
// messages shown, and turns the end of the program into an exception.
class QuietShell : public Shell {
public:
    struct Ended {};

    Answer showMessage(const QString& text, const QString&, MsgButtons buttons,
                       DefaultButton) override {
        ++messages;
        lastMessage = text;
        switch (buttons) {
            case MsgButtons::YesNo:
                return Answer::Yes;
            case MsgButtons::SaveDiscardCancel:
                return Answer::Discard;
            case MsgButtons::OK:
                break;
        }
        return Answer::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return input; }
    void showModal(Window& window) override { window.visible = false; }
    void showModeless(Window&) override {}
    void hideWindow(Window&) override {}
    void processEvents() override {}
    [[noreturn]] void endProgram(int) override { throw Ended{}; }

    QString input;
    QString lastMessage;
    int messages = 0;
};

}  // namespace vx
