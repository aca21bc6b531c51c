#include "brightleaf/AppVersion.hpp"

#include "generated/build_config.hpp"

namespace brightleaf {
namespace {
std::string& overrideValue() {
  static std::string v;
  return v;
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
