// The playground of Vuzeva Dezi declares the rectangle its sky and grass cover, so the
// screen's backdrop under it is not drawn: the claim must hold for the drawing as it is.
#include <cairo.h>
#include <gtest/gtest.h>

#include "brightleaf/games/Game11.hpp"
#include "brightleaf/games/GameFixture.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using brightleaf::games::Game11;
using platform::display::Matrix;
using platform::render::Renderer;

class Game11BackdropTest : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::games::clearGameOverrides();  // the real game
  }
};

TEST_F(Game11BackdropTest, TheDeclaredOpaqueAreaIsPaintedFullyOpaque) {
  start();
  auto* gs = showGame("game11", true);
  ASSERT_TRUE(gs);
  auto* g = dynamic_cast<Game11*>(gs->game.get());
  ASSERT_TRUE(g);
  auto back = g->backdrop();
  ASSERT_TRUE(back);
  const auto area = back->opaqueArea();
  EXPECT_EQ(area, Game11::BACKDROP_OPAQUE);

  // Drawn over black and over white at twice its size: inside the area no pixel differs,
  // which it would wherever anything of what lies under it showed through.
  constexpr double kScale = 2, kPad = 4;
  const int w = static_cast<int>(area.width * kScale + 2 * kPad);
  const int h = static_cast<int>(area.height * kScale + 2 * kPad);
  const Matrix toImage = Matrix{kScale, 0, 0, kScale, kPad - area.x * kScale, kPad - area.y * kScale} *
                         back->matrix().inverted();
  Renderer onBlack(w, h), onWhite(w, h);
  for (auto* r : {&onBlack, &onWhite}) {
    r->setCaching(false);
    r->clear(r == &onBlack ? 0x000000 : 0xFFFFFF);
    r->renderObject(*back, toImage);
  }
  const auto* pb = cairo_image_surface_get_data(onBlack.surface());
  const auto* pw = cairo_image_surface_get_data(onWhite.surface());
  const int stride = cairo_image_surface_get_stride(onBlack.surface());
  int showing = 0;
  for (int y = static_cast<int>(kPad) + 1; y < h - static_cast<int>(kPad) - 1; ++y) {
    const auto* rb = reinterpret_cast<const std::uint32_t*>(pb + y * stride);
    const auto* rw = reinterpret_cast<const std::uint32_t*>(pw + y * stride);
    for (int x = static_cast<int>(kPad) + 1; x < w - static_cast<int>(kPad) - 1; ++x) {
      if (rb[x] != rw[x]) ++showing;
    }
  }
  EXPECT_EQ(showing, 0) << "pixels of the declared area let what is under them show";
}

}  // namespace
