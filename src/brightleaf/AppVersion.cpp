#include "brightleaf/AppVersion.hpp"

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"

namespace brightleaf {
namespace {
std::string& overrideValue() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::string value;
  };
  return platform::Platform::current().state<Slot>().value;
}
}  // namespace

std::string appVersion() {
  const std::string& v = overrideValue();
  return v.empty() ? std::string(build_config::kVersion) : v;
}

void setAppVersionOverride(std::string version) {
  overrideValue() = std::move(version);
}

}  // namespace brightleaf
