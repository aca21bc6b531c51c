#include "platform/i18n/Messages.hpp"

#include <algorithm>
#include <map>

#include "platform/log/Log.hpp"

namespace platform::i18n {
namespace {

std::string& current() {
  static std::string code{"en"};
  return code;
}

}  // namespace

bool isSupported(std::string_view code) {
  return std::find(kLanguages.begin(), kLanguages.end(), code) != kLanguages.end();
}

std::string_view language() {
  return current();
}

void setLanguage(std::string_view code) {
  if (!isSupported(code)) {
    log::write(log::Level::Warn, fmt::format("i18n: unsupported language \"{}\", using English", code));
    current() = "en";
    return;
  }
  current() = std::string(code);
}

const std::string& tr(std::string_view english) {
  // No catalogue yet: every text is its own English wording, kept so the reference stays valid.
  static std::map<std::string, std::string, std::less<>> interned;
  auto it = interned.find(english);
  if (it == interned.end()) it = interned.emplace(std::string(english), std::string(english)).first;
  return it->second;
}

}  // namespace platform::i18n
