// Redrawing only the changed parts of the image must give the picture a whole redraw gives.
#include <gtest/gtest.h>

#include <array>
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

// Under an opaque picture that covers a whole changed region, nothing beneath is drawn;
// the image must still be the one drawn without any of that.
TEST(PartialRedraw, AnOpaqueCoverHidesOnlyWhatItReallyCovers) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto under = blob(0xE63946, 100, 100, 40);
  auto cover = std::make_shared<Shape>();
  cover->editGraphics().beginFill(0xA6E3A9);
  cover->editGraphics().drawRect(-10, -10, 220, 220);
  auto holed = std::make_shared<Shape>();  // opaque but for a hole in its middle
  holed->editGraphics().beginFill(0xFFF6D6);
  for (const auto& [x, y, w, h] :
       {std::array<double, 4>{-10, -10, 220, 80}, {-10, 130, 220, 80}, {-10, 70, 80, 60}, {130, 70, 80, 60}})
    holed->editGraphics().drawRect(x, y, w, h);
  holed->editGraphics().endFill();
  auto dot = blob(0x2B3A67, 90, 90, 8);
  stage->addChild(under);
  stage->addChild(cover);
  stage->addChild(dot);
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"a dot moves over the cover", [&] { dot->setX(96); }},
      {"what is beneath changes", [&] { under->setX(104); }},
      {"the cover turns translucent", [&] { cover->setAlpha(0.5); }},
      {"opaque again, the dot moves",
       [&] {
         cover->setAlpha(1);
         dot->setX(100);
       }},
      {"the cover moves half off", [&] { cover->setX(120); }},
      {"a cover with a hole",
       [&] {
         stage->removeChild(cover.get());
         stage->addChildAt(holed, 1);
       }},
      {"the dot moves over the hole", [&] { dot->setPosition(104, 104); }},
  };
  Renderer partial(200, 200);
  partial.renderStage(*stage);
  for (const auto& [name, change] : steps) {
    change();
    partial.renderStage(*stage);
    Renderer plain(200, 200);  // no rasters kept, so nothing is ever skipped
    plain.setCaching(false);
    plain.renderStage(*stage, true);
    EXPECT_LE(differing(partial.surface(), plain.surface()), 0.002) << name;
  }
}

// The frames of an animation come and go as new objects made from the same artwork:
// they reuse the artwork's raster rather than drawing it again each time.
TEST(PartialRedraw, InstancesOfOneArtworkShareTheirRaster) {
  auto art = std::make_shared<Graphics>();
  art->beginFill(0x457B9D);
  art->drawCircle(0, 0, 20);
  art->endFill();
  std::shared_ptr<const Graphics> shared = art;
  auto stage = std::make_shared<Stage>(300, 200);
  std::vector<std::shared_ptr<Shape>> shapes;
  for (int i = 0; i < 3; ++i) {
    shapes.push_back(std::make_shared<Shape>(shared));
    shapes.back()->setPosition(50 + 100 * i, 60);
    stage->addChild(shapes.back());
  }
  Renderer r(300, 200);
  r.renderStage(*stage);
  EXPECT_EQ(r.rasterCount(), 1u) << "three instances, one raster";
  // A new instance in the place of one (a frame change) draws nothing new.
  stage->removeChild(shapes[1].get());
  shapes[1] = std::make_shared<Shape>(shared);
  shapes[1]->setPosition(150, 70);
  stage->addChild(shapes[1]);
  r.renderStage(*stage);
  EXPECT_EQ(r.rasterCount(), 1u);
  // Drawn larger, an instance has a raster of its own size; the others keep theirs.
  shapes[2]->setScale(1.5);
  r.renderStage(*stage);
  EXPECT_EQ(r.rasterCount(), 2u);
  // An instance changed by code no longer shares.
  shapes[0]->editGraphics().beginFill(0xE63946);
  shapes[0]->editGraphics().drawRect(-5, -5, 10, 10);
  r.renderStage(*stage);
  EXPECT_EQ(r.rasterCount(), 3u);
  Renderer plain(300, 200);
  plain.setCaching(false);
  plain.renderStage(*stage, true);
  EXPECT_LE(differing(r.surface(), plain.surface()), 0.002);
}

}  // namespace
