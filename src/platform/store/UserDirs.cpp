#include "platform/store/UserDirs.hpp"

#include <cstdlib>
#include <fstream>

namespace platform::store {

std::string documentsDir(const std::string& home, const std::string& configHome) {
  const std::string fallback = home + "/Documents";
  std::ifstream in((configHome.empty() ? home + "/.config" : configHome) + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // The value is one double-quoted path; anything else is not a setting this file can hold.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      v = home + v.substr(5);
    } else if (v.empty() || v.front() != '/') {
      continue;
    }
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    // A documents folder set to the home itself means the user wants none: the usual one then.
    return v == home ? fallback : v;
  }
  return fallback;
}

std::string documentsDir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return documentsDir(home, config && *config == '/' ? config : "");
}

}  // namespace platform::store
