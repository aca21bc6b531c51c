// A game's frames drawn one after another, each redrawing only what changed, look as the
// same frames drawn whole.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brightleaf/games/GameFixture.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using platform::render::Renderer;

// Pixels that differ by more than a small amount in any channel.
int differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int diff = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        if (std::abs(pa[y * sa + x * 4 + c] - pb[y * sb + x * 4 + c]) > 24) {
          ++diff;
          break;
        }
      }
    }
  }
  return diff;
}

class GameFramesTest : public bltest::GameFixture {};

// Zoz Aruza Rore's first frames flip a card (text squeezed to a sliver) beside the
// buttons' centred labels; later its fuse's rounded bar is scaled down to almost nothing.
TEST_F(GameFramesTest, APlaysFramesMatchTheSameFramesDrawnWholeAndFromNothing) {
  brightleaf::data::clearGameOverrides();
  rt->platform().random().reseed(1);
  start();
  ASSERT_TRUE(showGame("game4", true));
  Renderer whole(rt->renderer().width(), rt->renderer().height());
  whole.setPartialRedraw(false);
  for (int frame = 0; frame < 150; ++frame) {
    rt->frame();
    Renderer& live = rt->renderer();
    live.renderStage(rt->stage());
    whole.renderStage(rt->stage());
    EXPECT_EQ(differingPixels(live.surface(), whole.surface()), 0) << "frame " << frame;
    // Drawn from nothing, only the edges of rasters resampled to a nearby scale may differ.
    Renderer fresh(live.width(), live.height());
    fresh.setCaching(false);
    fresh.renderStage(rt->stage(), true);
    EXPECT_LE(differingPixels(live.surface(), fresh.surface()), 200) << "frame " << frame;
    ASSERT_EQ(cairo_surface_status(live.surface()), CAIRO_STATUS_SUCCESS) << "frame " << frame;
  }
}

}  // namespace
