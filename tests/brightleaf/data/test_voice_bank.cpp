// Checks over the voice bank spoken at build time, its texts, and the recorded
// voices that replace spoken ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/SpokenForms.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/audio/Wav.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::data::SpokenForms;
using brightleaf::data::UserData;
using brightleaf::data::VoiceData;
using brightleaf::data::VoiceLine;
using platform::audio::PcmData;

// The generated English recordings sit directly in this folder, and each other language's bank is
// a subfolder named by its code, such as "fr". Tests that read it need the voice bank to have been
// built first.
const std::string kBank = std::string(BL_BINARY_DIR) + "/generated/voice";
const std::string kTool = std::string(BL_BINARY_DIR) + "/tools/voice/bl_voice";
const std::string kAssets = BL_ASSET_DIR;

// One manifest row without its key, which becomes the map key. `said` stays empty for a recorded
// voice, since nothing was spoken from text.
struct Entry {
  std::string source, text, said;
};

// Undoes the manifest's escapes, which let a text with a line break fit on one row: backslash and
// n give a newline, a backslash before another character gives that character. A lone backslash at
// the very end has nothing to escape and is kept.
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[i + 1] == 'n' ? '\n' : s[i + 1];
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A folder without a manifest gives an empty map, not an error, so callers decide whether that
// means a failure or a language that was not built. If a key appears twice, the later row wins.
std::map<std::string, Entry> readManifest(const std::string& dir) {
  std::map<std::string, Entry> out;
  std::ifstream in(dir + "/manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // A failed find gives npos, and npos + 1 wraps to 0, so the next search just starts over at
    // the beginning of the line. The positions can therefore be trusted only after the check below
    // has skipped rows with fewer than three tabs.
    const auto a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    // Only the text column is unescaped; the said form is compared as it stands in the file. It
    // runs to the end of the line, so a further tab would stay inside it.
    out[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), unescaped(line.substr(b + 1, c - b - 1)),
                              line.substr(c + 1)};
  }
  return out;
}

// Converts an amplitude ratio to decibels. The floor of 1e-12 keeps digital silence finite at -240
// dB, where log10(0) would give minus infinity.
double db(double x) {
  return 20.0 * std::log10(std::max(x, 1e-12));
}

// Both levels are relative to 16-bit full scale: 0 dB is an amplitude of 32768, and quieter sound
// is negative.
struct Level {
  double rmsDb, peakDb;
};
// Takes the root mean square and the largest magnitude over all samples. A steady value of 1000
// gives 1000 / 32768 = 0.0305, about -30.3 dB for both. Empty audio divides by 1 instead of 0 and
// comes out as silence.
Level levelOf(const PcmData& pcm) {
  double sum = 0, peak = 0;
  for (std::int16_t s : pcm.samples) {
    // Going to double first also lets the lowest sample, -32768, have its magnitude taken: it
    // becomes exactly 1.0, which a 16-bit value could not hold.
    const double v = s / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::abs(v));
  }
  return {db(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, pcm.samples.size())))), db(peak)};
}

// Loads the English table of spoken forms. An ASSERT cannot be used in a function that returns a
// value, so a failed load is recorded as a failure and the caller goes on with an empty table.
SpokenForms table() {
  std::string why;
  auto forms = SpokenForms::load(kAssets + "/voice/spoken.txt", &why);
  EXPECT_TRUE(forms) << why;
  return forms ? *forms : SpokenForms{};
}

