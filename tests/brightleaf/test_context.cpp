#include <gtest/gtest.h>

#include <memory>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/AppVersion.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/services/analytics/SocialNetworkClient.hpp"

namespace brightleaf {
namespace {

// Whatever one run sets up (the root, settings, installed hooks) is gone for the next one:
// each runtime is a fresh app context and nothing of the app lives outside it.
TEST(AppContext, ARunLeavesNothingForTheNext) {
  const std::string defaultVoiceDir = [] {
    platform::headless::HeadlessRuntime rt;
    return data::VoiceData::voiceDir();
  }();
  int voiceLookups = 0;
  {
    platform::headless::HeadlessRuntime rt;
    auto app = createApp();
    ASSERT_EQ(BrightleafApp::instance(), app.get());
    data::VoiceData::setVoiceDir("/elsewhere");
    setAppVersionOverride("9.9.9");
    cobalt::utils::Sounds::resolveVoices([&voiceLookups](const std::string&) {
      ++voiceLookups;
      return cobalt::utils::Sounds::SoundPtr();
    });
    platform::services::setSocialNetworkPlatform({[] { return true; }, nullptr});
    cobalt::utils::Sounds::sharedInstance().playVoice("anything");
    ASSERT_EQ(voiceLookups, 1);
  }
  platform::headless::HeadlessRuntime rt;
  EXPECT_EQ(BrightleafApp::instance(), nullptr);
  EXPECT_EQ(data::VoiceData::voiceDir(), defaultVoiceDir);
  EXPECT_NE(appVersion(), "9.9.9");
  EXPECT_FALSE(platform::services::socialNetworkPlatform().isSupported());
  cobalt::utils::Sounds::sharedInstance().playVoice("anything");
  EXPECT_EQ(voiceLookups, 1);
}

}  // namespace
}  // namespace brightleaf
