#pragma once
// The message check's look at the screens: every text a screen shows is an entry of the
// catalogue (its wording in the language shown, or the English one where that language has
// none yet; a placeholder such as {points} standing for anything), or it is exempt: a text of at
// most three letters (letters, symbols, "CO"), a child's name, a game's title, a language's own
// name, the app's name, what an input field holds, or a name cut short with "…". A text put
// together in code (a name and a figure on one button, stat names one per line) is judged by its
// parts.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/i18n/MoFile.hpp"

namespace bltest::layout {

class ShownTexts {
 public:
  // The entries of the template at `potPath`, and the current language's compiled catalogue.
  explicit ShownTexts(const std::string& potPath) {
    for (const std::string& w : readTemplate(potPath)) add(w);
    const std::string code(platform::i18n::language());
    for (const std::string& dir : platform::i18n::catalogueFolders()) {
      if (auto c = platform::i18n::readMoFile(dir + "/" + code + ".mo")) {
        for (const auto& [key, forms] : *c)
          for (const std::string& f : forms) add(f);
        break;
      }
    }
  }

  std::size_t entries() const { return _exact.size(); }

  // The shown texts under `root` that are neither an entry nor exempt (`exempt`: the names
  // and titles of this run).
  std::vector<std::string> strays(const platform::display::DisplayObject& root,
                                  const std::vector<std::string>& exempt) const {
    std::vector<std::string> out;
    walk(root, exempt, out);
    return out;
  }

 private:
  void add(const std::string& wording) {
    if (!_exact.insert(wording).second || wording.find('{') == std::string::npos) return;
    // A placeholder stands for any words; the rest of the wording is matched as it is.
    static const std::regex placeholder(R"(\\\{[a-z_]+\\\}|\{[a-z_]+\})");
    std::string pattern = std::regex_replace(wording, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    pattern = std::regex_replace(pattern, placeholder, "(.+)");
    _patterns.emplace_back(pattern);
  }

  static std::string unquote(const std::string& line) {
    const std::size_t a = line.find('"'), b = line.rfind('"');
    std::string out;
    for (std::size_t i = a + 1; i < b; ++i) {
      if (line[i] == '\\' && i + 1 < b) {
        const char c = line[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        out += line[i];
      }
    }
    return out;
  }

  static std::vector<std::string> readTemplate(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line, text;
    bool reading = false;
    const auto flush = [&] {
      if (reading && !text.empty()) out.push_back(text);
      reading = false;
      text.clear();
    };
    while (std::getline(in, line)) {
      if (line.rfind("msgid ", 0) == 0 || line.rfind("msgid_plural ", 0) == 0) {
        flush();
        reading = true;
        text = unquote(line);
      } else if (reading && !line.empty() && line[0] == '"') {
        text += unquote(line);
      } else {
        flush();
      }
    }
    flush();
    return out;
  }

  bool known(const std::string& text) const {
    if (_exact.count(text)) return true;
    for (const std::regex& p : _patterns)
      if (std::regex_match(text, p)) return true;
    return false;
  }

  static std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = s.find(sep); at != std::string::npos; at = s.find(sep, from)) {
      out.push_back(s.substr(from, at - from));
      from = at + sep.size();
    }
    out.push_back(s.substr(from));
    return out;
  }

  static int letters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += std::isalpha(c) || c >= 0xC0;  // a UTF-8 lead byte starts a letter
    return n;
  }

  bool accepted(std::string part, const std::vector<std::string>& exempt) const {
    if (letters(part) <= 3 || known(part)) return true;
    if (part.find("\u2026") != std::string::npos) return true;  // a name cut short
    // The names and titles in it stand for what a placeholder would.
    for (const std::string& e : exempt) {
      if (e.empty()) continue;
      for (std::size_t at = part.find(e); at != std::string::npos; at = part.find(e, at + 1))
        part.replace(at, e.size(), "\x01");
    }
    return letters(part) <= 3 || known(part);
  }

  void walk(const platform::display::DisplayObject& o, const std::vector<std::string>& exempt,
            std::vector<std::string>& out) const {
    if (!o.visible()) return;
    if (const auto* t = dynamic_cast<const platform::display::TextField*>(&o); t && !t->isInput()) {
      const std::string& text = t->text();
      if (!accepted(text, exempt)) {
        // Parts joined in code: lines, and a name and its figure on one button.
        bool all = true;
        for (const std::string& line : split(text, "\n"))
          for (const std::string& part : split(line, "  \u00b7  ")) all = all && accepted(part, exempt);
        if (!all) out.push_back(text);
      }
    }
    if (const auto* c = dynamic_cast<const platform::display::Container*>(&o))
      for (const auto& ch : c->children()) walk(*ch, exempt, out);
  }

  std::set<std::string> _exact;
  std::vector<std::regex> _patterns;
};

}  // namespace bltest::layout
