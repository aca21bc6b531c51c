/*
 * Decides whether a typed word is in the word list of the player's language, and finds a word that
 * given marbles can spell. A Vocabulary first settles its letters, then reads an accepted and a
 * restricted list through them into compact word sets, which games share while one of them holds
 * them. Words are folded both when a list is read and when one is looked up, so the two sides meet
 * in the same spelling. A language with plain forms also lets accents be left out: a small filter
 * turns away most misses before the possible spellings are tried. Without usable letters the
 * English ones take over.
 */
#include "brightleaf/data/Vocabulary.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace {

// Words still accepted when the list cannot be read, so the game stays playable.
const std::vector<std::string>& builtInWords() {
  static const std::vector<std::string> words{
      "at",  "an",  "in",  "on",  "is",   "it",   "to",   "up",   "we",   "go",   "no",   "so",
      "cat", "dog", "sun", "hat", "bus",  "cup",  "box",  "bed",  "red",  "hen",  "pig",  "fun",
      "run", "sit", "top", "map", "ball", "tree", "fish", "frog", "star", "cake", "moon", "book",
      "hop", "dot", "pan", "ten", "net",  "bat",  "tap",  "pot",  "mop",  "lid",  "log",  "web"};
  return words;
}

bool isAsciiLower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

// The length in bytes of the UTF-8 letter that starts with byte `c`.
std::size_t letterBytes(unsigned char c) {
  // Looks at the lead byte only, and a stray continuation byte counts as a letter of one byte.
  // Callers cap the result at the bytes left, so a sequence cut off at the end is not read past.
  return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The word with each letter that a table names (FROM, TO) replaced by its TO.
std::string replaced(std::string_view word, const std::vector<std::pair<std::string, std::string>>& table) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t n = std::min(letterBytes(static_cast<unsigned char>(word[i])), word.size() - i);
    const std::string_view l = word.substr(i, n);
    // Letters of one byte skip the search, so a table entry for a plain ASCII letter has no
    // effect. The replacement may be longer than the letter it stands for.
    auto it = n == 1 ? table.end()
                     : std::find_if(table.begin(), table.end(), [&](const auto& p) { return p.first == l; });
    out += it == table.end() ? l : std::string_view(it->second);
    i += n;
  }
  return out;
}

// A word of 1 to MAX_WORD_LENGTH letters, each "a" to "z" or one of the language's own.
bool validWord(std::string_view w, const std::vector<std::string>& own) {
  // The byte limit comes first because WordSet stores the length in a single byte; the limit in
  // letters is checked after the walk, as an accented letter takes several bytes.
  if (w.empty() || w.size() > Vocabulary::MAX_WORD_BYTES) return false;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < w.size(); ++letters) {
    const auto c = static_cast<unsigned char>(w[i]);
    const std::size_t n = std::min(letterBytes(c), w.size() - i);
    // An ASCII byte must be "a" to "z", so capitals, digits, hyphens and apostrophes refuse the
    // word, and so does a stray continuation byte.
    if (n == 1 ? !isAsciiLower(c) : std::find(own.begin(), own.end(), w.substr(i, n)) == own.end())
      return false;
    i += n;
  }
  return letters <= Vocabulary::MAX_WORD_LENGTH;
}

// The language's letters beyond "a" to "z", as they are looked up (folded): the marbles'
// and those typed plain.
std::vector<std::string> ownLetters(const Letters& letters) {
  std::vector<std::string> own;
  const auto add = [&](const std::string& l) {
    const std::string f = letters.fold(l);
    // Letters that fold to a single ASCII byte are left out, since validWord() tests those by
    // range.
    if (f.size() > 1 && std::find(own.begin(), own.end(), f) == own.end()) own.push_back(f);
  };
  for (const auto* set : {&letters.vowels, &letters.consonants, &letters.difficult})
    for (const auto& l : *set) add(l);
  for (const auto& [accented, plain] : letters.plain) add(accented);
  return own;
}

// At most this many spellings of a word typed plain are looked up (a ten-letter word of
// plain "e"s alone would have 5^10).
constexpr int kMaxSpellings = 4096;
// The bits of a word set's filter of plain forms: 128 KB, about 2 % false hits with the
// 80,000 accented words of the French list.
constexpr std::uint32_t kPlainFilterBits = 1u << 20;

