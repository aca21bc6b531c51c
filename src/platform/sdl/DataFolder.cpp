/*
 * Builds the path of the app's data folder as text: on Linux from two environment values, the
 * second tried only when the first is unusable, elsewhere from SDL's preference path.
 */
#include "platform/sdl/DataFolder.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace platform::sdl {
namespace {

// An absolute folder other than the root, without trailing slashes; empty otherwise.
std::string usableBase(const char* dir) {
  if (!dir || dir[0] != '/') return {};
  // Normalising first exposes a root written another way: "/home/.." becomes "/" and is refused,
  // while "/home/u/../v/" ends as "/home/v".
  std::string s = std::filesystem::path(dir).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s == "/" ? std::string() : s;
}

}  // namespace

std::string xdgDataFolder(const char* xdgDataHome, const char* home, const std::string& appName) {
  std::string base = usableBase(xdgDataHome);
  if (base.empty()) {
    const std::string h = usableBase(home);
    if (h.empty()) return {};
    base = h + "/.local/share";
  }
  return base + "/" + appName + "/" + appName;
}

std::string userDataFolder(const std::string& appName) {
#ifdef __linux__
  return xdgDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), appName);
#else
  std::string dir;
  if (char* pref = SDL_GetPrefPath(appName.c_str(), appName.c_str())) {
    dir = pref;
    // SDL allocated the string, so it is freed here after the copy.
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  }
  return dir;
#endif
}

}  // namespace platform::sdl
