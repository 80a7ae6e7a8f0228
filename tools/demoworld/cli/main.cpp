// vantorix_demo PROGRAM_DIR GAME_DIR [SETS]: draws SETS ship sets (12 unless given) into
// PROGRAM_DIR/Shipsets and a stand-in game folder GAME_DIR.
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
               "  draws SETS ship sets (default 12) into PROGRAM_DIR/Shipsets and a stand-in\n"
               "  game folder GAME_DIR (continuum.exe, graphics/ships.bm2 and eight rolls)\n";
        return 2;
    }
    const QString programDir = QDir(args[1]).absolutePath();
    const QString gameDir = QDir(args[2]).absolutePath();
    if (!vx::demo::MakeDemoWorld(programDir, gameDir, sets)) {
        err << "vantorix_demo: could not make the demo world\n";
        return 1;
    }
    QStringList names;
    for (int n = 0; n < sets; ++n) names << vx::demo::SetName(n);
    out << "Made " << sets << " ship set(s) in "
        << QDir::toNativeSeparators(programDir + "/Shipsets");
    if (sets > 0) out << ": " << names.join(QStringLiteral(", "));
    out << "\nMade the game folder " << QDir::toNativeSeparators(gameDir)
        << " (continuum.exe, graphics/ships.bm2 and eight rolls)\n";
    return 0;
}