// A list read once is shared by every game made while another still holds it.
std::shared_ptr<const Vocabulary::WordSet> sharedSet(const std::string& path, const Letters& letters,
                                                     const std::string& lettersKey, bool fallBack) {
  // Weak pointers, so the cache itself keeps no list in memory: once the last game lets go of a
  // set, the next request reads the file again and replaces the entry.
  static std::map<std::string, std::weak_ptr<const Vocabulary::WordSet>> cache;
  // The same file gives a different set under other letters or with the fallback allowed, so both
  // are part of the key.
  const std::string key = path + "|" + lettersKey + (fallBack ? "|1" : "|0");
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto set = it->second.lock()) return set;
  }
  std::vector<std::string> words = Vocabulary::readList(path, letters);
  // Only a list asked for with `fallBack` gets the built-in words; without it an unreadable file
  // gives an empty set.
  if (words.empty() && fallBack) {
    platform::log::error("Zedozuv: the word list {} has no words; using the built-in words", path);
    words = builtInWords();
  }
  auto set = std::make_shared<const Vocabulary::WordSet>(words, &letters);
  cache[key] = set;
  return set;
}

// The carriage return is trimmed too, so files with Windows line ends read the same.
std::string trimmed(const std::string& line) {
  const auto b = line.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return line.substr(b, line.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

// Builds an open-addressing hash table over one block of characters. Each entry is a length byte
// followed by the word, and a slot holds the entry's offset plus 1, so that 0 can mean empty and
// the first word, at offset 0, is stored as 1.
Vocabulary::WordSet::WordSet(const std::vector<std::string>& words, const Letters* plain) {
  // A power of two, so that `& _mask` can stand for the remainder, and at least twice the number
  // of words, so that a free slot always ends a probe: 48 words get 128 slots.
  std::size_t capacity = 16;
  while (capacity < words.size() * 2) capacity *= 2;
  _slots.assign(capacity, 0);
  _mask = static_cast<std::uint32_t>(capacity - 1);
  std::size_t chars = 0;
  for (const auto& w : words) chars += w.size() + 1;
  _chars.reserve(chars);
  // The shortest words first, so that wordFrom() finds a short word early.
  std::vector<const std::string*> order;
  order.reserve(words.size());
  for (const auto& w : words) order.push_back(&w);
  std::stable_sort(order.begin(), order.end(),
                   [](const std::string* a, const std::string* b) { return a->size() < b->size(); });
  for (const std::string* word : order) {
    const std::string& w = *word;
    // The check for duplicates searches the table while it is being filled, so the slots and the
    // mask have to be set up before this loop.
    if (w.empty() || w.size() > MAX_WORD_BYTES || contains(w)) continue;
    std::uint32_t i = hash(w) & _mask;
    while (_slots[i] != 0) i = (i + 1) & _mask;
    _slots[i] = static_cast<std::uint32_t>(_chars.size() + 1);
    _chars.push_back(static_cast<char>(w.size()));
    _chars.append(w);
    // One mask per entry, in the order of the entries.
    _masks.push_back(letterMask(w));
    ++_count;
  }
  _chars.shrink_to_fit();
  _masks.shrink_to_fit();
  // The filter is built only for letters with plain forms. It sets two bits for the plain form of
  // each word that has one different from itself; unaccented words are found directly and would
  // only fill it up.
  if (plain && !plain->plain.empty()) {
    _plainFilter.assign(kPlainFilterBits / 64, 0);
    any([&](std::string_view w, std::uint32_t) {
      const std::string p = plain->plainForm(w);
      if (p != w) {
        const std::uint32_t h = hash(p);
        _plainFilter[(h & (kPlainFilterBits - 1)) / 64] |= 1ull << (h % 64);
        // The first position uses the low 20 bits of the hash and the second is mixed from the
        // high 20, so that one hash serves for both. mightBePlainForm() must compute them in
        // exactly the same way.
        const std::uint32_t g = (h >> 12) * 2654435761u;
        _plainFilter[(g & (kPlainFilterBits - 1)) / 64] |= 1ull << (g % 64);
      }
      // False lets the walk go on to the next word.
      return false;
    });
  }
}

// A false answer is certain, a true one only likely, as other words may have set the same two
// bits. The caller still has to look up the spellings.
bool Vocabulary::WordSet::mightBePlainForm(std::string_view word) const {
  if (_plainFilter.empty()) return false;
  const std::uint32_t h = hash(word);
  const std::uint32_t g = (h >> 12) * 2654435761u;
  return (_plainFilter[(h & (kPlainFilterBits - 1)) / 64] >> (h % 64) & 1) &&
         (_plainFilter[(g & (kPlainFilterBits - 1)) / 64] >> (g % 64) & 1);
}

// Bits 0 to 25 stand for "a" to "z"; other bytes below 0xC0 share the six bits above, and lead
// bytes are left out. In "é" (C3 A9) only A9 counts: 169 % 6 is 1, which sets bit 27. Letters that
// share a bit can hide a missing letter but never invent one, so the mask may be used to reject.
std::uint32_t Vocabulary::WordSet::letterMask(std::string_view word) {
  std::uint32_t mask = 0;
  for (unsigned char c : word) {
    if (c >= 'a' && c <= 'z')
      mask |= 1u << (c - 'a');
    else if (c < 0xC0)
      mask |= 1u << (26 + c % 6);
  }
  return mask;
}

std::uint32_t Vocabulary::WordSet::hash(std::string_view word) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : word) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Probes from the word's hash slot to the first empty one. This relies on the table never being
// full, which the constructor's capacity ensures.
bool Vocabulary::WordSet::contains(std::string_view word) const {
  if (word.empty() || word.size() > MAX_WORD_BYTES || _slots.empty()) return false;
  for (std::uint32_t i = hash(word) & _mask;; i = (i + 1) & _mask) {
    const std::uint32_t slot = _slots[i];
    if (slot == 0) return false;
    const char* entry = _chars.data() + (slot - 1);
    // The length is compared first, so "cat" does not match the start of "cats".
    if (static_cast<std::size_t>(entry[0]) == word.size() &&
        std::memcmp(entry + 1, word.data(), word.size()) == 0)
      return true;
  }
}

// Gives the words of a list in lower case and folded, duplicates included; the WordSet drops
// those. An unreadable file gives an empty list, which sharedSet() treats like a file without
// words.
std::vector<std::string> Vocabulary::readList(const std::string& path, const Letters& letters) {
  std::ifstream in(path);
  if (!in) {
    platform::log::error("Zedozuv: cannot read the word list {}", path);
    return {};
  }
  const std::vector<std::string> own = ownLetters(letters);
  std::vector<std::string> words;
  std::string line;
  int lineNo = 0, skipped = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string w = trimmed(line);
    if (w.empty() || w[0] == '#') continue;
    // Lowers ASCII capitals only and leaves the bytes of other letters alone. An accented capital
    // needs a fold line to become its small letter.
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    // Before the check, because ownLetters() holds the letters in their folded form.
    w = letters.fold(w);
    if (!validWord(w, own)) {
      // Only the first five bad lines are logged one by one; with seven, the message after the
      // loop gives the total of 7.
      if (++skipped <= 5) platform::log::warn("Zedozuv: {} line {}: \"{}\" is not a word", path, lineNo, w);
      continue;
    }
    words.push_back(std::move(w));
  }
  if (skipped > 5) platform::log::warn("Zedozuv: {} lines of {} skipped", skipped, path);
  return words;
}

