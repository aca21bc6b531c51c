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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/Wav.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::data::UserData;
using brightleaf::data::VoiceData;
using brightleaf::data::VoiceLine;
using platform::audio::PcmData;

// Compares the voice files the build made with the texts that the current art and game tables
// yield, then runs the voice tool itself on small inputs. The first test needs the generated
// folder to be filled already; the two tool tests need the built tool and write to temporary
// folders, leaving the bank alone. The last two tests check how a page caption is chosen and how
// words are counted, which the pace limits of the first test rest on.
const std::string kBank = std::string(BL_BINARY_DIR) + "/generated/voice";
const std::string kTool = std::string(BL_BINARY_DIR) + "/tools/voice/bl_voice";
const std::string kAssets = BL_ASSET_DIR;

struct Entry {
  std::string source, text;
};

// Turns a backslash and n back into a line break and another escaped character into itself. A lone
// backslash at the end has nothing after it and is kept.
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

// Reads lines of key, tab, source, tab, text. A missing file gives an empty map, not an error, so
// callers check the size first. When a key comes twice the later line wins.
std::map<std::string, Entry> readManifest(const std::string& dir) {
  std::map<std::string, Entry> out;
  std::ifstream in(dir + "/manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // With no tab in the line, a + 1 wraps to 0, so the second search is still valid and finds
    // nothing either.
    const auto a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    out[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), unescaped(line.substr(b + 1))};
  }
  return out;
}

// The floor of 1e-12 makes silence -240 dB instead of minus infinity.
double db(double x) {
  return 20.0 * std::log10(std::max(x, 1e-12));
}

struct Level {
  double rmsDb, peakDb;
};
// Levels are relative to full scale: a sample of 16384 is 0.5, about -6 dB. An empty recording
// divides by 1 rather than 0 and gives -240 dB twice.
Level levelOf(const PcmData& pcm) {
  double sum = 0, peak = 0;
  for (std::int16_t s : pcm.samples) {
    const double v = s / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::abs(v));
  }
  return {db(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, pcm.samples.size())))), db(peak)};
}

std::vector<VoiceLine> currentLines() {
  platform::art::ArtLibrary art;
  art.loadDirectory(kAssets + "/art");
  return VoiceData::lines(art);
}

// Checks both ways, from the texts to the files and from the manifest back to the texts, so a
// left-over recording fails too. A missing entry or unreadable file stops the test there; a wrong
// text, level or pace is noted and the loop goes on.
TEST(VoiceBank, EveryTextShownHasAValidAudibleRecordingOfPlausibleLength) {
  const auto lines = currentLines();
  const auto manifest = readManifest(kBank);
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << kBank;
  std::printf("%-22s %-9s %6s %6s %6s %5s %8s\n", "key", "source", "secs", "words", "s/word", "rms", "peak");
  std::set<std::string> keys;
  for (const VoiceLine& l : lines) {
    SCOPED_TRACE(l.key);
    EXPECT_TRUE(keys.insert(l.key).second) << "keys are unique";
    auto it = manifest.find(l.key);
    ASSERT_NE(it, manifest.end()) << "no recording";
    EXPECT_EQ(it->second.text, l.text) << "the recording says what the screen shows";
    std::string why;
    auto pcm = platform::audio::readWavFile(kBank + "/" + l.key + ".wav", &why);
    ASSERT_TRUE(pcm) << why;
    EXPECT_EQ(pcm->channels, 1);
    const int words = VoiceData::spokenWords(l.text);
    ASSERT_GT(words, 0);
    const double perWord = pcm->seconds() / words;
    const Level lv = levelOf(*pcm);
    std::printf("%-22s %-9s %6.2f %6d %6.2f %5.1f %8.2f\n", l.key.c_str(), it->second.source.c_str(),
                pcm->seconds(), words, perWord, lv.rmsDb, lv.peakDb);
    EXPECT_GT(lv.rmsDb, -40.0) << "audible";
    EXPECT_LE(lv.peakDb, -1.0) << "headroom";
    // For the four words of "What is your name?" the limits allow 1.0 to 3.2 seconds.
    EXPECT_GE(perWord, 0.25) << "too fast for its " << words << " words";
    EXPECT_LE(perWord, 0.8) << "too slow for its " << words << " words";
  }
  for (const auto& [key, e] : manifest) EXPECT_TRUE(keys.count(key)) << key << " is no longer shown";
}

