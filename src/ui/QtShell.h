#pragma once

#include "base/Shell.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace vx {

class QtShell;

// Registers every window's view with the shell (src/ui/Views.cpp: one line a window).
void RegisterViews(QtShell& shell);

// The shell on the desktop: Qt message and input boxes, and one view per core window.
// Which view shows which kind of window is a table: a view kind is registered once with
// the core window class it shows, and found by the window's dynamic type. The table is
// filled by RegisterViews.
class QtShell : public Shell {
public:
    QtShell();
    ~QtShell() override;
    QtShell(const QtShell&) = delete;
    QtShell& operator=(const QtShell&) = delete;

    // The main window: it owns the modal windows and the busy window.
    void setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // Runs before events are let through from inside a handler (processEvents, and the wait
    // for a modeless window to appear), so that the views show the core's state first: a
    // main window the core has disabled takes no input while a save lets events run.
    void setBeforeEvents(std::function<void()> beforeEvents) {
        beforeEvents_ = std::move(beforeEvents);
    }

    template <class CoreWindow>
    using ModalMaker = std::function<std::unique_ptr<QDialog>(CoreWindow&, QWidget* owner)>;
    template <class CoreWindow>
    using ModelessMaker = std::function<std::unique_ptr<QWidget>(CoreWindow&, QWidget* owner)>;

    // Windows of this class are shown modally through the dialog the maker builds.
    template <class CoreWindow>
    void registerModal(ModalMaker<CoreWindow> make) {
        modalKinds_.push_back(ForKind<CoreWindow, QDialog>(std::move(make)));
    }
    // Windows of this class are shown without waiting, through the widget the maker builds.
    template <class CoreWindow>
    void registerModeless(ModelessMaker<CoreWindow> make) {
        modelessKinds_.push_back(ForKind<CoreWindow, QWidget>(std::move(make)));
    }

    // The view class shows windows of the core class; it is made as View(window, owner), or
    // View(window) for a modeless view without an owner.
    template <class CoreWindow, class View>
    void registerModalView() {
        registerModal<CoreWindow>([](CoreWindow& w, QWidget* owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<View>(w, owner);
        });
    }
    template <class CoreWindow, class View>
    void registerModelessView() {
        registerModeless<CoreWindow>([](CoreWindow& w, QWidget* owner) -> std::unique_ptr<QWidget> {
            if constexpr (std::is_constructible_v<View, CoreWindow&, QWidget*>)
                return std::make_unique<View>(w, owner);
            else
                return std::make_unique<View>(w);
        });
    }

    Answer showMessage(const QString& text, const QString& title, MsgButtons buttons,
                       DefaultButton defaultButton) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& typed = {}) override;
    void showModal(Window& window) override;
    void showModeless(Window& window) override;
    void hideWindow(Window& window) override;
    void processEvents() override;
    [[noreturn]] void endProgram(int exitCode) override;
    // The toolkit's own file dialog, with a button that takes the folder instead of a file.
    QString chooseFileOrFolder(const QString& title) override;
    // The toolkit's own save dialog, starting in the downloads folder with the suggested name;
    // it asks before replacing a file.
    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QString& filter) override;
    // A modal progress dialog with Cancel.
    std::unique_ptr<Progress> openProgress(const QString& title, const QString& text,
                                           int maximum) override;

    // The view now showing a core window, or nullptr.
    QWidget* viewOf(const Window& window) const;

private:
    template <class View>
    using AnyMaker = std::function<std::unique_ptr<View>(Window&, QWidget* owner)>;

    // A maker for any window that makes a view only for windows of the class CoreWindow.
    template <class CoreWindow, class View>
    static AnyMaker<View> ForKind(
        std::function<std::unique_ptr<View>(CoreWindow&, QWidget* owner)> make) {
        return [make = std::move(make)](Window& w, QWidget* owner) -> std::unique_ptr<View> {
            auto* typed = dynamic_cast<CoreWindow*>(&w);
            return typed ? make(*typed, owner) : nullptr;
        };
    }

    // The window a new box or dialog belongs to: an open modal window, else the main window.
    QWidget* dialogOwner() const;

    std::vector<AnyMaker<QDialog>> modalKinds_;
    std::vector<AnyMaker<QWidget>> modelessKinds_;
    std::map<const Window*, QPointer<QDialog>> modal_;     // waiting in showModal
    std::map<const Window*, QPointer<QWidget>> modeless_;  // shown by showModeless
    QPointer<QWidget> mainWindow_;
    std::function<void()> beforeEvents_;
};

}  // namespace vx
