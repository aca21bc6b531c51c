#pragma once
// The app speaking another language for one test: as a system set to it (a child who has no
// language of their own takes the system's), and as the current language; English again,
// and the system's setting as it was, afterwards.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/i18n/Messages.hpp"

namespace bltest {

class InLanguage {
 public:
  explicit InLanguage(std::string_view code) {
    if (const char* was = std::getenv("LC_ALL")) _was = was;
    setenv("LC_ALL", std::string(code).c_str(), 1);
    platform::i18n::setLanguage(code);
  }
  ~InLanguage() {
    if (_was)
      setenv("LC_ALL", _was->c_str(), 1);
    else
      unsetenv("LC_ALL");
    platform::i18n::setLanguage("en");
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

 private:
  std::optional<std::string> _was;
};

}  // namespace bltest
