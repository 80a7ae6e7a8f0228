// vantorix_demo PROGRAM_DIR GAME_DIR [SETS]: a newcomer's first run. Into a program folder
// that has neither a settings file nor a Shipsets folder it draws SETS ship sets (12 unless
// given) into PROGRAM_DIR/Shipsets and a stand-in game folder GAME_DIR, and points the
// settings file at that game. A program folder that is set up is left as it is; no file
// that is there already is written over.
#include "DemoWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    bool countOk = true;
    const int sets = args.size() > 3 ? args[3].toInt(&countOk) : 12;
    if (args.size() < 3 || args.size() > 4 || !countOk || sets < 0) {
        err << "usage: vantorix_demo PROGRAM_DIR GAME_DIR [SETS]\n"
               "  into a program folder without zVantorix.ini and Shipsets: draws SETS ship\n"
               "  sets (default 12) into PROGRAM_DIR/Shipsets, a stand-in game folder GAME_DIR\n"
               "  (continuum.exe, graphics/ships.bm2 and eight rolls) and a settings file\n"
               "  naming it; never writes over an existing file\n";
        return 2;
    }
    const QString programDir = QDir(args[1]).absolutePath();
    const QString gameDir = QDir(args[2]).absolutePath();
    switch (vx::demo::MakeFirstRunWorld(programDir, gameDir, sets)) {
        case vx::demo::FirstRun::AlreadySetUp:
            out << QDir::toNativeSeparators(programDir)
                << " already has its settings or its collection: no demo world drawn\n";
            return 0;
        case vx::demo::FirstRun::Failed:
            err << "vantorix_demo: could not make the demo world\n";
            return 1;
        case vx::demo::FirstRun::Made:
            break;
    }
    QStringList names;
    for (int n = 0; n < sets; ++n) names << vx::demo::SetName(n);
    out << "Made " << sets << " ship set(s) in "
        << QDir::toNativeSeparators(programDir + "/Shipsets");
    if (sets > 0) out << ": " << names.join(QStringLiteral(", "));
    out << "\nMade the game folder " << QDir::toNativeSeparators(gameDir)
        << " (continuum.exe, graphics/ships.bm2 and eight rolls) and the settings file naming it\n";
    return 0;
}
