#pragma once

#include "base/AppState.h"
#include "base/Shell.h"

#include <QString>

#include <functional>

namespace vx {

// Why a name typed for a new set cannot be used.
enum class SetNameProblem {
    None,
    Taken,       // the collection has a folder of that name, or it is "." or ".."
    Invalid,     // not a name Windows and Linux can both store (PortableFileNameFault says why)
    LeadingDot,  // a hidden folder, which the collection never shows
    Refused,     // the system refused to make a folder of that name
};

// The rule for the folder name of a new set in the collection, for Save As and for adding
// sets alike: a name holding a path separator is invalid; ".", ".." and the name of a folder
// the collection has, in any letter case, are taken; any other name must be one that Windows
// and Linux can both store and must not start with a dot, since the scan never shows such a
// folder.
SetNameProblem CheckNewSetName(const AppState& app, const QString& name);
// The same rule, where `isTaken` tells whether the collection holds an entry of that name in
// any letter case (for a caller that keeps the collection's names at hand).
SetNameProblem CheckNewSetName(const QString& name, const std::function<bool()>& isTaken);

// Tells the player why the name cannot be used: "Folder [name] allready Exists", or, titled
// "Error : Invalid Name", the one reason that holds (the characters a folder name cannot
// hold, a name Windows reserves, a trailing dot or space, a name too long ...). Nothing for
// SetNameProblem::None.
void TellSetNameProblem(Shell& shell, SetNameProblem problem, const QString& name);

// Asks the player for a new set's name, the box holding `typed` to begin with; empty when the
// player cancels.
QString AskSetName(Shell& shell, const QString& typed = {});

}  // namespace vx