// Plain words: runs of characters with a letter or a digit.
int plainWords(const std::string& text) {
  // Unlike `VoiceData::spokenWords`, a number counts once however long it is to say: "A number?
  // Tap 123!" is 4 here and 7 there. Signs standing alone, as in "3 + 4 = ?", count nothing, so
  // that text gives 2.
  std::istringstream in(text);
  int n = 0;
  for (std::string w; in >> w;)
    n += std::any_of(w.begin(), w.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  return n;
}

// Builds the lines afresh from the art in the source assets, not from the generated bank.
// Comparing the two is what shows that a bank is out of date.
std::vector<VoiceLine> currentLines() {
  platform::art::ArtLibrary art;
  art.loadDirectory(kAssets + "/art");
  return VoiceData::lines(art);
}

// Checks the bank in both directions: each line needs a matching row and sound file, and each row
// must still belong to a line. The printed table gives the measured figures, so a failing limit
// can be judged beside its neighbours.
TEST(VoiceBank, EveryTextShownHasAValidAudibleRecordingOfPlausibleLength) {
  const auto lines = currentLines();
  const auto manifest = readManifest(kBank);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << kBank;
  std::printf("%-22s %-9s %6s %6s %6s %5s %8s\n", "key", "source", "secs", "words", "s/word", "rms", "peak");
  const SpokenForms forms = table();
  std::set<std::string> keys;
  std::map<std::string, int> bySource;
  for (const VoiceLine& l : lines) {
    SCOPED_TRACE(l.key);
    EXPECT_TRUE(keys.insert(l.key).second) << "keys are unique";
    auto it = manifest.find(l.key);
    // A fatal check, because the iterator is dereferenced next. It ends the whole test at the
    // first key without a row, so later keys go unreported.
    ASSERT_NE(it, manifest.end()) << "no recording";
    EXPECT_EQ(it->second.text, l.text) << "the recording says what the screen shows";
    ++bySource[it->second.source];
    // A recorded voice has no said form to compare, so only synthesised rows are held to the
    // table.
    if (it->second.source == "espeak-ng") {
      EXPECT_EQ(it->second.said, forms.said(l.key, l.text)) << "said in the spoken form of the table";
    }
    std::string why;
    auto pcm = platform::audio::readWavFile(kBank + "/" + l.key + ".wav", &why);
    ASSERT_TRUE(pcm) << why;
    EXPECT_EQ(pcm->channels, 1);
    // Counts words as they are spoken, so that numbers and long titles get the time they need.
    // With 7 spoken words, "A number? Tap 123!" must last between 7 x 0.25 = 1.75 s and 7 x 0.8 =
    // 5.6 s.
    const int words = VoiceData::spokenWords(l.text);
    ASSERT_GT(words, 0);
    const double perWord = pcm->seconds() / words;
    const Level lv = levelOf(*pcm);
    std::printf("%-22s %-9s %6.2f %6d %6.2f %5.1f %8.2f\n", l.key.c_str(), it->second.source.c_str(),
                pcm->seconds(), words, perWord, lv.rmsDb, lv.peakDb);
    EXPECT_GT(lv.rmsDb, -40.0) << "audible";
    // A peak of -1 dB is about 0.89 of full scale, so no sample may reach the clipping point.
    EXPECT_LE(lv.peakDb, -1.0) << "headroom";
    EXPECT_GE(perWord, 0.25) << "too fast for its " << words << " words";
    EXPECT_LE(perWord, 0.8) << "too slow for its " << words << " words";
  }
  // The reverse check: `keys` now holds all current lines, so a row left over from a removed or
  // renamed text is caught here.
  for (const auto& [key, e] : manifest) EXPECT_TRUE(keys.count(key)) << key << " is no longer shown";
  std::printf("recorded: %d, synthesised: %d\n", bySource["recorded"], bySource["espeak-ng"]);
  for (const auto& [key, e] : manifest)
    if (e.source == "recorded") std::printf("  recorded: %s\n", key.c_str());
}

// Measures pace in plain words a minute, with a limit on each recording and a narrower band for
// the median. One slow or quick text may therefore stray from the band without failing the test.
TEST(VoiceBank, SpeaksAtAChildsPace) {
  // Words a minute over every recording of eight words or more.
  std::vector<double> rates;
  for (const VoiceLine& l : currentLines()) {
    const int words = plainWords(l.text);
    // In short texts the pauses and the intonation weigh too much for a rate to mean anything, so
    // they are left to the limits per word in the test above.
    if (words < 8) continue;
    auto pcm = platform::audio::readWavFile(kBank + "/" + l.key + ".wav");
    ASSERT_TRUE(pcm) << l.key;
    rates.push_back(words / pcm->seconds() * 60);
    std::printf("%-22s %3d words %6.2f s %6.1f words a minute\n", l.key.c_str(), words, pcm->seconds(),
                rates.back());
    // 150 words a minute is 0.4 s a word, so a text of 8 words must last at least 3.2 s.
    EXPECT_LE(rates.back(), 150.0) << l.key << " is too quick";
  }
  // This also guards the lines below, since the median, `front` and `back` need at least one rate.
  ASSERT_GE(rates.size(), 11u) << "every game's rules at least";
  std::sort(rates.begin(), rates.end());
  // Needs the sorted order. An even count averages the two middle rates: 110, 120, 126 and 140
  // give 123.
  const double median = rates.size() % 2 ? rates[rates.size() / 2]
                                         : (rates[rates.size() / 2 - 1] + rates[rates.size() / 2]) / 2;
  std::printf("%zu recordings: median %.1f, slowest %.1f, quickest %.1f words a minute\n", rates.size(),
              median, rates.front(), rates.back());
  EXPECT_GE(median, 110.0);
  EXPECT_LE(median, 130.0);
}

// A title must have exactly one rule in the table, valid for all keys, and that rule's said form
// must turn up in each line that shows the title, whether alone or inside a sentence.
TEST(VoiceBank, EveryTitleHasOnePronunciationUsedWhereverItIsSaid) {
  const SpokenForms forms = table();
  const auto lines = currentLines();
  for (const auto& g : brightleaf::data::registry().games()) {
    SCOPED_TRACE(g.title);
    // The pointers refer into the rules held by `forms`, which outlives them.
    std::vector<const brightleaf::data::SpokenRule*> rules;
    for (const auto& r : forms.rules())
      if (r.shown == g.title) rules.push_back(&r);
    ASSERT_EQ(rules.size(), 1u) << "one pronunciation for the title";
    EXPECT_EQ(rules[0]->keys, "*") << "for every key";
    // Matches the title as a whole word, with an edge of the text or a character other than an
    // ASCII letter or digit on both sides. The inner replacement puts a backslash before each
    // character special to a regex, so a title such as "A+B" would be searched for literally.
    const std::regex whole("(^|[^A-Za-z0-9])" +
                           std::regex_replace(g.title, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           "([^A-Za-z0-9]|$)");
    int said = 0;
    for (const VoiceLine& l : lines) {
      if (!std::regex_search(l.text, whole)) continue;
      ++said;
      EXPECT_NE(forms.said(l.key, l.text).find(rules[0]->said), std::string::npos) << l.key;
    }
    // Without this count, a title found in no line would pass with nothing checked.
    EXPECT_GE(said, 1) << "its title key at least";
  }
}

// Each other language's bank (built from its catalogue): every recording valid, audible, with
// headroom and a plausible length, said at a child's pace, a key of the English bank, and
// every game title in it said as in English.
TEST(VoiceBank, EveryLanguagesBankIsAudibleAtAChildsPaceWithTheTitlesAsInEnglish) {
  // The English bank serves here as the list of permitted keys. A language may hold fewer keys
  // than English, but none of its own.
  const auto english = readManifest(kBank);
  const SpokenForms forms = table();
  int banks = 0;
  for (const char* language : {"fr", "es", "de"}) {
    const std::string dir = kBank + "/" + language;
    const auto manifest = readManifest(dir);
    // An absent bank is skipped, so the test also passes in a build with no other language. The
    // count printed at the end shows how many were really checked.
    if (manifest.empty()) continue;  // no catalogue for it in this build
    ++banks;
    SCOPED_TRACE(language);
    std::vector<double> rates;
    for (const auto& [key, e] : manifest) {
      SCOPED_TRACE(key);
      EXPECT_TRUE(english.count(key)) << "not a key of the English bank";
      auto pcm = platform::audio::readWavFile(dir + "/" + key + ".wav");
      ASSERT_TRUE(pcm);
      const Level lv = levelOf(*pcm);
      EXPECT_GT(lv.rmsDb, -40.0) << "audible";
      EXPECT_LE(lv.peakDb, -1.0) << "headroom";
      const int words = VoiceData::spokenWords(e.text);
      ASSERT_GT(words, 0);
      // The lower limit is the same as for English. The upper one differs only for a single word,
      // where 0.9 s replaces 0.8 s; from two words on, 0.8 s a word is the larger.
      EXPECT_GE(pcm->seconds() / words, 0.25) << "too fast for its " << words << " words";
      // A lone exclamation ("¡Genial!") is drawn out by its intonation: 0.9 s for it.
      EXPECT_LE(pcm->seconds(), std::max(0.8 * words, 0.9)) << "too slow for its " << words << " words";
      // The title is looked for in the translated text as a plain substring, and its said form
      // comes from the English table. Recorded voices are passed over because they have no said
      // form.
      for (const auto& g : brightleaf::data::registry().games()) {
        if (e.text.find(g.title) == std::string::npos || e.source != "espeak-ng") continue;
        for (const auto& r : forms.rules()) {
          if (r.shown == g.title) {
            EXPECT_NE(e.said.find(r.said), std::string::npos) << g.title;
          }
        }
      }
      if (plainWords(e.text) >= 8) {
        rates.push_back(plainWords(e.text) / pcm->seconds() * 60);
        EXPECT_LE(rates.back(), 150.0) << "too quick";
      }
    }
    ASSERT_GE(rates.size(), 11u);
    std::sort(rates.begin(), rates.end());
    // Takes the middle of the sorted rates, and for an even count the upper of the two middle
    // ones: with 12 rates, the seventh.
    const double median = rates[rates.size() / 2];
    std::printf(
        "%s: %zu recordings; %zu of 8 words or more: median %.1f, slowest %.1f, quickest %.1f words a "
        "minute\n",
        language, manifest.size(), rates.size(), median, rates.front(), rates.back());
    EXPECT_GE(median, 110.0);
    EXPECT_LE(median, 130.0);
  }
  std::printf("%d banks besides English\n", banks);
}

// The other languages' spoken forms: a capital letter alone is said as the letter, and the
// capital that starts an accented word is not ("Génial", "Sí", "Wörter").
TEST(VoiceBank, TheLanguagesSayALoneLetterAsALetterAndNoOtherCapital) {
  // The opening tag that makes the synthesiser spell out what it encloses. Its presence in the
  // said form is the sign that a letter is spelt.
  const std::string letter = "<say-as interpret-as=\"characters\">";
  // Each language has cases in both directions. An accented letter takes several bytes in UTF-8,
  // so a byte-wise rule could take the "G" of "Génial" or the "S" of "Sí" for a letter standing
  // alone.
  struct Case {
    const char* language;
    const char* text;
    bool spelt;
  } cases[] = {
      {"fr", "Génial !", false}, {"fr", "Touche B !", true},   {"fr", "Écoute", false},
      {"es", "¡Sí!", false},     {"es", "¡RÉCORD!", false},    {"es", "Toca la B", true},
      {"de", "Wörter", false},   {"de", "Tippe auf B.", true}, {"de", "Ölfarbe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.text);
    std::string why;
    const auto forms = SpokenForms::load(kAssets + "/voice/spoken-" + c.language + ".txt", &why);
    ASSERT_TRUE(forms) << why;
    // The comparison works both ways: the tag must be there when `spelt` is true and absent when
    // it is false.
    EXPECT_EQ(forms->said("game5.page1", c.text).find(letter) != std::string::npos, c.spelt)
        << forms->said("game5.page1", c.text);
  }
}

TEST(VoiceBank, CoversEveryGameTitleInstructionsAndPageAndThePrompts) {
  const auto lines = currentLines();
  // Looking up an absent key with [] gives an empty text, so a line that is not there fails its
  // comparison with the game's text instead of throwing.
  std::map<std::string, std::string> byKey;
  for (const VoiceLine& l : lines) byKey[l.key] = l.text;
  platform::art::ArtLibrary art;
  art.loadDirectory(kAssets + "/art");
  for (const auto& g : UserData::defaultGameTable()) {
    SCOPED_TRACE(g.id);
    const auto* t = UserData::gameText(g.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(byKey[VoiceData::titleKey(g.id)], t->title);
    EXPECT_EQ(byKey[VoiceData::instructionsKey(g.id)], t->instructions);
    // The pages come from the art timeline, found by game number, while the voice keys use the
    // game id. Frames count from 1, and each needs a line even if its caption is covered nowhere
    // else.
    const auto tl = art.timeline(brightleaf::data::instructionsSymbol(g.number));
    ASSERT_TRUE(tl);
    for (int p = 1; p <= tl->totalFrames(); ++p) EXPECT_TRUE(byKey.count(VoiceData::pageKey(g.id, p))) << p;
  }
  // These texts are written out here on purpose: the checks above compare two sources inside the
  // program and would not notice both changing together.
  EXPECT_EQ(byKey["game8.page1"], "A rival walks in with a sum");
  EXPECT_EQ(byKey[VoiceData::PROMPT_NAME], "What is your name?");
  EXPECT_EQ(byKey[VoiceData::PROMPT_AVATAR], "Pick your animal");
  EXPECT_EQ(byKey[VoiceData::PROMPT_START], "Games that make you think!");
}

// Runs the voice tool on two keys with a recording for just one of them, so a single run shows
// both the replacement and the ordinary synthesis beside it.
TEST(VoiceBank, ARecordedVoiceInAssetsTakesThePlaceOfTheSpokenOne) {
  // The process id keeps parallel test runs apart, and clearing the folder first removes what an
  // earlier run with the same id may have left.
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_rec_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "recorded");
  PcmData human;
  human.sampleRate = 44100;
  human.channels = 1;
  // Makes 44100 x 6 / 10 = 26460 samples, which is 0.6 s of a 220 Hz tone. A pure tone cannot be
  // mistaken for synthesised speech when the samples are compared below.
  for (int i = 0; i < 44100 * 6 / 10; ++i)
    human.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 220 / 44100)));
  {
    // The stream is a temporary, so it is closed and flushed at the end of its statement, before
    // the tool is started to read the file.
    auto bytes = platform::audio::encodeWav(human);
    std::ofstream(tmp / "recorded" / "game8.title.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The paths are in single quotes so that the shell accepts spaces in them. `--keys` keeps the
  // run short by limiting it to two lines, which is why the manifest must hold exactly two rows.
  const std::string cmd = "'" + kTool + "' --art '" + kAssets + "/art' --settings '" + kAssets +
                          "/voice/voice.txt' --spoken '" + kAssets + "/voice/spoken.txt' --recorded '" +
                          (tmp / "recorded").string() + "' --out '" + (tmp / "out").string() +
                          "' --keys game8.title,game8.page1 >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto manifest = readManifest((tmp / "out").string());
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_EQ(manifest.at("game8.title").source, "recorded");
  EXPECT_EQ(manifest.at("game8.title").text, "Radiridir");
  EXPECT_EQ(manifest.at("game8.page1").source, "espeak-ng");
  EXPECT_EQ(manifest.at("game8.title").said, "") << "a recording is not spoken";
  auto taken = platform::audio::readWavFile((tmp / "out" / "game8.title.wav").string());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->sampleRate, human.sampleRate);
  // Sample for sample equality, with the sample rate checked first, shows that the tool neither
  // resamples the recording nor changes its level.
  EXPECT_EQ(taken->samples, human.samples) << "the recorded voice is used as it is";
  auto spoken = platform::audio::readWavFile((tmp / "out" / "game8.page1.wav").string());
  ASSERT_TRUE(spoken);
  EXPECT_GT(spoken->seconds(), 1.0);
  fs::remove_all(tmp);
}

// A recording that cannot be read must stop the tool. Falling back to the synthesised voice would
// hide the broken file from whoever supplied it.
TEST(VoiceBank, ABrokenRecordingFailsTheBuildNamingIt) {
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_bad_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "recorded");
  std::ofstream(tmp / "recorded" / "prompt.name.wav") << "not a wave file";
  // Error output goes to a file in the temporary folder, so the message can be searched for the
  // name of the recording.
  const std::string cmd = "'" + kTool + "' --art '" + kAssets + "/art' --settings '" + kAssets +
                          "/voice/voice.txt' --spoken '" + kAssets + "/voice/spoken.txt' --recorded '" +
                          (tmp / "recorded").string() + "' --out '" + (tmp / "out").string() +
                          "' --keys prompt.name 2>'" + (tmp / "err.txt").string() + "'";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream err(tmp / "err.txt");
  const std::string text((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(text.find("prompt.name.wav"), std::string::npos) << text;
  fs::remove_all(tmp);
}

// What espeak-ng makes of a said form, as its phoneme names.
std::string phonemes(const std::string& said) {
  // The said form goes through a file because its quotes, angle brackets and double square
  // brackets would otherwise have to survive the shell. The options read it as markup, make no
  // sound and print the phoneme names.
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_ph_" + std::to_string(::getpid()) + ".txt");
  std::ofstream(tmp) << "<speak>" << said << "\n</speak>\n";
  const std::string cmd = "espeak-ng -v en-gb -m -q -x -f '" + tmp.string() + "'";
  std::string out;
  // If the command cannot be started, the result is empty, and the caller's search for an expected
  // sound then fails.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  fs::remove(tmp);
  return out;
}

// Checks two stages: the said form the table produces, then the sounds espeak-ng makes of it. The
// second matters because markup or phonemes can be present in the text and still be pronounced
// differently from what was meant.
TEST(VoiceTexts, ShownTextsAreSaidInTheirSpokenForm) {
  const SpokenForms forms = table();
  struct Case {
    const char* key;
    const char* shown;
    const char* saidHas;   // in the said form
    const char* heard;     // in espeak-ng's phonemes of it
    const char* notHeard;  // never in them
  };
  const Case cases[] = {
      // The number on the button, digit by digit, not "one hundred and twenty-three".
      {"game4.page3", "A number? Tap 123!", R"(<say-as interpret-as="characters">123</say-as>)",
       "w,0n_|t,u:_|Tr'i:", "hVndr@d"},
      {"game4.page2", "A letter? Tap ABC!", R"(<say-as interpret-as="characters">ABC</say-as>)",
       "b,i:", nullptr},
      // A letter alone is the letter; "A" starting a sentence's word stays the article.
      {"game9.page1", "Now tap B!", R"(<say-as interpret-as="characters">B</say-as>)", "b'i:", nullptr},
      {"game9.page1", "Tap A.", R"(<say-as interpret-as="characters">A</say-as>)", "'eI", nullptr},
      {"game8.page1", "A rival walks in with a sum", "A rival walks in with a sum", "a# r'aIv@L", "'eI"},
      {"game8.page1", "I can", "I can", "aI k'an", "_|"},
      // A title, alone or in a sentence, as the table says it, never as English spelling would.
      {"game8.title", "Radiridir", "[[r'adIrId,i@]]", "r'adIrId,i@", "r'eI"},
      {"game7.page1", "Play Vuviro Varu now", "Play [[vu:v'i:roU v'A:ru:]] now", "vu:v'i:roU", "vju:"},
      // Line breaks, typographic apostrophes and markup characters.
      {"game10.page3", "Don\u2019t\ntap & go", "Don't tap &amp; go", "d'oUnt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string said = forms.said(c.key, c.shown);
    EXPECT_NE(said.find(c.saidHas), std::string::npos) << said;
    const std::string heard = phonemes(said);
    EXPECT_NE(heard.find(c.heard), std::string::npos) << heard;
    // A null `notHeard` means the case has no sound to rule out.
    if (c.notHeard) {
      EXPECT_EQ(heard.find(c.notHeard), std::string::npos) << heard;
    }
  }
  // A rule holds for its keys only.
  EXPECT_EQ(forms.said("game11.page4", "Tap 123!"), "Tap 123!");
}

// The first two tables have too few and too many fields, and the third has a pattern whose group
// is not closed. Comment and blank lines count towards the line number, so the message matches
// what an editor shows.
TEST(VoiceTexts, ASpokenFormTableWithABadLineIsRefusedNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"# fine\n*\tA\n", "line 2"},
      {"*\tA\tB\tC\n", "line 1"},
      {"\n*\t/(unclosed/\tx\n", "line 2: bad pattern"},
  };
  for (const auto& [text, why] : cases) {
    std::string got;
    EXPECT_FALSE(SpokenForms::parse(text, &got)) << text;
    EXPECT_NE(got.find(why), std::string::npos) << got;
  }
  // Two kinds of rule: a shown word for the keys of one game, and a pattern between slashes for
  // all keys. In the sample, "123" alone is replaced but "x123y" is not, while "xy" matches the
  // pattern and becomes "z" plus its group "y".
  const auto ok = SpokenForms::parse("game4.*\t123\tone two three\n*\t/x(y)/\tz$1\n");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->said("game4.page3", "tap 123, x123y and xy"), "tap one two three, x123y and zy")
      << "shown words match whole; patterns with their groups";
  // The dot belongs to the key pattern, so a game number that merely starts with 4 does not match.
  EXPECT_EQ(ok->said("game40.page1", "123"), "123") << "\"game4.*\" is not game40";
}

