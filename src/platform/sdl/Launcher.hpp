#pragma once
// The executable's start in a window: sets up the debug log and runs the app in
// a window (or draws its first screen offscreen when a PNG is asked for).
#include <string>

#include "platform/sdl/Options.hpp"
#include "platform/sdl/SdlRuntime.hpp"

namespace platform::sdl {

// The options' `appName` names the window and the per-user data folder.
int runMain(const RunOptions& options, const StartFn& onStart);

// The folder for libX11's compiled compose table under the user's cache folder (XDG_CACHE_HOME, else
// HOME/.cache), or "" when the user chose one (XCOMPOSECACHE set) or there is no cache folder.
std::string composeCacheFolder(const char* composeCache, const char* xdgCache, const char* home,
                               const std::string& appName);

// Whether the window opens on a thread of its own while the first screen is built and drawn: on a
// desktop Linux display (DISPLAY or WAYLAND_DISPLAY named) with a session bus address
// (DBUS_SESSION_BUS_ADDRESS), with the window surface.
bool windowOnThreadFits(const RunOptions& o, const char* display, const char* waylandDisplay,
                        const char* sessionBus);

// Draws the first screen without a window and writes it as a PNG. Returns the exit code.
int renderFirstScreenPng(const RunOptions& options, const StartFn& onStart);

}  // namespace platform::sdl
