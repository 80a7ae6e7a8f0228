// Draws the program's icons and splash picture into the folder given as argument.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::gray);
    for (const char* name : {"zMultiS.ico", "zExit.ico", "UpA.ico", "DownA.ico", "LeftA.ico", "Trash.ico"})
        if (!icon.save(out + u'/' + QString::fromLatin1(name), "ICO")) return 1;
    QImage splash(327, 117, QImage::Format_RGB32);
    splash.fill(Qt::darkBlue);
    return splash.save(out + QStringLiteral("/Splash1.jpg"), "JPG") ? 0 : 1;
}
