#pragma once

// The Windows API, for the few places that call the system directly there; nothing elsewhere.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the system's macros
#endif
#include <windows.h>
#include <winioctl.h>
#undef CopyFile  // FileSystem::CopyFile, not the system's macro
#endif
