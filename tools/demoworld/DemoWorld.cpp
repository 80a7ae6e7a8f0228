#include "DemoWorld.h"

namespace vx::demo {

bool MakeDemoWorld(const QString&, const QString&, int) { return false; }

}  // namespace vx::demo