TEST(VoiceTexts, ThePageCaptionIsItsNamedCaptionElseItsTextOfMostWords) {
  platform::art::ArtLibrary art;
  // One frame for each case. In the first, the nested text wins with four words over a sum. In the
  // second, the named caption wins though it is shorter. The third and fourth pass over longer
  // texts in a button and in an input field. The last has only numbers and gives no caption.
  art.loadString(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:bl="urn:brightleaf:art">
    <g bl:symbol="Pages">
      <g bl:frame="" bl:action="stop"><text>1</text><text>3 + 4 = ?</text><g><text>A rival walks in</text></g></g>
      <g bl:frame=""><text>Tap the big button now</text><text bl:name="caption_txt">Tap it</text></g>
      <g bl:frame=""><g bl:name="go_btn"><text>Press this button to go on</text></g><text>Go on</text></g>
      <g bl:frame=""><text bl:name="f_txt" bl:type="input">Type your name here please</text><text>Your name</text></g>
      <g bl:frame=""><text>7</text><text>+10</text></g>
    </g></svg>)",
                 "pages.svg");
  const std::vector<std::string> expected = {"A rival walks in", "Tap it", "Go on", "Your name", ""};
  auto clip = art.create("Pages");
  // Fatal, because the loop uses the frame number minus 1 as an index into `expected`.
  ASSERT_EQ(clip->totalFrames(), static_cast<int>(expected.size()));
  for (int p = 1; p <= clip->totalFrames(); ++p) {
    // The caption is read from the frame the clip is on, so the clip must be moved before each
    // call.
    clip->gotoAndStop(p);
    EXPECT_EQ(VoiceData::caption(*clip), expected[static_cast<std::size_t>(p - 1)]) << "page " << p;
  }
}

