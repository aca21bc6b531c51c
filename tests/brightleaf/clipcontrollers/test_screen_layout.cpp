/*
 * Lays out small display trees for a given display size and compares the resulting positions and
 * sizes with values worked out from the 320 by 568 canvas. In each layout test makeSizeRecord
 * turns the display size into a scale, a RuleTable says how named pieces behave, and layoutScreen
 * changes the pieces in place. The table finds a piece by its name, so the name given to the piece
 * and the key in the table must match. Pieces are placed in canvas units before the call and read
 * in display units after it.
 */
#include <gtest/gtest.h>

#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"

namespace {

using brightleaf::clipcontrollers::layoutScreen;
using brightleaf::clipcontrollers::makeSizeRecord;
using brightleaf::data::Edge;
using brightleaf::data::LayoutRule;
using brightleaf::data::RuleTable;
using namespace platform::display;

// The rectangle is drawn from the shape's own origin, so x and y are its top left corner and its
// width and height are w and h until a layout scales it.
std::shared_ptr<Shape> box(const std::string& name, double x, double y, double w, double h) {
  auto s = std::make_shared<Shape>();
  s->setName(name);
  s->editGraphics().beginFill(0xFF0000);
  s->editGraphics().drawRect(0, 0, w, h);
  s->setPosition(x, y);
  return s;
}

TEST(SizeRecord, ScaleRuleForTheExampleDisplays) {
  struct Case {
    double w, h, scale;
  } cases[] = {
      {640, 1136, 2.0},           // twice the canvas
      {768, 1024, 1024 / 568.0},  // 3:4 tablet: height decides
      {720, 1280, 2.25},          // 9:16, a little narrower than the canvas: width decides
      {320, 568, 1.0},
  };
  // The scale is the smaller of w / 320 and h / 568. For 768x1024 these are 2.4 and about 1.803,
  // so height decides; for 720x1280 they are 2.25 and about 2.254, so width does.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(makeSizeRecord(c.w, c.h).scale, c.scale) << c.w << "x" << c.h;
  }
}

TEST(ScreenLayout, TwiceTheCanvasDoublesEverythingWhateverTheRule) {
  const auto size = makeSizeRecord(640, 1136);
  LayoutRule shiftFit;
  shiftFit.left = Edge::Shift;
  shiftFit.fitWidth = true;
  shiftFit.fitHeight = true;
  shiftFit.ignoreChildren = true;
  LayoutRule rightFit;
  rightFit.right = Edge::Fit;
  rightFit.top = Edge::Fit;
  rightFit.fitWidth = rightFit.fitHeight = true;
  const std::vector<std::pair<std::string, const LayoutRule*>> rules = {
      {"none", nullptr}, {"shift", &shiftFit}, {"right", &rightFit}};
  for (const auto& [name, rule] : rules) {
    Container screen;
    auto c = box(name, 10, 20, 50, 30);
    screen.addChild(c);
    RuleTable t;
    // The "none" case leaves its name out of the table, which covers the behaviour of a piece
    // without a rule.
    if (rule) t[name] = *rule;
    layoutScreen(screen, t, size);
    EXPECT_DOUBLE_EQ(c->x(), 20) << name;
    EXPECT_DOUBLE_EQ(c->y(), 40) << name;
    EXPECT_NEAR(c->width(), 100, 1e-9) << name;
    EXPECT_NEAR(c->height(), 60, 1e-9) << name;
  }
}

TEST(ScreenLayout, TabletShiftKeepsCentreAndRightFitKeepsMargin) {
  const auto size = makeSizeRecord(768, 1024);
  const double k = size.scale;
  Container screen;
  auto centred = box("centred", 110, 100, 100, 50);
  auto corner = box("corner", 280, 10, 30, 30);
  screen.addChild(centred);
  screen.addChild(corner);
  RuleTable t;
  t["centred"].left = Edge::Shift;
  t["centred"].fitWidth = true;
  t["centred"].ignoreChildren = true;
  t["corner"].right = Edge::Fit;
  t["corner"].top = Edge::Fit;
  t["corner"].fitWidth = t["corner"].fitHeight = true;
  t["corner"].ignoreChildren = true;
  layoutScreen(screen, t, size);
  // The piece's centre is at 160, half of the canvas width, so it must land at 384 on the display
  // while its width grows only by the scale, to about 180.3. The corner piece keeps its distance
  // from the right edge instead: 40 units become about 72.1.
  const double propCentre = (110 + 50) / 320.0 * 768;
  EXPECT_NEAR(centred->x() + centred->width() / 2, propCentre, 1e-9);
  EXPECT_NEAR(centred->width(), 100 * k, 1e-9);
  EXPECT_NEAR(768 - corner->x(), (320 - 280) * k, 1e-9);
  EXPECT_NEAR(corner->y(), 10 * k, 1e-9);
}

