/*
 * Drives a Clip over a ten-frame Timeline and checks which frame it lands on, which children exist
 * there, whether it still plays and what is logged. The fixture tests share a clip already on a
 * headless stage, while the later tests each build their own runtime so they can alter the
 * timeline before the clip is made from it. Time moves only through rt.frame() and rt.advance(),
 * so playback is counted in exact thirtieths of a second. Seeking with the goto methods takes
 * effect at once and needs no frame to run.
 */
#include <gtest/gtest.h>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"

namespace {

using namespace platform::display;

// Ten frames at 30 fps: "intro" on 1, "idle" on 4, "outro" on 8.
// Key 1 ("box_mc") lives on frames 1-6 and moves; key 2 ("dot_mc") appears on frame 4.
std::shared_ptr<Timeline> makeTimeline() {
  // Frame numbers and child keys start at 1, but the frames vector starts at 0, so frame 6 is
  // frames[5]. The tests that attach actions depend on this offset.
  auto t = std::make_shared<Timeline>();
  t->symbol = "TestClip";
  t->frameRate = 30;
  for (int f = 1; f <= 10; ++f) {
    TimelineFrame fr;
    // Box x is ten times the frame number, so frame 4 gives 40 and frame 6 gives 60. Frames 4 to 6
    // carry both keys, and from frame 7 only key 2 is left.
    if (f <= 6) fr.placements.push_back({.key = 1, .x = 10.0 * f});
    if (f >= 4) fr.placements.push_back({.key = 2, .x = 5, .y = 5});
    t->frames.push_back(fr);
  }
  t->labels = {{"intro", 1}, {"idle", 4}, {"outro", 8}};
  // One factory serves both keys; each call builds a new clip with its own 20x20 square. The cast
  // makes the lambda return the base pointer rather than a Clip pointer.
  auto box = [] {
    auto c = std::make_shared<Clip>();
    auto s = std::make_shared<Shape>();
    s->editGraphics().beginFill(0xFF0000);
    s->editGraphics().drawRect(0, 0, 20, 20);
    c->addChild(s);
    return std::static_pointer_cast<DisplayObject>(c);
  };
  t->children[1] = {"box_mc", box};
  t->children[2] = {"dot_mc", box};
  return t;
}

class ClipTest : public ::testing::Test {
 protected:
  platform::headless::HeadlessRuntime rt{{.width = 320, .height = 568}};
  std::shared_ptr<Timeline> timeline = makeTimeline();
  ClipPtr clip;
  void SetUp() override {
    // No runtime frame has run when a test body starts, so the clip is still on frame 1.
    clip = std::make_shared<Clip>(timeline);
    rt.stage().addChild(clip);
    // The recent log lives outside the fixture, so messages from earlier tests or from setup must
    // not satisfy a later check.
    platform::log::clearRecent();
  }
};

TEST_F(ClipTest, LabelsAndCurrentLabel) {
  EXPECT_EQ(clip->totalFrames(), 10);
  EXPECT_EQ(clip->currentLabels().size(), 3u);
  EXPECT_TRUE(clip->hasLabel("idle"));
  EXPECT_FALSE(clip->hasLabel("nope"));
  struct Case {
    int frame;
    const char* label;       // the nearest at or before
    const char* frameLabel;  // exactly on the frame
  };
  // Frame 7 shows the difference: "idle" on 4 is the nearest label behind it, "outro" on 8 is
  // still ahead, and no label sits on 7 itself.
  const Case cases[] = {
      {1, "intro", "intro"}, {3, "intro", ""}, {4, "idle", "idle"}, {7, "idle", ""}, {10, "outro", ""}};
  for (const Case& c : cases) {
    clip->gotoAndStop(c.frame);
    EXPECT_EQ(clip->currentFrame(), c.frame);
    EXPECT_EQ(clip->currentLabel(), c.label) << c.frame;
    EXPECT_EQ(clip->currentFrameLabel(), c.frameLabel) << c.frame;
  }
  clip->gotoAndStop("outro");
  EXPECT_EQ(clip->currentFrame(), 8);
  clip->gotoAndStop("2");  // a frame number given as text
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(ClipTest, BadTargetsStayOnTheCurrentFrameAndLog) {
  // Starting stopped on a frame other than 1 exposes both a stray jump and a failed gotoAndPlay
  // that starts playback anyway.
  clip->gotoAndStop(3);
  struct Case {
    const char* what;
    // A plain function pointer is enough because the case lambdas capture nothing.
    void (*go)(Clip&);
    const char* logged;
  };
  // Text that is no label is tried as a frame number, yet "42" is reported as a missing label, not
  // as out of range like the integer 11.
  const Case cases[] = {
      {"unknown label", [](Clip& c) { c.gotoAndStop("nowhere"); }, "no frame label 'nowhere'"},
      {"unknown label, play", [](Clip& c) { c.gotoAndPlay("elsewhere"); }, "no frame label 'elsewhere'"},
      {"frame zero", [](Clip& c) { c.gotoAndStop(0); }, "frame 0 out of range 1..10"},
      {"frame past the end", [](Clip& c) { c.gotoAndPlay(11); }, "frame 11 out of range 1..10"},
      {"number past the end as text", [](Clip& c) { c.gotoAndStop("42"); }, "no frame label '42'"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the expected message must come from this call.
    platform::log::clearRecent();
    c.go(*clip);
    EXPECT_EQ(clip->currentFrame(), 3) << c.what;
    EXPECT_FALSE(clip->isPlaying()) << c.what;
    EXPECT_TRUE(platform::log::contains(c.logged)) << c.what;
  }
}

TEST_F(ClipTest, ChildrenExistRightAfterGoingToAFrame) {
  EXPECT_EQ(clip->childByName("dot_mc"), nullptr);
  clip->gotoAndStop("idle");
  auto dot = clip->childByName("dot_mc");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->x(), 5);
  // The dot ends at 5 + 20 = 25, so the box alone sets the right edge.
  EXPECT_DOUBLE_EQ(clip->getBounds(clip.get()).right(), 60);  // box at x=40 + 20 wide
  clip->gotoAndStop(8);
  EXPECT_EQ(clip->childByName("box_mc"), nullptr);  // left the timeline
  // Same pointer as on frame 4: a child placed on both frames is kept, not rebuilt.
  EXPECT_EQ(clip->childByName("dot_mc"), dot);
}

TEST_F(ClipTest, PersistingChildrenKeepIdentityAndCodeChanges) {
  clip->gotoAndStop(1);
  auto box = clip->childByName("box_mc");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->x(), 10);
  clip->gotoAndStop(2);
  EXPECT_EQ(clip->childByName("box_mc"), box);
  EXPECT_EQ(box->x(), 20);  // still animated by the timeline
  // Setting only y is enough to take the whole position from the timeline: frame 5 would put x at
  // 50, but it stays at 20 below.
  box->setY(99);
  box->setAlpha(0.5);
  clip->gotoAndStop(5);
  EXPECT_EQ(clip->childByName("box_mc"), box);
  EXPECT_EQ(box->y(), 99);
  EXPECT_EQ(box->alpha(), 0.5);
  EXPECT_EQ(box->x(), 20);  // moved by code: the timeline no longer places it
}

TEST_F(ClipTest, ChildrenAddedByCodeAreNeverRemoved) {
  auto mine = std::make_shared<Shape>();
  mine->setName("mine");
  clip->addChild(mine);
  // The order includes a jump back from 8 to 1, so the clip's own children come and go in both
  // directions around the added one.
  for (int f : {4, 8, 1, 10}) {
    clip->gotoAndStop(f);
    EXPECT_EQ(clip->childByName("mine"), mine) << f;
  }
}

TEST_F(ClipTest, PlayAndStop) {
  clip->gotoAndStop(1);
  // Uses up the frame that starts the clock, so that each later rt.frame() moves a playing clip by
  // one.
  rt.frame();
  EXPECT_EQ(clip->currentFrame(), 1);
  clip->play();
  EXPECT_TRUE(clip->isPlaying());
  rt.frame();
  rt.frame();
  EXPECT_EQ(clip->currentFrame(), 3);
  clip->stop();
  rt.advance(1);
  EXPECT_EQ(clip->currentFrame(), 3);
  clip->gotoAndPlay("outro");
  rt.advance(3.0 / 30);
  EXPECT_EQ(clip->currentFrame(), 1);  // 8, 9, 10, then round to 1
  // The clip was playing after gotoAndPlay; stepping by hand also stops it.
  clip->nextFrame();
  EXPECT_EQ(clip->currentFrame(), 2);
  EXPECT_FALSE(clip->isPlaying());
  // The second step starts on frame 1 and stays there: going back does not wrap to 10, unlike
  // playing past the end.
  clip->prevFrame();
  clip->prevFrame();
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST(ClipFrameRate, TimelineAdvancesTheSameAtDisplay30And60) {
  auto framesAfter = [](double displayFps, double seconds) {
    platform::headless::HeadlessRuntime rt{{.frameRate = displayFps}};
    auto t = makeTimeline();
    // Padded with empty frames so the longest run does not wrap: 2 seconds is 60 steps and ends on
    // frame 61.
    t->frames.resize(100);
    auto clip = std::make_shared<Clip>(t);
    rt.stage().addChild(clip);
    rt.frame();  // the first frame only starts the clock
    rt.advance(seconds);
    return clip->currentFrame();
  };
  for (double s : {0.1, 0.5, 1.0, 2.0}) {
    const int at30 = framesAfter(30, s);
    // The small term keeps a product just below a whole number from being cut to the one beneath.
    // For 0.5 seconds the result is 1 + 15 = 16.
    EXPECT_EQ(at30, 1 + static_cast<int>(s * 30 + 1e-6)) << s;
    EXPECT_EQ(framesAfter(60, s), at30) << s;
  }
}

TEST(ClipActions, StopAndGotoAndPlay) {
  platform::headless::HeadlessRuntime rt;
  auto t = makeTimeline();
  t->frames[2].action = {FrameAction::Kind::Stop, ""};              // frame 3 stops
  t->frames[5].action = {FrameAction::Kind::GotoAndPlay, "outro"};  // frame 6 jumps to 8
  t->frames[9].action = {FrameAction::Kind::GotoAndPlay, "idle"};   // frame 10 loops to 4
  auto clip = std::make_shared<Clip>(t);
  rt.stage().addChild(clip);
  rt.frame();
  // Five steps would reach frame 6, but the stop on frame 3 discards the rest of the elapsed time.
  rt.advance(5.0 / 30);
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_FALSE(clip->isPlaying());
  // Resuming on a frame with a stop action must not run that action again, or the clip could never
  // leave it.
  clip->play();
  rt.advance(3.0 / 30);  // 4, 5, 6 -> 8
  EXPECT_EQ(clip->currentFrame(), 8);
  EXPECT_TRUE(clip->isPlaying());
  rt.advance(2.0 / 30);  // 9, 10 -> 4
  EXPECT_EQ(clip->currentFrame(), 4);
  // After the jump the children match the destination frame, where the dot is placed.
  EXPECT_NE(clip->childByName("dot_mc"), nullptr);
}

TEST(ClipActions, StopOnTheFirstFrameStopsAtOnce) {
  platform::headless::HeadlessRuntime rt;
  auto t = makeTimeline();
  // This action must run although playback never steps onto frame 1.
  t->frames[0].action = {FrameAction::Kind::Stop, ""};
  auto clip = std::make_shared<Clip>(t);
  rt.stage().addChild(clip);
  rt.advance(1);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->isPlaying());
}

TEST(ClipActions, ActionsJumpingInACircleEnd) {
  platform::headless::HeadlessRuntime rt;
  auto t = makeTimeline();
  // Frames 2 and 3 send the clip to each other, so following every jump within one step would
  // never return.
  t->frames[1].action = {FrameAction::Kind::GotoAndPlay, "3"};
  t->frames[2].action = {FrameAction::Kind::GotoAndPlay, "2"};
  auto clip = std::make_shared<Clip>(t);
  rt.stage().addChild(clip);
  rt.frame();
  rt.advance(1.0 / 30);  // must come back
  // Either frame is accepted, since only the end of the chain matters and not where it is cut.
  EXPECT_TRUE(clip->currentFrame() == 2 || clip->currentFrame() == 3);
}

TEST(ClipNested, ChildClipsOnTheStageAdvanceToo) {
  platform::headless::HeadlessRuntime rt;
  auto outer = std::make_shared<Container>();
  // The clip sits inside a plain Container, so it advances only if the walk from the stage goes
  // through containers that are not clips.
  auto inner = std::make_shared<Clip>(makeTimeline());
  outer->addChild(inner);
  rt.stage().addChild(outer);
  rt.frame();
  rt.advance(2.0 / 30);
  EXPECT_EQ(inner->currentFrame(), 3);
  // Off the stage: nothing advances it.
  rt.stage().removeChild(outer);
  rt.advance(1);
  EXPECT_EQ(inner->currentFrame(), 3);
}

}  // namespace
