// Reading aloud: the instructions overlay's speaker button and pages, the profile
// prompts, and what stops or silences the voice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../games/GameFixture.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "platform/audio/Wav.hpp"
#include "support/InLanguage.hpp"
#include "test_profiles_fixture.hpp"

namespace bltest {
namespace {

using brightleaf::data::VoiceData;
using cobalt::utils::Sounds;
using platform::audio::PlayRecord;

// The recording speaking now on the voice channel ("" for none).
std::string speaking(const platform::audio::RecordingBackend& recorder) {
  // Looks only at what is playing now, so a voice that was started and then stopped gives "".
  for (const PlayRecord& r : recorder.playing())
    if (r.channel == Sounds::VOICE_CHANNEL) return r.name;
  return "";
}
// Counts each voice the recorder has noted as started, even if it has ended since. That catches a
// recording which began and was cut off at once, which speaking() would miss.
std::size_t voicesStarted(const platform::audio::RecordingBackend& recorder) {
  std::size_t n = 0;
  for (const PlayRecord& r : recorder.started()) n += r.channel == Sounds::VOICE_CHANNEL ? 1 : 0;
  return n;
}

class ReadAloud : public GameFixture {
 protected:
  // Lets every recording waiting to be said play to its end; the keys heard, in order.
  std::vector<std::string> listen() {
    std::vector<std::string> heard;
    for (int i = 0; i < 20; ++i) {
      double left = -1;
      for (const PlayRecord& r : recorder->playing())
        if (r.channel == Sounds::VOICE_CHANNEL) {
          heard.push_back(r.name);
          left = r.duration;
        }
      if (left < 0) break;
      recorder->advance(left + 0.01);
      rt->frame();
    }
    return heard;
  }
  platform::display::ClipPtr content() {
    return clipAt(screen()->instructionsController()->clip.get(), "content_mc");
  }
  platform::display::ClipPtr button(const std::string& name) { return clipAt(content().get(), name); }
};

TEST_F(ReadAloud, IsOnByDefaultAndTheSettingIsStored) {
  start();
  EXPECT_TRUE(UserData::instance().getReadAloudEnabled());
  UserData::instance().setReadAloudEnabled(false);
  // Dropping the instance forces the next instance() call to build a new one, so the value read
  // there must come from storage and not from memory.
  UserData::resetInstance();
  EXPECT_FALSE(UserData::instance().getReadAloudEnabled()) << "kept across launches";
  UserData::instance().setReadAloudEnabled(true);
  UserData::resetInstance();
  EXPECT_TRUE(UserData::instance().getReadAloudEnabled());
}

TEST_F(ReadAloud, TheSpeakerButtonIsLargeAndClearOfThePictureAndTheArrows) {
  showGame("game8");
  auto speaker = button("speaker_btn");
  ASSERT_TRUE(speaker);
  EXPECT_TRUE(speaker->visible());
  // Bounds are measured on the stage, where the artwork is scaled. Dividing by the scale gives
  // artwork units, so the minimum of 48 means the same on each screen size.
  const double scale = app->size.scale;
  const auto b = speaker->getBounds(speaker->stage());
  EXPECT_GE(b.width / scale, 48.0);
  EXPECT_GE(b.height / scale, 48.0);
  for (const char* other : {"animation_mc", "next_btn", "prev_btn", "play_btn", "back_btn", "title_txt"}) {
    auto o = content()->childByPath(other);
    ASSERT_TRUE(o) << other;
    const auto ob = o->getBounds(o->stage());
    // Two boxes are apart when one ends before the other begins on either axis. Edges that only
    // touch count as apart: a speaker ending at x 48 beside a button starting at 48 passes.
    const bool apart = b.right() <= ob.x || ob.right() <= b.x || b.bottom() <= ob.y || ob.bottom() <= b.y;
    EXPECT_TRUE(apart) << "the speaker covers " << other;
  }
}

TEST_F(ReadAloud, TheSpeakerButtonPlaysTheShownPageOnTheVoiceChannel) {
  start();
  UserData::instance().setReadAloudEnabled(false);
  showGame("game8");
  EXPECT_EQ(voicesStarted(*recorder), 0u) << "read-aloud off: nothing is read by itself";
  tap(button("speaker_btn"));
  EXPECT_EQ(listen(), (std::vector<std::string>{"game8.title", "game8.instructions", "game8.page1"}))
      << "what the first page shows";
  tap(button("speaker_btn"));
  tap(button("next_btn"));
  EXPECT_EQ(speaking(*recorder), "") << "turning the page stops the voice";
  tap(button("speaker_btn"));
  EXPECT_EQ(recorder->started().back().channel, Sounds::VOICE_CHANNEL);
  EXPECT_EQ(listen(), (std::vector<std::string>{"game8.title", "game8.page2"}))
      << "later pages show the title and their caption";
}

TEST_F(ReadAloud, WithReadAloudOnEveryPageIsReadAsItIsShown) {
  showGame("game8");
  EXPECT_EQ(listen(), (std::vector<std::string>{"game8.title", "game8.instructions", "game8.page1"}))
      << "opening reads the title, the rules and the first caption, one after another";
  showGame("game8");
  EXPECT_EQ(speaking(*recorder), "game8.title");
  tap(button("next_btn"));
  EXPECT_EQ(speaking(*recorder), "game8.page2") << "a turned page stops the set and reads its caption";
  EXPECT_EQ(listen(), (std::vector<std::string>{"game8.page2"}));
  tap(button("prev_btn"));
  tap(button("next_btn"));
  EXPECT_EQ(speaking(*recorder), "game8.page2");
  tap(button("next_btn"));
  EXPECT_EQ(speaking(*recorder), "game8.page3");
  tap(button("prev_btn"));
  EXPECT_EQ(speaking(*recorder), "game8.page2");
  std::size_t voices = 0;
  for (const auto& r : recorder->playing()) voices += r.channel == Sounds::VOICE_CHANNEL ? 1 : 0;
  EXPECT_EQ(voices, 1u) << "one page speaks at a time";
}

// A child playing in French hears the French recordings of the instructions, and the English
// one where the French bank has none (the game's title, which stays as it is).
TEST_F(ReadAloud, InFrenchTheInstructionsAreReadByTheFrenchRecordings) {
  const std::string bank = VoiceData::voiceDir();
  const auto seconds = [](const std::string& path) {
    auto pcm = platform::audio::readWavFile(path);
    return pcm ? pcm->seconds() : -1.0;
  };
  if (seconds(bank + "/fr/game8.instructions.wav") < 0) GTEST_SKIP() << "no French bank in this build";
  std::vector<std::pair<std::string, double>> heard;
  const InLanguage inFrench("fr");
  showGame("game8");
  for (int i = 0; i < 20; ++i) {
    std::optional<PlayRecord> now;
    for (const PlayRecord& r : recorder->playing())
      if (r.channel == Sounds::VOICE_CHANNEL) now = r;
    if (!now) break;
    heard.emplace_back(now->name, now->duration);
    recorder->advance(now->duration + 0.01);
    rt->frame();
  }
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].first, "game8.title");
  EXPECT_NEAR(heard[0].second, seconds(bank + "/game8.title.wav"), 0.001) << "the title as in English";
  for (std::size_t i = 1; i < heard.size(); ++i) {
    SCOPED_TRACE(heard[i].first);
    EXPECT_NEAR(heard[i].second, seconds(bank + "/fr/" + heard[i].first + ".wav"), 0.001) << "the French one";
    EXPECT_GT(std::abs(heard[i].second - seconds(bank + "/" + heard[i].first + ".wav")), 0.01)
        << "not the English";
  }
}