TEST(VoiceBank, CoversEveryGameTitleInstructionsAndPageAndThePrompts) {
  const auto lines = currentLines();
  std::map<std::string, std::string> byKey;
  for (const VoiceLine& l : lines) byKey[l.key] = l.text;
  platform::art::ArtLibrary art;
  art.loadDirectory(kAssets + "/art");
  for (const auto& g : UserData::defaultGameTable()) {
    SCOPED_TRACE(g.id);
    const auto* t = UserData::gameText(g.id);
    ASSERT_NE(t, nullptr);
    // For a missing key operator[] adds an empty text, which then shows up as a mismatch.
    EXPECT_EQ(byKey[VoiceData::titleKey(g.id)], t->title);
    EXPECT_EQ(byKey[VoiceData::instructionsKey(g.id)], t->instructions);
    const auto tl =
        art.timeline(brightleaf::clipcontrollers::InstructionsScreenController::animationSymbol(g.number));
    ASSERT_TRUE(tl);
    for (int p = 1; p <= tl->totalFrames(); ++p) EXPECT_TRUE(byKey.count(VoiceData::pageKey(g.id, p))) << p;
  }
  // Written out by hand, so a changed text shows here even when the tables above still agree with
  // each other.
  EXPECT_EQ(byKey["game8.page1"], "A rival walks in with a sum");
  EXPECT_EQ(byKey[VoiceData::PROMPT_NAME], "What is your name?");
  EXPECT_EQ(byKey[VoiceData::PROMPT_AVATAR], "Pick your animal");
  EXPECT_EQ(byKey[VoiceData::PROMPT_START], "Games that make you think!");
}

TEST(VoiceBank, ARecordedVoiceInAssetsTakesThePlaceOfTheSpokenOne) {
  // The process id keeps simultaneous runs apart; clearing first removes what an earlier run with
  // the same id left.
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_rec_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "recorded");
  PcmData human;
  human.sampleRate = 44100;
  human.channels = 1;
  for (int i = 0; i < 44100 * 6 / 10; ++i)
    human.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 220 / 44100)));
  {
    auto bytes = platform::audio::encodeWav(human);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(tmp / "recorded" / "game8.title.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // One key has a file in the recorded folder and the other has none, so a single run shows both
  // sources.
  const std::string cmd = "'" + kTool + "' --art '" + kAssets + "/art' --settings '" + kAssets +
                          "/voice/voice.txt' --recorded '" + (tmp / "recorded").string() + "' --out '" +
                          (tmp / "out").string() + "' --keys game8.title,game8.page1 >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto manifest = readManifest((tmp / "out").string());
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_EQ(manifest.at("game8.title").source, "recorded");
  EXPECT_EQ(manifest.at("game8.title").text, "Radiridir");
  EXPECT_EQ(manifest.at("game8.page1").source, "espeak-ng");
  auto taken = platform::audio::readWavFile((tmp / "out" / "game8.title.wav").string());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->sampleRate, human.sampleRate);
  EXPECT_EQ(taken->samples, human.samples) << "the recorded voice is used as it is";
  auto spoken = platform::audio::readWavFile((tmp / "out" / "game8.page1.wav").string());
  ASSERT_TRUE(spoken);
  EXPECT_GT(spoken->seconds(), 1.0);
  fs::remove_all(tmp);
}

TEST(VoiceBank, ABrokenRecordingFailsTheBuildNamingIt) {
  const fs::path tmp = fs::temp_directory_path() / ("bl_voice_bad_" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp / "recorded");
  std::ofstream(tmp / "recorded" / "prompt.name.wav") << "not a wave file";
  // Standard error goes to a file because the exit code alone would not show that the message
  // names the recording.
  const std::string cmd = "'" + kTool + "' --art '" + kAssets + "/art' --settings '" + kAssets +
                          "/voice/voice.txt' --recorded '" + (tmp / "recorded").string() + "' --out '" +
                          (tmp / "out").string() + "' --keys prompt.name 2>'" + (tmp / "err.txt").string() +
                          "'";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream err(tmp / "err.txt");
  const std::string text((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(text.find("prompt.name.wav"), std::string::npos) << text;
  fs::remove_all(tmp);
}

TEST(VoiceTexts, ThePageCaptionIsItsNamedCaptionElseItsTextOfMostWords) {
  platform::art::ArtLibrary art;
  // Page 1 finds the longest text inside a nested group. On page 2 the named caption wins with two
  // words against five. Pages 3 and 4 pass over longer texts, one inside a button and one in an
  // input field. Page 5 has bare numbers and so no caption.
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
  ASSERT_EQ(clip->totalFrames(), static_cast<int>(expected.size()));
  for (int p = 1; p <= clip->totalFrames(); ++p) {
    clip->gotoAndStop(p);
    EXPECT_EQ(VoiceData::caption(*clip), expected[static_cast<std::size_t>(p - 1)]) << "page " << p;
  }
}

// A line break parts words, a curly apostrophe does not. Signs standing apart add nothing, so "3 +
// 4 = ?" is 2, while "+40" counts its sign and is 2 as well. In "A number? Tap 123!" the number
// adds four to the three written words.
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

}  // namespace
