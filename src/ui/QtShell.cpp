#include "ui/QtShell.h"

#include "ui/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTreeView>
#include <QWindow>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

namespace vx {

QtShell::QtShell() {
    RegisterViews(*this);
}

QtShell::~QtShell() {
    for (auto& [window, view] : modeless_) delete view.data();
}

namespace {

// A run of this many characters without a space cannot be broken by word wrap; a box that shows
// it grows to its width (a 255-character set name is wider than any screen).
constexpr int kLongestUnbrokenRun = 30;

// The text as a box draws it: each run longer than kLongestUnbrokenRun gets a zero-width space
// after each of its characters, so that the line can wrap anywhere in it. Only the drawing
// changes; the text the box stands for (and copies) is the caller's.
QString WrappableText(const QString& text) {
    constexpr QChar kBreak(0x200B);
    QString shown;
    shown.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        if (end - at <= kLongestUnbrokenRun) {
            shown += QStringView(text).sliced(at, end - at);
        } else {
            // Between characters a reader sees as one (a surrogate pair, a letter and its
            // accents) nothing is put.
            const QString run = text.sliced(at, end - at);
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
            qsizetype from = 0;
            for (qsizetype to = characters.toNextBoundary(); to > 0;
                 to = characters.toNextBoundary()) {
                if (from > 0) shown += kBreak;
                shown += QStringView(run).sliced(from, to - from);
                from = to;
            }
        }
        while (end < text.size() && text.at(end).isSpace()) shown += text.at(end++);
        at = end;
    }
    return shown;
}

// The standard icon of a box, from what it already says: a question where it asks Yes or No;
// a warning for a failure's message (a text or title that starts with "Error", as the guards'
// messages and the titles "Error : ..." do, "Unhandled Error" or "Run-time error"); else
// information.
QMessageBox::Icon IconFor(const QString& text, const QString& title, MsgButtons buttons) {
    if (buttons != MsgButtons::OK) return QMessageBox::Question;
    // A box that reports a failure or a refused file starts by saying so; only the start counts,
    // since set and folder names further on may hold any word.
    for (const QString* said : {&text, &title})
        for (const char* start : {"Error", "Unhandled Error", "Run-time error", "Invalid",
                                  "ini read error", "File Not Found", "No "})
            if (said->startsWith(QLatin1StringView(start))) return QMessageBox::Warning;
    return QMessageBox::Information;
}

}  // namespace

QWidget* QtShell::dialogOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* main = mainWindow_.data();
    return main && main->isVisible() ? main : nullptr;
}

namespace {

// The standard buttons of a box, the one Enter presses, and the answer each button gives.
struct BoxButtons {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton enter;
    Answer (*answer)(int result);
};

BoxButtons ButtonsOf(MsgButtons buttons, DefaultButton defaultButton) {
    const bool second = defaultButton == DefaultButton::Second;
    switch (buttons) {
        case MsgButtons::YesNo:
            return {
                QMessageBox::Yes | QMessageBox::No, second ? QMessageBox::No : QMessageBox::Yes,
                [](int result) { return result == QMessageBox::Yes ? Answer::Yes : Answer::No; }};
        case MsgButtons::SaveDiscardCancel:
            // Escape and the title bar's close button give Cancel, the box's escape button.
            return {QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    second ? QMessageBox::Discard : QMessageBox::Save, [](int result) {
                        return result == QMessageBox::Save      ? Answer::Save
                               : result == QMessageBox::Discard ? Answer::Discard
                                                                : Answer::Cancel;
                    }};
        case MsgButtons::OK:
            break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok, [](int) { return Answer::OK; }};
}

}  // namespace

Answer QtShell::showMessage(const QString& text, const QString& title, MsgButtons buttons,
                            DefaultButton defaultButton) {
    const BoxButtons kind = ButtonsOf(buttons, defaultButton);
    const QString shown = DisplayText(text);
    QMessageBox box(IconFor(text, title, buttons), title, WrappableText(shown), kind.buttons,
                    dialogOwner());
    // Texts carry folder names and other input: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(kind.enter);
    // Ctrl+C copies the box's title and text, as message boxes do on Windows: a player can paste
    // a folder name from a message (Qt does this on Windows only).
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box, &shown] {
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + box.windowTitle() + u'\n' + rule + shown +
                                              u'\n' + rule);
    });
    return kind.answer(box.exec());
}

QString QtShell::inputBox(const QString& prompt, const QString& title, const QString& typed) {
    QInputDialog dialog(dialogOwner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(WrappableText(DisplayText(prompt)));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(typed);
    // A long prompt wraps, as in a message box, instead of widening the box past the screen.
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->text() == dialog.labelText()) label->setWordWrap(true);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

namespace {

// Files a player passes on are usually fetched into, and kept in, the downloads folder.
void StartInDownloads(QFileDialog& dialog) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) dialog.setDirectory(downloads);
}

// The list's columns while the dialog is open: sizes, types and dates as wide as what they
// show, the name in the room they leave (the toolkit's own widths cut the dates at the
// dialog's first size). Made after the dialog, so that it goes first: the dialog keeps its
// columns in the toolkit's settings, which every program shares, and they are left there as
// widths a player could have set, not as this dialog's rules.
class FittedColumns {
public:
    explicit FittedColumns(QFileDialog& dialog) {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list) return;
        columns_ = list->header();
        columns_->setStretchLastSection(false);
        columns_->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns_->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    ~FittedColumns() {
        if (columns_) columns_->setSectionResizeMode(QHeaderView::Interactive);
    }
    FittedColumns(const FittedColumns&) = delete;
    FittedColumns& operator=(const FittedColumns&) = delete;

private:
    QHeaderView* columns_ = nullptr;
};

}  // namespace

