#pragma once
// Checks a link that arrived over the network before the device's browser is
// asked to open it: only plain http and https addresses with a real host pass.
#include <string>
#include <string_view>

namespace platform::http {

struct LinkCheck {
  bool ok = false;
  std::string url;     // the address to open, re-serialised from its parts; empty when refused
  std::string reason;  // why it was refused; empty when accepted

  explicit operator bool() const { return ok; }
};

// The promotion link rule: surrounding whitespace is dropped, and a text that
// does not contain "http" anywhere gets "http://" put in front of it.
std::string withHttpPrefix(std::string_view text);

// Accepts only an http or https address with a host name or IP address, an
// optional numeric port, no user information, and no control characters,
// spaces, backslashes or non-ASCII bytes anywhere.
LinkCheck checkLink(std::string_view url);

// withHttpPrefix then checkLink; refusals are written to the debug log.
LinkCheck bannerLink(std::string_view text);

}  // namespace platform::http
