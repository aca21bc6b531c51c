/*
 * Takes an address apart with libcurl's own parser, giving its host, its rebuilt form and whether
 * it carries login details, or an error text instead.
 */
#include <memory>

#include "platform/http/CurlApi.hpp"
#include "platform/http/UrlParse.hpp"
#include "platform/log/Log.hpp"

namespace platform::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curlApi()->url_cleanup(u); }
};

// An absent part reads as an empty string. The text is libcurl's, so it is copied and then given
// back through libcurl's free.
std::string part(CURLU* u, CURLUPart which) {
  char* value = nullptr;
  if (curlApi()->url_get(u, which, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out(value);
  curlApi()->free(value);
  return out;
}

}  // namespace

UrlParts parseUrl(const std::string& text) {
  UrlParts out;
  if (!curlApi()) {
    out.error = "no address parser (libcurl is missing)";
    return out;
  }
  std::unique_ptr<CURLU, UrlDeleter> u(curlApi()->url());
  if (!u) {
    out.error = "out of memory";
    return out;
  }
  // With no flags set, an address without a scheme, such as "example.com/a", is refused rather
  // than completed.
  if (CURLUcode rc = curlApi()->url_set(u.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
    out.error = fmt::format("the address does not parse ({})", curlApi()->url_strerror(rc));
    return out;
  }
  out.credentials = !part(u.get(), CURLUPART_USER).empty() || !part(u.get(), CURLUPART_PASSWORD).empty() ||
                    !part(u.get(), CURLUPART_OPTIONS).empty();
  out.host = part(u.get(), CURLUPART_HOST);
  out.url = part(u.get(), CURLUPART_URL);
  return out;
}

}  // namespace platform::http
