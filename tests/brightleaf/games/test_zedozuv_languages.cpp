// Zedozuv in French, Spanish and German: each language's own word list, restricted words and
// letters, read from assets/words/<language>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game9.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "support/InLanguage.hpp"

namespace {

namespace fs = std::filesystem;
using bltest::InLanguage;
using brightleaf::data::Letters;
using brightleaf::data::Vocabulary;
using brightleaf::games::Game9;

struct LanguageCase {
  const char* language;
  std::vector<const char*> accepted;    // common children's words, as a child may type them
  std::vector<const char*> refused;     // junk, proper nouns, abbreviations, too long, other letters
  std::vector<const char*> restricted;  // rude, unkind, frightening
  std::vector<const char*> ownLetters;  // letters the marbles show beyond "a" to "z"
};

const std::vector<LanguageCase>& languageCases() {
  static const std::vector<LanguageCase> cases{
      {"fr",
       {"chat", "chien", "maman", "papa", "soleil", "lune", "école", "ecole", "été", "ete", "bébé", "fleur",
        "fleurs", "rouge", "bleu", "vert", "jouer", "joue", "il", "un", "je", "suis", "est", "pomme", "pain",
        "lait", "eau", "livre", "tête", "tete", "garçon", "garcon", "poisson", "lapin", "gâteau", "mère",
        "mange", "mangé", "ami", "amie", "oui", "non", "mer", "zoo", "vélo", "xylophone",
        // accents left off, all or some; the joined letters typed as two
        "bebe", "bébe", "élève", "eleve", "éleve", "pâte", "pate", "île", "ile", "noël", "noel", "coeur",
        "soeur", "oeuf"},
       {"qqq", "zzzz", "xyz", "chatt", "paris2", "jean-luc", "aujourd'hui", "km", "tv", "sncf", "a",
        "anticonstitutionnellement", "Ünter", "schön", "niño",
        // an accent where none belongs, or the wrong one
        "én", "chât", "chién", "écolé", "lunè", "mére"},
       {"merde", "con", "idiot", "stupide", "tuer", "mort", "sang", "fusil", "guerre", "bombe"},
       {"é", "è", "ê", "ç"}},
      {"es",
       {"gato",  "gatos", "perro", "perros", "mamá", "mama",    "papá",  "sol",     "luna",
        "casa",  "casas", "flor",  "flores", "rojo", "azul",    "verde", "jugar",   "juego",
        "juega", "soy",   "eres",  "es",     "yo",   "manzana", "pan",   "leche",   "agua",
        "libro", "niño",  "niña",  "niños",  "año",  "pez",     "peces", "canción", "cancion",
        "ratón", "raton", "amigo", "mar",    "sí",   "si",      "no",    "bebé",    "reír"},
       {"qqq", "zzzz", "xyz", "gatoo", "madrid2", "km", "tv", "a", "otorrinolaringología", "ñññ", "schön",
        "garçon"},
       {"mierda", "puta", "culo", "idiota", "estúpido", "tonto", "matar", "muerte", "sangre", "pistola",
        "ano"},
       {"ñ"}},
      {"de",
       {"hund",    "katze",  "mama",  "papa",    "sonne", "mond",  "haus",  "baum", "bäume", "ball",
        "blume",   "maus",   "kuh",   "ente",    "fisch", "rot",   "blau",  "grün", "gelb",  "spielen",
        "ich",     "du",     "wir",   "ja",      "nein",  "eis",   "apfel", "brot", "milch", "kind",
        "kinder",  "schule", "junge", "mädchen", "bär",   "schön", "schon", "groß", "gross", "straße",
        "strasse", "fuß",    "wolf",  "rose",    "oma",   "opa",   "zoo"},
       {"qqq", "zzzz", "xyz", "hundd", "anna", "berlin", "peter", "deutschland", "europa", "hamburg",
        "thomas", "adac", "abc", "km", "a", "donaudampfschiff", "garçon", "niño"},
       {"scheiße", "scheisse", "arsch", "idiot", "doof", "dumm", "töten", "tot", "blut", "waffe", "krieg"},
       {"ä", "ö", "ü"}},
  };
  return cases;
}

class ZedozuvLanguages : public ::testing::Test {
 protected:
  platform::headless::HeadlessRuntime rt{platform::headless::HeadlessOptions{}};
};

// A table per language: common children's words accepted (with or without the accents the
// language lets a child leave off), junk, proper nouns and restricted words refused.
TEST_F(ZedozuvLanguages, AcceptChildrensWordsAndRefuseTheRest) {
  for (const auto& c : languageCases()) {
    SCOPED_TRACE(c.language);
    const InLanguage lang(c.language);
    platform::log::clearRecent();
    const Vocabulary v;
    ASSERT_EQ(v.language(), c.language);
    EXPECT_FALSE(v.inEnglishInstead());
    EXPECT_GT(v.size(), 50000u);
    EXPECT_GT(v.restrictedSize(), 50u);
    for (const char* w : c.accepted) {
      EXPECT_TRUE(v.lookup(w)) << w;
      EXPECT_FALSE(v.lookupResctricted(w)) << w;
    }
    for (const char* w : c.refused) EXPECT_FALSE(v.lookup(w)) << w;
    for (const char* w : c.restricted) EXPECT_TRUE(v.lookupResctricted(w)) << w;
    EXPECT_FALSE(v.lookup("cat") && v.lookup("dog") && v.lookup("the")) << "not the English list";
    for (const auto& l : platform::log::recent()) EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

// The marbles show the language's letters at its frequencies: its own letters are thrown,
// every letter thrown is one its words use, and the commonest letters weigh the most.
TEST_F(ZedozuvLanguages, LettersFollowTheLanguage) {
  for (const auto& c : languageCases()) {
    SCOPED_TRACE(c.language);
    const InLanguage lang(c.language);
    const Vocabulary v;
    const Letters& l = v.letters();
    std::set<std::string> all;
    for (const auto* set : {&l.vowels, &l.consonants, &l.difficult}) all.insert(set->begin(), set->end());
    for (const char* own : c.ownLetters) EXPECT_TRUE(all.count(own)) << own;
    EXPECT_FALSE(all.count("ß")) << "typed ss";
    for (const auto& letter : all) EXPECT_TRUE(v.wordFrom({letter, "e", "a", "r", "s", "t", "n"})) << letter;
    const auto weight = [&](const std::vector<std::string>& set, const char* letter) {
      return std::count(set.begin(), set.end(), letter);
    };
    EXPECT_EQ(weight(l.vowels, std::string(c.language) == "es" ? "a" : "e"), 3);
    EXPECT_LT(weight(l.vowels, "u"), 3);
  }
}

// Every set of marbles dealt can spell a word: whole games of throws over many seeds, from
// three marbles on (two may not: "c" and any letter spell nothing in English). With words
// taken off the board now and then, as a player would, the letters left are the player's
// choice; the board spells a word again whenever any one letter thrown could make it.
TEST_F(ZedozuvLanguages, EveryDealtBoardSpellsAWord) {
  for (const char* language : {"en", "fr", "es", "de"}) {
    SCOPED_TRACE(language);
    const InLanguage lang(language);
    const Vocabulary v;
    std::set<std::string> all;
    for (const auto* set : {&v.letters().vowels, &v.letters().consonants, &v.letters().difficult})
      all.insert(set->begin(), set->end());
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      rt.platform().random().reseed(seed);
      const bool taking = seed % 2 == 0;
      std::vector<std::string> board;
      for (int throwNo = 0; throwNo < 14 && board.size() < 10; ++throwNo) {
        std::vector<std::string> before = board;
        board.push_back(Game9::dealLetter(board, v));
        const auto word = v.wordFrom(board);
        if (!word) {
          ASSERT_TRUE(board.size() < 3 || taking)
              << "seed " << seed << " board " << ::testing::PrintToString(board);
          before.emplace_back();
          for (const auto& letter : all) {
            before.back() = letter;
            ASSERT_FALSE(v.wordFrom(before))
                << "seed " << seed << ": " << letter << " would have spelt a word";
          }
          continue;
        }
        ASSERT_TRUE(v.lookup(*word) && !v.lookupResctricted(*word)) << *word;
        if (taking && throwNo % 3 == 2) {
          for (const auto& letter : Vocabulary::split(*word))
            board.erase(std::find_if(board.begin(), board.end(),
                                     [&](const std::string& m) { return v.letters().fold(m) == letter; }));
        }
      }
    }
  }
}

// A language whose list is not good enough yet (its letters say "ready no", or it has none)
// plays in English and says so.
TEST_F(ZedozuvLanguages, WithoutAGoodListTheGamePlaysInEnglish) {
  platform::log::setStderr(false);
  std::string tmpl = (fs::temp_directory_path() / "bl_words_XXXXXX").string();
  const fs::path d = mkdtemp(tmpl.data());
  fs::create_directories(d / "words" / "fr");
  std::ofstream(d / "words" / "zedozuv.txt") << "cat\ndog\n";
  std::ofstream(d / "words" / "zedozuv-restricted.txt") << "";
  std::ofstream(d / "words" / "fr" / "zedozuv.txt") << "chat\nchien\n";
  std::ofstream(d / "words" / "fr" / "letters.txt") << "vowels a e\nconsonants c h t\nready no\n";
  rt.platform().setAssetDir(d.string());
  for (const char* language : {"fr", "de"}) {  // de: no list at all in this folder
    SCOPED_TRACE(language);
    const InLanguage lang(language);
    const Vocabulary v;
    EXPECT_TRUE(v.inEnglishInstead());
    EXPECT_EQ(v.language(), "en");
    EXPECT_TRUE(v.lookup("cat"));
    EXPECT_FALSE(v.lookup("chat"));
  }
  const InLanguage en("en");
  EXPECT_FALSE(Vocabulary().inEnglishInstead());
  fs::remove_all(d);
  platform::log::setStderr(true);
}

// Malformed letters files are refused whole (logged), and the words stay in English letters.
TEST_F(ZedozuvLanguages, BadLettersFilesAreLogged) {
  platform::log::setStderr(false);
  const fs::path f = fs::temp_directory_path() / "bl_letters_test.txt";
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"vowels a:2 e\nconsonants b c\ndifficult ñ\nfold é e\n", true},
      {"vowels a:0\nconsonants b\n", false},  // a weight under 1
      {"vowels ab\nconsonants b\n", false},   // two letters as one
      {"vowels a\n", false},                  // no consonants
      {"colours a\nconsonants b\n", false},   // unknown line
      {"vowels a\nconsonants b\nfold é\n", false},
      {"vowels a\nconsonants b\nready maybe\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(f) << c.text;
    platform::log::clearRecent();
    const auto letters = Letters::read(f.string());
    EXPECT_EQ(letters.has_value(), c.ok);
    EXPECT_EQ(platform::log::recent().empty(), c.ok);
  }
  const auto letters = Letters::read(f.string() + ".missing");
  EXPECT_FALSE(letters);
  std::ofstream(f) << "vowels a:2 e\nconsonants b\nfold é e\nfold ß ss\n";
  const auto good = Letters::read(f.string());
  ASSERT_TRUE(good);
  EXPECT_EQ(good->vowels, (std::vector<std::string>{"a", "a", "e"}));
  EXPECT_EQ(good->fold("café straße"), "cafe strasse");
  fs::remove(f);
  platform::log::setStderr(true);
}

}  // namespace
