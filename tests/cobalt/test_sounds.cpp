/*
 * Drives the shared sound player through a backend that records starts in place of real output,
 * and checks which handles play, on which channel and how loud. The fixture gives each test a
 * fresh player, a resolver with a fixed set of names and a count of lookups per name. A test makes
 * calls on the player, moves time on by hand through the backend, then compares the returned
 * handles with the backend's records. The player, the backend and the resolver are process-wide
 * state, so setup and teardown have to put all of them back between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace {

using cobalt::utils::Sounds;
using platform::audio::PcmData;
using platform::audio::PlayRecord;
using platform::audio::RecordingBackend;
using platform::audio::Sound;
using platform::audio::SoundPtr;

// Length in seconds is frames / 1000, because the rate is fixed at 1000 and there is one channel:
// 500 frames last 0.5 s, 10 frames 0.01 s.
PcmData tone(std::size_t frames) {
  PcmData pcm;
  pcm.sampleRate = 1000;
  pcm.channels = 1;
  pcm.samples.assign(frames, 1000);
  return pcm;
}

// A fresh player over a recording backend, with a resolver that knows a few names.
class SoundsTest : public ::testing::Test {
 protected:
  // The resolver must go in after the reset, because a reset also drops the resolver; the last
  // test in the file depends on that.
  void SetUp() override {
    platform::log::setStderr(false);
    platform::log::clearRecent();
    platform::audio::setBackend(backend);
    Sounds::resetSharedInstance();
    Sounds::resolveNames([this](const std::string& name) -> SoundPtr {
      // Counted before the name is checked, so failed lookups show up in the count as well.
      ++resolves[name];
      if (!known.count(name)) return nullptr;
      return std::make_shared<Sound>(name, tone(500));  // half a second
    });
  }
  // The reset comes first: it discards the resolver, which captures this fixture and would
  // otherwise outlive it.
  void TearDown() override {
    Sounds::resetSharedInstance();
    platform::audio::setBackend(nullptr);
    platform::log::setStderr(true);
  }

  Sounds& sounds() { return Sounds::sharedInstance(); }
  // The full history in order of starting, including sounds that have since ended or been cut;
  // playing() holds only what sounds now.
  std::vector<PlayRecord> started() const { return backend->started(); }
  std::vector<PlayRecord> playing() const { return backend->playing(); }

  platform::Platform platformCtx;
  // Declared after platformCtx because it takes a reference to it: members are built in this order
  // and destroyed in reverse.
  platform::ScopedPlatform scoped{platformCtx};
  std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
  // Names used for failure cases, such as "missing", must stay out of this set.
  std::set<std::string> known = {"a", "b", "music", "other", "Bag1", "Bag2", "Bag3"};
  // Reading an absent name through [] yields 0, so a test can assert that a name was never looked
  // up.
  std::map<std::string, int> resolves;
};

// play(name) uses the name itself as the channel, so a second play of "a" lands on the first one's
// channel and replaces it, while "b" gets a channel of its own.
TEST_F(SoundsTest, PlayingANameAgainCutsTheEarlierInstance) {
  auto first = sounds().play("a");
  auto second = sounds().play("a", 0.3);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->playing());
  EXPECT_TRUE(second->playing());
  EXPECT_EQ(sounds().channel("a"), second);
  ASSERT_EQ(playing().size(), 1u);
  EXPECT_DOUBLE_EQ(playing()[0].volume, 0.3);
  EXPECT_EQ(resolves["a"], 1) << "the second play must reuse the cached sound";

  // Different names overlap freely.
  sounds().play("b");
  EXPECT_EQ(playing().size(), 2u);
}

TEST_F(SoundsTest, PlaySoundRecordsChannelVolumeAndRepeat) {
  auto h = sounds().playSound("a", "clock", 0.5, true);
  ASSERT_TRUE(h);
  ASSERT_EQ(started().size(), 1u);
  EXPECT_EQ(started()[0].name, "a");
  EXPECT_EQ(started()[0].channel, "clock");
  EXPECT_DOUBLE_EQ(started()[0].volume, 0.5);
  EXPECT_EQ(started()[0].repeat, platform::audio::kRepeatForever);
  // Ten seconds is twenty times the length of the half-second tone.
  backend->advance(10);
  EXPECT_TRUE(h->playing()) << "a repeating sound outlasts its length";

  sounds().setVolume("clock", 0.2);
  // Setting the volume of an unused channel must be a harmless no-op, and so must the second
  // clearChannel below.
  sounds().setVolume("nothing here", 0.9);
  EXPECT_DOUBLE_EQ(h->volume(), 0.2);

  sounds().clearChannel("clock");
  sounds().clearChannel("clock");
  EXPECT_FALSE(h->playing());
  EXPECT_EQ(sounds().channel("clock"), nullptr);

  auto once = sounds().play("b");
  // Just past the 0.5 s length, so this one-shot has ended by itself and was not cut.
  backend->advance(0.6);
  EXPECT_FALSE(once->playing());
  EXPECT_EQ(sounds().channel("b"), once) << "a finished sound keeps its channel entry";
}

TEST_F(SoundsTest, ABusyChannelIsSilencedEvenWhileEffectsAreDisabled) {
  auto h = sounds().playSound(std::string("a"), "ch");
  sounds().setSoundEnabled(false);
  EXPECT_FALSE(h->playing());
  EXPECT_EQ(sounds().playSound(std::string("b"), "ch"), nullptr);
  EXPECT_EQ(sounds().play("a"), nullptr);
  EXPECT_EQ(started().size(), 1u) << "nothing starts while effects are off";
  // The switch is tested before the name is looked up, so the count for "b" stays at 0.
  EXPECT_EQ(resolves["b"], 0) << "a disabled play does not even resolve";
}

TEST_F(SoundsTest, SwitchingEffectsOffKeepsMusicButSwitchingAllOffStopsBoth) {
  auto music = sounds().setBackgroundMusic(std::string("music"), 0.7);
  auto fx = sounds().play("a");
  ASSERT_TRUE(music && fx);

  sounds().setSoundEnabled(false);
  EXPECT_FALSE(fx->playing());
  EXPECT_TRUE(music->playing());
  EXPECT_TRUE(sounds().musicEnabled());

  sounds().setSoundEnabled(true);
  auto fx2 = sounds().play("a");
  sounds().setEnabled(false);
  EXPECT_FALSE(fx2->playing());
  EXPECT_FALSE(music->playing());
  EXPECT_EQ(sounds().backgroundMusicChannel(), nullptr);
  // Only the running handle is dropped; the source is remembered, and that is what lets
  // setEnabled(true) start the music again.
  EXPECT_EQ(sounds().backgroundSound(), Sounds::SoundSource(std::string("music")));
  EXPECT_FALSE(sounds().soundsEnabled());
  EXPECT_FALSE(sounds().musicEnabled());

  // Back on: the music restarts at the default volume, the effect does not.
  sounds().setEnabled(true);
  // Exactly one record proves that fx2 did not come back with the music. The 0.7 given at the
  // start is lost too: the restart uses 0.5.
  ASSERT_EQ(playing().size(), 1u);
  EXPECT_EQ(playing()[0].name, "music");
  EXPECT_DOUBLE_EQ(playing()[0].volume, 0.5);
}

TEST_F(SoundsTest, PauseAndResumeRestartTheMusicFromTheStartAtHalfVolume) {
  auto music = sounds().setBackgroundMusic(std::string("music"), 0.9);
  sounds().setMusicVolume(0.8);
  auto fx = sounds().playSound(std::string("a"), "tick", 1.0, true);
  backend->advance(3);

  sounds().pauseSounds(true);
  EXPECT_FALSE(music->playing());
  EXPECT_FALSE(fx->playing());
  EXPECT_TRUE(playing().empty());
  EXPECT_TRUE(sounds().soundsEnabled()) << "pausing leaves the switches alone";

  sounds().pauseSounds(false);
  auto resumed = sounds().backgroundMusicChannel();
  ASSERT_TRUE(resumed);
  // Resuming creates a new playback, so a handle kept from before the pause stays dead and callers
  // must fetch the current one.
  EXPECT_NE(resumed, music);
  ASSERT_EQ(playing().size(), 1u) << "cut effects stay silent";
  EXPECT_EQ(playing()[0].name, "music");
  EXPECT_DOUBLE_EQ(playing()[0].position, 0.0);
  EXPECT_DOUBLE_EQ(playing()[0].volume, 0.5);
  EXPECT_EQ(playing()[0].repeat, platform::audio::kRepeatForever);
  // The stored volume falls back to 0.5 as well, not just that of the new handle; the earlier 0.9
  // and 0.8 are both gone.
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicVolume(), 0.5);
}

TEST_F(SoundsTest, MusicVolumeChangesOnlyWhileMusicRuns) {
  // With no music running the call is ignored, so the stored volume stays at its default of 0.5.
  sounds().setMusicVolume(0.9);
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicVolume(), 0.5);

  auto music = sounds().setBackgroundMusic(std::string("music"), 0.6);
  sounds().setMusicVolume(0.3);
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicVolume(), 0.3);
  EXPECT_DOUBLE_EQ(music->volume(), 0.3);

  // Music off and on again restarts it at the stored volume.
  sounds().setMusicEnabled(false);
  EXPECT_FALSE(music->playing());
  sounds().setMusicVolume(0.95);
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicVolume(), 0.3);
  // Unlike a pause or setEnabled, this switch keeps the stored volume. The 0.95 was ignored
  // because the music was off, so it restarts at 0.3.
  sounds().setMusicEnabled(true);
  ASSERT_TRUE(sounds().backgroundMusicChannel());
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicChannel()->volume(), 0.3);
}

TEST_F(SoundsTest, SettingTheSameMusicAgainChangesNothing) {
  auto music = sounds().setBackgroundMusic(std::string("music"), 0.4);
  // Asking for the current music returns the running handle and ignores the new volume: it stays
  // at 0.4, not 1.0.
  EXPECT_EQ(sounds().setBackgroundMusic(std::string("music"), 1.0), music);
  EXPECT_TRUE(music->playing());
  EXPECT_DOUBLE_EQ(music->volume(), 0.4);
  EXPECT_DOUBLE_EQ(sounds().backgroundMusicVolume(), 0.4);
  EXPECT_EQ(started().size(), 1u);

  // The same sound object counts as the same music too.
  auto track = std::make_shared<Sound>("track", tone(100));
  auto h = sounds().setBackgroundMusic(track);
  EXPECT_FALSE(music->playing());
  EXPECT_EQ(sounds().setBackgroundMusic(track, 0.1), h);

  // None stops and forgets.
  EXPECT_EQ(sounds().setBackgroundMusic(std::monostate{}), nullptr);
  EXPECT_FALSE(h->playing());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sounds().backgroundSound()));
  // Resuming would restart any remembered music, so silence here shows that the source was really
  // forgotten.
  sounds().pauseSounds(false);
  EXPECT_TRUE(playing().empty());
}

TEST_F(SoundsTest, MusicSetWhileDisabledStartsWhenEnabled) {
  sounds().setMusicEnabled(false);
  // The start is refused, yet both source and volume are stored; the 0.2 turns up once music is
  // enabled.
  EXPECT_EQ(sounds().setBackgroundMusic(std::string("music"), 0.2), nullptr);
  EXPECT_TRUE(playing().empty());
  sounds().setMusicEnabled(true);
  ASSERT_EQ(playing().size(), 1u);
  EXPECT_DOUBLE_EQ(playing()[0].volume, 0.2);
}

// Numbering starts at 1, so a count of 1 leaves only "Bag1" whatever the seed, and a count of 0
// leaves nothing to pick.
TEST_F(SoundsTest, PlayAnyOfWithCountOneAlwaysPlaysNumberOne) {
  for (std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
    platformCtx.random().reseed(seed);
    auto h = sounds().playAnyOf("Bag", 1);
    ASSERT_TRUE(h);
    EXPECT_EQ(started().back().name, "Bag1");
    EXPECT_EQ(started().back().channel, "Bag1");
  }
  EXPECT_EQ(sounds().playAnyOf("Bag", 0), nullptr);
}

TEST_F(SoundsTest, RandomPicksFollowThePlatformRandomSource) {
  platformCtx.random().reseed(99);
  // Seeded like the platform's source, so each next() repeats the draw the player has just made.
  // This holds only while every pick uses exactly one draw; an extra one would put the two out of
  // step.
  platform::Random mirror(99);
  const std::vector<std::string> names = {"a", "b", "other"};
  for (int i = 0; i < 20; ++i) {
    sounds().playAny(names);
    // A draw of 0.5 gives index int(1.5) = 1, which is "b"; for the numbered names below it gives
    // 1 + 1, so "Bag2".
    EXPECT_EQ(started().back().name, names[static_cast<std::size_t>(mirror.next() * 3)]);
    sounds().playAnyOf("Bag", 3);
    EXPECT_EQ(started().back().name, "Bag" + std::to_string(1 + static_cast<int>(mirror.next() * 3)));
  }
  EXPECT_EQ(sounds().playAny({}), nullptr);
}

TEST_F(SoundsTest, AnUnresolvableNamePlaysNothingAndIsTriedAgainNextTime) {
  EXPECT_EQ(sounds().play("missing"), nullptr);
  EXPECT_TRUE(platform::log::contains("missing"));
  EXPECT_EQ(sounds().load("missing"), nullptr);
  // A failure is not cached: play and load each went back to the resolver.
  EXPECT_EQ(resolves["missing"], 2);
  EXPECT_TRUE(started().empty());
  EXPECT_TRUE(sounds().play("a")) << "the player goes on working";
}

TEST_F(SoundsTest, LoadCachesAndUnloadForgets) {
  auto s1 = sounds().load("a");
  EXPECT_EQ(sounds().load("a"), s1);
  EXPECT_EQ(resolves["a"], 1);

  auto h = sounds().play("a");
  sounds().unload("a");
  EXPECT_TRUE(h->playing()) << "unload does not stop what plays";
  auto s2 = sounds().load("a");
  EXPECT_NE(s2, s1);
  // One lookup before the unload and one after it; the play in between was served from the cache.
  EXPECT_EQ(resolves["a"], 2);

  // A given sound is cached under the name, unless one is cached already.
  auto own = std::make_shared<Sound>("own", tone(10));
  EXPECT_EQ(sounds().load("custom", own), own);
  EXPECT_EQ(sounds().load("custom"), own);
  // "a" is cached as s2 by now, so the sound passed in is ignored and the cached one returned.
  EXPECT_EQ(sounds().load("a", own), s2);
}

TEST_F(SoundsTest, ASoundObjectPlaysOnTheChannelOfItsName) {
  auto own = std::make_shared<Sound>("own", tone(10));
  auto h = sounds().playSound(own);
  ASSERT_TRUE(h);
  EXPECT_EQ(sounds().channel("own"), h);
  EXPECT_EQ(sounds().playSound(SoundPtr{}), nullptr);
}

TEST_F(SoundsTest, ARefusedStartPlaysNothingAndLeavesThePlayerWorking) {
  // Room for one sound at a time, so the second start is refused by the backend, not by the
  // player.
  auto limited = std::make_shared<RecordingBackend>(1);
  platform::audio::setBackend(limited);
  auto a = sounds().play("a");
  EXPECT_EQ(sounds().play("b"), nullptr);
  EXPECT_EQ(limited->refused(), 1u);
  EXPECT_EQ(sounds().channel("b"), nullptr);
  EXPECT_TRUE(a->playing());

  // Frees the only slot, after which the same call succeeds.
  sounds().clearChannel("a");
  EXPECT_TRUE(sounds().play("b"));
}

TEST_F(SoundsTest, WithoutAResolverNamesAreEmbeddedAssets) {
  Sounds::resetSharedInstance();
  std::string dir = ::testing::TempDir() + "/sounds_no_resolver";
  std::filesystem::create_directories(dir);
  auto wav = platform::audio::encodeWav(tone(50));
  // The temporary stream closes at the end of this statement, so the file is complete before play
  // reads it.
  std::ofstream(dir + "/asset.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  std::string saved = platform::audio::soundDir();
  platform::audio::setSoundDir(dir);
  // Keep these as EXPECT: a failing ASSERT would return here and leave the process-wide sound
  // directory pointing at the temporary one.
  EXPECT_TRUE(sounds().play("asset"));
  EXPECT_EQ(sounds().play("absent"), nullptr);
  EXPECT_TRUE(platform::log::contains("absent"));
  platform::audio::setSoundDir(saved);
}

}  // namespace
