#include "ships/SetNames.h"

#include "base/FileSystem.h"
#include "ships/ShipGraphics.h"

namespace vx {

SetNameProblem CheckNewSetName(const AppState& app, const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) return SetNameProblem::Invalid;
    if (name == u"." || name == u".." || app.fs().FolderExists(SetFolder(app, name)))
        return SetNameProblem::Taken;
    if (!IsValidNewSetName(name)) return SetNameProblem::Invalid;
    return SetNameProblem::None;
}

void TellSetNameProblem(Shell& shell, SetNameProblem problem, const QString& name) {
    switch (problem) {
        case SetNameProblem::None:
            return;
        case SetNameProblem::Taken:
            shell.msgBox(QStringLiteral("Folder [") + name + QStringLiteral("] allready Exists"),
                         QStringLiteral("Error : Folder Exists"));
            return;
        case SetNameProblem::Invalid:
            shell.msgBox(QStringLiteral("Invalid Folder Name. Folder names cannot contain "
                                        "special characters. /\\:?*<>|"),
                         QStringLiteral("Error : Invalid Name"));
            return;
    }
}

QString AskSetName(Shell& shell) {
    return shell.inputBox(QStringLiteral("Enter A Name for the New Shipset"),
                          QStringLiteral("ShipSet Name"));
}

}  // namespace vx
