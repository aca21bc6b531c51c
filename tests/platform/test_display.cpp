/*
 * Checks the display tree: transforms, bounds, point conversion, child order, hit testing and
 * parent links. Small trees are built by hand, and results are compared with numbers worked out
 * from their scales, rotations and offsets. A point goes from child to parent by scale, then
 * rotation, then translation, and so on level by level up to the stage. y points down, so a
 * rotation of 90 degrees takes (x, y) to (-y, x). Hit tests expect a container, an input text
 * field or the stage as the target, not the shape that was touched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"

namespace {

using namespace platform::display;

// Gives a shape without a parent. x and y go into the drawing, not into the shape's own position,
// so a test that moves the shape afterwards adds to them.
std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, std::uint32_t rgb = 0xFF0000) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(rgb);
  s->editGraphics().drawRect(x, y, w, h);
  return s;
}

void expectRect(const Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x, x, 1e-9);
  EXPECT_NEAR(r.y, y, 1e-9);
  EXPECT_NEAR(r.width, w, 1e-9);
  EXPECT_NEAR(r.height, h, 1e-9);
}

TEST(Transform, RotationIsKeptInFlashRange) {
  struct Case {
    double in, out;
  };
  // Whole turns are added or taken off until the angle lies above -180 and at most at 180: 270 -
  // 360 = -90, 725 - 720 = 5, and -180 itself becomes 180.
  const Case cases[] = {{90, 90}, {180, 180}, {270, -90}, {-180, 180}, {540, 180}, {-450, -90}, {725, 5}};
  for (const Case& c : cases) {
    auto s = rectShape(0, 0, 1, 1);
    s->setRotation(c.in);
    EXPECT_NEAR(s->rotation(), c.out, 1e-9) << c.in;
  }
}

TEST(Transform, NonFiniteValuesAreIgnored) {
  auto s = rectShape(0, 0, 10, 10);
  s->setPosition(3, 4);
  // A NaN or infinite value leaves the old one in place, so x stays 3. The alpha values further
  // down are finite and are clamped to 0..1 instead.
  s->setX(NAN);
  s->setScaleY(INFINITY);
  s->setRotation(NAN);
  EXPECT_EQ(s->x(), 3);
  EXPECT_EQ(s->scaleY(), 1);
  EXPECT_EQ(s->rotation(), 0);
  s->setAlpha(2);
  EXPECT_EQ(s->alpha(), 1);
  s->setAlpha(-1);
  EXPECT_EQ(s->alpha(), 0);
}

TEST(Transform, MatrixComposesScaleRotationThenTranslation) {
  auto s = rectShape(0, 0, 10, 10);
  s->setPosition(100, 50);
  s->setScaleX(2);
  s->setScaleY(3);
  s->setRotation(90);
  // (1, 0) scaled to (2, 0), rotated 90 degrees clockwise on screen to (0, 2), then moved.
  const Point p = s->matrix().apply({1, 0});
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 52, 1e-9);
  // (0, 1) scales to (0, 3), turns to (-3, 0) and lands at (97, 50).
  const Point q = s->matrix().apply({0, 1});
  EXPECT_NEAR(q.x, 97, 1e-9);
  EXPECT_NEAR(q.y, 50, 1e-9);
}

// A stage > outer (moved, scaled) > inner (moved, rotated) > shape tree used by the bounds and point tests.
struct Tree {
  StagePtr stage = std::make_shared<Stage>(320, 568);
  ContainerPtr outer = std::make_shared<Container>();
  ContainerPtr inner = std::make_shared<Container>();
  std::shared_ptr<Shape> shape = rectShape(0, 0, 20, 10);
  // The levels have different offsets, scales and rotations, so a step left out or taken in the
  // wrong order changes the result. The members are created before this body runs.
  Tree() {
    stage->addChild(outer);
    outer->addChild(inner);
    inner->addChild(shape);
    outer->setPosition(100, 200);
    outer->setScale(2);
    inner->setPosition(10, 5);
    inner->setRotation(90);
    shape->setPosition(5, 0);
  }
};

TEST(Bounds, InEachTargetSpace) {
  // A null target means the shape's own space. Going up, the box spans x 5..25 and y 0..10 in
  // inner; turned, it spans x -10..0 and y 5..25; moved by (10, 5) it is (0, 10, 10, 20); doubled
  // and moved by (100, 200) it is (100, 220, 20, 40).
  Tree t;
  expectRect(t.shape->getBounds(nullptr), 0, 0, 20, 10);
  expectRect(t.shape->getBounds(t.shape.get()), 0, 0, 20, 10);
  // Inner space: moved by 5 in x.
  expectRect(t.shape->getBounds(t.inner.get()), 5, 0, 20, 10);
  // Outer space: rotated 90 degrees (x -> y, y -> -x), then moved by (10, 5).
  expectRect(t.shape->getBounds(t.outer.get()), 0, 10, 10, 20);
  // Stage space: outer scales by 2 and moves by (100, 200).
  expectRect(t.shape->getBounds(t.stage.get()), 100, 220, 20, 40);
  // Reverse direction: the outer container's bounds seen from the shape.
  expectRect(t.outer->getBounds(t.shape.get()), 0, 0, 20, 10);
}

TEST(Bounds, ContainerBoundsUniteChildrenAndIgnoreEmptyOnes) {
  auto c = std::make_shared<Container>();
  auto a = c->addChild(rectShape(0, 0, 10, 10));
  auto b = c->addChild(rectShape(0, 0, 10, 10));
  c->addChild(std::make_shared<Shape>());  // empty: no bounds
  b->setPosition(30, 40);
  expectRect(c->getBounds(c.get()), 0, 0, 40, 50);
  // The union now runs from -5 to 40 across and from -5 to 50 down, hence 45 and 55.
  a->setPosition(-5, -5);
  expectRect(c->getBounds(c.get()), -5, -5, 45, 55);
}

TEST(Bounds, WidthAndHeightReadParentSpaceAndWritingRescales) {
  auto s = rectShape(0, 0, 20, 10);
  s->setRotation(90);
  EXPECT_NEAR(s->width(), 10, 1e-9);
  EXPECT_NEAR(s->height(), 20, 1e-9);

  auto c = std::make_shared<Container>();
  c->addChild(rectShape(10, 10, 40, 20));
  // The content is 40 by 20, so the scales become 80 / 40 = 2 and 10 / 20 = 0.5. Its offset of 10
  // plays no part.
  c->setWidth(80);
  c->setHeight(10);
  EXPECT_NEAR(c->scaleX(), 2, 1e-9);
  EXPECT_NEAR(c->scaleY(), 0.5, 1e-9);
  EXPECT_NEAR(c->width(), 80, 1e-9);
  EXPECT_NEAR(c->height(), 10, 1e-9);

  // Nothing to scale: writing is ignored.
  auto empty = std::make_shared<Container>();
  // The width is 0, so no scale can reach 50, and a division by it must not get into scaleX.
  empty->setWidth(50);
  EXPECT_EQ(empty->scaleX(), 1);
  EXPECT_EQ(empty->width(), 0);
}

TEST(Bounds, StrokesAndCurvesAreIncluded) {
  auto s = std::make_shared<Shape>();
  // A line of 4 reaches 2 beyond the path on both sides, from -2 to 12, hence 14. The circle below
  // gets a looser tolerance, which leaves room for an outline made of approximating curves.
  s->editGraphics().lineStyle(4, 0x000000);
  s->editGraphics().drawRect(0, 0, 10, 10);
  expectRect(s->getBounds(nullptr), -2, -2, 14, 14);
  auto c = std::make_shared<Shape>();
  c->editGraphics().beginFill(0);
  c->editGraphics().drawCircle(0, 0, 10);
  const Rect r = c->getBounds(nullptr);
  EXPECT_NEAR(r.x, -10, 0.05);
  EXPECT_NEAR(r.width, 20, 0.1);
}

TEST(Bounds, TextFieldWidthIsItsBox) {
  auto tf = std::make_shared<TextField>();
  // A text field changes its box here and keeps its scale, where a container would be rescaled.
  tf->setWidth(150);
  tf->setHeight(30);
  EXPECT_EQ(tf->width(), 150);
  EXPECT_EQ(tf->height(), 30);
  EXPECT_EQ(tf->scaleX(), 1);
}

TEST(PointConversion, LocalToGlobalAndBackWithRotationAndScale) {
  Tree t;
  const Point g = t.shape->localToGlobal({20, 10});
  // Shape (20,10) -> inner (25,10) -> rotated (-10,25) -> +(10,5) = (0,30) -> *2 +(100,200) = (100,260)
  EXPECT_NEAR(g.x, 100, 1e-9);
  EXPECT_NEAR(g.y, 260, 1e-9);
  const Point back = t.shape->globalToLocal(g);
  EXPECT_NEAR(back.x, 20, 1e-9);
  EXPECT_NEAR(back.y, 10, 1e-9);
  const Point pts[] = {{0, 0}, {-3.5, 7}, {1000, -20}};
  for (const Point& p : pts) {
    const Point r = t.inner->globalToLocal(t.inner->localToGlobal(p));
    EXPECT_NEAR(r.x, p.x, 1e-9);
    EXPECT_NEAR(r.y, p.y, 1e-9);
  }
}

TEST(PointConversion, ZeroScaleDoesNotProduceNonFiniteNumbers) {
  auto stage = std::make_shared<Stage>(100, 100);
  auto c = std::make_shared<Container>();
  stage->addChild(c);
  // A scale of 0 has no inverse, so the original point cannot be recovered; the result need only
  // be finite.
  c->setScale(0);
  const Point p = c->globalToLocal({10, 10});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(ContainerOps, DepthOrderNamesAndReparenting) {
  auto c = std::make_shared<Container>();
  auto a = c->addChild(rectShape(0, 0, 1, 1));
  auto b = c->addChild(rectShape(0, 0, 1, 1));
  // The order is now d, a, b, which the indexes below count on.
  auto d = c->addChildAt(rectShape(0, 0, 1, 1), 0);
  a->setName("same");
  b->setName("same");
  EXPECT_EQ(c->childByName("same"), a);  // the lowest depth
  EXPECT_EQ(c->indexOf(d.get()), 0);
  EXPECT_EQ(c->childAt(2), b);
  EXPECT_EQ(c->childAt(3), nullptr);
  c->bringToFront(d.get());
  EXPECT_EQ(c->indexOf(d.get()), 2);
  c->addChildAt(rectShape(0, 0, 1, 1), 99);  // clamped to the top
  EXPECT_EQ(c->numChildren(), 4);

  auto other = std::make_shared<Container>();
  // Adding to another container takes the child out of the old one, so a has one parent at a time.
  other->addChild(a);
  EXPECT_EQ(a->parent(), other.get());
  EXPECT_EQ(c->indexOf(a.get()), -1);
  // A container cannot take its own ancestor.
  auto child = std::make_shared<Container>();
  other->addChild(child);
  // other already holds child; accepting this would close a ring in the tree, and a walk up the
  // parents would not end. The call must leave other without a parent.
  child->addChild(other);
  EXPECT_EQ(other->parent(), nullptr);
}

// ---------------------------------------------------------------- hit testing

struct HitScene {
  StagePtr stage = std::make_shared<Stage>(200, 200);
  ContainerPtr back = std::make_shared<Container>();   // a 100x100 square at (0,0)
  ContainerPtr front = std::make_shared<Container>();  // holds a button: 50x50 at (25,25)
  ContainerPtr button = std::make_shared<Container>();
  // front is added after back and so lies on top. The point (50, 50) used below is inside both
  // squares, and (10, 10) is inside back alone.
  HitScene() {
    stage->addChild(back);
    back->addChild(rectShape(0, 0, 100, 100));
    stage->addChild(front);
    front->addChild(button);
    button->addChild(rectShape(25, 25, 50, 50));
  }
};

TEST(HitTest, FlagsDecideTheTarget) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // scene as an argument.
    void (*setup)(HitScene&);
    const char* expected;  // "back", "front", "button" or "stage"
  };
  const Case cases[] = {
      {"front-most content wins", [](HitScene&) {}, "button"},
      {"invisible button lets the press through", [](HitScene& s) { s.button->setVisible(false); }, "back"},
      {"invisible parent hides the button", [](HitScene& s) { s.front->setVisible(false); }, "back"},
      {"mouse-disabled button falls through", [](HitScene& s) { s.button->setMouseEnabled(false); }, "back"},
      {"mouse-disabled parent keeps its children targets",
       [](HitScene& s) { s.front->setMouseEnabled(false); }, "button"},
      {"mouse-children off makes the parent the target",
       [](HitScene& s) { s.front->setMouseChildren(false); }, "front"},
      {"mouse-children off and mouse-disabled: nothing of it is hit",
       [](HitScene& s) {
         s.front->setMouseChildren(false);
         s.front->setMouseEnabled(false);
       },
       "back"},
      {"all off: the stage",
       [](HitScene& s) {
         s.front->setVisible(false);
         s.back->setMouseEnabled(false);
       },
       "stage"},
  };
  for (const Case& c : cases) {
    // Flags set by one case would carry over to the next, so the scene is built anew.
    HitScene s;
    c.setup(s);
    const DisplayObjectPtr hit = s.stage->hitTarget({50, 50});
    // If one of the shapes inside these containers were returned, it would show up as other.
    const std::string got = hit == s.back     ? "back"
                            : hit == s.front  ? "front"
                            : hit == s.button ? "button"
                            : hit == s.stage  ? "stage"
                                              : "other";
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(HitTest, OutsideTheButtonHitsWhatIsBehind) {
  HitScene s;
  EXPECT_EQ(s.stage->hitTarget({10, 10}), s.back);
  EXPECT_EQ(s.stage->hitTarget({150, 150}), s.stage);
}

TEST(HitTest, ShapesAreHitByTheirPathNotTheirBox) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto holder = std::make_shared<Container>();
  stage->addChild(holder);
  auto circle = std::make_shared<Shape>();
  circle->editGraphics().beginFill(0x00FF00);
  circle->editGraphics().drawCircle(50, 50, 50);
  holder->addChild(circle);
  auto tri = std::make_shared<Shape>();
  tri->editGraphics().beginFill(0x0000FF);
  tri->editGraphics().moveTo(100, 100);
  tri->editGraphics().lineTo(200, 100);
  tri->editGraphics().lineTo(100, 200);
  tri->editGraphics().endFill();
  holder->addChild(tri);
  // (5, 5) is about 63.6 away from the circle's centre, more than its radius of 50. The long side
  // of the triangle is x + y = 300: the sum is 240 at (120, 120), which is inside, and 380 at
  // (190, 190), which is beyond it.
  EXPECT_EQ(stage->hitTarget({50, 50}), holder);
  EXPECT_EQ(stage->hitTarget({5, 5}), stage);  // inside the circle's box, outside the circle
  EXPECT_EQ(stage->hitTarget({120, 120}), holder);
  EXPECT_EQ(stage->hitTarget({190, 190}), stage);  // inside the triangle's box, beyond its edge
}

TEST(HitTest, AnOutlineIsHitOnItsLineNotInside) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto holder = std::make_shared<Container>();
  stage->addChild(holder);
  auto ring = std::make_shared<Shape>();
  // A width of 6 puts 3 on either side of the path, so the left line covers x 17 to 23 and the
  // right one 117 to 123. There is no fill, so the middle lets the press through.
  ring->editGraphics().lineStyle(6, 0x000000);
  ring->editGraphics().drawRect(20, 20, 100, 100);
  holder->addChild(ring);
  EXPECT_EQ(stage->hitTarget({70, 70}), stage);
  EXPECT_EQ(stage->hitTarget({21, 70}), holder);
  EXPECT_EQ(stage->hitTarget({122, 70}), holder);  // half the line lies outside the path
  EXPECT_EQ(stage->hitTarget({125, 70}), stage);
}

TEST(HitTest, NestedMouseChildrenOffTheOutermostWins) {
  HitScene s;
  // With the flag off on button alone the target would be button; front is further out and takes
  // the press for its whole content.
  s.front->setMouseChildren(false);
  s.button->setMouseChildren(false);
  EXPECT_EQ(s.stage->hitTarget({50, 50}), s.front);
}

TEST(HitTest, RotatedAndScaledContentIsHitWhereItIsDrawn) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto c = std::make_shared<Container>();
  stage->addChild(c);
  c->addChild(rectShape(0, 0, 100, 10));
  c->setPosition(200, 200);
  c->setRotation(90);
  c->setScale(2);
  // The bar now runs down from (200,200) to (180,400).
  EXPECT_EQ(stage->hitTarget({190, 300}), c);
  // Without the rotation the bar would cover x 200 to 400 and y 200 to 220, and this point would
  // hit it.
  EXPECT_EQ(stage->hitTarget({250, 205}), stage);
}

TEST(HitTest, OnlyInputTextFieldsCatchPresses) {
  HitScene s;
  auto tf = std::make_shared<TextField>();
  tf->setWidth(200);
  tf->setHeight(200);
  tf->setText("label over everything");
  // Added last, so it lies over the button; a plain label lets presses through all the same.
  s.stage->addChild(tf);
  EXPECT_EQ(s.stage->hitTarget({50, 50}), s.button);
  tf->setType(TextField::Type::Input);
  EXPECT_EQ(s.stage->hitTarget({50, 50}), tf);
  tf->setMouseEnabled(false);
  EXPECT_EQ(s.stage->hitTarget({50, 50}), s.button);
}

}  // namespace

namespace {

TEST(ContainerLifetime, AChildThatOutlivesItsContainerHasNoParent) {
  auto child = std::make_shared<platform::display::Shape>();
  {
    auto parent = std::make_shared<platform::display::Container>();
    parent->addChild(child);
    EXPECT_EQ(child->parent(), parent.get());
  }
  // The container has to clear this link when it goes, or the child, kept alive by this test,
  // would hold a dangling pointer.
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_FALSE(child->onStage());
  auto other = std::make_shared<platform::display::Container>();
  other->addChild(child);
  EXPECT_EQ(child->parent(), other.get());
}

}  // namespace
