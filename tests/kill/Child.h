#pragma once

// The child processes of the kill test. Each runs in a process of its own, started by the
// parent with fork and exec, so that it begins with a fresh core and the parent stays free of
// Qt's threads and state. A world is a folder holding "program" (the program's folder, with a
// game folder "program/Game" named in its settings) and "downloads" (the archive an add takes).

namespace vx::kill {

// The file descriptor on which an operation's child tells the parent, with one byte, that it
// is about to run the handler; the parent's clock for the kill starts there.
inline constexpr int kReadyDescriptor = 3;

// The operations the test kills, by the name the command line and the output give them.
inline constexpr const char* kOperationNames[] = {"save", "saveas", "restore", "add"};

// The name the Save As types, and the sets the add's archive holds.
inline constexpr const char* kSaveAsName = "Mixed";
inline constexpr const char* kArchiveName = "Three sets.zip";

// Runs the child named by argv[2] ("make", "op" or "start") with its arguments:
//   make WORLD               a fresh world: two sets, a game, the archive
//   op NAME WORLD REPORT     starts the program, readies the operation, signals on
//                            kReadyDescriptor, runs the handler, and writes what it showed
//   start WORLD REPORT       a full program start (which repairs what a killed run left);
//                            writes every message box and problem line it showed
// The report has one line per box ("box: ...") and per problem line ("problem: ...").
// Returns the exit code: 0, or 2 when the program could not be set up or ended.
int RunChild(int argc, char** argv);

}  // namespace vx::kill
