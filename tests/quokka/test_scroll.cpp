/*
 * Drives a vertical scroller, a button inside it and a free drag with a simulated finger on a
 * headless stage. A test moves the clock and the finger by hand, so the release speed is known
 * exactly, and then runs frames to let the list glide or snap back. A recording subclass keeps the
 * state of the animation frames for checks on the path, not only on the resting place. Pressing an
 * item starts with the button holding the input, and the list takes it over once the finger has
 * moved far enough.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "UiFixture.hpp"
#include "quokka/ui/Button.hpp"
#include "quokka/ui/Scroller.hpp"

namespace {

using namespace quokka::test;
using quokka::ui::Button;
using quokka::ui::DragAndDrop;
using quokka::ui::VerticalScroller;

// Records every fling and snap frame.
class RecordingScroller : public VerticalScroller {
 public:
  using VerticalScroller::VerticalScroller;
  // The state after one animation step. `outside` uses strict comparisons, so a list resting
  // exactly on a bound counts as inside.
  struct Frame {
    double y;
    double speed;
    bool flinging;
    bool outside;
  };
  std::vector<Frame> frames;

 protected:
  void animationUpdated() override {
    const Rect e = extent();
    frames.push_back(
        {object->y(), flingSpeed(), flinging(), e.top() < bounds->top() || e.bottom() > bounds->bottom()});
  }
};

// A list 1000 high seen through a window 500 high: it may move between y = -500 and y = 0.
struct ScrollTest : ::testing::Test {
  platform::headless::HeadlessRuntime rt{{.dpi = kDpi}};
  std::shared_ptr<Container> list = std::make_shared<Container>();
  // Declared after `rt` and `list`, so it is destroyed before both of them.
  std::unique_ptr<RecordingScroller> scroller;
  // The 1 is the input id that the tests pass to holdsInput() and strongHoldsInput().
  Pointer finger{rt.stage(), 1, true};

  void SetUp() override {
    list->addChild(filledRect({0, 0, 320, 1000}));
    rt.stage().addChild(list);
    // The bounds run from top -500 to bottom 1000. The list is 1000 high, so its bottom edge stops
    // it at y = 0 and its top edge at y = -500.
    scroller = std::make_unique<RecordingScroller>(list, Rect{0, -500, 320, 1500});
    scroller->horizontalAllowed = false;
  }
  void wait(double ms) { rt.clock().advance(ms); }
  // A drag in even steps of `dy` pixels, `ms` apart.
  void drag(double x, double y, double dy, int steps, double ms) {
    // Starts at one step away from `y`, so `y` must be where the finger already is, or the first
    // move is longer than the rest. The wait comes before each move, so a release straight
    // afterwards happens at the time of the last move.
    for (int i = 1; i <= steps; ++i) {
      wait(ms);
      finger.move(x, y + dy * i);
    }
  }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
};

// Adds a button to the list. The fixture owns it and the scroller is given a raw pointer, so a
// scroller that is made anew needs the same button added again.
struct ListItemTest : ScrollTest {
  std::shared_ptr<Clip> itemClip;
  std::unique_ptr<Button> item;
  int selected = 0;
  void SetUp() override {
    ScrollTest::SetUp();
    list->setY(-200);
    itemClip = makeClip(3, {}, {0, 0, 300, 80});
    itemClip->setPosition(10, 400);
    list->addChild(itemClip);
    item = std::make_unique<Button>(itemClip);
    // Counts completed taps; a press that turns into a scroll must leave the count alone.
    item->onUp = [this] { ++selected; };
    scroller->addChild(item.get());
  }
};

TEST_F(ListItemTest, TapOrDragDependsOnHowFarTheFingerMoves) {
  struct Case {
    double mm;
    bool selects;
  };
  const Case cases[] = {{1, true}, {5, false}};
  for (const Case& c : cases) {
    selected = 0;
    list->setY(-200);
    const double y0 = 240;  // over the item (stage y 200..280)
    finger.down(50, y0);
    // Frame 2 is the pressed look of the button and frame 1 the released one.
    EXPECT_EQ(itemClip->currentFrame(), 2);
    drag(50, y0, c.mm * kMm / 5, 5, 16);
    if (!c.selects) {
      // The list took the drag: the item is back up, and the list follows the finger.
      EXPECT_EQ(itemClip->currentFrame(), 1) << c.mm;
      EXPECT_TRUE(scroller->strongHoldsInput(1));
      EXPECT_FALSE(item->holdsAnyInput());
      EXPECT_GT(list->y(), -200) << c.mm;
    } else {
      // The small movement stays with the button, so the list must not have followed the finger
      // even slightly.
      EXPECT_EQ(list->y(), -200) << c.mm;
      EXPECT_EQ(itemClip->currentFrame(), 2) << c.mm;
    }
    finger.up(50, y0 + c.mm * kMm);
    EXPECT_EQ(selected, c.selects ? 1 : 0) << c.mm;
    EXPECT_FALSE(scroller->holdsAnyInput());
    EXPECT_FALSE(item->holdsAnyInput());
    // The second case starts with a new scroller, so no fling or hold from the first one reaches
    // it. The list and the button are reused, which is why the loop also resets `y` and the count.
    scroller->destroy();
    scroller = std::make_unique<RecordingScroller>(list, Rect{0, -500, 320, 1500});
    scroller->horizontalAllowed = false;
    scroller->addChild(item.get());
  }
}

TEST_F(ListItemTest, TakingTheDragDoesNotMakeTheListJump) {
  finger.down(50, 240);
  drag(50, 240, 5, 4, 16);  // 20 px: the item gives way on the move past 16 px
  const double atTakeover = list->y();
  EXPECT_EQ(atTakeover, -200);
  // Goes on from 260, where the last drag ended. The list moves by these 30 px alone, from -200 to
  // -170; measured from the press at 240 it would have jumped to -150.
  drag(50, 260, 10, 3, 16);
  EXPECT_EQ(list->y(), -170);
  finger.up(50, 290);
}

TEST_F(ScrollTest, DraggingPastTheEndStopsAtTheBoundUntilRelease) {
  finger.down(100, 300);
  drag(100, 300, 50, 4, 16);  // 200 px down from y = 0: past the top end
  EXPECT_EQ(list->y(), 0);
  // The finger returns from 500 to 480, still 180 px below the press, so the wanted position stays
  // past the bound and the list does not move.
  drag(100, 500, -20, 1, 16);
  EXPECT_EQ(list->y(), 0);  // the offset was kept, the finger is still beyond the end
  finger.up(100, 480);
  runFrames(30);
  EXPECT_EQ(list->y(), 0);
}

TEST_F(ScrollTest, AFlickInsideTheBoundsGlidesToAStopWithoutSnapping) {
  list->setY(-200);
  finger.down(100, 400);
  drag(100, 400, -10, 3, 16);
  finger.up(100, 370);
  EXPECT_TRUE(scroller->flinging());
  // The moves come at 16, 32 and 48 ms and the release at 48 ms. From the first move that leaves
  // 20 px in 32 ms, or 0.625 px per ms.
  EXPECT_DOUBLE_EQ(scroller->flingSpeed(), 20.0 / 32.0);  // measured from the first move
  EXPECT_DOUBLE_EQ(scroller->friction(), 0.008);
  runFrames(20);
  EXPECT_FALSE(scroller->flinging());
  EXPECT_FALSE(scroller->snapping());
  // The drag alone brought the list to -230, so anything lower was covered by the glide.
  EXPECT_LT(list->y(), -230);
  const double rest = list->y();
  runFrames(5);
  EXPECT_EQ(list->y(), rest);
  // A list at rest must leave the ticker, or it would go on asking for frames.
  EXPECT_EQ(rt.platform().ticker().size(), 0u);
}

TEST_F(ScrollTest, AFastFlickOvershootsWithQuarteredSpeedAndSnapsExactlyOntoTheBound) {
  list->setY(-400);
  finger.down(100, 400);
  // Ends at -400 - 90 = -490, just short of the bound. From the first move to the release it
  // covers 60 px in 20 ms, which is the 3.0 that the speed check below starts from.
  drag(100, 400, -30, 3, 10);
  finger.up(100, 310);
  ASSERT_EQ(list->y(), -490);
  runFrames(60);
  ASSERT_FALSE(scroller->frames.empty());
  // Friction takes F per millisecond; outside the bounds the speed is quartered as well.
  double prevSpeed = 3.0;
  double prevY = -490;
  bool sawOvershoot = false;
  for (const auto& f : scroller->frames) {
    if (!f.flinging) break;
    if (f.outside) {
      sawOvershoot = true;
      // Compared with the frame before: after a speed of 3.0, a frame that ends outside must show
      // less than 0.75.
      EXPECT_LT(f.speed, prevSpeed * 0.25 + 1e-12);
    }
    EXPECT_LT(f.y, prevY);
    prevSpeed = f.speed;
    prevY = f.y;
  }
  EXPECT_TRUE(sawOvershoot);
  double lowest = 0;
  for (const auto& f : scroller->frames) lowest = std::min(lowest, f.y);
  EXPECT_LT(lowest, -500);
  // The snap accelerates: each step back is longer than the one before.
  std::vector<double> snapSteps;
  for (std::size_t i = 1; i < scroller->frames.size(); ++i) {
    // Both frames must belong to the snap, so the step from the last fling frame to the first snap
    // frame is left out.
    if (!scroller->frames[i].flinging && !scroller->frames[i - 1].flinging) {
      snapSteps.push_back(scroller->frames[i].y - scroller->frames[i - 1].y);
    }
  }
  ASSERT_GE(snapSteps.size(), 2u);
  // Leaves out the last step, which is cut to land on the bound and may be shorter than the one
  // before.
  for (std::size_t i = 1; i + 1 < snapSteps.size(); ++i) EXPECT_GT(snapSteps[i], snapSteps[i - 1]);
  EXPECT_EQ(list->y(), -500);
  EXPECT_FALSE(scroller->snapping());
  EXPECT_EQ(rt.platform().ticker().size(), 0u);
}

TEST_F(ScrollTest, ReversingBeforeReleaseMeasuresFromTheTurn) {
  list->setY(-200);
  finger.down(100, 300);
  drag(100, 300, 20, 3, 16);  // down 60 px
  wait(16);
  finger.move(100, 350);  // the turn: 10 px back up
  wait(10);
  finger.move(100, 330);
  // The finger rests for these 10 ms, and they count towards the release time: 20 px over 10 + 10
  // ms gives 1 px per ms.
  wait(10);
  finger.up(100, 330);
  // From the turn (y = -200 + 50) to the release (-200 + 30) in 20 ms.
  EXPECT_DOUBLE_EQ(scroller->flingSpeed(), 20.0 / 20.0);
  const double before = list->y();
  rt.frame();
  // The whole drag was 30 px downwards, yet the list glides upwards, because only the movement
  // after the turn sets the direction.
  EXPECT_LT(list->y(), before);
}

TEST_F(ScrollTest, PressingAGlidingListStopsItDead) {
  list->setY(-200);
  finger.down(100, 400);
  drag(100, 400, -40, 3, 10);
  finger.up(100, 280);
  rt.frame();
  // Without a running fling the press below would prove nothing, so the test stops here if there
  // is none.
  ASSERT_TRUE(scroller->flinging());
  const double y = list->y();
  finger.down(100, 300);
  EXPECT_FALSE(scroller->flinging());
  runFrames(5);
  EXPECT_EQ(list->y(), y);
  finger.up(100, 300);  // a tap: no fling follows
  runFrames(5);
  EXPECT_EQ(list->y(), y);
}

TEST_F(ScrollTest, SidewaysHalfInchGivesUpTheHoldOnlyBeforeTheListHasMoved) {
  struct Case {
    const char* what;
    double firstDy;
    bool keepsStrongHold;
  };
  // The first move decides the case: 2 px leave the list where it is, while 0.06 inch is enough
  // for it to take the drag. The sideways move of 0.51 inch is then the same for both.
  const Case cases[] = {{"sideways first", 2, false}, {"vertical first", 0.06 * kDpi, true}};
  for (const Case& c : cases) {
    list->setY(-200);
    finger.down(100, 400);
    wait(16);
    finger.move(100, 400 + c.firstDy);
    wait(16);
    finger.move(100 + 0.51 * kDpi, 400 + c.firstDy);
    EXPECT_EQ(scroller->strongHoldsInput(1), c.keepsStrongHold) << c.what;
    // Giving up the strong hold still leaves the weaker one, which is what lets the list take the
    // drag back later.
    EXPECT_TRUE(scroller->holdsInput(1)) << c.what;
    EXPECT_EQ(scroller->hasFullControl(), c.keepsStrongHold) << c.what;
    // With no parent that wants it, the next move takes the drag again from that point.
    wait(16);
    finger.move(100 + 0.51 * kDpi, 410 + c.firstDy);
    EXPECT_TRUE(scroller->strongHoldsInput(1)) << c.what;
    finger.up(100 + 0.51 * kDpi, 410 + c.firstDy);
    // Both cases share one scroller, so any glide has to end before the list is put back to -200.
    runFrames(30);
  }
}

TEST_F(ScrollTest, DragAndDropKeepsTheObjectInsideItsBounds) {
  auto piece = makeClip(1, {}, {0, 0, 40, 40});
  piece->setPosition(100, 100);
  rt.stage().addChild(piece);
  // The bounds span 50 to 250 on both axes. The piece is 40 wide and high, so its position may run
  // from 50 to 210.
  DragAndDrop drag(piece, Rect{50, 50, 200, 200});
  int downs = 0, ups = 0, moves = 0;
  drag.onDown = [&] { ++downs; };
  drag.onMove = [&] { ++moves; };
  drag.onUp = [&] { ++ups; };
  finger.down(110, 110);
  // The piece keeps its distance of 10 px from the finger: 130 - 10 = 120 and 125 - 10 = 115.
  finger.move(130, 125);
  EXPECT_EQ(piece->x(), 120);
  EXPECT_EQ(piece->y(), 115);
  finger.move(600, 20);  // far outside: right and top edges hold
  EXPECT_EQ(piece->x(), 210);
  EXPECT_EQ(piece->y(), 50);
  finger.up(600, 20);
  EXPECT_EQ(piece->x(), 210);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(ups, 1);
  drag.verticalAllowed = false;
  // The piece now lies at (210, 50), so this press is again 10 px inside its corner. The move to x
  // = 100 gives 90, while y stays at 50 with vertical movement off.
  finger.down(220, 60);
  finger.move(100, 300);
  EXPECT_EQ(piece->x(), 90);
  EXPECT_EQ(piece->y(), 50);
  finger.up(100, 300);
  drag.setEnabled(false);
  // This point lies on the piece, so only the disabled state keeps the count at 2.
  finger.down(100, 60);
  EXPECT_EQ(downs, 2);
}

TEST_F(ScrollTest, BindToScreenUsesTheWholeScreen) {
  auto piece = makeClip(1, {}, {0, 0, 40, 40});
  piece->setPosition(100, 100);
  rt.stage().addChild(piece);
  // No rectangle is given; the last argument makes the stage the limit, less the 40 px of the
  // piece itself.
  DragAndDrop drag(piece, std::nullopt, true);
  finger.down(110, 110);
  finger.move(5000, -300);
  EXPECT_EQ(piece->x(), rt.stage().stageWidth() - 40);
  EXPECT_EQ(piece->y(), 0);
  finger.up(5000, -300);
}

}  // namespace
