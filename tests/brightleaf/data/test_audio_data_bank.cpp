// Checks over the sound bank rendered at build time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "brightleaf/data/AudioData.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/Wav.hpp"

namespace {

using brightleaf::data::AudioData;
using platform::audio::PcmData;

double db(double x) {
  return 20.0 * std::log10(std::max(x, 1e-12));
}

struct Stats {
  double rmsDb, peakDb;
};

Stats stats(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0, peak = 0;
  for (std::size_t i = from; i < to; ++i) {
    double v = s[i] / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::abs(v));
  }
  return {db(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)))), db(peak)};
}

bool isLoop(const std::string& name) {
  return name.ends_with("_LOOP") || name.ends_with("_loop");
}

// Zero crossings per second over a stretch: a rough pitch measure for tonal sounds.
double crossingRate(const PcmData& pcm, double from, double to) {
  auto a = static_cast<std::size_t>(from * pcm.sampleRate), b = static_cast<std::size_t>(to * pcm.sampleRate);
  int n = 0;
  for (std::size_t i = a + 1; i < b && i < pcm.samples.size(); ++i)
    if ((pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0)) ++n;
  return n / (to - from);
}

class SoundBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const auto& [name, asset] : AudioData::classes()) {
      std::string why;
      auto pcm = platform::audio::readWavFile(platform::audio::soundAssetPath(asset.name), &why);
      if (pcm) {
        bank.emplace(name, std::move(*pcm));
      } else {
        problems.push_back(name + ": " + why);
      }
    }
  }
  static inline std::map<std::string, PcmData> bank;
  static inline std::vector<std::string> problems;
};

TEST_F(SoundBank, EveryFileIsAValidAudibleWavWithHeadroom) {
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  ASSERT_EQ(bank.size(), 155u);
  for (const auto& [name, pcm] : bank) {
    EXPECT_GT(pcm.frames(), 0u) << name;
    Stats st = stats(pcm.samples);
    EXPECT_GT(st.rmsDb, -40.0) << name;
    EXPECT_LE(st.peakDb, -1.0) << name;
    if (!isLoop(name)) {
      EXPECT_LE(pcm.seconds(), 3.0) << name;
    }
  }
}

TEST_F(SoundBank, LoopsJoinTheirEndToTheirStartWithoutAClick) {
  int loops = 0;
  for (const auto& [name, pcm] : bank) {
    if (!isLoop(name)) continue;
    ++loops;
    const auto& s = pcm.samples;
    ASSERT_GT(s.size(), 1024u) << name;
    // Compare the step across the seam with the sample-to-sample steps around it.
    double sum = 0;
    int n = 0;
    for (std::size_t i = 1; i < 256; ++i, n += 2) {
      sum += std::pow(s[i] - s[i - 1], 2);
      sum += std::pow(s[s.size() - i] - s[s.size() - i - 1], 2);
    }
    double localStep = std::sqrt(sum / n);
    double seam = std::abs(s.front() - s.back());
    EXPECT_LE(seam, 4.0 * localStep + 64.0) << name;
  }
  EXPECT_EQ(loops, 14);
}

TEST_F(SoundBank, AllRecordingsAreDistinct) {
  std::set<std::vector<std::int16_t>> seen;
  for (const auto& [name, pcm] : bank)
    EXPECT_TRUE(seen.insert(pcm.samples).second) << name << " duplicates another";
}

TEST_F(SoundBank, SoundsFitTheirNames) {
  for (const auto& [name, pcm] : bank) {
    if (name.find("Click") != std::string::npos || name.find("Button_") != std::string::npos) {
      EXPECT_LE(pcm.seconds(), 0.1) << name << ": clicks are short";
      EXPECT_LE(stats(pcm.samples).peakDb, -10.0) << name << ": clicks are soft";
    }
  }
  // Fails fall: the pitch at the end is lower than at the start.
  for (const char* name :
       {"KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt3", "KT_PackYourBag_SFX_FailSound1",
        "KT_PackYourBag_SFX_FailSound3", "KT_ScienceLab_SFX_IncorrectSelectionOpt1"}) {
    const PcmData& pcm = bank.at(name);
    double d = pcm.seconds();
    EXPECT_LT(crossingRate(pcm, d * 0.5, d * 0.7), crossingRate(pcm, 0.01, d * 0.2)) << name;
  }
  // Award harps rise.
  for (const char* name : {"KT_UI_SFX_PersonalBest_AwardHarpGold", "KT_UI_SFX_PersonalBest_AwardHarpSilver",
                           "KT_UI_SFX_PersonalBest_AwardHarpBronce"}) {
    const PcmData& pcm = bank.at(name);
    EXPECT_GT(crossingRate(pcm, 0.3, 0.4), crossingRate(pcm, 0.0, 0.05)) << name;
  }
  // The explosion is a noise burst: loud at once, then dying away, with a busy waveform.
  const PcmData& boom = bank.at("KT_ShortFuse_SFX_ExplosionOpt1");
  EXPECT_GT(stats(boom.samples, 0, 2205).rmsDb, stats(boom.samples, boom.samples.size() - 4410).rmsDb + 20);
  // The giggle is high.
  const PcmData& laugh = bank.at("SillyHighPitchedLaugh");
  EXPECT_GT(crossingRate(laugh, 0.1, 0.8), 1500.0);
}

}  // namespace
