#pragma once
// The words Zedozuv accepts in the player's language, and the restricted words it never
// accepts although they are listed (rude, unkind or frightening), with the letters that
// language's marbles show. The lists are read from assets/words (English) or
// assets/words/<language>/ when the game is made; a missing or empty list is written to
// the debug log and a small built-in list is used instead. Lookups are synchronous (after
// every tap), so the words sit in one open-addressing hash table over a single block of
// characters: one hash and usually one comparison a lookup.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/i18n/Messages.hpp"

namespace brightleaf::data {

// The letters a language's marbles show, each as often in its list as it is thrown (its
// weight from the language's letter frequencies), the letters typed as others ("ß" typed
// "ss", a Spanish "á" typed "a": no marble shows them) and those that may be typed plain (a
// French accent left off, though never put where none belongs). Read from letters.txt
// beside the words.
struct Letters {
  std::vector<std::string> vowels, consonants, difficult;
  std::vector<std::pair<std::string, std::string>> folds;  // from, to
  std::vector<std::pair<std::string, std::string>> plain;  // accented, plain
  // Whether the language's list is good enough for children; when not, the game plays in English.
  bool ready = true;

  // English: the hand-tuned set the game always had, no folds.
  static const Letters& english();
  // A letters file: "vowels a:3 e:2 ...", "consonants ...", "difficult j q ...", "fold ß ss",
  // "plain é e", "ready no"; none (logged) when unreadable or a line is malformed.
  static std::optional<Letters> read(const std::string& path);
  // The word as it is looked up: every fold applied.
  std::string fold(std::string_view word) const;
  // The word with every letter that may be typed plain made plain ("élève": "eleve").
  std::string plainForm(std::string_view word) const;
  bool isVowel(std::string_view letter) const;
  bool isDifficult(std::string_view letter) const;
};

class Vocabulary {
 public:
  // What a word game shows when the player's language has no good enough list yet and it
  // plays in English.
  static constexpr const char* IN_ENGLISH = platform::i18n::trNoop("These words are in English for now.");

  // The longest word the list keeps (the circle holds ten marbles).
  static constexpr std::size_t MAX_WORD_LENGTH = 10;
  // Its bytes at most, in UTF-8.
  static constexpr std::size_t MAX_WORD_BYTES = 4 * MAX_WORD_LENGTH;

  // The game's lists under the asset folder, in the player's language
  // (platform::i18n::language()); English when that language has none or not a good one yet.
  Vocabulary();
  // Lists at other paths (tests and tools); no letters file: the English letters.
  Vocabulary(const std::string& wordsPath, const std::string& restrictedPath,
             const std::string& lettersPath = {});

  // The language whose words these are, and whether the player's language was wanted but
  // its list is not good enough yet (the game says so and plays in English).
  const std::string& language() const { return _language; }
  bool inEnglishInstead() const { return _inEnglishInstead; }
  const Letters& letters() const { return *_letters; }

  // Whether the word (lower case, in the language's letters) is in the word list, spelt as
  // listed or with letters the language lets be typed plain.
  bool lookup(std::string_view word) const;
  // Whether the word is one that may not be accepted.
  bool lookupResctricted(std::string_view word) const;
  // A word of at least two letters, not restricted, that these letters (one marble each) can
  // spell, with `spare` letters more of any kind; the shortest found first. None when they
  // spell nothing.
  std::optional<std::string> wordFrom(const std::vector<std::string>& letters, int spare = 0) const;
  // The letters of a UTF-8 word ("é" one letter).
  static std::vector<std::string> split(std::string_view word);

  std::size_t size() const;
  std::size_t restrictedSize() const;
  // Bytes held by both lists.
  std::size_t bytes() const;

  // A set of short lower-case words, built once and then only read.
  class WordSet {
   public:
    // With `plain`, the set also notes the plain forms of its words (Letters::plainForm) in a
    // filter of 2^20 bits, so that a word typed plain that no listed word has as its plain
    // form is known at once (mightBePlainForm()).
    explicit WordSet(const std::vector<std::string>& words, const Letters* plain = nullptr);
    bool contains(std::string_view word) const;
    // False when no word of the set has `word` as its plain form; true when one may have.
    bool mightBePlainForm(std::string_view word) const;
    // Calls `f` with every word and its letter mask (letterMask()), the shortest first, until
    // it returns true; whether one did.
    template <class F>
    bool any(F&& f) const {
      std::size_t n = 0;
      for (std::size_t i = 0; i < _chars.size(); i += 1 + static_cast<unsigned char>(_chars[i]), ++n)
        if (f(std::string_view(_chars.data() + i + 1, static_cast<unsigned char>(_chars[i])), _masks[n]))
          return true;
      return false;
    }
    // A bit for each letter a word holds ("a" to "z", and six bits shared by the others), so
    // that a word with a letter the marbles lack is passed over without counting.
    static std::uint32_t letterMask(std::string_view word);
    std::size_t size() const { return _count; }
    // Bytes held by the set's own storage.
    std::size_t bytes() const {
      return _chars.capacity() + (_slots.capacity() + _masks.capacity()) * sizeof(std::uint32_t) +
             _plainFilter.capacity() * sizeof(std::uint64_t);
    }

   private:
    static std::uint32_t hash(std::string_view word);
    std::string _chars;                       // each word as its length byte followed by its letters
    std::vector<std::uint32_t> _slots;        // offset + 1 into _chars; 0 for an empty slot
    std::vector<std::uint32_t> _masks;        // each word's letterMask(), in the order of _chars
    std::vector<std::uint64_t> _plainFilter;  // two bits a plain form; empty without `plain`
    std::uint32_t _mask = 0;
    std::size_t _count = 0;
  };

  // Reads a list: one word a line, "#" comments and blank lines allowed, words folded to lower
  // case and by the letters' folds; lines that are not a word of 1 to MAX_WORD_LENGTH letters
  // ("a" to "z" and the letters' own) are skipped and logged. An unreadable file gives no
  // words (logged).
  static std::vector<std::string> readList(const std::string& path,
                                           const Letters& letters = Letters::english());

 private:
  std::string _language = "en";
  bool _inEnglishInstead = false;
  std::shared_ptr<const Letters> _letters;
  // Whether the set holds the word, or a spelling of it with plain letters accented.
  bool inSet(const WordSet& set, std::string_view word) const;

  std::shared_ptr<const WordSet> _words;
  std::shared_ptr<const WordSet> _restricted;
};

}  // namespace brightleaf::data
