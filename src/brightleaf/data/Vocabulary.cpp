/*
 * Loads word lists and answers whether a word is in them. A Vocabulary asks for two sets by path;
 * a path with no live set is read line by line, cleaned, checked and packed into a hash table. A
 * set does not change once built, so several Vocabulary objects can share it, and the cache holds
 * only weak pointers, so a set is freed with its last user. The main list falls back to the
 * built-in words, the restricted list does not.
 */
#include "brightleaf/data/Vocabulary.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include "platform/core/Platform.hpp"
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

// Expects text already folded to lower case. It checks bytes, so an accented letter, a hyphen or
// an apostrophe makes the whole word invalid.
bool validWord(const std::string& w) {
  return !w.empty() && w.size() <= Vocabulary::MAX_WORD_LENGTH &&
         std::all_of(w.begin(), w.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; });
}

// A list read once is shared by every game made while another still holds it.
std::shared_ptr<const Vocabulary::WordSet> sharedSet(const std::string& path, bool fallBack) {
  static std::map<std::string, std::weak_ptr<const Vocabulary::WordSet>> cache;
  // The fallback flag is part of the key because one path can yield two different sets: for an
  // empty file, the built-in words with the flag and an empty set without it.
  const std::string key = path + (fallBack ? "|1" : "|0");
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto set = it->second.lock()) return set;
  }
  std::vector<std::string> words = Vocabulary::readList(path);
  // An empty restricted list has to stay empty: falling back there would make the built-in words
  // restricted ones.
  if (words.empty() && fallBack) {
    platform::log::error("Zedozuv: the word list {} has no words; using the built-in words", path);
    words = builtInWords();
  }
  auto set = std::make_shared<const Vocabulary::WordSet>(words);
  cache[key] = set;
  return set;
}

}  // namespace

Vocabulary::WordSet::WordSet(const std::vector<std::string>& words) {
  // The capacity is a power of two, so `& _mask` can stand in for a modulo, and at least twice the
  // word count, so a probe always meets an empty slot and ends. 48 words give 128 slots and a mask
  // of 127.
  std::size_t capacity = 16;
  while (capacity < words.size() * 2) capacity *= 2;
  _slots.assign(capacity, 0);
  _mask = static_cast<std::uint32_t>(capacity - 1);
  std::size_t chars = 0;
  for (const auto& w : words) chars += w.size() + 1;
  _chars.reserve(chars);
  for (const auto& w : words) {
    // contains() searches the table as built so far, which drops duplicates. The length limit also
    // lets the length fit in the one byte stored before the letters.
    if (w.empty() || w.size() > MAX_WORD_LENGTH || contains(w)) continue;
    std::uint32_t i = hash(w) & _mask;
    while (_slots[i] != 0) i = (i + 1) & _mask;
    // Storing the offset plus 1 keeps 0 free for empty slots: for "at" then "cat", "at" gets 1 and
    // takes three bytes, so "cat" gets 4. Offsets, unlike pointers, stay right when _chars is
    // reallocated.
    _slots[i] = static_cast<std::uint32_t>(_chars.size() + 1);
    _chars.push_back(static_cast<char>(w.size()));
    _chars.append(w);
    ++_count;
  }
  _chars.shrink_to_fit();
}

std::uint32_t Vocabulary::WordSet::hash(std::string_view word) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : word) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Steps from the word's home slot to the next until a match or an empty slot. Stopping at the
// first empty slot is correct only because words are never removed from the table.
bool Vocabulary::WordSet::contains(std::string_view word) const {
  if (word.empty() || word.size() > MAX_WORD_LENGTH || _slots.empty()) return false;
  for (std::uint32_t i = hash(word) & _mask;; i = (i + 1) & _mask) {
    const std::uint32_t slot = _slots[i];
    if (slot == 0) return false;
    const char* entry = _chars.data() + (slot - 1);
    // Comparing lengths first keeps memcmp inside the entry and stops "cat" from matching the
    // start of "cats".
    if (static_cast<std::size_t>(entry[0]) == word.size() &&
        std::memcmp(entry + 1, word.data(), word.size()) == 0)
      return true;
  }
}

std::vector<std::string> Vocabulary::readList(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    platform::log::error("Zedozuv: cannot read the word list {}", path);
    return {};
  }
  std::vector<std::string> words;
  std::string line;
  int lineNo = 0, skipped = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto b = line.find_first_not_of(" \t\r");
    // A "#" starts a comment only as the first visible character; "cat # pet" is taken as one word
    // and skipped as invalid.
    if (b == std::string::npos || line[b] == '#') continue;
    const auto e = line.find_last_not_of(" \t\r");
    std::string w = line.substr(b, e - b + 1);
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (!validWord(w)) {
      // Only the first five bad lines are logged one by one; the total follows after the loop, so
      // a wrong file cannot flood the log.
      if (++skipped <= 5) platform::log::warn("Zedozuv: {} line {}: \"{}\" is not a word", path, lineNo, w);
      continue;
    }
    words.push_back(std::move(w));
  }
  if (skipped > 5) platform::log::warn("Zedozuv: {} lines of {} skipped", skipped, path);
  return words;
}

Vocabulary::Vocabulary()
    : Vocabulary(platform::Platform::current().assetDir() + "/words/zedozuv.txt",
                 platform::Platform::current().assetDir() + "/words/zedozuv-restricted.txt") {}

Vocabulary::Vocabulary(const std::string& wordsPath, const std::string& restrictedPath)
    : _words(sharedSet(wordsPath, true)), _restricted(sharedSet(restrictedPath, false)) {}

// Looks in the main list alone, so a word in both lists gives true here; a caller must also ask
// lookupResctricted() before accepting it.
bool Vocabulary::lookup(std::string_view word) const {
  return _words->contains(word);
}

bool Vocabulary::lookupResctricted(std::string_view word) const {
  return _restricted->contains(word);
}

std::size_t Vocabulary::size() const {
  return _words->size();
}

// A shared set is counted in full by every Vocabulary that holds it, so adding up several objects
// counts the same memory more than once.
std::size_t Vocabulary::bytes() const {
  return _words->bytes() + _restricted->bytes();
}

std::size_t Vocabulary::restrictedSize() const {
  return _restricted->size();
}

}  // namespace brightleaf::data
