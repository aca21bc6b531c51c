#include <gtest/gtest.h>

#include "platform/sdl/Input.hpp"
#include "platform/sdl/SdlDevice.hpp"
#include "platform_sdl/WindowEvent.hpp"

namespace platform::sdl {
namespace {

TEST(TouchIds, FingersGetDistinctIdsWhileDown) {
  TouchIds ids;
  EXPECT_EQ(ids.down(1, 0), 0);
  EXPECT_EQ(ids.down(1, 1), 1);
  // The same finger number on another touch device must not share an id.
  const std::int32_t other = ids.down(2, 0);
  EXPECT_NE(other, 0);
  EXPECT_NE(other, 1);
  EXPECT_EQ(ids.find(1, 1), 1);
  EXPECT_EQ(ids.up(1, 0), 0);
  EXPECT_EQ(ids.active(), 2u);
  // An id too large for 32 bits, or the mouse's id, is replaced by the lowest free one.
  EXPECT_EQ(ids.down(3, 1LL << 40), 0);
  EXPECT_NE(ids.down(4, display::kMouseInputId), display::kMouseInputId);
  EXPECT_GE(ids.down(5, -7), 0);
}

TEST(Keys, NamedKeysOnly) {
  EXPECT_EQ(keyFor(SDLK_AC_BACK), display::Key::Back);
  EXPECT_EQ(keyFor(SDLK_BACKSPACE), display::Key::Backspace);
  EXPECT_EQ(keyFor(SDLK_RETURN), display::Key::Enter);
  EXPECT_FALSE(keyFor(SDLK_a).has_value());
}

TEST(Activity, OneChangePerTransition) {
  Activity a;
  using C = Activity::Change;
  EXPECT_EQ(a.set(true), C::Activated);
  // A minimise reports focus lost, hidden and minimised: one deactivation.
  int deactivations = 0, activations = 0;
  for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED,
                   SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    const auto front = Activity::frontFor(windowEvent(ev));
    ASSERT_TRUE(front.has_value());
    const C c = a.set(*front);
    deactivations += c == C::Deactivated;
    activations += c == C::Activated;
  }
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(activations, 1);
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_EQ(Activity::frontFor(bg), false);
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  EXPECT_EQ(Activity::frontFor(bg), true);
  EXPECT_FALSE(Activity::frontFor(windowEvent(SDL_WINDOWEVENT_MOVED)).has_value());
}

TEST(FramePacer, KeepsTheRateWithoutDriftAndRestartsAfterAStall) {
  FramePacer p;
  p.setRate(30);
  p.frameRun(0);
  EXPECT_NEAR(p.waitMs(0), 33.33, 0.01);
  // A frame that runs a little late does not push the later ones back.
  p.frameRun(35);
  EXPECT_NEAR(p.nextDueMs(), 66.67, 0.01);
  p.frameRun(66.5);  // a little early
  EXPECT_NEAR(p.nextDueMs(), 100, 0.01);
  // After a stall the schedule starts again rather than running late frames back to back.
  p.frameRun(500);
  EXPECT_NEAR(p.nextDueMs(), 533.33, 0.01);
  p.setRate(60);
  p.frameRun(533.33);
  EXPECT_NEAR(p.nextDueMs(), 550, 0.01);
  p.setRate(0);  // refused
  EXPECT_NEAR(p.period(), 16.67, 0.01);
}

TEST(FramePacer, FollowsPresentsWithVsync) {
  FramePacer p;
  p.setRate(60);
  p.setVsync(true);
  p.frameRun(0);
  p.presented(5);  // the present waited for the refresh at 5 ms
  EXPECT_NEAR(p.nextDueMs(), 5 + 16.67 - 2, 0.01);
  FramePacer plain;
  plain.setRate(60);
  plain.frameRun(0);
  plain.presented(5);
  EXPECT_NEAR(plain.nextDueMs(), 16.67, 0.01);
}

TEST(Urls, OnlyWebAndMailAddressesOpen) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.org/promo", true}, {"HTTP://example.org", true}, {"mailto:kids@example.org", true},
      {"file:///etc/passwd", false},       {"https://", false},          {"", false},
      {"javascript:alert(1)", false},      {"https://a b", false},       {"-https://x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(SdlDevice, KeepAwakeHoldsOnlyInFrontAndRatesAreChecked) {
  SdlDevice d(false);
  d.setKeepAwake(true);
  EXPECT_FALSE(d.screenSaverHeld());
  d.setFront(true);
  EXPECT_TRUE(d.screenSaverHeld());
  d.setFront(false);
  EXPECT_FALSE(d.screenSaverHeld());
  double told = 0;
  d.onFrameRate = [&](double fps) { told = fps; };
  d.setFrameRate(60);
  EXPECT_EQ(told, 60);
  d.setFrameRate(-1);
  d.setFrameRate(1e9);
  EXPECT_EQ(d.frameRate(), 60);
  std::string opened;
  d.openUrlFn = [&](const std::string& u) {
    opened = u;
    return true;
  };
  d.openUrl("file:///x");
  EXPECT_EQ(opened, "");
  d.openUrl("https://example.org");
  EXPECT_EQ(opened, "https://example.org");
}

}  // namespace
}  // namespace platform::sdl
