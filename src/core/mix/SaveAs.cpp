#include "base/Error.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "mix/SaveSteps.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <array>
#include <optional>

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
    const QString folder = SetFolder(app, name);
    ComposeSheet(m, SaveTarget::Collection);

    // Every slot's roll: a byte copy of the collection ship's roll, or of the game's own.
    std::array<QString, kShipCount> rollSource;
    std::vector<SaveOutput> outputs(1);
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        QString& source = rollSource[static_cast<size_t>(i)];
        if (slot.shipIndex >= 0) {
            source = BMPorBM2Full(
                app, SetRollBase(app, m.CollectionNames.value(slot.setIndex), slot.shipIndex));
        } else {
            if (app.ContinuumDir.isEmpty()) Raise(err::FileNotFound);
            source = BMPorBM2Full(app, GameRollBase(app, i));
        }
        outputs.push_back(
            {JoinPath(folder, app.RollNames[static_cast<size_t>(i)] + QStringLiteral(".bmp")),
             ReadWholeFile(source)});
    }

    QImage sheet = m.picCurrent.picture;
    RecolourBands(m, sheet, SaveTarget::Collection);
    for (int i = 0; i < kShipCount; ++i) {
        if (app.SlotAssignment[static_cast<size_t>(i)].saturation > 0)
            outputs[static_cast<size_t>(i) + 1].bytes =
                RecolourRoll(m, rollSource[static_cast<size_t>(i)], i,
                             &outputs[static_cast<size_t>(i) + 1].bytes);
        app.shell.processEvents();
    }
    outputs[0] = {JoinPath(folder, QStringLiteral("Ships.bmp")), EncodeBitmap(sheet)};
    ResetWorkCanvas(m);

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
            shell.msgBox(QStringLiteral("ShipSet saved into collection as [") + name + u']');
        });
}

}  // namespace vx
