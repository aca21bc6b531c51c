#pragma once
// The address parser under the link rules (UrlCheck): libcurl's on the desktop
// (CurlUrlParse.cpp), the browser's own in the page (platform/web).
#include <string>

namespace platform::http {

struct UrlParts {
  std::string error;         // why the address does not parse; empty when it does
  bool credentials = false;  // a user, a password or login options are given
  std::string host;
  std::string url;  // the address re-serialised from its parts
};

UrlParts parseUrl(const std::string& text);

}  // namespace platform::http
