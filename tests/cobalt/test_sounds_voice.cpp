// The voice: one recording at a time on its own channel, effects lowered while it
// speaks and raised again when it ends or stops, and the effects switch over it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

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

// 1000 samples on one channel at 1000 per second last exactly one second, the length that the
// run() times in the tests are built around.
SoundPtr oneSecond(const std::string& name) {
  PcmData pcm;
  pcm.sampleRate = 1000;
  pcm.channels = 1;
  pcm.samples.assign(1000, 1000);
  return std::make_shared<Sound>(name, pcm);
}

class Voice : public ::testing::Test {
 protected:
  // Gives each test a new player on a backend that records instead of playing. Effect names all
  // resolve to a sound, while voice keys resolve only if they are in the voices set. The counter
  // rises on every lookup, failed ones included, so it shows when the player asks again.
  void SetUp() override {
    platform::log::setStderr(false);
    platform::log::clearRecent();
    platform::audio::setBackend(backend);
    Sounds::resetSharedInstance();
    Sounds::resolveNames([](const std::string& name) { return oneSecond(name); });
    Sounds::resolveVoices([this](const std::string& key) -> SoundPtr {
      ++voiceLoads;
      return voices.count(key) ? oneSecond(key) : nullptr;
    });
  }
  void TearDown() override {
    // The player is discarded while its backend is still installed, and the backend is removed
    // after it.
    Sounds::resetSharedInstance();
    platform::audio::setBackend(nullptr);
    platform::log::setStderr(true);
  }
  Sounds& sounds() { return Sounds::sharedInstance(); }
  // Lets `seconds` of sound run, then one frame.
  void run(double seconds) {
    // Sound time moves first, so the frame that follows finds a recording that has just run out.
    // Advancing the backend alone would not let the player react, as it watches for the end in its
    // frame work.
    backend->advance(seconds);
    platformCtx.ticker().tick(0);
  }
  // Gives -1 when nothing plays on the channel. No expected volume is negative, so a silent
  // channel fails the comparison.
  double volumeOf(const std::string& channel) const {
    for (const PlayRecord& r : backend->playing())
      if (r.channel == channel) return r.volume;
    return -1;
  }

  // Declared before the scope that makes it current, so it is constructed first and destroyed
  // last.
  platform::Platform platformCtx;
  platform::ScopedPlatform scoped{platformCtx};
  std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
  std::set<std::string> voices = {"game8.page1", "game8.page2"};
  int voiceLoads = 0;
};

TEST_F(Voice, SpeaksOnItsOwnChannelOneAtATimeAndLoadsEachKeyOnce) {
  ASSERT_TRUE(sounds().playVoice("game8.page1"));
  ASSERT_TRUE(sounds().playVoice("game8.page2"));
  ASSERT_TRUE(sounds().playVoice("game8.page1"));
  const auto started = backend->started();
  ASSERT_EQ(started.size(), 3u);
  for (const PlayRecord& r : started) EXPECT_EQ(r.channel, Sounds::VOICE_CHANNEL);
  EXPECT_EQ(started[2].name, "game8.page1");
  EXPECT_EQ(backend->playing().size(), 1u) << "a new recording cuts the one speaking";
  // Three calls but two keys: the second request for page1 uses the recording already held.
  EXPECT_EQ(voiceLoads, 2) << "recordings are kept once loaded";
  EXPECT_TRUE(sounds().voiceSpeaking());
  EXPECT_EQ(sounds().voiceKey(), "game8.page1");
  // A voice never takes an effect's channel, nor an effect the voice's.
  sounds().play("game8.page1");
  // The effect just started has the same name as the key being spoken, so a mix-up between the two
  // by name would show here.
  EXPECT_TRUE(sounds().voiceSpeaking());
}

TEST_F(Voice, AKeyWithoutARecordingSpeaksNothingAndSaysSo) {
  EXPECT_EQ(sounds().playVoice("game99.page1"), nullptr);
  EXPECT_FALSE(sounds().voiceSpeaking());
  // Lowering the effects for a voice that never starts would leave them quiet with no end to raise
  // them again.
  EXPECT_FALSE(sounds().ducked());
  bool logged = false;
  for (const auto& l : platform::log::recent()) logged |= l.text.find("game99.page1") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Voice, EffectsAreLoweredWhileItSpeaksAndComeBackWhenItEndsOrStops) {
  sounds().playSound("a", std::string("loop"), 0.8, true);
  // No channel is given here; the sound is found below under its own name, which serves as its
  // channel.
  sounds().play("b", 0.5);
  sounds().playVoice("game8.page1");
  EXPECT_TRUE(sounds().ducked());
  EXPECT_NEAR(volumeOf("loop"), 0.8 * Sounds::DUCK_VOLUME, 1e-9);
  EXPECT_NEAR(volumeOf("b"), 0.5 * Sounds::DUCK_VOLUME, 1e-9);
  EXPECT_NEAR(volumeOf(Sounds::VOICE_CHANNEL), 1.0, 1e-9) << "the voice itself is not lowered";
  // Effects started or faded while it speaks keep their own volume under the lowering.
  sounds().playSound("other", std::string("late"), 0.6, true);
  EXPECT_NEAR(volumeOf("late"), 0.6 * Sounds::DUCK_VOLUME, 1e-9);
  // This changes the sound's own volume and not the lowered one. When the voice ends the loop
  // therefore comes back at 0.4, not at the 0.8 it started with.
  sounds().setVolume("loop", 0.4);
  EXPECT_NEAR(volumeOf("loop"), 0.4 * Sounds::DUCK_VOLUME, 1e-9);

  run(0.5);
  EXPECT_TRUE(sounds().ducked()) << "still speaking";
  // 0.5 + 0.6 = 1.1 seconds, past the one-second recording. Sound "b" has ended by now as well, so
  // just the two looping channels are checked afterwards.
  run(0.6);  // the recording has ended
  EXPECT_FALSE(sounds().voiceSpeaking());
  EXPECT_FALSE(sounds().ducked());
  EXPECT_NEAR(volumeOf("loop"), 0.4, 1e-9);
  EXPECT_NEAR(volumeOf("late"), 0.6, 1e-9);

  sounds().playVoice("game8.page2");
  EXPECT_NEAR(volumeOf("loop"), 0.4 * Sounds::DUCK_VOLUME, 1e-9);
  sounds().stopVoice();
  EXPECT_FALSE(sounds().voiceSpeaking());
  // No time passes between the stop and this check, so the volume is raised by stopVoice() itself
  // and not by a later frame.
  EXPECT_NEAR(volumeOf("loop"), 0.4, 1e-9) << "stopping raises the effects at once";
}

