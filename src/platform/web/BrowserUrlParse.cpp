// The link rules' address parser in the page: the browser's own URL parser.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/http/UrlParse.hpp"

namespace platform::http {
namespace {

// "ok\n<credentials 0|1>\n<host>\n<href>", or "error\n<why>"; the caller frees the text.
EM_JS(char*, browserParseUrl, (const char* text), {
  var out;
  try {
    var u = new URL(UTF8ToString(text));
    out = 'ok\n' + (u.username || u.password ? '1' : '0') + '\n' + u.hostname + '\n' + u.href;
  } catch (e) {
    out = 'error\nthe address does not parse (' + e.message + ')';
  }
  var size = lengthBytesUTF8(out) + 1;
  var p = _malloc(size);
  stringToUTF8(out, p, size);
  return p;
});

}  // namespace

UrlParts parseUrl(const std::string& text) {
  char* raw = browserParseUrl(text.c_str());
  std::string all(raw ? raw : "error\nno address parser");
  std::free(raw);
  UrlParts out;
  std::size_t a = all.find('\n');
  if (all.compare(0, a, "ok") != 0) {
    out.error = a == std::string::npos ? all : all.substr(a + 1);
    return out;
  }
  const std::size_t b = all.find('\n', a + 1);
  const std::size_t c = all.find('\n', b + 1);
  out.credentials = all.compare(a + 1, b - a - 1, "1") == 0;
  out.host = all.substr(b + 1, c - b - 1);
  out.url = all.substr(c + 1);
  return out;
}

}  // namespace platform::http
