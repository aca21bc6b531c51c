#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/audio/Wav.hpp"
#include "platform/log/Log.hpp"

namespace {

using namespace platform::audio;

// Fills frames * channels interleaved samples. The step of 397 wraps at 65535, so values stay
// within -32767 to 32767: i = 0 gives -32767 and i = 1 gives -32370. Neighbours differ, so swapped
// or shifted samples show.
PcmData ramp(int channels, std::size_t frames, int rate = 8000) {
  PcmData pcm;
  pcm.sampleRate = rate;
  pcm.channels = channels;
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
    pcm.samples.push_back(static_cast<std::int16_t>(static_cast<int>(i * 397 % 65535) - 32767));
  return pcm;
}

// A WAV image with a raw format chunk, for formats the encoder does not write.
std::vector<std::uint8_t> wavWith(std::uint16_t format, std::uint16_t bits,
                                  const std::vector<std::uint8_t>& data) {
  PcmData pcm = ramp(1, 1);
  auto img = encodeWav(pcm);
  // The header takes 44 bytes; the encoded sample behind it is dropped to make room for data.
  img.resize(44);
  // Bytes 20, 32 and 34 are the low bytes of format tag, block align and bits per sample, which is
  // enough for the values below 256 used here. Bytes 40 to 43 hold the length of the data chunk,
  // which has to match what is appended.
  img[20] = static_cast<std::uint8_t>(format);
  img[34] = static_cast<std::uint8_t>(bits);
  img[32] = static_cast<std::uint8_t>(bits / 8);  // block align
  auto size = static_cast<std::uint32_t>(data.size());
  std::memcpy(&img[40], &size, 4);
  img.insert(img.end(), data.begin(), data.end());
  return img;
}

TEST(Wav, SixteenBitImagesRoundTrip) {
  for (int channels : {1, 2}) {
    PcmData pcm = ramp(channels, 300, 22050);
    auto back = decodeWav(encodeWav(pcm));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, channels);
    EXPECT_EQ(back->sampleRate, 22050);
    EXPECT_EQ(back->samples, pcm.samples);
    EXPECT_EQ(back->frames(), 300u);
  }
}

TEST(Wav, OtherSampleFormatsBecomeSixteenBit) {
  auto eight = decodeWav(wavWith(1, 8, {0, 128, 255}));
  ASSERT_TRUE(eight);
  // 8-bit samples are unsigned with 128 as silence, so v becomes (v - 128) * 256: 0 gives -32768
  // and 255 gives 32512.
  EXPECT_EQ(eight->samples, (std::vector<std::int16_t>{-32768, 0, 127 << 8}));

  float f[] = {1.5f, -0.5f, 0.0f};
  std::vector<std::uint8_t> raw(sizeof f);
  std::memcpy(raw.data(), f, sizeof f);
  auto flt = decodeWav(wavWith(3, 32, raw));
  ASSERT_TRUE(flt);
  // 1.5 lies outside the range of float samples and is clamped to 32767 instead of wrapping round.
  EXPECT_EQ(flt->samples, (std::vector<std::int16_t>{32767, -16384, 0}));
}

TEST(Wav, MalformedImagesAreRejectedWithAReason) {
  auto good = encodeWav(ramp(1, 10));
  auto truncatedData = good;
  // Ten mono samples make 44 + 20 = 64 bytes; cutting at 50 leaves 6 of the 20 bytes the header
  // promises. Cutting at 36 further down removes the data chunk together with its header.
  truncatedData.resize(50);
  auto badMagic = good;
  badMagic[0] = 'X';
  auto noData = good;
  noData.resize(36);
  auto zeroChannels = good;
  zeroChannels[22] = 0;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"bad magic", badMagic},
      {"data chunk runs past the end", truncatedData},
      {"no data chunk", noData},
      {"no channels", zeroChannels},
      {"12-bit samples", wavWith(1, 12, {1, 2, 3})},
      {"64-bit float", wavWith(3, 64, {})},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(decodeWav(c.bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(SoundAssets, AMissingOrInvalidFileOrNameGivesNoSound) {
  platform::log::setStderr(false);
  std::string dir = ::testing::TempDir() + "/audio_assets";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/broken.wav") << "not a wav";
  std::string saved = soundDir();
  setSoundDir(dir);
  EXPECT_EQ(soundAssetPath("x"), dir + "/x.wav");
  for (const char* name : {"absent", "broken", "../broken", "", "a/b"}) {
    // Cleared per name, so the quoted name has to come from this call.
    platform::log::clearRecent();
    EXPECT_EQ(loadSoundAsset(name), nullptr) << name;
    EXPECT_TRUE(platform::log::contains(fmt::format("\"{}\"", name))) << name;
  }
  setSoundDir(saved);
  platform::log::setStderr(true);
}

TEST(SoundAssets, AnInstalledLoaderMakesTheSoundsInsteadOfTheFilesUntilRemoved) {
  platform::log::setStderr(false);
  std::vector<std::string> asked;
  setSoundFileLoader([&asked](const std::string& name, const std::string& path) {
    asked.push_back(path);
    return std::make_shared<Sound>(name, PcmData{});
  });
  // No file is read: the sounds exist although their files do not.
  auto asset = loadSoundAsset("absent");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->name(), "absent");
  EXPECT_NE(loadSoundFile("voice.key", "/nowhere/voice/voice.key.wav"), nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{soundAssetPath("absent"), "/nowhere/voice/voice.key.wav"}));
  // Names that could leave the sound folder are still refused before any loader.
  EXPECT_EQ(loadSoundAsset("../broken"), nullptr);
  EXPECT_EQ(asked.size(), 2u);
  setSoundFileLoader(nullptr);
  EXPECT_EQ(loadSoundAsset("absent"), nullptr);
  platform::log::setStderr(true);
}

