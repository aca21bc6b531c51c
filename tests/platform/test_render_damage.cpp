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

// A card that declares the inside of its rounded outline opaque, over a busy backdrop.
TEST(PartialRedraw, AnOpaqueAreaHidesWhatLiesUnderItWithoutChangingThePicture) {
  auto stage = std::make_shared<Stage>(240, 320);
  auto backdrop = std::make_shared<Container>();
  stage->addChild(backdrop);
  for (int i = 0; i < 6; ++i) backdrop->addChild(blob(0x264653 + 0x151515 * i, 20.0 + 40 * i, 60.0 * i, 45));
  auto under = blob(0xE76F51, 120, 160, 20);  // wholly under the card
  backdrop->addChild(under);
  auto card = std::make_shared<Shape>();
  card->editGraphics().lineStyle(3, 0x2B3A67);
  card->editGraphics().beginFill(0xFFF6D6);
  card->editGraphics().drawRoundRect(0, 0, 200, 280, 30);
  card->editGraphics().endFill();
  card->setOpaqueArea({9, 9, 182, 262});
  card->setPosition(20, 20);
  stage->addChild(card);
  auto dot = blob(0x2A9D8F, 60, 60, 12);
  stage->addChild(dot);

  Renderer partial(240, 320), whole(240, 320);
  whole.setPartialRedraw(false);
  partial.renderStage(*stage);
  whole.renderStage(*stage);
  {
    // Something new wholly under the card is not even drawn into the cache.
    const auto rasters = partial.rasterCount();
    backdrop->addChild(blob(0xF4A261, 110, 150, 15));
    dot->setX(70);
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_EQ(partial.rasterCount(), rasters) << "the moved dot only shifts its raster";
  }
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"change what lies on the card", [&] { dot->setPosition(150, 250); }},
      {"change what lies under it", [&] { under->setX(130); }},
      {"move the card off part of the backdrop", [&] { card->setPosition(35, 10); }},
      {"fade the card: what is under it shows", [&] { card->setAlpha(0.5); }},
      {"turn it: its area is no longer a rectangle on screen",
       [&] {
         card->setAlpha(1);
         card->setRotation(10);
       }},
      {"straighten it and move the dot across its edge",
       [&] {
         card->setRotation(0);
         dot->setPosition(36, 200);
       }},
  };
  for (const auto& [name, change] : steps) {
    change();
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    // Drawn leaf by leaf with nothing left out.
    Renderer truth(240, 320);
    truth.clear(0xFFFFFF);
    truth.renderObject(*stage, Matrix{});
    EXPECT_EQ(differing(partial.surface(), whole.surface()), 0.0) << name;
    EXPECT_LE(differing(partial.surface(), truth.surface()), 0.002) << name;
  }
}

}  // namespace
