/*
 * Shows an escaped error's number and description, then exits with code 1.
 */
#include "ui/RunHandler.h"

namespace vx {

void ReportUnhandledError(Shell& shell, const Error& error) {
    shell.msgBox(QStringLiteral("Run-time error '") + QString::number(error.number()) +
                 QStringLiteral("':\n\n") + error.description());
    // Must follow the message: QtShell's endProgram never returns.
    shell.endProgram(1);
}

}  // namespace vx
