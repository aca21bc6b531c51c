// Checks over the sound bank rendered at build time.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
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

// Integrated loudness (EBU R128) in LUFS; a sound shorter than one 400 ms block is
// measured as that block, padded with silence.
double integratedLoudness(const PcmData& pcm) {
  std::vector<double> s(pcm.samples.begin(), pcm.samples.end());
  for (double& v : s) v /= 32768.0;
  s.resize(std::max(s.size(), static_cast<std::size_t>(pcm.sampleRate * 4 / 10)), 0.0);
  ebur128_state* st = ebur128_init(1, static_cast<unsigned long>(pcm.sampleRate), EBUR128_MODE_I);
  if (!st) return -HUGE_VAL;
  ebur128_add_frames_double(st, s.data(), s.size());
  double lufs = -HUGE_VAL;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

// Share of the sound's energy above `hz`, from one FFT over the whole (zero-padded) sound.
double energyShareAbove(const PcmData& pcm, double hz) {
  std::size_t n = 1;
  while (n < pcm.samples.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) a[i] = pcm.samples[i];
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  double high = 0, all = 0;
  for (std::size_t k = 1; k <= n / 2; ++k) {
    double e = std::norm(a[k]);
    all += e;
    if (static_cast<double>(k) * pcm.sampleRate / static_cast<double>(n) >= hz) high += e;
  }
  return all > 0 ? high / all : 0.0;
}

// The roles a sound can have, from quietest to loudest intent.
const std::vector<std::string> kRoles = {"tap",   "ambience", "movement",   "wrong",
                                         "right", "end",      "celebration"};

struct Placement {
  std::string role;
  double target = 0;
};

// Role and loudness target of every rendered sound, as the synthesiser lists them.
std::map<std::string, Placement> readManifest(std::vector<std::string>& problems) {
  std::map<std::string, Placement> out;
  std::ifstream in(platform::audio::soundDir() + "/manifest.txt");
  if (!in) problems.push_back("no manifest.txt in " + platform::audio::soundDir());
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string name, role, loudness;
    ss >> name >> role >> loudness;
    if (!role.starts_with("role=") || !loudness.starts_with("loudness=")) {
      problems.push_back("manifest line: " + line);
      continue;
    }
    out[name] = {role.substr(5), std::stod(loudness.substr(9))};
  }
  return out;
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

TEST_F(SoundBank, EverySoundIsAtItsRolesLoudness) {
  std::vector<std::string> manifestProblems;
  auto placed = readManifest(manifestProblems);
  EXPECT_TRUE(manifestProblems.empty()) << ::testing::PrintToString(manifestProblems);
  ASSERT_EQ(bank.size(), 155u);
  std::map<std::string, std::vector<double>> byRole;
  std::map<std::string, double> targets;
  char header[160];
  std::snprintf(header, sizeof header, "%-62s %-12s %6s %8s %5s %6s\n", "sound", "role", "target", "measured",
                "peak", ">8kHz");
  std::string table = header;
  for (const auto& [name, pcm] : bank) {
    auto it = placed.find(name);
    ASSERT_NE(it, placed.end()) << name << " has no role";
    const auto& [role, target] = it->second;
    EXPECT_NE(std::find(kRoles.begin(), kRoles.end(), role), kRoles.end())
        << name << ": unknown role " << role;
    double lufs = integratedLoudness(pcm);
    EXPECT_NEAR(lufs, target, 1.5) << name << " (" << role << ")";
    // The loudest sounds must not be shrill (mistakes have their own, stricter check below).
    std::string bright = "-";
    if (role == "celebration" || role == "wrong") {
      double share = energyShareAbove(pcm, 8000.0);
      if (role == "celebration") {
        EXPECT_LE(share, 0.05) << name;
      }
      char pct[16];
      std::snprintf(pct, sizeof pct, "%.2f%%", 100.0 * share);
      bright = pct;
    }
    byRole[role].push_back(lufs);
    targets[role] = target;
    char row[160];
    std::snprintf(row, sizeof row, "%-62s %-12s %6.1f %8.1f %5.1f %6s\n", name.c_str(), role.c_str(), target,
                  lufs, stats(pcm.samples).peakDb, bright.c_str());
    table += row;
  }
  table += "\nrole         sounds target   min median   max (LUFS)\n";
  for (const auto& role : kRoles) {
    auto& v = byRole[role];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    char row[120];
    std::snprintf(row, sizeof row, "%-12s %6zu %6.1f %5.1f %6.1f %5.1f\n", role.c_str(), v.size(),
                  targets[role], v.front(), v[v.size() / 2], v.back());
    table += row;
  }
  std::printf("%s", table.c_str());

  // Clicks are the quietest role, celebrations the loudest, mistakes never louder than right answers.
  ASSERT_EQ(targets.size(), kRoles.size());
  for (const auto& [role, target] : targets) {
    EXPECT_LE(targets["tap"], target) << role;
    EXPECT_GE(targets["celebration"], target) << role;
  }
  EXPECT_LE(targets["wrong"], targets["right"]);
  // Every mistake is at least 3 LU quieter than every celebration.
  EXPECT_LE(byRole["wrong"].back(), byRole["celebration"].front() - 3.0);
}

TEST_F(SoundBank, MistakesAreSoftShortAndFalling) {
  std::vector<std::string> manifestProblems;
  int mistakes = 0;
  for (const auto& [name, placement] : readManifest(manifestProblems)) {
    if (placement.role != "wrong") continue;
    ++mistakes;
    const PcmData& pcm = bank.at(name);
    // Soft: almost nothing above 8 kHz (no square-wave buzz, no hiss).
    EXPECT_LE(energyShareAbove(pcm, 8000.0), 0.001) << name;
    EXPECT_LE(pcm.seconds(), 1.2) << name;
    // Falling: the pitch of the second half is lower than at the start.
    double d = pcm.seconds();
    EXPECT_LT(crossingRate(pcm, d * 0.5, d * 0.8), crossingRate(pcm, 0.01, d * 0.2)) << name;
  }
  EXPECT_GT(mistakes, 0);
  // The sets the games play on a wrong answer are mistakes, held to these rules.
  auto placed = readManifest(manifestProblems);
  for (const char* name :
       {"KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt2", "KT_UI_SFX_GeneralFailOpt3",
        "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB", "KT_PackYourBag_SFX_FailAlarmC",
        "KT_PackYourBag_SFX_FailAlarmD", "SillyHighPitchedLaugh"})
    EXPECT_EQ(placed[name].role, "wrong") << name;
}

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