TEST_F(Voice, TheEffectsSwitchAndPausingSilenceIt) {
  struct Case {
    const char* what;
    void (*cut)(Sounds&);
    void (*restore)(Sounds&);
  };
  // Each row pairs a way to silence the player with the call that undoes it, and both must be
  // undone before the next row. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  const Case cases[] = {
      {"sound switched off", [](Sounds& s) { s.setSoundEnabled(false); },
       [](Sounds& s) { s.setSoundEnabled(true); }},
      {"all sound off", [](Sounds& s) { s.setEnabled(false); }, [](Sounds& s) { s.setEnabled(true); }},
      {"app paused", [](Sounds& s) { s.pauseSounds(true); }, [](Sounds& s) { s.pauseSounds(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sounds().playVoice("game8.page1");
    ASSERT_TRUE(sounds().voiceSpeaking());
    c.cut(sounds());
    EXPECT_FALSE(sounds().voiceSpeaking());
    EXPECT_FALSE(sounds().ducked());
    // The refusal applies when the cut leaves the effects disabled, so the player is asked for its
    // state instead of listing the cases here.
    if (!sounds().soundsEnabled()) {
      EXPECT_EQ(sounds().playVoice("game8.page1"), nullptr) << "no voice while effects are off";
    }
    c.restore(sounds());
    EXPECT_FALSE(sounds().voiceSpeaking()) << "a cut voice is not resumed";
    EXPECT_NE(sounds().playVoice("game8.page2"), nullptr) << "it speaks again when asked";
    sounds().stopVoice();
  }
}

TEST_F(Voice, ASetOfKeysIsSpokenOneAfterAnotherUntilCutOrStopped) {
  voices.insert("game8.title");
  auto startedNames = [this] {
    std::vector<std::string> out;
    for (const PlayRecord& r : backend->started()) out.push_back(r.name);
    return out;
  };
  // A key without a recording is passed over, at the start and in the middle.
  ASSERT_TRUE(sounds().playVoices({"game99.title", "game8.title", "game99.rules", "game8.page1"}));
  EXPECT_EQ(sounds().voiceKey(), "game8.title");
  run(0.5);
  EXPECT_EQ(startedNames(), (std::vector<std::string>{"game8.title"})) << "the next waits for its end";
  run(0.6);
  EXPECT_EQ(startedNames(), (std::vector<std::string>{"game8.title", "game8.page1"}));
  EXPECT_TRUE(sounds().ducked()) << "effects stay lowered over the whole set";
  run(1.1);
  EXPECT_FALSE(sounds().voiceSpeaking());
  EXPECT_FALSE(sounds().ducked());

  struct Case {
    const char* what;
    void (*cut)(Sounds&);
    std::vector<std::string> heard;  // what started after the cut, once the set has had time
  };
  const Case cases[] = {
      {"stopped", [](Sounds& s) { s.stopVoice(); }, {}},
      {"another set", [](Sounds& s) { s.playVoices({"game8.page2"}); }, {"game8.page2"}},
      {"one key", [](Sounds& s) { s.playVoice("game8.page2"); }, {"game8.page2"}},
      {"sound switched off", [](Sounds& s) { s.setSoundEnabled(false); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sounds().setSoundEnabled(true);
    sounds().playVoices({"game8.title", "game8.page1", "game8.page2"});
    // Counted after the set has begun, so its title is left out and whatever follows is due to the
    // cut or to keys that were still waiting.
    const std::size_t before = backend->started().size();
    c.cut(sounds());
    // Sound is on again before time runs on; a key left waiting would then be free to speak and
    // would be caught.
    sounds().setSoundEnabled(true);
    // Each run outlasts one recording and ends in one frame, in which a next key could start.
    // Three of them give a surviving set time to reach its end.
    run(1.1);
    run(1.1);
    run(1.1);
    std::vector<std::string> after;
    for (std::size_t i = before; i < backend->started().size(); ++i)
      after.push_back(backend->started()[i].name);
    EXPECT_EQ(after, c.heard) << "the keys still waiting are dropped";
  }
}

TEST_F(Voice, APlayerDiscardedWhileSpeakingLeavesNoFrameWorkBehind) {
  sounds().playVoice("game8.page1");
  Sounds::resetSharedInstance();
  run(2);  // the watcher of the old player must not touch it
  // An empty ticker shows that the discarded player took its frame callback with it, even though
  // its recording had not ended.
  EXPECT_EQ(platformCtx.ticker().size(), 0u);
}

}  // namespace
