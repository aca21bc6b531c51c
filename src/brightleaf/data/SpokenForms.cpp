/*
 * Turns a table of tab-separated rules into regexes and rewrites shown text with them for the
 * speech engine. load() reads the file and hands its text to parse(), which builds three lists in
 * step: rule i owns pattern i and replacement i. said() escapes the text first, then runs each
 * rule whose KEYS cover the key over the result so far. Order in the table therefore matters, and
 * one malformed line rejects the whole table.
 */
#include "brightleaf/data/SpokenForms.hpp"

#include <fstream>
#include <sstream>

namespace brightleaf::data {

namespace {

std::string escapedForPattern(const std::string& words) {
  static const std::string special = R"(\^$.|?*+()[]{})";
  std::string out;
  for (char c : words) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Line breaks become spaces, typographic apostrophes plain ones, and "&", "<", ">" are escaped.
std::string escapedForSsml(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.compare(i, 3, "\xE2\x80\x99") == 0) {
      // The three-byte apostrophe is replaced as a unit: two bytes are skipped here and the third
      // by the loop.
      out += '\'';
      i += 2;
    } else if (c == '\n' || c == '\t') {
      // A break at the start or after a space adds nothing, so "a\n\nb" becomes "a b".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// Splits a line on runs of tabs.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t end = line.find('\t', i);
    out.push_back(line.substr(i, end - i));
    if (end == std::string::npos) break;
    // Tabs at the end of a line leave npos here, which ends the loop without adding an empty
    // field.
    i = line.find_first_not_of('\t', end);
  }
  return out;
}

}  // namespace

bool SpokenForms::covers(const std::string& keys, const std::string& key) {
  std::string pattern;
  // Only "*" is a wildcard; a dot in a key stays a literal dot. The match spans the whole key, so
  // "a.*" covers "a.b" but not "xa.b".
  for (char c : keys) pattern += c == '*' ? std::string(".*") : escapedForPattern(std::string(1, c));
  return std::regex_match(key, std::regex(pattern));
}

std::optional<SpokenForms> SpokenForms::parse(const std::string& text, std::string* why) {
  SpokenForms forms;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines count too, so the number in an error is the line's place in the
    // text.
    ++n;
    if (line.empty() || line[0] == '#') continue;
    const auto f = fields(line);
    const auto fail = [&](const std::string& what) {
      if (why) *why = "line " + std::to_string(n) + ": " + what;
      return std::nullopt;
    };
    if (f.size() != 3 || f[0].empty() || f[1].empty())
      return fail("expected KEYS, SHOWN and SAID, tab-separated");
    SpokenRule rule{f[0], f[1], f[2]};
    const bool pattern = rule.shown.size() > 2 && rule.shown.front() == '/' && rule.shown.back() == '/';
    // The character before is consumed, the one after only looked at. In "4 4" the space thus
    // stays free to precede the second 4, and both are replaced.
    try {
      // Shown words match whole: no letter or digit right before or after them.
      forms._patterns.emplace_back(pattern ? rule.shown.substr(1, rule.shown.size() - 2)
                                           : "(^|[^A-Za-z0-9])" + escapedForPattern(rule.shown) +
                                                 "(?![A-Za-z0-9])");
    } catch (const std::regex_error& e) {
      return fail(std::string("bad pattern: ") + e.what());
    }
    // Shown words keep the character matched before them.
    forms._replacements.push_back(pattern ? rule.said : "$1" + rule.said);
    forms._rules.push_back(std::move(rule));
  }
  return forms;
}

std::optional<SpokenForms> SpokenForms::load(const std::string& path, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (why) *why = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto forms = parse(text.str(), why);
  if (!forms && why) *why = path + ": " + *why;
  return forms;
}

std::string SpokenForms::said(const std::string& key, const std::string& text) const {
  // Escaping comes before the rules so that SSML they insert keeps its tags. Rules therefore see
  // "&amp;" where the screen shows "&".
  std::string out = escapedForSsml(text);
  for (std::size_t i = 0; i < _rules.size(); ++i)
    if (covers(_rules[i].keys, key)) out = std::regex_replace(out, _patterns[i], _replacements[i]);
  return out;
}

}  // namespace brightleaf::data