// Cuts a word into its UTF-8 letters, "élan" into "é", "l", "a", "n". Joining the pieces gives the
// word again, even when its bytes are not valid UTF-8.
std::vector<std::string> Vocabulary::split(std::string_view word) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t n = std::min(letterBytes(static_cast<unsigned char>(word[i])), word.size() - i);
    out.emplace_back(word.substr(i, n));
    i += n;
  }
  return out;
}

// The repeated vowels are weights written out, the same form that read() makes of "a:2". The
// object lives until the program ends, which the Vocabulary constructors rely on when they point
// to it without owning it.
const Letters& Letters::english() {
  static const Letters letters{
      .vowels = {"a", "a", "e", "e", "i", "o", "o", "u"},
      .consonants = {"b", "c", "d", "f", "g", "h", "l", "m", "n", "p", "r", "s", "t", "w"},
      .difficult = {"j", "k", "q", "v", "x", "y", "z"},
      .folds = {},
      .plain = {},
      .ready = true,
  };
  return letters;
}

// Reads one setting per line: a kind, then its items, separated by spaces. A single bad line
// rejects the whole file, so a language is not played with half its letters.
std::optional<Letters> Letters::read(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    platform::log::error("Zedozuv: cannot read the letters {}", path);
    return std::nullopt;
  }
  Letters out;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    std::vector<std::string> items;
    for (std::string item; fields >> item;) items.push_back(item);
    std::vector<std::string>* set = kind == "vowels"       ? &out.vowels
                                    : kind == "consonants" ? &out.consonants
                                    : kind == "difficult"  ? &out.difficult
                                                           : nullptr;
    bool ok = true;
    if (set) {
      for (const auto& item : items) {
        const auto colon = item.find(':');
        const std::string letter = item.substr(0, colon);
        // "e:3" puts "e" into the set three times, and a letter without a colon goes in once. Text
        // that is no number reads as 0 and fails the range of 1 to 9.
        const int weight = colon == std::string::npos ? 1 : std::atoi(item.c_str() + colon + 1);
        ok = ok && Vocabulary::split(letter).size() == 1 && weight >= 1 && weight <= 9;
        for (int i = 0; ok && i < weight; ++i) set->push_back(letter);
      }
    } else if (kind == "fold" || kind == "plain") {
      // Just the letter to be replaced must be a single one; its replacement may be several.
      ok = items.size() == 2 && Vocabulary::split(items[0]).size() == 1;
      if (ok) (kind == "fold" ? out.folds : out.plain).emplace_back(items[0], items[1]);
    } else if (kind == "ready") {
      ok = items.size() == 1 && (items[0] == "yes" || items[0] == "no");
      out.ready = ok && items[0] == "yes";
    } else {
      ok = false;
    }
    if (!ok) {
      platform::log::error("Zedozuv: {} line {}: \"{}\" is not a letters line", path, lineNo, line);
      return std::nullopt;
    }
  }
  // The difficult letters may be missing, but vowels and consonants are both required.
  if (out.vowels.empty() || out.consonants.empty()) {
    platform::log::error("Zedozuv: {} names no vowels or no consonants", path);
    return std::nullopt;
  }
  return out;
}

