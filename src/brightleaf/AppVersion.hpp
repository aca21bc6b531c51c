#pragma once
// The app's version number (the project version from the build), which a
// command-line option may override so that update migrations can be exercised.
#include <string>

namespace brightleaf {

std::string appVersion();
void setAppVersionOverride(std::string version);  // empty restores the built-in version

}  // namespace brightleaf