TEST_F(ReadAloud, LeavingTheInstructionsStopsTheVoice) {
  for (const std::string way : {"play", "back home", "closed from the pause menu"}) {
    SCOPED_TRACE(way);
    showGame("game8");
    ASSERT_EQ(speaking(*recorder), "game8.title");
    if (way == "play") {
      tap(button("play_btn"));
    } else if (way == "back home") {
      tap(button("back_btn"));
    } else {
      tap(button("play_btn"));
      screen()->pauseGame();
      screen()->showInstructions();
      EXPECT_EQ(speaking(*recorder), "game8.title") << "reopened: page 1's set is read again";
      tap(button("long_back_btn"));
    }
    EXPECT_EQ(listen(), std::vector<std::string>{}) << "nothing of the set follows";
    EXPECT_FALSE(Sounds::sharedInstance().ducked()) << "the effects are back up";
  }
}

TEST_F(ReadAloud, TheSoundSwitchAndTheSettingSilenceIt) {
  showGame("game8");
  ASSERT_EQ(speaking(*recorder), "game8.title");
  UserData::instance().setReadAloudEnabled(false);
  EXPECT_EQ(speaking(*recorder), "") << "switching read-aloud off stops the voice";
  UserData::instance().setReadAloudEnabled(true);

  tap(button("speaker_btn"));
  ASSERT_EQ(speaking(*recorder), "game8.title");
  UserData::instance().setSoundEnabled(false);
  EXPECT_EQ(speaking(*recorder), "") << "the sound switch silences the voice";
  const auto before = voicesStarted(*recorder);
  tap(button("speaker_btn"));
  tap(button("next_btn"));
  EXPECT_EQ(voicesStarted(*recorder), before) << "no voice while the sound is off";
}

