#pragma once
// Where the app keeps its data when no folder is given: the per-user data
// folder of the desktop, by the XDG Base Directory rules on Linux.
#include <string>

namespace platform::sdl {

// $XDG_DATA_HOME/<app>/<app>, else $HOME/.local/share/<app>/<app>. An empty or
// relative XDG_DATA_HOME counts as unset; the file system's root is never a base
// (neither as XDG_DATA_HOME nor as the home). Empty when there is no usable base.
std::string xdgDataFolder(const char* xdgDataHome, const char* home, const std::string& appName);

// The app's per-user data folder on this platform (from the environment on Linux,
// SDL's preference path elsewhere), not made yet; empty when there is none.
std::string userDataFolder(const std::string& appName);

}  // namespace platform::sdl