std::string Letters::fold(std::string_view word) const {
  return replaced(word, folds);
}

// Expects a word that is already folded, as both inSet() and the WordSet constructor give it.
std::string Letters::plainForm(std::string_view word) const {
  return replaced(word, plain);
}

bool Letters::isVowel(std::string_view letter) const {
  return std::find(vowels.begin(), vowels.end(), letter) != vowels.end();
}

bool Letters::isDifficult(std::string_view letter) const {
  return std::find(difficult.begin(), difficult.end(), letter) != difficult.end();
}

// Takes the lists of the app's language if its letters can be read, are marked ready and a word
// list is there; if one of these fails, the game is played in English and _inEnglishInstead
// records it.
Vocabulary::Vocabulary() {
  const std::string words = platform::Platform::current().assetDir() + "/words/";
  const std::string wanted(platform::i18n::language());
  if (wanted != "en") {
    const std::string dir = words + wanted + "/";
    auto letters = Letters::read(dir + "letters.txt");
    if (letters && letters->ready && std::ifstream(dir + "zedozuv.txt")) {
      _language = wanted;
      _letters = std::make_shared<const Letters>(std::move(*letters));
      _words = sharedSet(dir + "zedozuv.txt", *_letters, dir, true);
      // No fallback here: the built-in words in the restricted set would shut out the very words
      // that are meant to keep the game playable.
      _restricted = sharedSet(dir + "zedozuv-restricted.txt", *_letters, dir, false);
      return;
    }
    platform::log::warn("Zedozuv: no word list for \"{}\" good enough yet; playing in English", wanted);
    _inEnglishInstead = true;
  }
  // The deleter does nothing because the English letters are a static object that no pointer may
  // free.
  _letters = std::shared_ptr<const Letters>(&Letters::english(), [](const Letters*) {});
  _words = sharedSet(words + "zedozuv.txt", *_letters, {}, true);
  _restricted = sharedSet(words + "zedozuv-restricted.txt", *_letters, {}, false);
}

// Takes its files from the caller and ignores the app's language and the `ready` mark. Without a
// letters path, or with one that cannot be read, the English letters are used, and the empty key
// then fits them.
Vocabulary::Vocabulary(const std::string& wordsPath, const std::string& restrictedPath,
                       const std::string& lettersPath) {
  std::optional<Letters> letters;
  if (!lettersPath.empty()) letters = Letters::read(lettersPath);
  if (letters)
    _letters = std::make_shared<const Letters>(std::move(*letters));
  else
    _letters = std::shared_ptr<const Letters>(&Letters::english(), [](const Letters*) {});
  _words = sharedSet(wordsPath, *_letters, letters ? lettersPath : std::string{}, true);
  _restricted = sharedSet(restrictedPath, *_letters, letters ? lettersPath : std::string{}, false);
}

bool Vocabulary::lookup(std::string_view word) const {
  return inSet(*_words, word);
}

bool Vocabulary::lookupResctricted(std::string_view word) const {
  return inSet(*_restricted, word);
}

