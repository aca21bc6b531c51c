#pragma once
// The shown texts in the player's language. English is the source language: every text is
// looked up by its English wording, and an untranslated text shows in English.
//
// The catalogue is gettext's: scripts/extract-messages collects every text passed to `tr`,
// `trf`, `trn` and `trNoop` (and the artwork's texts) into assets/po/brightleaf.pot; the
// build compiles assets/po/<code>.po into <assets>/po/<code>.mo, read here.
#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform::i18n {

// The languages the app speaks, English (the source) first.
inline constexpr std::array<std::string_view, 4> kLanguages{"en", "fr", "es", "de"};

// A language's name in itself ("Français" for "fr"), the same in every language; "" for none.
std::string_view nativeName(std::string_view code);

// True for a code in kLanguages.
bool isSupported(std::string_view code);

// The language texts are shown in, the voice speaks and the word games play in ("en" until set).
std::string_view language();
// Makes `code` the current language; an unsupported code logs a warning and selects "en".
void setLanguage(std::string_view code);

// The shown text for `english` in the current language: the catalogue's entry, or `english`
// itself when the language has none.
const std::string& tr(std::string_view english);

// The English wording of a text shown in the current language (the key whose entry it is), or
// `shown` itself when it is no entry: what the voice and other English-keyed tables look up.
const std::string& english(const std::string& shown);

// Marks a text for the catalogue where it is defined (a constant, a table) and returns it as it
// is; it is looked up with `tr` where it is shown.
constexpr const char* trNoop(const char* english) {
  return english;
}

// The entry for `english` in `context`, for a wording that means different things in two places
// ("one" the number word and "one" in a sentence).
const std::string& trc(std::string_view context, std::string_view english);
// Marks a text in a context for the catalogue, as trNoop does.
constexpr const char* trcNoop(const char*, const char* english) {
  return english;
}

// The entry for `one` / `many` that fits the count `n` in the current language's plural rule.
const std::string& trn(std::string_view one, std::string_view many, long n);

namespace detail {
void logBadEntry(std::string_view english, std::string_view shown, const char* why);
}

// `tr(english)` with its named placeholders filled: trf("{name} is {age}", fmt::arg("name", n),
// fmt::arg("age", a)). A translation whose placeholders do not match is logged and the English
// wording is used instead.
template <typename... Args>
std::string trf(std::string_view english, const Args&... args) {
  const std::string& shown = tr(english);
  try {
    return fmt::format(fmt::runtime(shown), args...);
  } catch (const fmt::format_error& e) {
    detail::logBadEntry(english, shown, e.what());
    return fmt::format(fmt::runtime(english), args...);
  }
}

// `trn` with its named placeholders filled, as `trf` does.
template <typename... Args>
std::string trnf(std::string_view one, std::string_view many, long n, const Args&... args) {
  const std::string& shown = trn(one, many, n);
  try {
    return fmt::format(fmt::runtime(shown), args...);
  } catch (const fmt::format_error& e) {
    detail::logBadEntry(one, shown, e.what());
    return fmt::format(fmt::runtime(n == 1 ? one : many), args...);
  }
}

// A number as the current language writes it, rounded to at most `decimals` places and written
// in its shortest form ("0.25", "3"), with a decimal comma in French, Spanish and German; no
// thousands separator (the English texts have none).
std::string number(double value, int decimals = 0);
// As `number`, with exactly `decimals` places ("12.0", "12,0").
std::string fixedNumber(double value, int decimals);

// The decimal separator of the current language: '.' in English, ',' in French, Spanish, German.
char decimalSeparator();

// The weekday's short name in the current language (0 = Sunday: "Su", "Mo", ...).
const std::string& weekdayShort(int weekday);
// A date in figures as the current language orders it: "2027-03-05" in English, "05/03/2027" in
// French and Spanish, "05.03.2027" in German.
std::string numericDate(int year, int month, int day);

// The language of a locale name ("fr_FR.UTF-8", "de-AT", "es"): a code of kLanguages, "en" for
// any other.
std::string languageOf(std::string_view locale);
// The system's language: LC_ALL, LC_MESSAGES or LANG, the first set (in the page, LANG carries
// the browser's language); "en" when none is set or its language is not spoken here.
std::string systemLanguage();

// Where the compiled catalogues (<code>.mo) are looked for, in order: the build's generated
// folder, then <assets>/po (the page's packed copy); one folder once set (tests).
std::vector<std::string> catalogueFolders();
void setCatalogueFolder(std::string dir);

}  // namespace platform::i18n