// These counts set the time limits for each recording in the bank tests, so a change in counting
// moves those limits as well. A line break separates words, and a typographic apostrophe does not
// split one.
TEST(VoiceTexts, WordsAreCountedAsTheyAreSaid) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},
      {"What is your name?", 4},
      {"Drag the letters to make\na word.", 7},
      {"don\u2019t tap", 2},
      {"3 + 4 = ?", 2},
      {"A number? Tap 123!", 7},  // one hundred and twenty-three
      {"+40", 2},
      {"Radiridir", 2},     // nine letters: as long to say as two short words
      {"Redodedarado", 2},  // twelve
      {"Vuzeva Dezi", 2},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(VoiceData::spokenWords(text), words) << text;
}

// Another language's bank: its texts from a compiled catalogue (here a small fixture), said by
// that language's voice; a text the catalogue leaves untranslated (no entry, an empty or a
// fuzzy one) is not spoken, and the titles keep the English table's pronunciation.
TEST(VoiceBank, ALanguagesBankSpeaksItsCatalogueAndLeavesTheRestToEnglish) {
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_fr_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  // Covers the ways an entry can stand: translated over two joined strings, the same as the
  // English, marked fuzzy, and empty. There is no entry at all for the title of game9. By default
  // msgfmt leaves fuzzy entries out of the compiled catalogue.
  std::ofstream(tmp / "fr.po")
      << "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\n"
         "#: art\nmsgid \"What is your name?\"\nmsgstr \"Comment tu \"\n\"t'appelles ?\"\n\n"
         "msgid \"Radiridir\"\nmsgstr \"Radiridir\"\n\n"
         "#, fuzzy\nmsgid \"Pick your animal\"\nmsgstr \"Choisis ton animal\"\n\n"
         "msgid \"A rival walks in with a sum\"\nmsgstr \"\"\n\n"
         "msgid \"Games that make you think!\"\nmsgstr \"Des jeux pour réfléchir !\"\n";
  // A recording of the French start prompt in the language's own folder replaces its voice.
  fs::create_directories(tmp / "recorded");
  PcmData human;
  human.sampleRate = 22050;
  human.channels = 1;
  for (int i = 0; i < 22050; ++i)
    human.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 220 / 22050)));
  {
    auto bytes = platform::audio::encodeWav(human);
    std::ofstream(tmp / "recorded" / "prompt.start.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string compile =
      "msgfmt -o '" + (tmp / "fr.mo").string() + "' '" + (tmp / "fr.po").string() + "'";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  // `--spoken` gives the French table and `--titles` the English one, so that titles keep one
  // pronunciation across languages. Six keys are asked for, and three have a usable translation.
  const std::string cmd =
      "'" + kTool + "' --art '" + kAssets + "/art' --settings '" + kAssets +
      "/voice/voice-fr.txt' --spoken '" + kAssets + "/voice/spoken-fr.txt' --titles '" + kAssets +
      "/voice/spoken.txt' --catalogue '" + (tmp / "fr.mo").string() + "' --recorded '" +
      (tmp / "recorded").string() + "' --out '" + (tmp / "out").string() +
      "' --keys prompt.name,prompt.avatar,prompt.start,game8.title,game8.page1,game9.title "
      ">/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto manifest = readManifest((tmp / "out").string());
  EXPECT_EQ(manifest.size(), 3u);
  ASSERT_TRUE(manifest.count("prompt.start"));
  EXPECT_EQ(manifest.at("prompt.start").source, "recorded");
  EXPECT_EQ(manifest.at("prompt.start").text, "Des jeux pour réfléchir !");
  ASSERT_TRUE(manifest.count("prompt.name"));
  EXPECT_EQ(manifest.at("prompt.name").text, "Comment tu t'appelles ?");
  ASSERT_TRUE(manifest.count("game8.title"));
  EXPECT_NE(manifest.at("game8.title").said.find("[[r'adIrId,i@]]"), std::string::npos)
      << "the title said as in English: " << manifest.at("game8.title").said;
  // An untranslated key must leave neither a row nor a sound file.
  for (const char* left : {"prompt.avatar", "game8.page1", "game9.title"}) {
    EXPECT_FALSE(manifest.count(left)) << left << " is left to the English recording";
    EXPECT_FALSE(fs::exists(tmp / "out" / (std::string(left) + ".wav"))) << left;
  }
  auto spoken = platform::audio::readWavFile((tmp / "out" / "prompt.name.wav").string());
  ASSERT_TRUE(spoken);
  EXPECT_GT(spoken->seconds(), 0.8);
  fs::remove_all(tmp);
}

// At run time the player's language picks the bank: its recording where it has one, the
// English one for a key it lacks; the sound player keeps each language's apart.
TEST(VoiceBank, TheLanguagePicksTheBankAndAMissingKeyFallsBackToEnglish) {
  // Language, voice folder, sound backend and log output are shared by the whole process, so the
  // end of the test puts back the backend, the language and the log output for the tests that
  // follow.
  platform::headless::HeadlessRuntime rt(platform::headless::HeadlessOptions{});
  platform::log::setStderr(false);
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_pick_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "fr");
  // Writes a constant signal, as its content does not matter here: the recordings are told apart
  // by length alone. 2.0 s becomes 44100 samples.
  const auto write = [](const fs::path& path, double seconds) {
    PcmData pcm;
    pcm.sampleRate = 22050;
    pcm.channels = 1;
    pcm.samples.assign(static_cast<std::size_t>(seconds * 22050), 1000);
    const auto bytes = platform::audio::encodeWav(pcm);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(tmp / "game8.instructions.wav", 1.0);
  write(tmp / "game8.title.wav", 0.5);
  write(tmp / "fr" / "game8.instructions.wav", 2.0);
  // The bank's manifest says what it holds: a recording it does not list is not taken.
  write(tmp / "fr" / "game8.title.wav", 3.0);
  std::ofstream(tmp / "fr" / "manifest.txt")
      << "# key\tsource\ttext\tsaid\ngame8.instructions\tespeak-ng\tx\tx\n";
  VoiceData::setVoiceDir(tmp.string());
  struct Case {
    const char* language;
    const char* key;
    double seconds;  // which recording: English 1.0 / 0.5, French 2.0
  } cases[] = {
      {"fr", "game8.instructions", 2.0},  // the French recording
      {"fr", "game8.title", 0.5},         // not in the French manifest: the English one
      {"en", "game8.instructions", 1.0},
      {"de", "game8.instructions", 1.0},  // no German bank at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.key);
    platform::i18n::setLanguage(c.language);
    const auto sound = VoiceData::create(c.key);
    ASSERT_TRUE(sound);
    // The lengths differ by at least half a second, so a tolerance of 0.01 s cannot confuse one
    // recording with another.
    EXPECT_NEAR(sound->seconds(), c.seconds, 0.01);
  }
  // The sound player keeps what it loaded per language: a sibling playing in another
  // language hears that language's recording, not the one kept from before.
  auto recorder = std::make_shared<platform::audio::RecordingBackend>();
  platform::audio::setBackend(recorder);
  VoiceData::installResolver();
  auto& sounds = cobalt::utils::Sounds::sharedInstance();
  // The order of the cases matters: the same instructions key is played in French, then English,
  // then German. A player that kept sounds by key alone would still give the French 2.0 s at the
  // English case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("player ") + c.language + " " + c.key);
    platform::i18n::setLanguage(c.language);
    sounds.playVoice(c.key);
    ASSERT_FALSE(recorder->started().empty());
    // The recorder gathers every sound started, so the last entry is the one just played.
    EXPECT_NEAR(recorder->started().back().duration, c.seconds, 0.01);
    sounds.stopVoice();
  }
  platform::audio::setBackend(nullptr);
  platform::i18n::setLanguage("en");
  fs::remove_all(tmp);
  platform::log::setStderr(true);
}

}  // namespace
