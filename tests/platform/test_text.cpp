/*
 * Checks text fields from two sides: the sizes they report and the pixels they leave behind.
 * Measuring tests build a field and ask it directly, while drawing tests put it on a headless
 * stage, render that stage and scan the cairo surface for columns that are not white. Auto-size
 * tests record an edge or centre of the box, change the text and check that the recorded place has
 * not moved. Expected values are largely ratios, differences or bounds between two measurements,
 * so they do not spell out the glyph widths of a particular font.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using namespace platform::display;
using platform::text::TextFormat;

TextFormat format(double size, bool bold = false) {
  TextFormat f;
  f.size = size;
  f.bold = bold;
  return f;
}

TextFieldPtr field(const std::string& text, double size = 20) {
  auto tf = std::make_shared<TextField>();
  tf->setDefaultTextFormat(format(size));
  tf->setText(text);
  return tf;
}

// The horizontal extent of the non-white pixels of a rendered image: {left, right+1}, or {0, 0} when blank.
std::pair<int, int> inkColumns(const platform::render::Renderer& r) {
  // Pending cairo drawing must be flushed before the pixel memory is read directly. The stride is
  // in bytes and may exceed four times the width, so each row is located in bytes first and only
  // then read as 32-bit pixels.
  cairo_surface_t* s = r.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // These start values lie outside the image, so the first ink pixel replaces both, and right
  // stays -1 when there is none. Ink in columns 12 to 15 returns {12, 16}, and the difference is
  // the width, 4.
  int left = r.width(), right = -1;
  for (int y = 0; y < r.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < r.width(); ++x) {
      // The mask drops the top byte, so only the colour is compared with white.
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return right < 0 ? std::pair{0, 0} : std::pair{left, right + 1};
}

// Draws a field alone on a wide white stage and returns the ink's width in pixels.
int drawnInkWidth(const TextFieldPtr& tf) {
  // Left auto-size lets the box grow with the text, so a long string is not limited by a preset
  // width. The caller may keep the field longer than the runtime lives, so it is taken off the
  // stage before the runtime goes.
  platform::headless::HeadlessRuntime rt{{.width = 1200, .height = 120}};
  tf->setAutoSize(TextField::AutoSize::Left);
  tf->setPosition(10, 10);
  rt.stage().addChild(tf);
  rt.renderer().renderStage(rt.stage(), true);
  const auto [l, r] = inkColumns(rt.renderer());
  rt.stage().removeChild(tf);
  return r - l;
}

TEST(TextMeasure, WidthIsStableAndScalesWithSize) {
  const std::string s = "Brain training 123";
  const double w20 = field(s, 20)->textWidth();
  EXPECT_GT(w20, 50);
  EXPECT_EQ(field(s, 20)->textWidth(), w20) << "the same text measures the same";
  for (double size : {10.0, 40.0, 80.0}) {
    // Width should be proportional to size: 10, 40 and 80 give ratios of 0.5, 2 and 4 to the width
    // at 20.
    EXPECT_NEAR(field(s, size)->textWidth() / w20, size / 20, 0.01) << size;
  }
  // The bound is 1.9 rather than 2, which leaves room for spacing that differs where the two
  // copies join.
  EXPECT_GT(field(s + s, 20)->textWidth(), 1.9 * w20);
  EXPECT_EQ(field("", 20)->textWidth(), 0);
  EXPECT_GT(field(s, 20)->textHeight(), 20);
}

TEST(TextMeasure, BoldIsWiderAndMultilineCountsLines) {
  auto plain = field("Wide words");
  auto bold = field("Wide words");
  // The format is replaced after the text was set, so the new default must also apply to text
  // already in the field.
  bold->setDefaultTextFormat(format(20, true));
  EXPECT_GT(bold->textWidth(), plain->textWidth());

  auto ml = field("one\ntwo\nthree");
  EXPECT_EQ(ml->numLines(), 1) << "a single-line field joins lines";
  ml->setMultiline(true);
  EXPECT_EQ(ml->numLines(), 3);
  auto wrap = field("several words that need more than one line");
  wrap->setWidth(120);
  wrap->setMultiline(true);
  wrap->setWordWrap(true);
  EXPECT_GT(wrap->numLines(), 1);
  // Lines wrap inside the gutters, so the limit is the box width less one gutter on each side.
  EXPECT_LE(wrap->textWidth(), 120 - 2 * TextField::kGutter);
}

TEST(TextMeasure, MeasuredWidthMatchesTheDrawnInk) {
  // Both strings start and end with the same letter, so the side bearings cancel out
  // and the difference in ink equals the difference in measured width.
  const std::string shortText = "HxH";
  const std::string longText = "Hello world, measure me exactly H";
  for (double size : {14.0, 24.0, 48.0}) {
    const double measured = field(longText, size)->textWidth() - field(shortText, size)->textWidth();
    // Ink is counted in whole pixels while the measured width is fractional, hence the tolerance
    // of one pixel.
    const int drawn = drawnInkWidth(field(longText, size)) - drawnInkWidth(field(shortText, size));
    EXPECT_NEAR(drawn, measured, 1.0) << size;
  }
}

TEST(TextMeasure, DrawnTextStaysInsideItsAutoSizedBox) {
  platform::headless::HeadlessRuntime rt{{.width = 600, .height = 100}};
  auto tf = field("Whatever you type", 30);
  tf->setAutoSize(TextField::AutoSize::Left);
  tf->setPosition(50, 10);
  rt.stage().addChild(tf);
  rt.renderer().renderStage(rt.stage(), true);
  const auto [l, r] = inkColumns(rt.renderer());
  EXPECT_GE(l, 50);
  EXPECT_LE(r, 50 + tf->boxWidth());
  // Ink is a little narrower than the measured width because the blank margins of the first and
  // last glyphs are not drawn.
  EXPECT_GT(r - l, tf->textWidth() - 6);
}

TEST(TextAutoSize, EachAnchorKeepsItsEdge) {
  struct Case {
    TextField::AutoSize anchor;
    const char* name;
  };
  const Case cases[] = {{TextField::AutoSize::None, "none"},
                        {TextField::AutoSize::Left, "left"},
                        {TextField::AutoSize::Right, "right"},
                        {TextField::AutoSize::Center, "center"}};
  for (const Case& c : cases) {
    auto tf = std::make_shared<TextField>();
    tf->setDefaultTextFormat(format(20));
    tf->setWidth(200);
    tf->setHeight(50);
    tf->setPosition(100, 40);
    tf->setText("ab");
    tf->setAutoSize(c.anchor);
    // The edges are read after the mode is set, since switching it may already have fitted the box
    // to "ab". Only the later text change is under test.
    const double left0 = tf->x(), right0 = tf->x() + tf->boxWidth(), centre0 = tf->x() + tf->boxWidth() / 2;
    tf->setText("a much longer text than before");
    const double expectW =
        c.anchor == TextField::AutoSize::None ? 200 : tf->textWidth() + 2 * TextField::kGutter;
    EXPECT_NEAR(tf->boxWidth(), expectW, 1e-9) << c.name;
    EXPECT_NEAR(tf->width(), expectW, 1e-9) << c.name;
    switch (c.anchor) {
      case TextField::AutoSize::None:
        EXPECT_EQ(tf->x(), 100);
        EXPECT_EQ(tf->boxHeight(), 50);
        break;
      case TextField::AutoSize::Left:
        EXPECT_NEAR(tf->x(), left0, 1e-9);
        break;
      case TextField::AutoSize::Right:
        EXPECT_NEAR(tf->x() + tf->boxWidth(), right0, 1e-9);
        break;
      case TextField::AutoSize::Center:
        EXPECT_NEAR(tf->x() + tf->boxWidth() / 2, centre0, 1e-9);
        break;
    }
    if (c.anchor != TextField::AutoSize::None) {
      EXPECT_NEAR(tf->boxHeight(), tf->textHeight() + 2 * TextField::kGutter, 1e-9) << c.name;
    }
    // Fitting the height must leave the top where it is, whatever the horizontal anchor.
    EXPECT_EQ(tf->y(), 40) << c.name;
  }
}

// width() includes the scale and boxWidth() does not. At scale 2, a box that grows by 30 units
// must move x left by 60 to hold its right edge.
TEST(TextAutoSize, ScaledFieldKeepsItsRightEdgeInParentSpace) {
  auto tf = field("ab");
  tf->setScale(2);
  tf->setPosition(300, 0);
  tf->setAutoSize(TextField::AutoSize::Right);
  const double right = tf->x() + tf->width();
  tf->setText("abcdefgh");
  EXPECT_NEAR(tf->x() + tf->width(), right, 1e-9);
}

TEST(TextAutoSize, AnchoredFieldStillFollowsItsTimeline) {
  // Auto-size moves the box without taking the field from the timeline.
  auto tf = field("ab");
  tf->setAutoSize(TextField::AutoSize::Center);
  tf->setText("abcdef");
  EXPECT_FALSE(tf->movedByCode());
}

TEST(TextRender, TypographicCharactersHaveInk) {
  const char* texts[] = {"\xe2\x80\x99", "don\xe2\x80\x99t", "\xc3\xb7", "12 \xc3\xb7 3"};
  for (const char* t : texts) {
    EXPECT_GT(drawnInkWidth(field(t, 40)), 3) << t;
    EXPECT_GT(field(t, 40)->textWidth(), 0) << t;
  }
}

TEST(TextRender, InvalidUtf8IsDroppedNotDrawn) {
  // The bytes 0xFF and 0xFE cannot occur in valid UTF-8. Each is removed on its own, and the valid
  // characters around them stay.
  auto tf = field("ok\xff\xfe!");
  EXPECT_EQ(tf->text(), "ok!");
}

}  // namespace

namespace {

TEST(TextMeasure, DrawingUnderAScaleOrRotationDoesNotChangeLaterMeasurements) {
  const std::string s = "Measure me after drawing";
  // The reference is taken before this test draws anything. Each case then renders under a
  // transform and measures a new field, so font state carried over from drawing into measuring
  // would show as a difference.
  const double before = field(s, 18)->textWidth();
  struct Case {
    double scale, rotation;
  };
  const Case cases[] = {{2.25, 0}, {0.5, 0}, {1, 30}, {3, 90}};
  for (const Case& c : cases) {
    platform::headless::HeadlessRuntime rt{{.width = 400, .height = 400}};
    auto holder = std::make_shared<Container>();
    holder->setScale(c.scale);
    holder->setRotation(c.rotation);
    holder->setPosition(200, 200);
    holder->addChild(field("Drawn first " + std::to_string(c.scale), 18));
    rt.stage().addChild(holder);
    rt.renderer().renderStage(rt.stage(), true);
    EXPECT_DOUBLE_EQ(field(s, 18)->textWidth(), before) << c.scale << " " << c.rotation;
  }
}

TEST(TextMeasure, ScaledDrawingScalesTheInk) {
  const std::string s = "HxxxxxxxxxxxxH";
  int inks[2] = {};
  for (int i = 0; i < 2; ++i) {
    platform::headless::HeadlessRuntime rt{{.width = 800, .height = 200}};
    auto tf = field(s, 20);
    tf->setAutoSize(TextField::AutoSize::Left);
    tf->setScale(i == 0 ? 1 : 2);
    rt.stage().addChild(tf);
    rt.renderer().renderStage(rt.stage(), true);
    const auto [l, r] = inkColumns(rt.renderer());
    inks[i] = r - l;
  }
  // Each ink width is rounded to whole pixels and the smaller one is doubled here, so two pixels
  // of difference are allowed.
  EXPECT_NEAR(inks[1], 2 * inks[0], 2);
}

}  // namespace
