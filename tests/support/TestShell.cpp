/*
 * Plays the user for a program under test: each call is logged first, then answered from the front
 * of a queue the test filled beforehand. Questions, input boxes and the two choosers each have
 * their own queue, and an answer is removed once used. Only a question without a fitting answer
 * fails the test; the other queues, when empty, give an empty string. Progress dialogs write back
 * into the shell's own records, so the shell must outlive them.
 */
#include "TestShell.h"

#include <gtest/gtest.h>

namespace vx::test {

Answer TestShell::showMessage(const QString& text, const QString& title, MsgButtons buttons,
                              DefaultButton defaultButton) {
    messages.push_back({text, title, buttons, defaultButton});
    // Runs before the answers are looked at, so the callback can still queue the answer to this
    // very question.
    if (onMessage) onMessage(text);
    if (buttons == MsgButtons::OK) return Answer::OK;
    const bool yesNo = buttons == MsgButtons::YesNo;
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted " << (yesNo ? "Yes/No" : "Save/Discard/Cancel")
                      << " question: " << text.toStdString();
        // ADD_FAILURE does not stop the test, so the code under test still needs an answer to go
        // on with.
        return yesNo ? Answer::No : Answer::Cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    // An answer the box has no button for is a script that does not fit the question.
    const bool fits =
        yesNo ? answer == Answer::Yes || answer == Answer::No
              : answer == Answer::Save || answer == Answer::Discard || answer == Answer::Cancel;
    if (!fits) ADD_FAILURE() << "scripted answer does not fit the question: " << text.toStdString();
    return answer;
}

QString TestShell::inputBox(const QString& prompt, const QString& title, const QString& typed) {
    messages.push_back({prompt, title, MsgButtons::OK, DefaultButton::First, typed});
    if (inputs.empty()) return {};
    QString text = inputs.front();
    inputs.pop_front();
    return text;
}

void TestShell::showModal(Window& window) {
    windowLog.push_back(QStringLiteral("modal ") + window.name);
    // The window is hidden only after the callback returns, as a modal call ends when the user is
    // done.
    if (onModal) onModal(window);
    window.visible = false;
}

void TestShell::showModeless(Window& window) {
    windowLog.push_back(QStringLiteral("show ") + window.name);
}

void TestShell::hideWindow(Window& window) {
    windowLog.push_back(QStringLiteral("hide ") + window.name);
}

namespace {

// Keeps an index, not a pointer: opening another dialog can reallocate the progress vector.
class ScriptedProgress : public Progress {
public:
    ScriptedProgress(TestShell& shell, size_t index) : shell_(shell), index_(index) {}
    ~ScriptedProgress() override { shown().open = false; }
    // As a modal progress dialog does, moving the bar lets pending events run.
    void setValue(int value) override {
        shown().values.push_back(value);
        shell_.processEvents();
    }
    bool wasCancelled() const override {
        // With cancelProgressAfter at 2, this is false after one setValue and true from the second
        // on; at 0 it is true before any move.
        return shell_.cancelProgressAfter >= 0 &&
               shell_.progress[index_].values.size() >=
                   static_cast<size_t>(shell_.cancelProgressAfter);
    }

private:
    TestShell::ProgressShown& shown() { return shell_.progress[index_]; }
    TestShell& shell_;
    size_t index_;
};

}  // namespace

QString TestShell::chooseFileOrFolder(const QString& title) {
    windowLog.push_back(QStringLiteral("choose ") + title);
    if (chosen.empty()) return {};
    QString path = chosen.front();
    chosen.pop_front();
    return path;
}

QString TestShell::chooseSaveFile(const QString& title, const QString& suggestedName,
                                  const QString&) {
    windowLog.push_back(QStringLiteral("save ") + title);
    suggestedNames.push_back(suggestedName);
    if (savedAs.empty()) return {};
    QString path = savedAs.front();
    savedAs.pop_front();
    return path;
}

std::unique_ptr<Progress> TestShell::openProgress(const QString& title, const QString& text,
                                                  int maximum) {
    windowLog.push_back(QStringLiteral("progress ") + title);
    progress.push_back({title, text, maximum, {}, true});
    return std::make_unique<ScriptedProgress>(*this, progress.size() - 1);
}

QStringList TestShell::texts() const {
    QStringList list;
    // Input box prompts are included, since inputBox records into messages too.
    for (const ShownMessage& m : messages) list.push_back(m.text);
    return list;
}

}  // namespace vx::test
