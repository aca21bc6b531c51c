#pragma once
// The user's own folders on a desktop: where a file made for the user to keep
// (an export) goes, by the freedesktop user-dirs rules.
#include <string>

namespace platform::store {

// The documents folder: XDG_DOCUMENTS_DIR of `configHome`/user-dirs.dirs when it names one
// ("$HOME/..." or an absolute path), else `home`/Documents. `configHome` empty: `home`/.config.
std::string documentsDir(const std::string& home, const std::string& configHome);
// The same from the environment (HOME, XDG_CONFIG_HOME); "" without a home.
std::string documentsDir();

}  // namespace platform::store
