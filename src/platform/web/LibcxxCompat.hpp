#pragma once
// The C++ library of the emscripten the page is built with lacks two C++20 pieces the app uses:
// std::bit_cast and std::from_chars for floating point. The web build includes this ahead of
// every file (src/web.cmake); the desktop's library has both.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

namespace web_compat {

// The length of the longest decimal number at the start of [first, last), as from_chars reads it
// (an optional '-', digits with an optional point, an optional exponent; "inf", "infinity", "nan").
inline size_t numberLength(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto word = [&](const char* w) {
    const char* q = p;
    for (; *w; ++w, ++q)
      if (q == last || tolower(static_cast<unsigned char>(*q)) != *w)
        return static_cast<const char*>(nullptr);
    return q;
  };
  if (const char* q = word("infinity")) return static_cast<size_t>(q - first);
  if (const char* q = word("inf")) return static_cast<size_t>(q - first);
  if (const char* q = word("nan")) return static_cast<size_t>(q - first);
  const char* digits = p;
  while (p != last && isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any = p != digits;
  if (p != last && *p == '.') {
    const char* frac = ++p;
    while (p != last && isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p != frac;
  }
  if (!any) return 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exp = q;
    while (q != last && isdigit(static_cast<unsigned char>(*q))) ++q;
    if (q != exp) p = q;
  }
  return static_cast<size_t>(p - first);
}

template <class T>
from_chars_result parseFloating(const char* first, const char* last, T& value) {
  const size_t n = numberLength(first, last);
  if (n == 0) return {first, errc::invalid_argument};
  const string text(first, n);
  errno = 0;
  char* end = nullptr;
  const long double v = strtold(text.c_str(), &end);
  const T narrowed = static_cast<T>(v);
  if (errno == ERANGE || (v != 0 && narrowed == 0) || (narrowed - narrowed != 0 && v - v == 0))
    return {first + n, errc::result_out_of_range};
  value = narrowed;
  return {first + (end - text.c_str()), errc{}};
}

}  // namespace web_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return web_compat::parseFloating(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return web_compat::parseFloating(first, last, value);
}

}  // namespace std