QString QtShell::chooseFileOrFolder(const QString& title) {
    QFileDialog dialog(dialogOwner(), title);
    // The toolkit's own dialog on every desktop, so that the folder button below exists.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Ship set archives (*.zip *.7z *.rar *.tar *.tgz *.gz "
                                          "*.bz2 *.xz *.zst *.lha *.lzh *.cab *.iso)"),
                           QStringLiteral("All files (*)")});
    StartInDownloads(dialog);

    const FittedColumns columns(dialog);

    // Enter on a folder's path typed into the name line opens the folder and empties the line,
    // but leaves the line's list of completions open: the next click anywhere would only close
    // the list, so that a click on a button did nothing. An empty line has nothing to complete,
    // and its list closes.
    if (auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        if (QCompleter* completer = line->completer())
            QObject::connect(line, &QLineEdit::textChanged, completer->popup(),
                             [popup = completer->popup()](const QString& text) {
                                 if (text.isEmpty()) popup->hide();
                             });

    // A folder is taken with its own button: the one selected in the list, else the one shown.
    QString folder;
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        QPushButton* useFolder =
            buttons->addButton(QStringLiteral("Add This &Folder"), QDialogButtonBox::ActionRole);
        useFolder->setObjectName(QStringLiteral("useFolder"));
        QObject::connect(useFolder, &QPushButton::clicked, &dialog, [&dialog, &folder] {
            const QStringList selected = dialog.selectedFiles();
            folder = !selected.isEmpty() && QFileInfo(selected.first()).isDir()
                         ? selected.first()
                         : dialog.directory().absolutePath();
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    if (!folder.isEmpty()) return folder;
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString QtShell::chooseSaveFile(const QString& title, const QString& suggestedName,
                                const QString& filter) {
    QFileDialog dialog(dialogOwner(), title);
    // The toolkit's own dialog, as for adding sets, so that both look and behave alike.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({filter, QStringLiteral("All files (*)")});
    // A name typed without an extension gets the suggested name's.
    dialog.setDefaultSuffix(QFileInfo(suggestedName).suffix());
    StartInDownloads(dialog);
    const FittedColumns columns(dialog);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

namespace {

class DialogProgress : public Progress {
public:
    DialogProgress(const QString& title, const QString& text, int maximum, QWidget* owner)
        : dialog_(text, QStringLiteral("Cancel"), 0, maximum, owner) {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
        dialog_.show();
        QCoreApplication::processEvents();
    }
    // A modal progress dialog lets events run whenever its value changes; between changes
    // they run here, every few milliseconds, so that the dialog paints and Cancel answers
    // during work that moves the bar little (a long file, the checks of a set).
    void setValue(int value) override {
        if (value != dialog_.value()) {
            dialog_.setValue(value);
            sinceEvents_.start();
        } else if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents_.start();
        }
    }
    bool wasCancelled() const override { return dialog_.wasCanceled(); }

private:
    static constexpr qint64 kEventsEveryMs = 10;
    QProgressDialog dialog_;
    QElapsedTimer sinceEvents_;
};

}  // namespace

std::unique_ptr<Progress> QtShell::openProgress(const QString& title, const QString& text,
                                                int maximum) {
    return std::make_unique<DialogProgress>(title, text, maximum, dialogOwner());
}

void QtShell::showModal(Window& window) {
    std::unique_ptr<QDialog> view;
    for (const auto& make : modalKinds_)
        if ((view = make(window, dialogOwner()))) break;
    if (!view) {
        qWarning("Vantorix: no view for window %s", qPrintable(window.name));
        window.visible = false;
        return;
    }
    modal_[&window] = view.get();
    view->exec();
    modal_.erase(&window);
    window.visible = false;
}

void QtShell::showModeless(Window& window) {
    if (beforeEvents_) beforeEvents_();
    QWidget* view = viewOf(window);
    if (!view) {
        std::unique_ptr<QWidget> made;
        for (const auto& make : modelessKinds_)
            if ((made = make(window, mainWindow_))) break;
        if (!made) {
            qWarning("Vantorix: no view for window %s", qPrintable(window.name));
            return;
        }
        view = made.release();
        modeless_[&window] = view;
    }
    view->show();
    view->raise();
    // The caller lets events run once so that the window paints; it can only paint once the
    // window system has mapped it, which takes a moment after show().
    QElapsedTimer waited;
    waited.start();
    while (view->windowHandle() && !view->windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void QtShell::hideWindow(Window& window) {
    window.visible = false;
    if (auto it = modal_.find(&window); it != modal_.end()) {
        if (QDialog* dialog = it->second.data())
            dialog->done(QDialog::Rejected);  // showModal returns
        return;
    }
    if (auto it = modeless_.find(&window); it != modeless_.end()) {
        QWidget* view = it->second.data();
        modeless_.erase(it);
        if (view) {
            view->hide();
            view->deleteLater();
        }
    }
}

void QtShell::processEvents() {
    if (beforeEvents_) beforeEvents_();
    QCoreApplication::processEvents();
}

void QtShell::endProgram(int exitCode) {
    // At once: no further events, no close or unload handlers of any window.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

QWidget* QtShell::viewOf(const Window& window) const {
    if (auto it = modal_.find(&window); it != modal_.end()) return it->second.data();
    if (auto it = modeless_.find(&window); it != modeless_.end()) return it->second.data();
    return nullptr;
}

}  // namespace vx