TEST_F(ReadAloud, EffectsAreLoweredWhileItSpeaksAndRestoredAfter) {
  showGame("game8");
  ASSERT_EQ(speaking(*recorder), "game8.title");
  auto& sounds = Sounds::sharedInstance();
  sounds.playSound("KT_ShortFuse_SFX_CounterTicking_LOOP", std::string("tick"), 0.5, true);
  auto volume = [&] {
    for (const auto& r : recorder->playing())
      if (r.channel == "tick") return r.volume;
    return -1.0;
  };
  EXPECT_NEAR(volume(), 0.5 * Sounds::DUCK_VOLUME, 1e-9);
  recorder->advance(0.3);
  rt->frame();
  for (int i = 0; i < 2; ++i) {
    // Between two recordings of the set the effects stay down.
    double left = 0;
    for (const auto& r : recorder->playing())
      if (r.channel == Sounds::VOICE_CHANNEL) left = r.duration;
    ASSERT_GT(left, 0.2);
    recorder->advance(left + 0.01);
    rt->frame();
    EXPECT_NEAR(volume(), 0.5 * Sounds::DUCK_VOLUME, 1e-9) << "still speaking the set";
  }
  listen();
  EXPECT_EQ(speaking(*recorder), "");
  EXPECT_NEAR(volume(), 0.5, 1e-9) << "back up when the last recording has ended";
}

TEST_F(ReadAloud, TappingTheTitleOrTheInstructionsReadsThem) {
  start();
  UserData::instance().setReadAloudEnabled(false);
  showGame("game7");
  rt->frame();
  for (const auto& [field, key] : std::vector<std::pair<std::string, std::string>>{
           {"title_txt", "game7.title"}, {"instructions_txt", "game7.instructions"}}) {
    auto f = content()->childByPath(field);
    ASSERT_TRUE(f);
    const auto b = f->getBounds(f->stage());
    // Press and release go to the stage at the field's centre with the same pointer number, so
    // they make one tap on whatever lies there.
    rt->stage().pointerDown(5, b.x + b.width / 2, b.y + b.height / 2, true);
    rt->stage().pointerUp(5, b.x + b.width / 2, b.y + b.height / 2, true);
    EXPECT_EQ(speaking(*recorder), key) << field;
  }
}

// A game's reading calls, open to the test.
class PromptGame : public TestGame {
 public:
  using Game::readMessage;
  using Game::readPrompt;
  using TestGame::TestGame;
};

