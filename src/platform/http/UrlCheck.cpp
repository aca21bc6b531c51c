/*
 * Turns link text into an address ready to open, or into a reason for refusing it. bannerLink
 * trims and prefixes the text, then checkLink tests its bytes, scheme and authority before handing
 * it to parseUrl. The parser's host and re-serialised address are tested in turn, and the first
 * failing test ends the check. An accepted result carries the parser's address, not the caller's
 * text.
 */
#include "platform/http/UrlCheck.hpp"

#include <algorithm>
#include <cctype>

#include "platform/http/UrlParse.hpp"
#include "platform/log/Log.hpp"

namespace platform::http {

namespace {

LinkCheck refuse(std::string reason) {
  return LinkCheck{false, {}, std::move(reason)};
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A host name of at least two dot-separated labels, an IPv4 address, or a bracketed IPv6 address.
bool plausibleHost(std::string_view host) {
  // Brackets are checked only for the characters an IPv6 address may hold; its structure is left
  // to parseUrl, which has already run by then.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return std::all_of(host.begin() + 1, host.end() - 1,
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
  }
  // One trailing dot is dropped, so "example.com." counts as two labels instead of failing on an
  // empty last one.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  int labels = 0;
  std::size_t start = 0;
  // The bound includes size() so that a label left empty after a final dot is still seen and
  // refused. For "a.b", start goes 0, 2, 4 and the loop ends with two labels.
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; }))
      return false;
    ++labels;
    start = end + 1;
  }
  // A single label such as "localhost" is refused, while an IPv4 address passes as four numeric
  // labels.
  return labels >= 2;
}

}  // namespace

std::string withHttpPrefix(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.find("http") != std::string_view::npos) return std::string(text);
  return "http://" + std::string(text);
}

LinkCheck checkLink(std::string_view url) {
  if (url.empty()) return refuse("the address is empty");
  // Bytes are read as unsigned; where char is signed, those from 0x80 up would be negative and be
  // reported as control characters.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return refuse("the address contains control characters");
    if (c == ' ') return refuse("the address contains spaces");
    if (c == '\\') return refuse("the address contains a backslash");
    if (c >= 0x80) return refuse("the address contains non-ASCII bytes");
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return refuse("the address has no scheme");
  // "example.com:80" ends here with "example.com" as its scheme and is refused below.
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https")
    return refuse(fmt::format("scheme \"{}\" is not allowed", scheme));
  if (url.substr(colon, 3) != "://") return refuse("the address is not of the form scheme://host");

  const std::string_view rest = url.substr(colon + 3);
  // The authority stops at the first '/', '?' or '#', so an '@' in a path or query is not taken
  // for user information.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return refuse("the address has no host");
  if (authority.find('@') != std::string_view::npos) return refuse("the address carries user information");

  UrlParts parsed = parseUrl(std::string(url));
  if (!parsed.error.empty()) return refuse(std::move(parsed.error));
  if (parsed.credentials) return refuse("the address carries user information");
  const std::string& host = parsed.host;
  if (host.empty()) return refuse("the address has no host");
  if (!plausibleHost(host)) return refuse(fmt::format("host \"{}\" is not a usable host name", host));
  std::string normalised = std::move(parsed.url);
  if (normalised.empty()) return refuse("the address does not parse");
  // The address that will be opened is checked again: the parser may have read more leniently than we did.
  const std::size_t start = normalised.find("://");
  if (start == std::string::npos) return refuse("the address does not parse");
  const std::string cleanAuthority =
      normalised.substr(start + 3, normalised.find_first_of("/?#", start + 3) - start - 3);
  if (cleanAuthority.empty()) return refuse("the address has no host");
  if (cleanAuthority.find('@') != std::string::npos) return refuse("the address carries user information");
  return LinkCheck{true, std::move(normalised), {}};
}

LinkCheck bannerLink(std::string_view text) {
  LinkCheck check = checkLink(withHttpPrefix(text));
  if (!check) log::warn("promotion link refused: {}", check.reason);
  return check;
}

}  // namespace platform::http
