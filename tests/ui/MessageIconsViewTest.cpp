// The standard icons of the message boxes, derived by the Qt shell from what each box says.
#include "RunModal.h"
#include "ui/QtShell.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Runs a table of message texts, titles and button sets through one Qt shell and checks the icon
// each resulting box carries. For each row a callback is queued first, then the blocking msgBox
// call opens the box. The callback runs inside that call, records the icon and closes the box, so
// the checks after the call read what it stored.
TEST(MessageIcons, QuestionsWarnAboutFailuresAndInformOtherwise) {
    struct Case {
        const char* text;
        const char* title;  // empty: the program's title
        // Also decides which answer the callback closes the box with.
        MsgButtons buttons;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"Are you sure you wish to Save the displayed set?", "", MsgButtons::YesNo,
         QMessageBox::Question},
        {"Are you sure you want to permanetly remove the shipset [Aurora] from the collection",
         "Confirm Remove", MsgButtons::YesNo, QMessageBox::Question},
        // Yes and No make a question whatever the text says.
        {"Error Set [Aurora]: remove it?", "", MsgButtons::YesNo, QMessageBox::Question},
        {"Error Saving into Current. cmdSave_Click :75", "", MsgButtons::OK, QMessageBox::Warning},
        {"Error in CreateINI", "", MsgButtons::OK, QMessageBox::Warning},
        {"Unhandled Error SaveAs_Click() :61", "", MsgButtons::OK, QMessageBox::Warning},
        {"Run-time error '91':\r\n\r\nObject variable not set", "", MsgButtons::OK,
         QMessageBox::Warning},
        {"Folder [Aurora] allready Exists", "Error : Folder Exists", MsgButtons::OK,
         QMessageBox::Warning},
        {"ShipSet saved into collection as [Mine]", "", MsgButtons::OK, QMessageBox::Information},
        {"Invalid Ships File Size", "", MsgButtons::OK, QMessageBox::Warning},
        {"No wbroll found for Aurora [CheckDir]", "", MsgButtons::OK, QMessageBox::Warning},
        {"File Not Found /g/graphics/shroll.bm2/.bmp [BMPorBM2Full]", "", MsgButtons::OK,
         QMessageBox::Warning},
        {"Save the changes to the current ships before you exit?", "",
         MsgButtons::SaveDiscardCancel, QMessageBox::Question},
        // Only the start counts: a name that holds the word is no failure.
        {"ShipSet [Error Set] removed from Collection", "", MsgButtons::OK,
         QMessageBox::Information},
    };
    QtShell shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects NoIcon, so a callback that never reached the box fails the icon check
        // too.
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        bool shown = false;
        // Must be queued before msgBox, which returns only after the box closes. The captured
        // locals outlive the callback because it runs during that call.
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            shown = true;
            seen = box.icon();
            // An icon value alone does not prove that a picture is there to draw.
            EXPECT_FALSE(box.iconPixmap().isNull());
            // Ends the modal loop with a button the box has: No for YesNo, Ok for OK, Cancel for
            // SaveDiscardCancel.
            box.done(c.buttons == MsgButtons::YesNo ? QMessageBox::No
                     : c.buttons == MsgButtons::OK  ? QMessageBox::Ok
                                                    : QMessageBox::Cancel);
        });
        // The title is dereferenced, so a row must give a string, never null.
        const QString title = *c.title ? QString::fromLatin1(c.title) : kAppTitle;
        shell.msgBox(QString::fromLatin1(c.text), title, c.buttons);
        // A failed assertion inside WhenOpen leaves only its callback, so this flag shows whether
        // the box was inspected.
        EXPECT_TRUE(shown);
        EXPECT_EQ(seen, c.icon);
    }
}

}  // namespace
}  // namespace vx::test
