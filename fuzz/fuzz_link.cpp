// Feeds arbitrary text to the promotion link check, as the banner's link
// download would. An accepted address must be one the browser may open: http or
// https, a host, no user information, nothing but printable ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/http/UrlCheck.hpp"
#include "platform/log/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    platform::log::setStderr(false);
    platform::log::setCapacity(16);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto check = platform::http::bannerLink(text);
  if (!check) {
    if (!check.url.empty()) std::abort();
    return 0;
  }
  const std::string& url = check.url;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) std::abort();
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f || c == '\\') std::abort();
  }
  const std::size_t start = url.find("://") + 3;
  const std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
  if (authority.empty() || authority.find('@') != std::string::npos) std::abort();
  // Checking the accepted address again accepts it unchanged.
  const auto again = platform::http::checkLink(url);
  if (!again || again.url != url) std::abort();
  return 0;
}
