#pragma once
// The words Zedozuv accepts, and the restricted words it never accepts although
// they are listed (rude, unkind or frightening). Both lists are read from
// assets/words when the game is made; a missing or empty list is written to the
// debug log and a small built-in list is used instead. Lookups are synchronous
// (after every tap), so the words sit in one open-addressing hash table over a
// single block of characters: one hash and usually one comparison a lookup.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brightleaf::data {

class Vocabulary {
 public:
  // The longest word the list keeps (the circle holds ten marbles).
  static constexpr std::size_t MAX_WORD_LENGTH = 10;

  // The game's lists under the asset folder.
  Vocabulary();
  // Lists at other paths (tests and tools).
  Vocabulary(const std::string& wordsPath, const std::string& restrictedPath);

  // Whether the word (lower case, "a" to "z") is in the word list.
  bool lookup(std::string_view word) const;
  // Whether the word is one that may not be accepted.
  bool lookupResctricted(std::string_view word) const;

  std::size_t size() const;
  std::size_t restrictedSize() const;
  // Bytes held by both lists.
  std::size_t bytes() const;

  // A set of short lower-case words, built once and then only read.
  class WordSet {
   public:
    explicit WordSet(const std::vector<std::string>& words);
    bool contains(std::string_view word) const;
    std::size_t size() const { return _count; }
    // Bytes held by the set's own storage.
    std::size_t bytes() const { return _chars.capacity() + _slots.capacity() * sizeof(std::uint32_t); }

   private:
    static std::uint32_t hash(std::string_view word);
    std::string _chars;                 // each word as its length byte followed by its letters
    std::vector<std::uint32_t> _slots;  // offset + 1 into _chars; 0 for an empty slot
    std::uint32_t _mask = 0;
    std::size_t _count = 0;
  };

  // Reads a list: one word a line, "#" comments and blank lines allowed, words folded to lower
  // case; lines that are not a word of 1 to MAX_WORD_LENGTH letters are skipped and logged.
  // An unreadable file gives no words (logged).
  static std::vector<std::string> readList(const std::string& path);

 private:
  std::shared_ptr<const WordSet> _words;
  std::shared_ptr<const WordSet> _restricted;
};

}  // namespace brightleaf::data