TEST_F(ReadAloud, AGameReadsEachPromptTheFirstTimeItShowsInAPlayAndEveryMessage) {
  showGame("game5");
  tap(button("play_btn"));
  auto heard = [this](const std::function<void(PromptGame&)>& say) {
    const std::size_t before = recorder->started().size();
    PromptGame g(screen(), {}, 0);
    say(g);
    std::vector<std::string> out;
    for (std::size_t i = before; i < recorder->started().size(); ++i)
      if (recorder->started()[i].channel == Sounds::VOICE_CHANNEL) out.push_back(recorder->started()[i].name);
    Sounds::sharedInstance().stopVoice();
    return out;
  };
  auto field = [](const std::string& text) {
    auto f = std::make_shared<platform::display::TextField>();
    f->setText(text);
    return f;
  };
  const std::string hint = VoiceData::promptKey("game5", "Make a word!");
  EXPECT_EQ(hint, "game5.say.make_a_word");
  EXPECT_EQ(heard([&](PromptGame& g) {
              auto f = field("Make a word!");
              g.readPrompt(f);
              g.readPrompt(f);
              g.readPrompt(field("3/10"));
              g.readPrompt(nullptr);
            }),
            std::vector<std::string>{hint})
      << "once in a play; a count or nothing is not read";
  EXPECT_EQ(heard([&](PromptGame& g) { g.readPrompt(field("Make a word!")); }),
            std::vector<std::string>{hint})
      << "a new play reads it again";
  EXPECT_EQ(heard([](PromptGame& g) {
              g.readMessage("Try again!");
              g.readMessage("Try again!");
            }),
            (std::vector<std::string>{"game5.say.try_again", "game5.say.try_again"}))
      << "a message every time it shows";
  UserData::instance().setReadAloudEnabled(false);
  EXPECT_EQ(heard([&](PromptGame& g) {
              g.readPrompt(field("Make a word!"));
              g.readMessage("Try again!");
            }),
            std::vector<std::string>{})
      << "read-aloud off";
}

// Built on the screens fixture, since these prompts belong to the start and new-profile screens
// and need no game.
class ReadAloudPrompts : public ScreensTest {};

TEST_F(ReadAloudPrompts, ThePromptsAreReadWhenTheirScreensOpen) {
  start();
  EXPECT_EQ(speaking(*recorder), "") << "the start line waits for the screen to settle";
  rt->advance(0.7);
  EXPECT_EQ(speaking(*recorder), VoiceData::PROMPT_START);
  tap(*screenChild("content_mc/start_btn"));
  rt->advance(0.1);
  EXPECT_EQ(speaking(*recorder), VoiceData::PROMPT_AVATAR) << "the avatar prompt, the start line stopped";
  auto* s = shown<brightleaf::clipcontrollers::NewProfileScreenController>();
  ASSERT_NE(s, nullptr);
  tap(*screenChild("avatars_mc/avatar02_btn"));
  EXPECT_EQ(speaking(*recorder), VoiceData::PROMPT_NAME);
  tap(*screenChild("profiles_btn"));
  EXPECT_EQ(speaking(*recorder), VoiceData::PROMPT_AVATAR) << "back to the avatars: their prompt again";
  // The avatars are showing now, so this second tap on the same button leaves the screen instead
  // of going back a step.
  tap(*screenChild("profiles_btn"));
  rt->advance(0.1);
  EXPECT_EQ(speaking(*recorder), "") << "leaving the screen stops it";
}

TEST_F(ReadAloudPrompts, WithReadAloudOffNoPromptIsRead) {
  // Set before start(), because the start line is due shortly afterwards. The test then walks the
  // same path as the one above and counts starts, so even a voice cut short would fail it.
  UserData::instance().setReadAloudEnabled(false);
  start();
  rt->advance(0.7);
  tap(*screenChild("content_mc/start_btn"));
  rt->advance(0.1);
  tap(*screenChild("avatars_mc/avatar02_btn"));
  EXPECT_EQ(voicesStarted(*recorder), 0u);
}

}  // namespace
}  // namespace bltest
