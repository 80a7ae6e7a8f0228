#pragma once

namespace vx {

// Loads the desktop's font configuration where the toolkit uses fontconfig (the same library
// and the same one configuration), so that it is ready when the first text is laid out;
// nothing elsewhere. Safe from any thread: a second caller meanwhile loads its own and keeps
// whichever was installed first. Start-up runs it on a worker (WorkerThread) while the toolkit
// connects to the display.
void LoadFontConfiguration();

}  // namespace vx
