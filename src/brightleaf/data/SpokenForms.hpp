#pragma once
// How shown texts are said where the two differ, read from assets/voice/spoken.txt: the
// one pronunciation of every game title, numbers and letters on buttons said as a child
// reads them, lone letters said as letters. The voice bank speaks every text through it,
// so a text is said the same way wherever it is shown.
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace brightleaf::data {

struct SpokenRule {
  std::string keys;   // "*", a key, or a key with "*" for any run of characters
  std::string shown;  // whole words, or a /pattern/
  std::string said;   // words, [[phonemes]] or SSML; $1.. for a pattern's groups
};

class SpokenForms {
 public:
  // The rules of a table's text; none (with `why` naming the line) when one is malformed.
  static std::optional<SpokenForms> parse(const std::string& text, std::string* why = nullptr);
  static std::optional<SpokenForms> load(const std::string& path, std::string* why = nullptr);

  // What espeak-ng (in SSML mode) is given for the text shown under a key: the text on one
  // line, with plain apostrophes and "&", "<" and ">" escaped, and every rule for the key
  // applied in order.
  std::string said(const std::string& key, const std::string& text) const;

  const std::vector<SpokenRule>& rules() const { return _rules; }
  // Whether a key falls under a rule's KEYS.
  static bool covers(const std::string& keys, const std::string& key);

 private:
  std::vector<SpokenRule> _rules;
  std::vector<std::regex> _patterns;  // one per rule: the shown words or pattern
  std::vector<std::string> _replacements;
};

}  // namespace brightleaf::data
