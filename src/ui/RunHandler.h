#pragma once

#include "base/Error.h"
#include "base/Shell.h"

#include <utility>

namespace vx {

// Reports a failure that escaped an event handler without a guard, the way the platform
// reports an unhandled run-time error ("Run-time error '6':", a blank line, the
// description), and ends the program.
void ReportUnhandledError(Shell& shell, const Error& error);

// Runs an event handler of the core. Most handlers guard themselves; a few let a failure
// escape (a mouse move, a timer tick, a folder change), and that ends the program here.
template <typename Handler>
void RunHandler(Shell& shell, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const Error& error) {
        ReportUnhandledError(shell, error);
    }
}

// The one path of a view's input: dispatch() runs a core handler inside RunHandler, then
// the view's refresh() redraws it from the core's state. A view derives from
// Dispatcher<ItsOwnClass>.
template <class View>
class Dispatcher {
protected:
    explicit Dispatcher(Shell& shell) : shell_(shell) {}

    template <typename Handler>
    void dispatch(Handler&& handler) {
        RunHandler(shell_, std::forward<Handler>(handler));
        static_cast<View*>(this)->refresh();
    }

private:
    Shell& shell_;
};

}  // namespace vx
