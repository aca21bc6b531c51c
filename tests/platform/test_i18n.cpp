// The shown texts by language: the compiled catalogue's reader (catalogues made by msgfmt from
// small .po fixtures), the look-ups, plural forms, contexts, placeholders, numbers and dates,
// and the system's language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/i18n/MoFile.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
namespace i18n = platform::i18n;

constexpr const char* kFrenchPo = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgid "Play!"
msgstr "Joue !"

msgid "Not yet translated"
msgstr ""

msgctxt "number"
msgid "one"
msgstr "un"

msgid "one"
msgstr "une"

msgid "{count} brain point"
msgid_plural "{count} brain points"
msgstr[0] "{count} point cerveau"
msgstr[1] "{count} points cerveau"

msgid "{a} times {b}"
msgstr "{b} fois {a}"

msgid "Best: {score}"
msgstr "Record : {scor}"

msgid "Two\nlines"
msgstr "Deux\nlignes"
)";

// A folder with fr.mo compiled from `po` by msgfmt (in `endianness` byte order).
class Catalogues : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bl_i18n_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    scoped.emplace(platform);
    compile("fr", kFrenchPo);
    i18n::setCatalogueFolder(dir.string());
  }
  void TearDown() override {
    scoped.reset();
    fs::remove_all(dir);
  }
  void compile(const std::string& code, const std::string& po, const char* endianness = "little") {
    std::ofstream((dir / (code + ".po")).string()) << po;
    const std::string cmd = "msgfmt --endianness=" + std::string(endianness) + " -o '" +
                            (dir / (code + ".mo")).string() + "' '" + (dir / (code + ".po")).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  std::string bytesOf(const std::string& code) const {
    std::ifstream in((dir / (code + ".mo")).string(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir;
  platform::Platform platform;
  std::optional<platform::ScopedPlatform> scoped;
};

TEST_F(Catalogues, EntriesInTheCurrentLanguageAndEnglishForWhatHasNone) {
  EXPECT_EQ(i18n::language(), "en");
  EXPECT_EQ(i18n::tr("Play!"), "Play!") << "English reads no catalogue";
  i18n::setLanguage("fr");
  struct Case {
    const char* english;
    const char* shown;
  } cases[] = {
      {"Play!", "Joue !"},
      {"Not yet translated", "Not yet translated"},
      {"Never in the catalogue", "Never in the catalogue"},
      {"one", "une"},
      {"Two\nlines", "Deux\nlignes"},
  };
  for (const Case& c : cases) EXPECT_EQ(i18n::tr(c.english), c.shown) << c.english;
  EXPECT_EQ(i18n::trc("number", "one"), "un") << "the context tells the two entries apart";
  EXPECT_EQ(i18n::trc("weekday", "one"), "one");
  i18n::setLanguage("en");
  EXPECT_EQ(i18n::tr("Play!"), "Play!");
}

TEST_F(Catalogues, PluralFormsFollowTheLanguagesRule) {
  struct Case {
    const char* code;
    long n;
    const char* shown;
  } cases[] = {
      {"en", 0, "0 brain points"},  {"en", 1, "1 brain point"},   {"en", 2, "2 brain points"},
      {"fr", 0, "0 point cerveau"}, {"fr", 1, "1 point cerveau"}, {"fr", 2, "2 points cerveau"},
      {"de", 1, "1 brain point"},  // no German catalogue here: the English forms
      {"de", 5, "5 brain points"},
  };
  for (const Case& c : cases) {
    i18n::setLanguage(c.code);
    EXPECT_EQ(i18n::trnf("{count} brain point", "{count} brain points", c.n, fmt::arg("count", c.n)), c.shown)
        << c.code << " " << c.n;
  }
}

TEST_F(Catalogues, PlaceholdersAreFilledByNameAndABrokenEntryFallsBackToEnglish) {
  i18n::setLanguage("fr");
  EXPECT_EQ(i18n::trf("{a} times {b}", fmt::arg("a", "sept"), fmt::arg("b", "huit")), "huit fois sept");
  platform::log::clearRecent();
  EXPECT_EQ(i18n::trf("Best: {score}", fmt::arg("score", 1200)), "Best: 1200");
  EXPECT_TRUE(platform::log::contains("Record : {scor}")) << "the broken entry is named in the log";
}

TEST_F(Catalogues, EnglishOfAShownTextFindsItsKey) {
  i18n::setLanguage("fr");
  EXPECT_EQ(i18n::english("Joue !"), "Play!");
  EXPECT_EQ(i18n::english("Sam"), "Sam") << "a name is no entry";
  EXPECT_EQ(i18n::english("un"), "one") << "a context's entry gives its wording";
}

TEST_F(Catalogues, EitherByteOrderIsRead) {
  compile("de", "msgid \"Play!\"\nmsgstr \"Spiel!\"\n", "big");
  i18n::setLanguage("de");
  EXPECT_EQ(i18n::tr("Play!"), "Spiel!");
}

TEST_F(Catalogues, ABadFileIsLoggedAndShowsEnglish) {
  const std::string good = bytesOf("fr");
  ASSERT_TRUE(i18n::parseMo(good));
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"empty", "", "shorter"},
      {"not a catalogue", std::string(40, 'x'), "magic"},
      {"cut short", good.substr(0, good.size() / 2), "past the end"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(i18n::parseMo(c.bytes, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
  std::ofstream((dir / "es.mo").string(), std::ios::binary) << good.substr(0, good.size() / 2);
  platform::log::clearRecent();
  i18n::setLanguage("es");
  EXPECT_EQ(i18n::tr("Play!"), "Play!");
  EXPECT_TRUE(platform::log::contains("es.mo is not read"));
}

TEST(Languages, NumbersAndDatesAsEachLanguageWritesThem) {
  platform::Platform p;
  platform::ScopedPlatform scoped(p);
  struct Case {
    const char* code;
    const char* shortForm;  // 0.3145 to 4 places
    const char* fixed;      // 12 to 1 place
    const char* date;       // 5 March 2027
  } cases[] = {
      {"en", "0.3145", "12.0", "2027-03-05"},
      {"fr", "0,3145", "12,0", "05/03/2027"},
      {"es", "0,3145", "12,0", "05/03/2027"},
      {"de", "0,3145", "12,0", "05.03.2027"},
  };
  for (const Case& c : cases) {
    i18n::setLanguage(c.code);
    EXPECT_EQ(i18n::number(0.31449, 4), c.shortForm) << c.code;
    EXPECT_EQ(i18n::fixedNumber(12, 1), c.fixed) << c.code;
    EXPECT_EQ(i18n::numericDate(2027, 3, 5), c.date) << c.code;
  }
  i18n::setLanguage("en");
  EXPECT_EQ(i18n::number(2.5000001, 4), "2.5");
  EXPECT_EQ(i18n::number(3, 4), "3");
  EXPECT_EQ(i18n::number(-0.00001, 2), "0");
  EXPECT_EQ(i18n::fixedNumber(-0.01, 1), "0.0");
}

TEST(Languages, TheSystemsLanguageFromTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* code;
  } cases[] = {
      {"", "", "fr_FR.UTF-8", "fr"}, {"", "de_AT", "fr_FR.UTF-8", "de"}, {"es_ES@euro", "de", "fr", "es"},
      {"", "", "C.UTF-8", "en"},     {"", "", "it_IT.UTF-8", "en"},      {"", "", "", "en"},
      {"", "", "DE-ch", "de"},
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 3; ++i) ::setenv(names[i], values[i], 1);
    EXPECT_EQ(i18n::systemLanguage(), c.code) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
  }
  for (int i = 0; i < 3; ++i) ::setenv(names[i], saved[i].c_str(), 1);
}

TEST(Languages, AnUnsupportedCodeSelectsEnglish) {
  platform::Platform p;
  platform::ScopedPlatform scoped(p);
  i18n::setLanguage("fr");
  i18n::setLanguage("klingon");
  EXPECT_EQ(i18n::language(), "en");
  EXPECT_EQ(i18n::nativeName("fr"), "Fran\u00e7ais");
  EXPECT_EQ(i18n::nativeName("xx"), "");
}

}  // namespace
