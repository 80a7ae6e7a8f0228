#include "DemoWorld.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return argc >= 3 && vx::demo::MakeDemoWorld(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), 12) ? 0 : 1;
}