TEST(RecordingBackend, KeepsWhatStartedAndEndsSoundsOnlyWhenAdvanced) {
  auto sound = std::make_shared<Sound>("beep", ramp(1, 8000));  // one second
  RecordingBackend rec;
  // The options are the repeats after the first pass, the volume and the channel, so once lasts 1
  // second and twice lasts 2.
  auto once = rec.play(sound, {0, 0.5, "ch1"});
  auto twice = rec.play(sound, {1, 2.0, "ch2"});
  ASSERT_TRUE(once && twice);
  EXPECT_DOUBLE_EQ(twice->volume(), 1.0) << "volumes are clamped";

  rec.advance(1.5);
  EXPECT_FALSE(once->playing());
  EXPECT_TRUE(twice->playing());
  // The total is now exactly 2 seconds, and a sound that just reaches its end counts as ended.
  rec.advance(0.5);
  EXPECT_FALSE(twice->playing());

  auto all = rec.started();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "beep");
  EXPECT_EQ(all[0].channel, "ch1");
  EXPECT_DOUBLE_EQ(all[0].startVolume, 0.5);
  EXPECT_TRUE(all[0].ended);
  EXPECT_FALSE(all[0].stopped);
  EXPECT_EQ(all[1].repeat, 1);
  EXPECT_TRUE(rec.playing().empty());

  once->stop();
  once->setVolume(0.1);
  EXPECT_DOUBLE_EQ(rec.started()[0].volume, 0.5) << "an ended sound takes no more changes";
}

TEST(RecordingBackend, RefusesStartsBeyondItsVoices) {
  auto sound = std::make_shared<Sound>("beep", ramp(1, 10));
  RecordingBackend rec(2);
  auto a = rec.play(sound, {});
  auto b = rec.play(sound, {});
  EXPECT_EQ(rec.play(sound, {}), nullptr);
  EXPECT_EQ(rec.refused(), 1u);
  // Stopping frees the voice at once, without an advance, so the next start fits again.
  a->stop();
  EXPECT_TRUE(rec.play(sound, {}));
  EXPECT_EQ(rec.play(nullptr, {}), nullptr);
  rec.stopAll();
  EXPECT_TRUE(rec.playing().empty());
}

TEST(RecordingBackend, TakingTheRecordHandsOutEachStartOnceAndKeepsOnlyWhatStillPlays) {
  auto sound = std::make_shared<Sound>("beep", ramp(1, 8000));  // one second
  RecordingBackend rec;
  auto shortOne = rec.play(sound, {0, 1.0, "a"});
  auto loop = rec.play(sound, {kRepeatForever, 1.0, "music"});
  rec.advance(1.5);
  auto taken = rec.takeStarted();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].channel, "a");
  EXPECT_EQ(taken[1].channel, "music");
  // The ended sound is forgotten; the loop is kept for stopAll but not handed out again.
  EXPECT_EQ(rec.started().size(), 1u);
  // The loop is still in started(), but it was handed out before, so there is nothing new to take.
  EXPECT_TRUE(rec.takeStarted().empty());
  auto later = rec.play(sound, {0, 1.0, "b"});
  taken = rec.takeStarted();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].channel, "b");
  rec.stopAll();
  EXPECT_FALSE(loop->playing());
  EXPECT_TRUE(rec.playing().empty());
  // Handles of forgotten records still work.
  shortOne->stop();
  EXPECT_FALSE(shortOne->playing());
  // Many reads over a long run keep the record at what is playing.
  for (int i = 0; i < 1000; ++i) {
    rec.play(sound, {});
    rec.advance(2);
    rec.takeStarted();
  }
  EXPECT_TRUE(rec.started().empty());
}

TEST(AudioBackend, SilentUntilOneIsInstalledAndStopsTheOldOneOnSwitch) {
  auto sound = std::make_shared<Sound>("beep", ramp(1, 10));
  auto h = sound->play({});
  ASSERT_TRUE(h) << "the silent backend still hands out handles";
  h->setVolume(0.25);
  EXPECT_DOUBLE_EQ(h->volume(), 0.25);

  auto rec = std::make_shared<RecordingBackend>();
  setBackend(rec);
  auto r = sound->play({0, 1.0, "c"});
  EXPECT_EQ(rec->started().size(), 1u);
  // Passing null goes back to silence, stops what the old backend plays and leaves no recorder
  // behind for later tests.
  setBackend(nullptr);
  EXPECT_FALSE(r->playing());
}

}  // namespace
