// Redrawing only the changed parts of the image must give the picture a whole redraw gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using namespace platform::display;
using platform::render::Renderer;

std::shared_ptr<Shape> blob(std::uint32_t rgb, double x, double y, double r) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(rgb);
  s->editGraphics().drawCircle(0, 0, r);
  s->setPosition(x, y);
  return s;
}

// Share of pixels that differ by more than a small amount in any channel.
double differing(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int diff = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w * 4; ++x) {
      if (std::abs(pa[y * sa + x] - pb[y * sb + x]) > 24) {
        ++diff;
        x += 3 - (x % 4);
      }
    }
  }
  return static_cast<double>(diff) / (w * h);
}

TEST(PartialRedraw, MatchesAWholeRedrawThroughEveryKindOfChange) {
  auto stage = std::make_shared<Stage>(200, 300);
  auto panel = std::make_shared<Container>();
  stage->addChild(panel);
  auto a = blob(0xE63946, 50, 50, 30);
  auto b = blob(0x457B9D, 80, 60, 30);
  auto c = blob(0x2A9D8F, 150, 200, 20);
  panel->addChild(a);
  panel->addChild(b);
  stage->addChild(c);
  auto label = std::make_shared<TextField>();
  label->setAutoSize(TextField::AutoSize::Left);
  label->setText("12");
  label->setPosition(20, 250);
  stage->addChild(label);

  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"move by a fraction", [&] { a->setX(a->x() + 0.4); }},
      {"move again past a pixel", [&] { a->setX(a->x() + 0.4); }},
      {"move a container", [&] { panel->setY(panel->y() + 7); }},
      {"change depth", [&] { panel->setChildIndex(a.get(), 1); }},
      {"fade", [&] { b->setAlpha(0.4); }},
      {"hide", [&] { c->setVisible(false); }},
      {"show again elsewhere",
       [&] {
         c->setVisible(true);
         c->setPosition(30, 180);
       }},
      {"grow a little", [&] { c->setScale(c->scaleX() * 1.01); }},
      {"change text", [&] { label->setText("1234"); }},
      {"remove", [&] { panel->removeChild(b.get()); }},
      {"add", [&] { stage->addChild(blob(0xF4A261, 120, 120, 25)); }},
  };
  // The same rasters drawn whole every frame: any difference is a missed region.
  Renderer partial(200, 300), whole(200, 300);
  whole.setPartialRedraw(false);
  partial.renderStage(*stage);
  whole.renderStage(*stage);
  for (const auto& [name, change] : steps) {
    change();
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_EQ(differing(partial.surface(), whole.surface()), 0.0) << name;
    // Against a fresh drawing, only the resampled edges of the grown shape may differ.
    Renderer fresh(200, 300);
    fresh.renderStage(*stage, true);
    EXPECT_LE(differing(partial.surface(), fresh.surface()), 0.005) << name;
  }
}

TEST(PartialRedraw, RedrawsOnlyAroundWhatChanged) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto big = std::make_shared<Shape>();
  big->editGraphics().beginFill(0xCCE5FF);
  big->editGraphics().drawRect(0, 0, 400, 400);
  stage->addChild(big);
  auto dot = blob(0xE63946, 100, 100, 10);
  stage->addChild(dot);
  Renderer r(400, 400);
  r.renderStage(*stage);
  EXPECT_DOUBLE_EQ(r.lastDamage().width, 400);
  dot->setX(110);
  EXPECT_TRUE(r.renderStage(*stage));
  EXPECT_LT(r.lastDamage().width, 40);
  EXPECT_LT(r.lastDamage().height, 30);
}

}  // namespace

namespace {

TEST(PartialRedraw, StillContentKeepsItsRasterWhileOtherThingsMove) {
  auto stage = std::make_shared<Stage>(300, 300);
  auto still = blob(0x457B9D, 200, 200, 60);
  auto dot = blob(0xE63946, 20, 20, 8);
  stage->addChild(still);
  stage->addChild(dot);
  Renderer r(300, 300);
  r.renderStage(*stage);
  const auto rasters = r.rasterCount();
  for (int i = 0; i < 150; ++i) {
    dot->setX(20 + (i % 10));
    r.renderStage(*stage);
  }
  dot->setPosition(200, 200);  // now over the still shape, which is redrawn from its raster
  r.renderStage(*stage);
  EXPECT_EQ(r.rasterCount(), rasters);
}

}  // namespace

namespace {

std::shared_ptr<Shape> bar(std::uint32_t rgb, double x, double y, double w, double h) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(rgb);
  s->editGraphics().drawRect(-w / 2, -h / 2, w, h);
  s->setPosition(x, y);
  return s;
}

