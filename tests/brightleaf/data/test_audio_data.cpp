/*
 * Checks that catalogued sound names lead to playable sounds and that other names fail with a log
 * message. The resolver connects the AudioData catalogue to the shared Sounds object, which caches
 * what it loads and plays through the current backend. A recording backend is installed so that
 * the tests can read which sounds were started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brightleaf/data/AudioData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/log/Log.hpp"

namespace {

using brightleaf::data::AudioData;
using cobalt::utils::Sounds;

class AudioDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::log::setStderr(false);
    platform::log::clearRecent();
    platform::audio::setBackend(backend);
    // Reset here and again in TearDown, so that a sound cached by one test cannot satisfy a lookup
    // in another.
    Sounds::resetSharedInstance();
    AudioData::installResolver();
  }
  void TearDown() override {
    Sounds::resetSharedInstance();
    platform::audio::setBackend(nullptr);
    platform::log::setStderr(true);
  }
  std::shared_ptr<platform::audio::RecordingBackend> backend =
      std::make_shared<platform::audio::RecordingBackend>();
};

TEST_F(AudioDataTest, EveryCataloguedNameResolvesToAPlayableSound) {
  ASSERT_EQ(AudioData::classes().size(), 155u);
  for (const auto& [name, asset] : AudioData::classes()) {
    EXPECT_EQ(asset.name, name);
    auto h = Sounds::sharedInstance().play(name);
    // This has to stop the test, because back() below needs at least one started sound.
    ASSERT_TRUE(h) << name;
    EXPECT_EQ(backend->started().back().name, name);
    EXPECT_GT(backend->started().back().duration, 0.0) << name;
  }
  EXPECT_FALSE(platform::log::contains("cannot"));
}

TEST_F(AudioDataTest, ANameOneCharacterOffDoesNotResolve) {
  // The lookup must be exact. The names cover a missing and an extra letter, a wrong case, a wrong
  // digit, a trailing space, a number past the last BagPack sound (6) and "Bronze", which the
  // catalogue spells "Bronce".
  for (const char* name :
       {"KT_UI_SFX_Button_Opt2PushDow", "KT_UI_SFX_Button_Opt2PushDownn", "kT_UI_SFX_Button_Opt2PushDown",
        "KT_UI_SFX_Button_Opt3PushDown", "SillyHighPitchedLaugh ", "KT_PackYourBag_SFX_BagPack7",
        "KT_UI_SFX_PersonalBest_AwardHarpBronze"}) {
    // Without this, a message from an earlier round could satisfy the check below.
    platform::log::clearRecent();
    EXPECT_EQ(AudioData::create(name), nullptr) << name;
    EXPECT_EQ(Sounds::sharedInstance().play(name), nullptr) << name;
    EXPECT_TRUE(platform::log::contains(name)) << name;
  }
  EXPECT_TRUE(backend->started().empty());
}

TEST_F(AudioDataTest, TheSecondResolveIsTheCachedSound) {
  auto& sounds = Sounds::sharedInstance();
  auto first = sounds.load("KT_UI_SFX_Button_Opt2PushDown");
  ASSERT_TRUE(first);
  // Compares pointers: the second load must return the same object, not an equal one.
  EXPECT_EQ(sounds.load("KT_UI_SFX_Button_Opt2PushDown"), first);
  // The catalogue itself makes a new instance on every call.
  EXPECT_NE(AudioData::create("KT_UI_SFX_Button_Opt2PushDown"), first);
}

TEST_F(AudioDataTest, ACataloguedNameWhoseFileIsMissingFailsLikeAnUnknownName) {
  std::string dir = ::testing::TempDir() + "/empty_bank";
  std::filesystem::create_directories(dir);
  // The sound folder is shared by the whole process, so it must be put back. The checks in between
  // use EXPECT, which lets the test reach that step even when one fails.
  std::string saved = platform::audio::soundDir();
  platform::audio::setSoundDir(dir);
  EXPECT_EQ(AudioData::create("SillyHighPitchedLaugh"), nullptr);
  EXPECT_EQ(Sounds::sharedInstance().play("SillyHighPitchedLaugh"), nullptr);
  EXPECT_TRUE(platform::log::contains("SillyHighPitchedLaugh"));
  platform::audio::setSoundDir(saved);
  EXPECT_TRUE(Sounds::sharedInstance().play("SillyHighPitchedLaugh")) << "a failed name is tried again";
}

TEST(AudioDataSets, EveryMemberOfASoundSetIsCatalogued) {
  for (const auto* set : {&AudioData::GENERAL_FAIL, &AudioData::GENERAL_SUCCESS, &AudioData::FAIL_ALARM,
                          &AudioData::BALL_HIT, &AudioData::JUMP, &AudioData::MEDAL_HARP})
    for (const auto& name : *set) EXPECT_TRUE(AudioData::classes().count(name)) << name;
  for (int k = 1; k <= 6; ++k)
    EXPECT_TRUE(AudioData::classes().count("KT_PackYourBag_SFX_BagPack" + std::to_string(k)));
}

}  // namespace
