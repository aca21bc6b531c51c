#include "platform/i18n/Messages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/MoFile.hpp"
#include "platform/log/Log.hpp"

namespace platform::i18n {
namespace {

// What each language writes differently beyond its words.
struct Locale {
  std::string_view code;
  char decimal;
  // The order of a date written in figures: the year first (ISO), or the day first.
  bool dayFirst;
  char dateSeparator;
};

constexpr std::array<Locale, 4> kLocales{{
    {"en", '.', false, '-'},
    {"fr", ',', true, '/'},
    {"es", ',', true, '/'},
    {"de", ',', true, '.'},
}};

const Locale& locale(std::string_view code) {
  for (const Locale& l : kLocales)
    if (l.code == code) return l;
  return kLocales[0];
}

// The current language and its catalogue, read on its first look-up.
struct State {
  std::string code{"en"};
  bool loaded = true;  // English needs no catalogue
  Catalogue catalogue;
  // Each entry's first form back to its key, made on the first `english` call.
  std::unordered_map<std::string, std::string> reverse;
  bool reverseMade = false;
};

State& state() {
  return Platform::current().state<State>();
}

std::string& folderSetting() {
  struct Slot {
    std::string value;
  };
  return Platform::current().state<Slot>().value;
}

// The English texts handed back by reference: each wording is kept once for the whole process.
const std::string& interned(std::string_view english) {
  static std::map<std::string, std::string, std::less<>> texts;
  auto it = texts.find(english);
  if (it == texts.end()) it = texts.emplace(std::string(english), std::string(english)).first;
  return it->second;
}

const Catalogue& catalogue() {
  State& s = state();
  if (!s.loaded) {
    s.loaded = true;
    const std::string file = s.code + ".mo";
    std::vector<std::string> tried;
    for (const std::string& dir : catalogueFolders()) {
      tried.push_back(dir + "/" + file);
      if (auto c = readMoFile(tried.back())) {
        s.catalogue = std::move(*c);
        log::info("i18n: {} entries for \"{}\" from {}", s.catalogue.size(), s.code, tried.back());
        return s.catalogue;
      }
    }
    log::warn("i18n: no catalogue for \"{}\" (looked for {}); texts show in English", s.code,
              fmt::join(tried, ", "));
  }
  return s.catalogue;
}

const std::vector<std::string>* entry(const std::string& key) {
  const Catalogue& c = catalogue();
  auto it = c.find(key);
  return it == c.end() ? nullptr : &it->second;
}

// The form of a count in a language's plural rule: French says "1 point", "0 point", "2 points";
// English, Spanish and German use the singular for 1 alone.
std::size_t pluralForm(std::string_view code, long n) {
  if (code == "fr") return n > 1 ? 1 : 0;
  return n != 1 ? 1 : 0;
}

}  // namespace

std::string_view nativeName(std::string_view code) {
  if (code == "en") return "English";
  if (code == "fr") return "Fran\u00e7ais";
  if (code == "es") return "Espa\u00f1ol";
  if (code == "de") return "Deutsch";
  return "";
}

bool isSupported(std::string_view code) {
  return std::find(kLanguages.begin(), kLanguages.end(), code) != kLanguages.end();
}

std::string_view language() {
  return state().code;
}

void setLanguage(std::string_view code) {
  State& s = state();
  std::string chosen(code);
  if (!isSupported(code)) {
    log::write(log::Level::Warn, fmt::format("i18n: unsupported language \"{}\", using English", code));
    chosen = "en";
  }
  if (chosen == s.code) return;
  s = State{};
  s.code = chosen;
  s.loaded = chosen == "en";
}

std::string languageOf(std::string_view locale) {
  // "fr_FR.UTF-8", "de-AT", "es": the language is the part before the region and the charset.
  const std::size_t end = locale.find_first_of("_-.@");
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return isSupported(code) ? code : std::string("en");
}

std::string systemLanguage() {
  // The variables in the order that decides the language of messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return languageOf(value);
  }
  return "en";
}

std::vector<std::string> catalogueFolders() {
  if (!folderSetting().empty()) return {folderSetting()};
  // The build's compiled catalogues; in the page they come packed beside the artwork.
  return {std::string(build_config::kGeneratedDir) + "/po", Platform::current().assetDir() + "/po"};
}

void setCatalogueFolder(std::string dir) {
  folderSetting() = std::move(dir);
  State& s = state();
  const std::string code = s.code;
  s = State{};
  s.code = code;
  s.loaded = code == "en";
}

const std::string& tr(std::string_view english) {
  if (state().code != "en") {
    if (const auto* forms = entry(std::string(english)); forms && !forms->front().empty())
      return forms->front();
  }
  return interned(english);
}

const std::string& trc(std::string_view context, std::string_view english) {
  if (state().code != "en") {
    std::string key(context);
    key += '\x04';
    key += english;
    if (const auto* forms = entry(key); forms && !forms->front().empty()) return forms->front();
  }
  return interned(english);
}

const std::string& trn(std::string_view one, std::string_view many, long n) {
  const std::string& code = state().code;
  if (code != "en") {
    const std::size_t form = pluralForm(code, n);
    if (const auto* forms = entry(std::string(one)); forms && form < forms->size() && !(*forms)[form].empty())
      return (*forms)[form];
  }
  return interned(n == 1 ? one : many);
}

const std::string& english(const std::string& shown) {
  State& s = state();
  if (s.code == "en") return shown;
  if (!s.reverseMade) {
    s.reverseMade = true;
    for (const auto& [key, forms] : catalogue()) {
      // Keys with a context say nothing the voice looks up; their wording follows the separator.
      const std::size_t cut = key.find('\x04');
      for (const std::string& form : forms)
        if (!form.empty()) s.reverse.emplace(form, cut == std::string::npos ? key : key.substr(cut + 1));
    }
  }
  auto it = s.reverse.find(shown);
  return it == s.reverse.end() ? shown : it->second;
}

namespace detail {
void logBadEntry(std::string_view english, std::string_view shown, const char* why) {
  log::error("i18n: the \"{}\" entry for \"{}\" is \"{}\" ({}); shown in English", language(), english, shown,
             why);
}
}  // namespace detail

char decimalSeparator() {
  return locale(language()).decimal;
}

namespace {
std::string roundedInEnglish(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 12);
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  return fmt::format("{:.{}f}", rounded, decimals);
}
std::string inLanguage(std::string text) {
  std::replace(text.begin(), text.end(), '.', decimalSeparator());
  return text;
}
}  // namespace

std::string number(double value, int decimals) {
  std::string text = roundedInEnglish(value, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return inLanguage(std::move(text));
}

std::string fixedNumber(double value, int decimals) {
  std::string text = fmt::format("{:.{}f}", value, std::clamp(decimals, 0, 12));
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return inLanguage(std::move(text));
}

const std::string& weekdayShort(int weekday) {
  static const char* const kDays[] = {
      trcNoop("weekday", "Su"), trcNoop("weekday", "Mo"), trcNoop("weekday", "Tu"), trcNoop("weekday", "We"),
      trcNoop("weekday", "Th"), trcNoop("weekday", "Fr"), trcNoop("weekday", "Sa")};
  return trc("weekday", kDays[((weekday % 7) + 7) % 7]);
}

std::string numericDate(int year, int month, int day) {
  const Locale& l = locale(language());
  if (!l.dayFirst)
    return fmt::format("{:04}{}{:02}{}{:02}", year, l.dateSeparator, month, l.dateSeparator, day);
  return fmt::format("{:02}{}{:02}{}{:04}", day, l.dateSeparator, month, l.dateSeparator, year);
}

}  // namespace platform::i18n
