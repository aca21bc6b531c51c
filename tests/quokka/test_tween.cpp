/*
 * Tests the tween manager on a headless runtime in two ways. Some tests pass a step in seconds
 * straight to update(), so the values after a step are known exactly; others advance the runtime,
 * which reaches the manager through its tick in the platform ticker. A tween first uses up its
 * delay, then moves the properties of its target and reports through callbacks, which may
 * themselves add, kill or destroy tweens. A kill only marks a tween and a later pass removes it,
 * so several tests call update() once more before they look at the size.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/display/Shape.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace {

using namespace quokka::animation;
using platform::display::Shape;

// Steps of 1/8 s are exact in binary, so delays and times land exactly on their ends.
constexpr double kStep = 0.125;

// The runtime comes first, so it exists before the manager is built and outlives it. `box` is the
// usual target; tests that need two targets make the second one themselves.
struct TweenTest : ::testing::Test {
  platform::headless::HeadlessRuntime rt;
  TweenManager tweens;
  std::shared_ptr<Shape> box = std::make_shared<Shape>();
};

TEST_F(TweenTest, YoyoRepeatHoldsThroughTheRepeatDelayWithoutUpdates) {
  box->setAlpha(0);
  int updates = 0;
  int completes = 0;
  std::vector<double> seen;
  tweens.tweenTo(box, 0.5,
                 TweenVars{}
                     .to("alpha", 1)
                     .withRepeat(1)
                     .withYoyo()
                     .withRepeatDelay(1)
                     .withOnUpdate([&] {
                       ++updates;
                       seen.push_back(box->alpha());
                     })
                     .withOnComplete([&] { ++completes; }));
  // Four steps of 0.125 s make up the whole pass of 0.5 s, so alpha rises by 0.25 a step and ends
  // at 1.
  for (int i = 0; i < 4; ++i) tweens.update(kStep);
  EXPECT_EQ(box->alpha(), 1);
  EXPECT_EQ(updates, 4);
  // The hold: the repeat delay of 1 s runs out on the eighth step, which already moves.
  for (int i = 0; i < 7; ++i) tweens.update(kStep);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(box->alpha(), 1);
  // The first of these three steps is the eighth of the delay and already brings alpha to 0.75.
  // The others reach 0.5 and 0.25, so one more step is needed to finish.
  for (int i = 0; i < 3; ++i) tweens.update(kStep);
  EXPECT_EQ(completes, 0);
  tweens.update(kStep);
  // The completion is reported once, after the last pass, and not at the turn.
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 8);
  EXPECT_EQ(box->alpha(), 0);
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0}));
  EXPECT_EQ(tweens.size(), 0u);
  EXPECT_FALSE(tweens.active());
}

TEST_F(TweenTest, RepeatWithoutYoyoRestartsFromTheBeginning) {
  box->setX(0);
  int completes = 0;
  // A repeat count of 2 means two passes after the first, so three in all. Each takes 0.25 s,
  // which is two steps.
  tweens.tweenTo(box, 0.25, TweenVars{}.to("x", 100).withRepeat(2).withOnComplete([&] { ++completes; }));
  std::vector<double> xs;
  for (int i = 0; i < 6; ++i) {
    tweens.update(kStep);
    xs.push_back(box->x());
  }
  EXPECT_EQ(xs, (std::vector<double>{50, 100, 50, 100, 50, 100}));
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayKeepsTheTargetStillUntilItRunsOut) {
  box->setVisible(false);
  box->setX(0);
  // After the first step 0.075 s of the delay are left. The second step ends it and counts in
  // full: 80 * 0.125 = 10, not just the 0.05 s that remain after the delay.
  tweens.tweenTo(box, 1, TweenVars{}.to("x", 80).withDelay(0.2).withOnUpdate([&] { box->setVisible(true); }));
  tweens.update(kStep);
  EXPECT_FALSE(box->visible());
  EXPECT_EQ(box->x(), 0);
  // The frame in which the delay runs out moves by its whole step.
  tweens.update(kStep);
  EXPECT_TRUE(box->visible());
  EXPECT_EQ(box->x(), 10);
}

TEST_F(TweenTest, TweenFromJumpsAtOnceAndReturnsAfterTheDelay) {
  box->setX(40);
  // The given value is the start, and the present x of 40 becomes the end. The jump to -100 does
  // not wait for the delay.
  tweens.tweenFrom(box, 0.25, TweenVars{}.to("x", -100).withDelay(0.5));
  EXPECT_EQ(box->x(), -100);
  for (int i = 0; i < 3; ++i) tweens.update(kStep);
  EXPECT_EQ(box->x(), -100);
  tweens.update(kStep);  // delay runs out and the tween moves half way
  // Half of the way from -100 to 40: -100 + 140 * 0.125 / 0.25 = -30.
  EXPECT_EQ(box->x(), -30);
  tweens.update(kStep);
  EXPECT_EQ(box->x(), 40);
}

TEST_F(TweenTest, TweenToOptionsCompleteOrKillTheRunningTween) {
  struct Case {
    TweenOptions options;
    double startOfNew;
  };
  // After 0.25 s the old tween stands at 25. Completing it moves x on to 100 before the new tween
  // reads its start, while killing it leaves x at 25.
  const Case cases[] = {{{.kill = false, .complete = true}, 100}, {{.kill = true, .complete = false}, 25}};
  for (const Case& c : cases) {
    TweenManager m;
    box->setX(0);
    m.tweenTo(box, 1, TweenVars{}.to("x", 100));
    m.update(0.25);
    Tween* next = m.tweenTo(box, 1, TweenVars{}.to("x", 0), c.options);
    EXPECT_EQ(box->x(), c.startOfNew);
    EXPECT_EQ(next->beginProp("x"), c.startOfNew);
    m.update(0.5);
    // Only the new tween moves the target.
    EXPECT_DOUBLE_EQ(box->x(), c.startOfNew / 2);
  }
}

// The repeat count stands for passes still to come. With yoyo each of them turns the direction, so
// an even count rests at the end of the present pass and an odd count at the opposite one. Going
// forward with one repeat left means 100 and then back to 0. Without yoyo, a reversed tween that
// still has repeats rests at the end value, 100.
TEST_F(TweenTest, KillWithCompletionRestsWhereTheTweenWouldHaveEnded) {
  struct Case {
    const char* what;
    int repeat;
    bool yoyo;
    bool reverse;
    double rest;
  };
  const Case cases[] = {
      {"plain forward", 0, false, false, 100},     {"plain reversed", 0, false, true, 0},
      {"repeating, no yoyo", 2, false, true, 100}, {"yoyo 1 forward", 1, true, false, 0},
      {"yoyo 1 backward", 1, true, true, 100},     {"yoyo 2 forward", 2, true, false, 100},
      {"yoyo 2 backward", 2, true, true, 0},
  };
  for (const Case& c : cases) {
    TweenManager m;
    box->setX(0);
    Tween* t = m.tweenTo(box, 1, TweenVars{}.to("x", 100).withRepeat(c.repeat).withYoyo(c.yoyo));
    t->reverse = c.reverse;
    // The next update moves the time by 0.25, to 0.75 or back to 0.25, so neither direction ends
    // its pass before the kill.
    t->time = 0.5;  // mid-pass, in either direction
    bool called = false;
    t->onComplete = [&] { called = true; };
    m.update(0.25);
    m.killTweensOf(box, true);
    EXPECT_EQ(box->x(), c.rest) << c.what;
    // The tween can still be read here because it is only marked; the next update drops it from
    // the manager.
    EXPECT_TRUE(t->dead);
    m.update(0.25);
    // Completing through a kill sets the final values but does not call onComplete.
    EXPECT_FALSE(called) << c.what;
    EXPECT_EQ(m.size(), 0u);
  }
}

int g_calls = 0;
// A plain function has an address that the manager can compare, which is how killDelayedCallsTo()
// finds the calls to it.
void countCall() {
  ++g_calls;
}

// The due time is the earliest among the tweens, in milliseconds, although delays are given in
// seconds. Positive infinity means that nothing will move by itself, and negative infinity that a
// frame is wanted at once.
TEST_F(TweenTest, TheManagerTellsWhenItsTweensNextMove) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  EXPECT_EQ(tweens.nextDueMs(), kNever);
  const double now = rt.clock().millis();
  tweens.delayedCall(0.75, [] {});
  EXPECT_EQ(tweens.nextDueMs(), now + 750) << "a delayed call is due when it ends";
  tweens.tweenTo(box, 1, TweenVars{}.to("alpha", 0).withDelay(0.5));
  EXPECT_EQ(tweens.nextDueMs(), now + 500) << "the shortest delay";
  // The manager's tick asks the platform for frames only by that time.
  EXPECT_EQ(rt.platform().ticker().nextDueMs(), now + 500);
  tweens.pauseAll();
  EXPECT_EQ(tweens.nextDueMs(), kNever) << "paused tweens wait for code to resume them";
  tweens.resumeAll();
  // Uses up the delay of 0.5 s, so the tween is now running.
  tweens.update(0.5);
  EXPECT_EQ(tweens.nextDueMs(), -kNever) << "a running tween moves every frame";
  tweens.killAll();
  // The killed tweens are still held until a pass sweeps them out. A step of 0 does that without
  // moving time.
  tweens.update(0);
  EXPECT_EQ(rt.platform().ticker().nextDueMs(), kNever) << "an empty manager leaves the tick";
}

TEST_F(TweenTest, KilledDelayedCallsNeverRun) {
  g_calls = 0;
  tweens.delayedCall(0.5, &countCall);
  int keyedCalls = 0;
  // Only its address matters: it is the key by which the lambda is found again, since a lambda has
  // no function address to compare here.
  const int tag = 0;
  tweens.delayedCall(0.5, Callback::keyed(&tag, [&] { ++keyedCalls; }));
  tweens.update(kStep);
  tweens.killDelayedCallsTo(&countCall);
  tweens.killDelayedCallsTo(&tag);
  tweens.update(1);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(keyedCalls, 0);

  // With `kill` a new call replaces the pending ones to the same function.
  tweens.delayedCall(0.25, &countCall);
  // Had the call above stayed pending, the count at the end would be 2.
  tweens.delayedCall(0.25, &countCall, true);
  tweens.update(1);
  EXPECT_EQ(g_calls, 1);
}

TEST_F(TweenTest, PausedTweenKeepsItsTimeAndItsDelay) {
  box->setX(0);
  Tween* t = tweens.tweenTo(box, 1, TweenVars{}.to("x", 100).withDelay(0.5).withPaused());
  // Runs the manager through its own tick for two seconds, so the pause itself is what keeps the
  // delay at 0.5.
  rt.advance(2);
  EXPECT_EQ(t->delay, 0.5);
  EXPECT_EQ(box->x(), 0);
  EXPECT_TRUE(tweens.active());  // all paused: still ticking
  tweens.resumeTweensOf(box);
  tweens.update(0.25);
  EXPECT_EQ(t->delay, 0.25);
  tweens.update(0.25);
  // The step that ends the delay counts in full, so the time is already 0.25.
  EXPECT_EQ(t->time, 0.25);
  tweens.pauseTweensOf(box);
  rt.advance(2);
  EXPECT_EQ(t->time, 0.25);
  EXPECT_EQ(box->x(), 25);
  tweens.resumeAll();
  tweens.update(0.25);
  EXPECT_EQ(box->x(), 50);
}

// A tween added by a callback goes behind the present one, so the running pass still reaches it
// and gives it the whole step. The call due after 0.25 s fires at once, and the one due after 1 s
// already has 0.25 s behind it.
TEST_F(TweenTest, DelayedCallAddedDuringACompletionRunsInTheSamePass) {
  int fired = 0;
  Tween* later = nullptr;
  tweens.tweenTo(box, 0.25, TweenVars{}.to("x", 10).withOnComplete([&] {
    tweens.delayedCall(0.25, [&] { ++fired; });
    later = tweens.delayedCall(1, [&] { ++fired; });
  }));
  tweens.update(0.25);
  EXPECT_EQ(fired, 1);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->time, 0.25);
}

// The target is moved before onUpdate runs, so `box` reaches 50. After destroy() the pass must
// neither report a completion nor go on to the second tween.
TEST_F(TweenTest, DestroyingTheManagerInsideAPassStopsAtOnce) {
  auto other = std::make_shared<Shape>();
  bool laterCalled = false;
  tweens.tweenTo(box, 1, TweenVars{}.to("x", 100).withOnUpdate([&] { tweens.destroy(); }).withOnComplete([&] {
    laterCalled = true;
  }));
  tweens.tweenTo(other, 1, TweenVars{}.to("x", 100).withOnUpdate([&] { laterCalled = true; }));
  tweens.update(0.5);
  EXPECT_EQ(box->x(), 50);
  EXPECT_EQ(other->x(), 0);
  EXPECT_FALSE(laterCalled);
  EXPECT_FALSE(tweens.active());
  EXPECT_EQ(rt.platform().ticker().size(), 0u);
  // A destroyed manager ignores everything.
  EXPECT_EQ(tweens.tweenTo(box, 1, TweenVars{}.to("x", 0)), nullptr);
  tweens.update(1);
  EXPECT_EQ(box->x(), 50);
}

// The manager is deleted while its own pass is still on the call stack. Once the callback returns,
// the pass must not touch any member, and the call due at once behind it must not run.
TEST_F(TweenTest, DeletingTheManagerFromItsOwnCallbackIsSafe) {
  auto owned = std::make_unique<TweenManager>();
  bool secondCalled = false;
  owned->tweenTo(box, 1, TweenVars{}.to("x", 100).withOnUpdate([&] { owned.reset(); }));
  owned->delayedCall(0, [&] { secondCalled = true; });
  rt.frame();
  EXPECT_EQ(owned, nullptr);
  EXPECT_FALSE(secondCalled);
  // A second frame shows that the ticker no longer calls into the deleted manager.
  rt.frame();
  EXPECT_EQ(rt.platform().ticker().size(), 0u);
}

TEST_F(TweenTest, KillInsideACallbackTakesEffectWhenThePassReachesTheTween) {
  auto other = std::make_shared<Shape>();
  tweens.tweenTo(box, 1, TweenVars{}.to("x", 100).withOnUpdate([&] { tweens.killTweensOf(other); }));
  tweens.tweenTo(other, 1, TweenVars{}.to("x", 100));
  tweens.update(0.5);
  // The kill comes before the pass reaches `other`, so it does not get even the step of this pass.
  EXPECT_EQ(other->x(), 0);
  EXPECT_EQ(tweens.size(), 1u);
}

TEST_F(TweenTest, OvershootingStepLandsExactlyOnTheEndValues) {
  box->setX(3);
  tweens.tweenTo(box, 0.5, TweenVars{}.to("x", 7).withEase(&Ease::backOut));
  // Goes 0.1 s past the end. The comparison with 7 is exact, so neither the excess time nor
  // rounding in the curve may show in the result.
  tweens.update(0.6);
  EXPECT_EQ(box->x(), 7);
}

// A duration of 0 leaves no time to divide by, so the end value has to be set directly. A reversed
// tween begins at time 0, which is already its end, and so rests at the start value.
TEST_F(TweenTest, ZeroDurationAndReversedTweensFinishOnTheirFirstMovingFrame) {
  box->setX(0);
  int completes = 0;
  tweens.tweenTo(box, 0, TweenVars{}.to("x", 9).withOnComplete([&] { ++completes; }));
  auto other = std::make_shared<Shape>();
  tweens.tweenTo(other, 1, TweenVars{}.to("x", 9).withReverse().withOnComplete([&] { ++completes; }));
  tweens.update(kStep);
  EXPECT_EQ(box->x(), 9);
  EXPECT_EQ(other->x(), 0);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, AZeroStepDoesNotFinishAForwardTween) {
  int completes = 0;
  tweens.tweenTo(box, 1, TweenVars{}.to("x", 9).withOnComplete([&] { ++completes; }));
  // The time stays at 0 of 1 s. A pass that moves nothing, such as the one used above to sweep out
  // killed tweens, must not end a live one.
  tweens.update(0);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.size(), 1u);
}

TEST_F(TweenTest, TicksOnlyWhileHoldingTweensAndIdleTimeNeverCounts) {
  auto& ticker = rt.platform().ticker();
  EXPECT_EQ(ticker.size(), 0u);
  box->setX(0);
  tweens.tweenTo(box, 0.05, TweenVars{}.to("x", 1));
  EXPECT_EQ(ticker.size(), 1u);
  rt.advance(0.1);
  EXPECT_EQ(box->x(), 1);
  EXPECT_EQ(ticker.size(), 0u);
  // Five seconds pass with no tween held. The next tween must see a step of one frame only, or it
  // would be half finished on its first move.
  rt.advance(5);
  Tween* t = tweens.tweenTo(box, 10, TweenVars{}.to("x", 2));
  rt.frame();
  // One frame at 30 per second, measured in whole milliseconds.
  EXPECT_GE(t->time, 0.033);
  EXPECT_LE(t->time, 0.034);
}

TEST_F(TweenTest, RecordFieldsAnimateByName) {
  auto counter = std::make_shared<PropertyRecord>();
  counter->add("current", 0);
  double volume = 1;
  auto item = std::make_shared<PropertyRecord>();
  // This field has no storage of its own: the tween reads and writes `volume` through the two
  // functions, while "current" above keeps its value in the record.
  item->add(
      "volume", [&] { return volume; }, [&](double v) { volume = v; });
  tweens.tweenTo(counter, 1, TweenVars{}.to("current", 500));
  tweens.tweenTo(item, 1, TweenVars{}.to("volume", 0));
  tweens.update(0.25);
  EXPECT_EQ(counter->get("current"), 125);
  EXPECT_EQ(volume, 0.75);
  tweens.killTweensOf(item);
  tweens.update(0.25);
  // Killing by target stops the tween of `item` alone; the counter goes on to 500 * 0.5 = 250.
  EXPECT_EQ(counter->get("current"), 250);
  EXPECT_EQ(volume, 0.75);
}

TEST_F(TweenTest, UnknownPropertyIsReportedAndLeftAlone) {
  // The log settings are global. The expected message is kept off stderr, old entries are cleared
  // so that the search finds only this one, and the output is turned on again afterwards.
  platform::log::setStderr(false);
  platform::log::clearRecent();
  box->setX(0);
  Tween* t = tweens.tweenTo(box, 1, TweenVars{}.to("wobble", 3).to("x", 10));
  platform::log::setStderr(true);
  EXPECT_TRUE(platform::log::contains("wobble"));
  // The unknown name is dropped when the tween is made, and the valid property beside it still
  // runs.
  EXPECT_EQ(t->properties().size(), 1u);
  tweens.update(1);
  EXPECT_EQ(box->x(), 10);
}

// NAN and infinity become 0, because a delay of either kind would never run out by subtraction.
// The repeat count is cut to a whole number, so 2.9 gives 2.
TEST_F(TweenTest, NonNumericOptionsCountAsZero) {
  Tween* t =
      tweens.tweenTo(box, 1, TweenVars{}.to("x", 1).withDelay(NAN).withRepeat(2.9).withRepeatDelay(INFINITY));
  EXPECT_EQ(t->delay, 0);
  EXPECT_EQ(t->repeat, 2);
  EXPECT_EQ(t->repeatDelay, 0);
  EXPECT_EQ(tweens.addTween(nullptr), nullptr);
}

TEST_F(TweenTest, BoundParamsReachTheCallback) {
  std::vector<int> got;
  auto record = [&](int item) { got.push_back(item); };
  // The argument is stored with the callback, as the manager calls it without any.
  tweens.delayedCall(0.1, Callback::bind(record, 7));
  tweens.update(1);
  EXPECT_EQ(got, (std::vector<int>{7}));
}

}  // namespace