TEST(ScreenLayout, BothEdgesFitStretchBetweenScaledMargins) {
  const auto size = makeSizeRecord(768, 1024);
  Container screen;
  auto bar = box("bar", 10, 0, 300, 20);
  screen.addChild(bar);
  RuleTable t;
  t["bar"].left = Edge::Fit;
  t["bar"].right = Edge::Fit;
  layoutScreen(screen, t, size);
  EXPECT_NEAR(bar->x(), 10 * size.scale, 1e-9);
  // The canvas leaves 10 units on both sides of the bar (10 + 300 + 10). Each margin becomes about
  // 18.03, and the bar takes the remaining 731.9, far more than the 540.8 that scaling alone would
  // give.
  EXPECT_NEAR(bar->width(), 768 - 2 * 10 * size.scale, 1e-9);
}

TEST(ScreenLayout, ClipWithoutIgnoreChildrenKeepsItsScaleAndLaysOutChildren) {
  const auto size = makeSizeRecord(640, 1136);
  Container screen;
  auto panel = std::make_shared<Clip>();
  panel->setName("panel_mc");
  auto named = box("named", 0, 0, 100, 10);
  auto other = box("other", 100, 10, 100, 10);
  panel->addChild(named);
  panel->addChild(other);
  screen.addChild(panel);
  RuleTable t;
  t["panel_mc"].named["named"].fitWidth = true;
  t["panel_mc"].named["missing_mc"].fitWidth = true;  // a name the artwork lacks has no effect
  t["panel_mc"].children = std::make_shared<LayoutRule>();
  t["panel_mc"].children->fitHeight = true;
  layoutScreen(screen, t, size);
  // The panel stays at scale 1 because its children are resized one by one. Scaling it as well
  // would show them at four times their size.
  EXPECT_DOUBLE_EQ(panel->scaleX(), 1);
  EXPECT_NEAR(named->width(), 200, 1e-9);
  EXPECT_NEAR(other->height(), 20, 1e-9);
  EXPECT_NEAR(other->x(), 200, 1e-9);
}

TEST(ScreenLayout, TextFieldsAreEnlargedOnceWhereTheWalkReachesThem) {
  const auto size = makeSizeRecord(640, 1136);
  Container screen;
  auto tf = std::make_shared<TextField>();
  tf->setName("title_txt");
  platform::text::TextFormat f;
  f.size = 14;
  tf->setDefaultTextFormat(f);
  tf->setWidth(100);
  tf->setHeight(20);
  tf->setText("Hello");
  screen.addChild(tf);
  // Inside a piece sized as one: the font is left alone (the piece's scale enlarges it).
  auto piece = std::make_shared<Clip>();
  piece->setName("piece_mc");
  auto inner = std::make_shared<TextField>();
  inner->setDefaultTextFormat(f);
  inner->setWidth(50);
  inner->setHeight(20);
  piece->addChild(inner);
  screen.addChild(piece);
  RuleTable t;
  t["piece_mc"].ignoreChildren = true;
  layoutScreen(screen, t, size);
  // The field grows through its font, 14 to 28, and its box, 100 to 200, and keeps its text.
  EXPECT_DOUBLE_EQ(tf->defaultTextFormat().size, 28);
  EXPECT_NEAR(tf->boxWidth(), 200, 1e-9);
  EXPECT_EQ(tf->text(), "Hello");
  // With the font doubled too, this text would appear at 14 * 2 * 2 = 56.
  EXPECT_DOUBLE_EQ(inner->defaultTextFormat().size, 14);
  EXPECT_NEAR(piece->scaleX(), 2, 1e-9);
}

}  // namespace
