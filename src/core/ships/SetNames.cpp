/*
 * Decides whether a typed name can become a new set's folder, and words the refusal when it
 * cannot. CheckNewSetName yields a SetNameProblem, and TellSetNameProblem turns that value and the
 * same name into one message. The finer reason behind an Invalid name is not carried along but
 * worked out again from the name, so both calls need the same text. No folder is made here.
 */
#include "ships/SetNames.h"

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

// The sentence after "Invalid Folder Name. " that says why `name` cannot be a folder name.
QString InvalidNameReason(SetNameProblem problem, const QString& name) {
    // CheckNewSetName gives LeadingDot only to names that passed IsPortableFileName, so the switch
    // below has no reason to offer for them.
    if (problem == SetNameProblem::LeadingDot)
        return QStringLiteral(
            "Folder names cannot start with a dot: the collection does not "
            "show such folders.");
    if (problem == SetNameProblem::Refused)
        return QStringLiteral("The system refused to make a folder of this name.");
    switch (PortableFileNameFault(name)) {
        case FileNameFault::TooLong:
            // size() counts UTF-16 units, the other message UTF-8 bytes: 200 letters "é" are
            // within 255 units but take 400 bytes, so they get the second text.
            if (name.size() > 255)
                return QStringLiteral(
                           "The name has %1 characters; folder names can have at "
                           "most 255.")
                    .arg(name.size());
            return QStringLiteral(
                       "The name takes %1 bytes on disk; folder names can take at "
                       "most 255.")
                .arg(name.toUtf8().size());
        case FileNameFault::ControlCharacter:
            return QStringLiteral(
                "Folder names cannot contain tabs, line breaks or other "
                "control characters.");
        case FileNameFault::OnlySpaces:
            return QStringLiteral("A folder name needs more than spaces.");
        case FileNameFault::TrailingDot:
            return QStringLiteral("Folder names cannot end with a dot.");
        case FileNameFault::TrailingSpace:
            return QStringLiteral("Folder names cannot end with a space.");
        case FileNameFault::DeviceName:
            // Only the part before the first dot is named: "con.txt" is reported as "CON".
            return name.section(u'.', 0, 0).trimmed().toUpper() +
                   QStringLiteral(
                       " is a device name that Windows reserves, alone or before a "
                       "dot.");
        // These leave the switch for the general sentence below, so an Invalid name without a
        // finer reason still gets a text.
        case FileNameFault::SpecialCharacter:
        case FileNameFault::Empty:
        case FileNameFault::None:
            break;
    }
    // The quote is refused too; it is named only to a player who typed one.
    return QStringLiteral("Folder names cannot contain special characters. /\\:?*<>|") +
           (name.contains(u'"') ? QStringLiteral("\"") : QString());
}

}  // namespace

SetNameProblem CheckNewSetName(const AppState& app, const QString& name) {
    // The lookup is passed as a function, so the disk is asked only if the name gets past the
    // separator test.
    return CheckNewSetName(name, [&] { return app.fs().FolderExists(SetFolder(app, name)); });
}

SetNameProblem CheckNewSetName(const QString& name, const std::function<bool()>& isTaken) {
    // Comes first because "a/b" would otherwise be looked up as a path below the collection.
    if (name.contains(u'/') || name.contains(u'\\')) return SetNameProblem::Invalid;
    // An existing folder counts as taken even when its name also breaks a later rule.
    if (name == u"." || name == u".." || isTaken()) return SetNameProblem::Taken;
    if (!IsPortableFileName(name)) return SetNameProblem::Invalid;
    if (name.startsWith(u'.')) return SetNameProblem::LeadingDot;
    return SetNameProblem::None;
}

// CheckNewSetName never returns Refused; that value has to come from the caller.
void TellSetNameProblem(Shell& shell, SetNameProblem problem, const QString& name) {
    switch (problem) {
        case SetNameProblem::None:
            return;
        case SetNameProblem::Taken:
            shell.msgBox(QStringLiteral("Folder [") + name + QStringLiteral("] allready Exists"),
                         QStringLiteral("Error : Folder Exists"));
            return;
        case SetNameProblem::Invalid:
        case SetNameProblem::LeadingDot:
        case SetNameProblem::Refused:
            shell.msgBox(QStringLiteral("Invalid Folder Name. ") + InvalidNameReason(problem, name),
                         QStringLiteral("Error : Invalid Name"));
            return;
    }
}

// The answer comes back unchecked, so it still has to pass CheckNewSetName.
QString AskSetName(Shell& shell, const QString& typed) {
    return shell.inputBox(QStringLiteral("Enter A Name for the New Shipset"),
                          QStringLiteral("ShipSet Name"), typed);
}

}  // namespace vx