// The still shapes at the bottom are flattened into one picture; every frame must still match
// a drawing of everything, whatever changes above, inside or below that picture.
TEST(PartialRedraw, TheFlattenedStillPictureMatchesAWholeRedraw) {
  auto stage = std::make_shared<Stage>(200, 300);
  auto sky = bar(0xCCE5FF, 100, 150, 200, 300);
  auto hill = blob(0x6BCB77, 60, 260, 70);
  auto sign = std::make_shared<TextField>();
  sign->setAutoSize(TextField::AutoSize::Left);
  sign->setText("7");
  sign->setPosition(150, 20);
  auto arm = bar(0xFF9F43, 100, 120, 60, 12);
  auto dot = blob(0xE63946, 20, 40, 10);
  auto faded = std::make_shared<Container>();
  faded->setDrawAsLayer(true);
  faded->addChild(blob(0x9B5DE5, 150, 200, 20));
  faded->addChild(blob(0x2F80ED, 160, 210, 20));
  for (const auto& o : std::vector<DisplayObjectPtr>{sky, hill, sign, arm, faded, dot}) stage->addChild(o);

  Renderer partial(200, 300), whole(200, 300);
  whole.setPartialRedraw(false);
  int frame = 0;
  auto run = [&](int frames, const char* what, const std::function<void(int)>& change) {
    for (int i = 0; i < frames; ++i, ++frame) {
      change(i);
      dot->setY(40 + (frame % 20) * 3);  // something always moves on top
      partial.renderStage(*stage);
      whole.renderStage(*stage);
      if (differing(partial.surface(), whole.surface()) > 0) {
        partial.writePng("/tmp/dp.png");
        whole.writePng("/tmp/dw.png");
      }
      ASSERT_EQ(differing(partial.surface(), whole.surface()), 0.0) << what << ", frame " << i;
    }
  };
  run(10, "settling", [](int) {});
  EXPECT_EQ(partial.backdropLeaves(), 6u) << "everything but the dot";
  EXPECT_EQ(whole.backdropLeaves(), 0u);
  run(12, "a layer fading above it", [&](int i) { faded->setAlpha(1 - 0.05 * (i + 1)); });
  EXPECT_EQ(partial.backdropLeaves(), 4u) << "a layer drawn faded stays out of it";
  run(8, "a held shape turning", [&](int i) { arm->setRotation(10.0 * (i + 1)); });
  run(8, "a held shape changing colour", [&](int i) {
    if (i == 0) {
      hill->editGraphics().clear();
      hill->editGraphics().beginFill(0xFFD54F);
      hill->editGraphics().drawCircle(0, 0, 70);
    }
  });
  run(4, "a held text changing", [&](int i) { sign->setText(std::to_string(10 + i)); });
  run(4, "a shape added below", [&](int i) {
    if (i == 0) stage->addChildAt(blob(0x2EC4B6, 100, 60, 30), 1);
  });
  run(4, "a held shape removed", [&](int i) {
    if (i == 0) stage->removeChild(hill);
  });
  run(10, "settling again", [](int) {});
  EXPECT_GE(partial.backdropLeaves(), 4u);
  partial.setBackground(0x203040);
  whole.setBackground(0x203040);
  sky->setVisible(false);
  run(4, "a new background colour", [](int) {});
}

TEST(PartialRedraw, ATurningShapeKeepsItsRasterAndGetsAFreshOneAtRest) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto arm = bar(0xFF9F43, 100, 100, 80, 16);
  auto dot = blob(0xE63946, 10, 10, 4);
  stage->addChild(arm);
  stage->addChild(dot);
  Renderer r(200, 200);
  r.renderStage(*stage);
  const auto rasters = r.rasterCount();
  for (int i = 1; i <= 30; ++i) {
    if (i % 10 == 0) {  // a pause of a frame goes on with the swing
      dot->setX(dot->x() + 1);
      r.renderStage(*stage);
    }
    arm->setRotation(6.0 * i);
    r.renderStage(*stage);
  }
  EXPECT_EQ(r.rasterCount(), rasters + 1) << "rasterised as it starts to turn, then drawn turned from that";
  for (int i = 1; i <= 4; ++i) {
    dot->setY(10 + i);  // frames go on; the arm rests
    r.renderStage(*stage);
  }
  EXPECT_EQ(r.rasterCount(), rasters + 2) << "the arm afresh once at rest";
  Renderer fresh(200, 200);
  fresh.renderStage(*stage, true);
  EXPECT_EQ(differing(r.surface(), fresh.surface()), 0.0);
}

}  // namespace
