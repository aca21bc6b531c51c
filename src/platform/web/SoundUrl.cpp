// Where the page fetches a sound file from; plain C++, so the native tests check it too.
#include <string_view>

#include "platform/web/WebAudio.hpp"

namespace platform::web {

std::string soundUrlFor(const std::string& path) {
  // The path below the sounds or voice folder (voice/fr/x.ogg for a language's bank), else
  // the file's own folder and name.
  const std::string p = "/" + path;
  std::size_t from = std::string::npos;
  for (std::string_view bank : {"/sounds/", "/voice/"}) {
    const std::size_t at = p.rfind(bank);
    if (at != std::string::npos && (from == std::string::npos || at > from)) from = at;
  }
  const std::size_t slash = p.rfind('/');
  if (from == std::string::npos) from = slash == 0 ? 0 : p.rfind('/', slash - 1);
  const std::size_t dot = p.rfind('.');
  const std::size_t end = dot != std::string::npos && dot > slash ? dot : p.size();
  return p.substr(from + 1, end - from - 1) + ".ogg";
}

}  // namespace platform::web
