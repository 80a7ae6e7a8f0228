#pragma once

#include "base/Error.h"
#include "base/Shell.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace vx {

// What a guarded routine does after it has shown its failure message: end the program, go
// on, or go on where the message also gave the failure's reason on a line of its own (the
// file and the system's words, when the failure names a file).
enum class AfterFailure { EndProgram, GoOn, GoOnWithReason };

namespace detail {
inline void ShowFailure(Shell& shell, const QString& text, AfterFailure after, const Error& e) {
    const QString reason = after == AfterFailure::GoOnWithReason ? e.reason() : QString();
    shell.msgBox(reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason);
    if (after == AfterFailure::EndProgram) shell.endProgram(1);
}
}  // namespace detail

// Runs `body` as a guarded routine: a vx::Error escaping it shows an OK box whose text is
// `prefix` directly followed by the error number (then `suffix`, when given), and then either
// ends the program at once or returns false. Returns true when `body` finished.
template <typename Body>
bool Guarded(Shell& shell, const QString& prefix, AfterFailure after, Body&& body,
             const QString& suffix = {}) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const Error& e) {
        detail::ShowFailure(shell, prefix + QString::number(e.number()) + suffix, after, e);
        return false;
    }
}

// The same with the suffix made only when a failure is shown (`suffix()` gives it), for a
// routine run for many items whose suffix names the item.
template <typename Body, typename Suffix>
requires std::is_invocable_r_v<QString, Suffix>
bool Guarded(Shell& shell, const QString& prefix, AfterFailure after, Body&& body,
             Suffix&& suffix) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const Error& e) {
        detail::ShowFailure(
            shell, prefix + QString::number(e.number()) + std::forward<Suffix>(suffix)(), after, e);
        return false;
    }
}

}  // namespace vx
