#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

void ShowInvalidName(Shell& shell) {
    shell.msgBox(QStringLiteral("Invalid Folder Name. Folder names cannot contain special "
                                "characters. /\\:?*<>|"),
                 QStringLiteral("Error : Invalid Name"));
}

bool IsDotName(const QString& name) {
    return name == u"." || name == u"..";
}

}  // namespace

bool IsInvalidSetName(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) return true;
    if (IsDotName(name)) return false;
    return !IsValidNewSetName(name);
}

void SaveSetAs(MainState& m, const QString& name, const WriteStep* step) {
    AppState& app = m.app;
    // The new sheet, and every slot's roll: a byte copy of the collection ship's roll, or of
    // the game's own, recoloured where the slot has a colouring.
    QImage sheet = ComposeSheet(m, SaveTarget::Collection);
    SlotRolls rolls = ReadRolls(m, true);
    RecolourBands(m, sheet, SaveTarget::Collection);
    RecolourRolls(m, rolls);
    const std::vector<SaveOutput> outputs =
        MixOutputs(app, SetFolder(app, name), QStringLiteral(".bmp"), sheet, rolls);

    std::vector<StagedFile> staged;
    StageOutputs(outputs, staged, step);
    CommitAll(staged);
}

void SaveAs(MainState& m, const WriteStep* step) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    Guarded(
        shell, QStringLiteral("Unhandled Error SaveAs_Click() :"), AfterFailure::EndProgram, [&] {
            m.StopAnimation();
            const QString name = shell.inputBox(QStringLiteral("Enter A Name for the New Shipset"),
                                                QStringLiteral("ShipSet Name"));
            if (name.isEmpty()) return;
            // A name must be one folder name inside Shipsets, valid on Windows and Linux alike;
            // nothing is created for any other.
            if (IsInvalidSetName(name)) {
                ShowInvalidName(shell);
                return;
            }
            const FileSystem& fs = app.fs();
            const QString folder = SetFolder(app, name);
            // A name that differs from a set only in letter case names that set's folder.
            if (IsDotName(name) || fs.FolderExists(folder)) {
                shell.msgBox(
                    QStringLiteral("Folder [") + name + QStringLiteral("] allready Exists"),
                    QStringLiteral("Error : Folder Exists"));
                return;
            }

            BusyWindow busy(m);
            bool madeCollection = false;
            for (;;) {
                try {
                    fs.CreateFolder(folder);
                    break;
                } catch (const Error& e) {
                    if (e.number() == err::PathNotFound && !madeCollection) {
                        fs.CreateFolder(app.programPath(QStringLiteral("Shipsets")));
                        madeCollection = true;
                        continue;
                    }
                    if (e.number() != err::BadFileName) throw;
                    busy.close();
                    ShowInvalidName(shell);
                    return;
                }
            }

            Guarded(shell, QStringLiteral("Error Saving Set into Collection. Sub SaveSetAs() :"),
                    AfterFailure::EndProgram, [&] {
                        try {
                            SaveSetAs(m, name, step);
                        } catch (const Error&) {
                            // No half set may stay in the collection: the folder made a moment
                            // ago goes, links inside it removed as links.
                            try {
                                fs.DeleteFolder(folder);
                            } catch (const Error&) {
                            }
                            throw;
                        }
                    });

            RescanWithNewSets(m);
            busy.close();
            m.cmdSave.enabled = false;
            shell.msgBox(QStringLiteral("ShipSet saved into collection as [") + name + u']');
        });
}

}  // namespace vx
