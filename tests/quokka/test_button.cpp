/*
 * Drives buttons with simulated fingers and a mouse, and checks the frame their clip shows, the
 * handlers that run and the sounds they ask for. Pointer calls go straight into the headless stage
 * and take effect at once, so results are checked without running a frame. The sound player and
 * the sound names are static and shared by all buttons, so the fixture installs a recorder before
 * each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiFixture.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/log/Log.hpp"
#include "quokka/ui/Button.hpp"

namespace {

using namespace quokka::test;
using platform::display::kMouseInputId;
using quokka::ui::Button;
using quokka::ui::ButtonFrames;
using quokka::ui::Callback;

struct ButtonTest : ::testing::Test {
  platform::headless::HeadlessRuntime rt{{.dpi = kDpi}};
  std::vector<std::string> sounds;
  // Refers to the stage of rt, so it must be declared after rt.
  Pointer finger{rt.stage(), 1, true};

  void SetUp() override {
    Button::setDownSound("down");
    Button::setUpSound("up");
    Button::soundPlayer() = [this](const std::string& name) { sounds.push_back(name); };
  }
  void TearDown() override {
    // The recorder captures the fixture, so it must be gone before the fixture is destroyed.
    Button::soundPlayer() = nullptr;
    Button::setDownSound("");
    Button::setUpSound("");
  }
  // With the default area of 100 by 50 the clip covers x 20 to 120 and y 20 to 70. A press at (40,
  // 40) hits it and one at (400, 400) misses.
  std::shared_ptr<Clip> place(std::shared_ptr<Clip> clip, double x = 20, double y = 20) {
    clip->setPosition(x, y);
    rt.stage().addChild(clip);
    return clip;
  }
};

TEST_F(ButtonTest, PressSlideOffAndReleaseOutsideCancelsQuietly) {
  auto clip = place(makeClip(3));
  Button button(clip);
  int ups = 0;
  button.onUp = [&] { ++ups; };
  finger.down(40, 40);
  EXPECT_EQ(clip->currentFrame(), 2);
  finger.move(400, 400);
  // The button looks released while the finger is away, though the press is not over until the
  // finger lifts.
  EXPECT_EQ(clip->currentFrame(), 1);
  finger.up(400, 400);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"down"}));
  EXPECT_FALSE(button.holdsAnyInput());
  // Still a working button afterwards.
  finger.down(40, 40);
  finger.up(40, 40);
  EXPECT_EQ(ups, 1);
}

TEST_F(ButtonTest, SlidingBackOnShowsDownAndReleaseFires) {
  auto clip = place(makeClip(3));
  Button button(clip);
  int ups = 0;
  button.onUp = [&] { ++ups; };
  finger.down(40, 40);
  finger.move(400, 400);
  EXPECT_EQ(clip->currentFrame(), 1);
  // The press is still tracked outside the clip, so coming back needs no new press.
  finger.move(50, 45);
  EXPECT_EQ(clip->currentFrame(), 2);
  finger.up(50, 45);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(sounds, (std::vector<std::string>{"down", "up"}));
}

// The finger takes the button first. The mouse press at the same place adds no second onDown, and
// its release neither fires onUp nor lifts the frame while the finger still holds.
TEST_F(ButtonTest, AFingerReportedAsTouchAndAsMouseFiresOnce) {
  auto clip = place(makeClip(3));
  Button button(clip);
  int downs = 0, ups = 0;
  button.onDown = [&] { ++downs; };
  button.onUp = [&] { ++ups; };
  Pointer mouse{rt.stage(), kMouseInputId, false};
  finger.down(40, 40);
  mouse.down(40, 40);
  EXPECT_EQ(downs, 1);
  mouse.up(40, 40);
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(clip->currentFrame(), 2);
  finger.up(40, 40);
  EXPECT_EQ(ups, 1);
}

TEST_F(ButtonTest, FramesComeFromLabelsOrFallBackToNumbers) {
  struct Case {
    const char* what;
    int frames;
    std::vector<FrameLabel> labels;
    int up, down, disabled;
  };
  // Labels match in any letter case. Without labels, up, down and disabled are frames 1, 2 and 3,
  // or 1 where the clip is too short. With only up and down labelled among five frames, disabled
  // is 1, neither 3 nor the labelled up frame.
  const Case cases[] = {
      {"one frame", 1, {}, 1, 1, 1},
      {"three unlabelled frames", 3, {}, 1, 2, 3},
      {"two unlabelled frames", 2, {}, 1, 2, 1},
      {"capital up and down, no disabled", 5, {{"UP", 3}, {"Down", 4}}, 3, 4, 1},
      {"all three labels", 6, {{"up", 4}, {"down", 5}, {"disabled", 6}}, 4, 5, 6},
  };
  for (const Case& c : cases) {
    auto clip = place(makeClip(c.frames, c.labels));
    Button button(clip);
    EXPECT_EQ(button.upFrame(), c.up) << c.what;
    EXPECT_EQ(button.downFrame(), c.down) << c.what;
    EXPECT_EQ(button.disabledFrame(), c.disabled) << c.what;
    button.setEnabled(false);
    EXPECT_EQ(clip->currentFrame(), c.disabled) << c.what;
    rt.stage().removeChild(clip);
  }
}

TEST_F(ButtonTest, NewButtonStaysOnItsFrameAndADisabledOneIgnoresPresses) {
  auto clip = place(makeClip(3));
  clip->gotoAndStop(3);
  Button button(clip);
  // Building a button does not touch the frame shown; enabling it again later does, and goes to
  // the up frame.
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_FALSE(clip->mouseChildren());
  button.setEnabled(false);
  int downs = 0;
  button.onDown = [&] { ++downs; };
  finger.down(40, 40);
  finger.up(40, 40);
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_TRUE(sounds.empty());
  button.setEnabled(true);
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(ButtonTest, DisablingWhileHeldShowsTheDisabledFrame) {
  auto clip = place(makeClip(3));
  Button button(clip);
  finger.down(40, 40);
  button.setEnabled(false);
  EXPECT_EQ(clip->currentFrame(), 3);
  // Disabling also lets go of the finger, so the press is over before the finger lifts.
  EXPECT_FALSE(button.holdsAnyInput());
}

TEST_F(ButtonTest, SetFramesKeepsTheStateShown) {
  const std::vector<FrameLabel> labels = {{"on_up", 1}, {"on_down", 2}, {"off_up", 3}, {"off_down", 4}};
  auto clip = place(makeClip(4, labels));
  Button button(clip, ButtonFrames{"on_up", "on_down", "on_up"});
  EXPECT_EQ(button.downFrame(), 2);
  finger.down(40, 40);
  EXPECT_EQ(clip->currentFrame(), 2);
  // The finger is still down, so the new down frame, 4, appears at once, and the release then goes
  // to the new up frame, 3.
  button.setFrames({"off_up", "off_down", "off_up"});
  EXPECT_EQ(clip->currentFrame(), 4);
  finger.up(40, 40);
  EXPECT_EQ(clip->currentFrame(), 3);
  // Numbers set frames directly; an unknown label leaves its frame alone.
  button.setFrames({1, "nothing", 0});
  EXPECT_EQ(button.upFrame(), 1);
  EXPECT_EQ(button.downFrame(), 4);
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(ButtonTest, AutoSetStatesOffLeavesTheFramesToTheOwner) {
  auto clip = place(makeClip(3));
  Button button(clip);
  button.autoSetStates = false;
  finger.down(40, 40);
  EXPECT_EQ(clip->currentFrame(), 1);
  finger.up(40, 40);
}

TEST_F(ButtonTest, PlayDefaultSoundOffSilencesBothSounds) {
  auto clip = place(makeClip(3));
  Button button(clip);
  button.setPlayDefaultSound(false);
  finger.down(40, 40);
  finger.up(40, 40);
  EXPECT_TRUE(sounds.empty());
}

TEST_F(ButtonTest, WithoutAnOverrideTheSoundsGoToTheSoundPlayer) {
  using cobalt::utils::Sounds;
  Sounds::resetSharedInstance();
  std::vector<std::string> asked;
  // The resolver notes each name and supplies no sound, so the test sees the requests without
  // playing audio. It refers to a local list and must not be called once the test has ended.
  Sounds::resolveNames([&](const std::string& name) {
    asked.push_back(name);
    return Sounds::SoundPtr{};
  });
  Button::soundPlayer() = nullptr;
  auto clip = place(makeClip(3));
  Button button(clip);
  platform::log::setStderr(false);
  finger.down(40, 40);
  finger.up(40, 40);
  platform::log::setStderr(true);
  EXPECT_EQ(asked, (std::vector<std::string>{"down", "up"}));
  Sounds::resetSharedInstance();
}

// onUp destroys the button while the button is still calling it, so nothing after that call may
// touch the button. The bound value 5 reaches the handler as its argument.
TEST_F(ButtonTest, AHandlerMayDestroyItsButton) {
  auto clip = place(makeClip(3));
  auto button = std::make_unique<Button>(clip);
  std::vector<int> got;
  button->onUp = Callback::bind(
      [&](int item) {
        got.push_back(item);
        button.reset();
      },
      5);
  finger.down(40, 40);
  finger.up(40, 40);
  EXPECT_EQ(button, nullptr);
  EXPECT_EQ(got, (std::vector<int>{5}));
  // The clip is still on the stage, so these presses show that the destroyed button no longer
  // listens to it.
  finger.down(40, 40);
  finger.up(40, 40);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(ButtonTest, DestroyLeavesTheClipDisabledAndSilent) {
  auto clip = place(makeClip(3));
  Button button(clip);
  int calls = 0;
  button.onDown = [&] { ++calls; };
  // The destructor still runs at the end of the test, so it has to cope with a button that was
  // already destroyed this way.
  button.destroy();
  EXPECT_EQ(clip->currentFrame(), 3);
  finger.down(40, 40);
  EXPECT_EQ(calls, 0);
}

}  // namespace
