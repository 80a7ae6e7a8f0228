#include "collection/CheckDir.h"

#include "app/Error.h"
#include "app/Pictures.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

QString InBrackets(const QString& name) { return QStringLiteral(" [") + name + u']'; }

}  // namespace

bool GenerateRoll(MainState& m, int ship, const QString& setName) {
    AppState& app = m.app;
    try {
        const QImage sheet = LoadPicture(BMPorBM2Full(app, SetSheetBase(app, setName)));
        WriteFileAtomically(SetRollBase(app, setName, ship) + QStringLiteral(".bmp"),
                            EncodeBitmap(FlatRoll(sheet, ship)));
        return true;
    } catch (const Error& e) {
        app.shell.msgBox(QStringLiteral("Error Generating Roll file. GenerateRoll() :") +
                         QString::number(e.number()) + InBrackets(setName));
        return false;
    }
}

bool CheckDir(MainState& m, const QString& stDirName) {
    AppState& app = m.app;
    Shell& shell = app.shell;
    try {
        // One listing of the set folder serves every name look-up below.
        const QString folder = SetFolder(app, stDirName);
        const FileSystem::FolderIndex index = app.fs().Index(folder);
        auto find = [&](const QString& base) {
            QString path = index.file(base + QStringLiteral(".bm2"));
            return path.isEmpty() ? index.file(base + QStringLiteral(".bmp")) : path;
        };

        const QString sheet = find(QStringLiteral("ships"));
        if (sheet.isEmpty()) {
            shell.msgBox(QStringLiteral("No Ships file found for ") + stDirName);
            return false;
        }
        const QSize sheetSize = PictureSize(sheet);
        if (!IsShipSheetSize(sheetSize.width(), sheetSize.height())) {
            shell.msgBox(QStringLiteral("Invalid Ships file X/Y for ") + stDirName);
            return false;
        }

        for (int s = 0; s < kShipCount; ++s) {
            const QString& roll = app.RollNames[static_cast<size_t>(s)];
            QString path = find(roll);
            if (path.isEmpty()) {
                shell.msgBox(QStringLiteral("No ") + roll + QStringLiteral(" found for ") + stDirName +
                             QStringLiteral(" [CheckDir]"));
                if (!GenerateRoll(m, s, stDirName)) return false;
                path = JoinPath(folder, roll + QStringLiteral(".bmp"));
            }
            const QSize rollSize = PictureSize(path);
            if (!IsRollSheetSize(rollSize.width(), rollSize.height())) {
                shell.msgBox(QStringLiteral("Invalid ") + roll + QStringLiteral(" File X/Y for ") + stDirName);
                return false;
            }
        }
        return true;
    } catch (const Error& e) {
        shell.msgBox(QStringLiteral("Error Checking Continuum Dir. CheckDir() :") + QString::number(e.number()) +
                     InBrackets(stDirName));
        return false;
    }
}

}  // namespace vx
