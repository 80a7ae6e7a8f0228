#include "Child.h"

#include "Archives.h"
#include "Fixtures.h"
#include "TestShell.h"
#include "app/frmMain.h"
#include "base/AppState.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vx::kill {
namespace {

using test::ProgramEnded;
using test::TestShell;

// The player of the kill test: every question is answered Yes (or Discard, where the box asks
// whether to save first), every other box OK.
class YesShell : public TestShell {
public:
    Answer showMessage(const QString& text, const QString& title, MsgButtons buttons,
                       DefaultButton defaultButton) override {
        if (buttons == MsgButtons::YesNo) answers.push_back(Answer::Yes);
        if (buttons == MsgButtons::SaveDiscardCancel) answers.push_back(Answer::Discard);
        return TestShell::showMessage(text, title, buttons, defaultButton);
    }
};

// One run of the program on a world's program folder.
struct Run {
    explicit Run(const QString& world)
        : app(shell, world + QStringLiteral("/program")), main(app) {}
    YesShell shell;
    AppState app;
    frmMain main;

    bool start() {
        try {
            main.Form_Load();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // Every box and every line of the problems window so far, one a line.
    QByteArray report() const {
        QByteArray lines;
        for (const test::ShownMessage& message : shell.messages)
            lines += "box: " + message.text.simplified().toUtf8() + '\n';
        if (main.problems && main.problems->visible)
            for (const QString& line : main.problems->lstProblems)
                lines += "problem: " + line.simplified().toUtf8() + '\n';
        return lines;
    }
};

bool WriteReport(const char* path, const QByteArray& lines) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(lines) == lines.size();
}

// A collection ship dragged onto a slot, as the player does it: cell 8 * row + ship.
void Drag(frmMain& main, int cell, int slot) {
    main.picShipColl_MouseMove(cell);
    main.picShipColl_MouseDown(cell, MouseButton::Left);
    main.picThumbCurrent_DragDrop(slot, cell);
    main.DragEnded();
}

// The mix Save and Save As write: three collection ships and a recoloured slot of the game's
// own, so that the sheet, four rolls and (the first time) their backups are written.
void MakeMix(Run& run) {
    Drag(run.main, 9, 0);
    Drag(run.main, 3, 3);
    Drag(run.main, 13, 5);
    SlotRecord& slot = run.app.SlotAssignment[2];
    slot.hue = 100;
    slot.saturation = 200;
    slot.grayDif = 0;
    run.main.lblSName[2].bold = true;
    run.main.MarkMixPending();
}

// The archive the add takes: three complete sets, each in a folder of its own.
bool WriteSetsArchive(const QString& path) {
    std::vector<test::ArchiveEntry> entries;
    const char* names[] = {"Alpha", "Bravo", "Charlie"};
    for (int set = 0; set < 3; ++set) {
        const QString folder = QString::fromLatin1(names[set]) + u'/';
        entries.push_back(
            {folder + QStringLiteral("ships.bm2"), EncodeBitmap(test::MakeSheet(40 + set))});
        for (int ship = 0; ship < kShipCount; ++ship)
            entries.push_back({folder + kRollNames[static_cast<size_t>(ship)] + ".bm2",
                               EncodeBitmap(test::MakeRoll(40 + 8 * set + ship))});
    }
    return test::WriteArchive(path, test::ArchiveFormat::Zip, entries);
}

int MakeWorld(const QString& world) {
    if (!QDir().mkpath(world + QStringLiteral("/downloads"))) return 2;
    test::ProgramFolder folder;  // made in the temporary folder, then moved into the world
    for (int i = 0; i < 2; ++i) folder.addSet(QStringLiteral("Set%1").arg(i), 10 + i);
    folder.addGame(90);
    folder.writeIni(
        QDir::toNativeSeparators(world + QStringLiteral("/program/Game")).toLocal8Bit() +
        QByteArrayLiteral("\r\n"));
    if (!QDir().rename(folder.path, world + QStringLiteral("/program"))) return 2;
    return WriteSetsArchive(world + QStringLiteral("/downloads/") + kArchiveName) ? 0 : 2;
}

int RunOperation(const QString& operation, const QString& world, const char* reportPath) {
    Run run(world);
    if (!run.start()) return 2;
    if (operation == QLatin1String("save") || operation == QLatin1String("saveas")) MakeMix(run);
    run.shell.messages.clear();  // the report tells what the operation showed

    const char ready = 'r';
    if (write(kReadyDescriptor, &ready, 1) != 1) return 2;
    close(kReadyDescriptor);
    try {
        if (operation == QLatin1String("save")) {
            run.main.cmdSave_Click();
        } else if (operation == QLatin1String("saveas")) {
            run.shell.inputs.push_back(QString::fromLatin1(kSaveAsName));
            run.main.cmdSaveAs_Click();
        } else if (operation == QLatin1String("restore")) {
            run.main.mnuRestore_Click();
        } else if (operation == QLatin1String("add")) {
            run.main.fraCollection_OLEDragDrop(
                {world + QStringLiteral("/downloads/") + kArchiveName});
        } else {
            return 2;
        }
    } catch (const ProgramEnded&) {
        WriteReport(reportPath, run.report() + "ended\n");
        return 2;
    }
    return WriteReport(reportPath, run.report()) ? 0 : 2;
}

int Start(const QString& world, const char* reportPath) {
    Run run(world);
    const bool started = run.start();
    return WriteReport(reportPath, run.report() + (started ? "" : "ended\n")) && started ? 0 : 2;
}

}  // namespace

int RunChild(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    const QString mode = argc > 2 ? arg(2) : QString();
    int code = 2;
    if (mode == QLatin1String("make") && argc == 4)
        code = MakeWorld(arg(3));
    else if (mode == QLatin1String("op") && argc == 6)
        code = RunOperation(arg(3), arg(4), argv[5]);
    else if (mode == QLatin1String("start") && argc == 5)
        code = Start(arg(3), argv[4]);
    else
        std::fprintf(stderr, "kill_test: unknown child %s\n", argc > 2 ? argv[2] : "");
    // Nothing of the run is torn down: the parent looks only at the files, and a kill leaves
    // none of it either.
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace vx::kill
