#pragma once

#include <QString>

namespace vx::demo {

// Draws ship sets and a stand-in game folder; see DemoWorld.cpp.
bool MakeDemoWorld(const QString& programDir, const QString& gameDir, int setCount);

}  // namespace vx::demo