// Looks a word up in three steps of rising cost: as folded, then against the filter, then in each
// accented spelling. ASCII capitals are not lowered here, so "Cat" is not found although "cat" is.
bool Vocabulary::inSet(const WordSet& set, std::string_view word) const {
  const Letters& l = *_letters;
  if (l.folds.empty() && l.plain.empty()) return set.contains(word);
  const std::string folded = l.fold(word);
  if (set.contains(folded)) return true;
  if (l.plain.empty() || !set.mightBePlainForm(l.plainForm(folded))) return false;
  // Every spelling with a plain letter accented ("eleve": "élève" among them), the typed
  // accents kept as they are.
  const std::vector<std::string> letters = split(folded);
  // The views point into `letters` and the plain table, which both outlive the search. The typed
  // letter is the first choice at each place.
  std::vector<std::vector<std::string_view>> options(letters.size());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    options[i].push_back(letters[i]);
    for (const auto& [accented, plain] : l.plain)
      if (plain == letters[i]) options[i].push_back(accented);
  }
  std::string spelling;
  int tried = 0;
  // Goes through the choices letter by letter; the lambda is handed itself because it cannot name
  // itself. With four accented forms of "e", "eleve" has 5 x 5 x 5 = 125 spellings.
  const auto spell = [&](auto&& self, std::size_t i) -> bool {
    // Only complete spellings are counted. Once the limit is passed, the search unwinds and the
    // word counts as not found.
    if (i == letters.size()) return ++tried <= kMaxSpellings && set.contains(spelling);
    for (std::string_view o : options[i]) {
      const std::size_t at = spelling.size();
      spelling += o;
      const bool found = self(self, i + 1);
      // Takes the letter off again before the next choice; by length, since an accented one has
      // more than one byte.
      spelling.resize(at);
      if (found || tried > kMaxSpellings) return found;
    }
    return false;
  };
  return spell(spell, 0);
}

// Returns the first word in the set's order, so one of the shortest in bytes, that has two letters
// or more, is not restricted and lacks at most `spare` letters; nothing if there is none.
std::optional<std::string> Vocabulary::wordFrom(const std::vector<std::string>& letters, int spare) const {
  // Byte counts: the letters are ASCII or two-byte sequences whose second byte tells them
  // apart, so a word fits the marbles exactly when its bytes do (a spare letter is counted by
  // its last byte, the lead byte of a two-byte letter never).
  std::array<int, 256> have{};
  std::string all;
  // Folded like the words of the list, or the bytes of the two would not compare.
  for (const auto& l : letters) all += _letters->fold(l);
  for (unsigned char c : all) ++have[c];
  const std::uint32_t haveMask = WordSet::letterMask(all);
  std::optional<std::string> found;
  // Each spare may stand for a letter of two bytes, so three ASCII marbles and one spare reach 3 +
  // 2 = 5 bytes.
  std::array<int, 256> need{};
  // The words come shortest first: past the longest the marbles could spell, none fits.
  const std::size_t longest = all.size() + 2 * static_cast<std::size_t>(std::max(spare, 0));
  _words->any([&](std::string_view w, std::uint32_t mask) {
    if (w.size() > longest) return true;
    // A quick test before the counting: each bit the marbles lack is at least one missing letter,
    // so more of them than spares rules the word out.
    if (std::popcount(mask & ~haveMask) > spare) return false;
    int missing = 0;
    // A byte is missing once it is needed more often than it is there: "tact" from c, a, t lacks
    // the second "t", which takes one spare.
    for (unsigned char c : w)
      if (++need[c] > have[c] && c < 0xC0) ++missing;
    // Clears just the bytes this word touched, which is cheaper than clearing all 256 for each
    // word of the list.
    for (unsigned char c : w) need[c] = 0;
    const bool fits = w.size() >= 2 && missing <= spare;
    // A single accented letter has two bytes and passes the size test above, so the letters are
    // counted here as well.
    if (!fits || _restricted->contains(w) || split(w).size() < 2) return false;
    found = std::string(w);
    return true;
  });
  return found;
}

// Counts each word once, however often the list repeats it.
std::size_t Vocabulary::size() const {
  return _words->size();
}

// Sets are shared, so adding this up over several games counts the same memory more than once.
std::size_t Vocabulary::bytes() const {
  return _words->bytes() + _restricted->bytes();
}

std::size_t Vocabulary::restrictedSize() const {
  return _restricted->size();
}

}  // namespace brightleaf::data
