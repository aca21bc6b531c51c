// Redrawing only the changed parts of the image must give the picture a whole redraw gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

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

double area(const std::vector<Rect>& rs) {
  double a = 0;
  for (const Rect& r : rs) a += r.width * r.height;
  return a;
}

TEST(PartialRedraw, ChangesFarApartAreRedrawnAsSeparateRegionsInOnePass) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto back = std::make_shared<Shape>();
  back->editGraphics().beginFill(0xCCE5FF);
  back->editGraphics().drawRect(0, 0, 400, 400);
  stage->addChild(back);
  std::vector<std::shared_ptr<Shape>> dots;
  for (int i = 0; i < 40; ++i) {
    dots.push_back(blob(0xE63946 + i * 0x000301, 20 + (i % 8) * 48, 20 + (i / 8) * 80, 6));
    stage->addChild(dots.back());
  }
  Renderer partial(400, 400), whole(400, 400);
  whole.setPartialRedraw(false);
  partial.renderStage(*stage);
  whole.renderStage(*stage);
  struct Step {
    const char* what;
    std::vector<int> moved;
    std::size_t regions;
  } steps[] = {{"three corners", {0, 7, 39}, 3}, {"one dot", {5}, 1}, {"every dot", {}, 24}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    std::vector<int> moved = st.moved;
    if (moved.empty()) {
      for (int i = 0; i < 40; ++i) moved.push_back(i);
    }
    for (int i : moved) dots[static_cast<std::size_t>(i)]->setY(dots[static_cast<std::size_t>(i)]->y() + 3);
    ASSERT_TRUE(partial.renderStage(*stage));
    whole.renderStage(*stage);
    EXPECT_EQ(partial.lastRegions().size(), st.regions);
    const Rect& d = partial.lastDamage();
    if (st.regions > 1) {
      EXPECT_LT(area(partial.lastRegions()), 0.5 * d.width * d.height) << "the space between stays";
    }
    EXPECT_EQ(differing(partial.surface(), whole.surface()), 0.0);
  }
}

}  // namespace

namespace {

TEST(SharedRasters, ANewInstanceOfDrawnArtworkTakesTheRasterAlreadyMade) {
  auto stage = std::make_shared<Stage>(300, 300);
  auto art = std::make_shared<Graphics>();
  art->beginFill(0x9B5DE5);
  art->drawRoundRect(0, 0, 50, 40, 10);
  art->beginFill(0xFFD54F);
  art->drawCircle(25, 20, 12);
  const std::shared_ptr<const Graphics> shared = art;
  auto first = std::make_shared<Shape>(shared);
  first->setPosition(10, 10);
  stage->addChild(first);
  Renderer r(300, 300), whole(300, 300);
  whole.setPartialRedraw(false);
  r.renderStage(*stage);
  const auto made = r.rasterCount();
  struct Case {
    const char* what;
    double x, y, scale;
    bool fresh;
  } cases[] = {{"whole pixels away", 120, 70, 1, false},
               {"less than a 128th of a pixel off", 200.005, 130, 1, false},
               {"a quarter pixel off", 30.25, 200, 1, true},
               {"at another scale", 150, 200, 1.5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto more = std::make_shared<Shape>(shared);
    more->setPosition(c.x, c.y);
    more->setScale(c.scale);
    stage->addChild(more);
    const auto before = r.rasterCount();
    r.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_EQ(r.rasterCount(), before + (c.fresh ? 1 : 0));
    EXPECT_EQ(differing(r.surface(), whole.surface()), 0.0);
    Renderer plain(300, 300);
    plain.setCaching(false);
    plain.renderStage(*stage, true);
    EXPECT_LE(differing(r.surface(), plain.surface()), 0.002);
  }
  EXPECT_EQ(r.rasterCount(), made + 2);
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

namespace {

bool identical(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(cairo_image_surface_get_data(a) + y * sa, cairo_image_surface_get_data(b) + y * sb,
                    static_cast<std::size_t>(w) * 4) != 0)
      return false;
  }
  return true;
}

// A backdrop much larger than the image (a sky with a glow, drifting as lists scroll under it)
// with an opaque card over it: its raster keeps only the rows on the image, is reused while
// they hold what is shown and made again, whole, when they no longer do; the picture is a
// whole redraw's byte for byte, also where the card splits a redrawn region into strips.
TEST(PartialRaster, ALeafLargerThanTheImageHoldsOnlyItsPartOnTheImage) {
  auto stage = std::make_shared<Stage>(240, 320);
  auto sky = std::make_shared<Shape>();
  Graphics& g = sky->editGraphics();
  Paint glow;
  glow.type = Paint::Type::Radial;
  glow.cx = glow.fx = 200;
  glow.cy = glow.fy = 10;
  glow.r = 90;
  glow.stops = {{0, 0xFFF6C7, 0.9}, {1, 0xFFF6C7, 0}};
  g.beginGradientFill(glow);
  g.drawCircle(200, 10, 90);
  g.endFill();
  g.beginFill(0xFFFFFF, 0.85);
  g.moveTo(-30, 150);
  g.curveTo(-30, 126, -6, 128);
  g.curveTo(2, 106, 28, 112);
  g.curveTo(46, 98, 62, 118);
  g.curveTo(86, 116, 86, 138);
  g.lineTo(-16, 152);
  g.endFill();
  g.beginFill(0x7DD87A);
  g.drawRect(-200, 1300, 700, 100);  // far below: the sky is 12 images' area
  g.endFill();
  stage->addChild(sky);
  auto card = std::make_shared<Shape>();
  card->editGraphics().beginFill(0xFFF6D6);
  card->editGraphics().drawRect(0, 0, 180, 200);
  card->setPosition(30, 60);
  stage->addChild(card);
  auto dot = blob(0xE76F51, 120, 150, 14);  // on the card
  stage->addChild(dot);

  Renderer partial(240, 320), whole(240, 320);
  whole.setPartialRedraw(false);
  const auto same = [&](const char* what) {
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_TRUE(identical(partial.surface(), whole.surface())) << what;
    // And the picture of the drawing itself, with no raster at all.
    Renderer plain(240, 320);
    plain.setCaching(false);
    plain.renderStage(*stage, true);
    EXPECT_LE(differing(partial.surface(), plain.surface()), 0.002) << what;
  };
  same("first frame");
  const auto made = partial.rasterCount();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"the dot moves on the card", [&] { dot->setPosition(100, 120); }},
      {"the dot crosses the card's edge", [&] { dot->setPosition(205, 200); }},
      {"the sky drifts a few pixels", [&] { sky->setY(-4); }},
      {"and a fraction", [&] { sky->setY(-9.4); }},
  };
  for (const auto& [what, change] : steps) {
    change();
    same(what);
  }
  for (int i = 0; i < 40; ++i) {
    dot->setPosition(25 + 5 * i, 60 + 3 * i);  // over the card's edges and off it
    same("the dot sweeps across");
  }
  EXPECT_EQ(partial.rasterCount(), made) << "the sky's raster holds the image while it drifts a little";
  sky->setY(-300);  // far: what comes into view was not kept
  same("the sky drifts far");
  EXPECT_EQ(partial.rasterCount(), made + 1);
  // Moving, it now keeps all its rows: drifting on costs no raster.
  for (const double y : {-420.0, -700.0, -100.0}) {
    sky->setY(y);
    same("the sky drifts on");
  }
  sky->setX(-12);
  same("and sideways");
  EXPECT_EQ(partial.rasterCount(), made + 1);
}

}  // namespace

namespace {

// A shape turning a little each frame is shown from its raster, resampled; once it holds
// still it is drawn afresh at its pose, once, and looks as a fresh drawing does.
TEST(PartialRedraw, ALeafThatStopsTurningIsDrawnAfreshAtItsPose) {
  auto stage = std::make_shared<Stage>(240, 240);
  auto card = std::make_shared<Shape>();
  card->editGraphics().lineStyle(2, 0x2B3A67);
  card->editGraphics().beginFill(0xFFD54F);
  card->editGraphics().drawRoundRect(-50, -30, 100, 60, 12);
  card->editGraphics().endFill();
  card->setPosition(90, 80);
  stage->addChild(card);
  auto dot = blob(0x2A9D8F, 200, 210, 8);  // far from the card
  stage->addChild(dot);
  Renderer partial(240, 240), whole(240, 240);
  whole.setPartialRedraw(false);
  const auto frame = [&] {
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_EQ(differing(partial.surface(), whole.surface()), 0.0);
  };
  frame();
  const auto made = partial.rasterCount();
  for (int i = 1; i <= 3; ++i) {
    card->setRotation(0.3 * i);  // within the turn a raster is reused for
    frame();
  }
  EXPECT_EQ(partial.rasterCount(), made) << "resampled while it turns";
  Renderer fresh(240, 240);
  fresh.renderStage(*stage, true);
  EXPECT_GT(differing(partial.surface(), fresh.surface()), 0.0)
      << "the resampled card is not quite a fresh one";

  dot->setX(195);  // the card holds still while something else changes
  frame();
  EXPECT_EQ(partial.rasterCount(), made + 1) << "drawn afresh at its pose";
  Renderer freshNow(240, 240);
  freshNow.renderStage(*stage, true);
  EXPECT_EQ(differing(partial.surface(), freshNow.surface()), 0.0);
  for (int i = 0; i < 3; ++i) {
    dot->setX(dot->x() - 5);
    frame();
  }
  EXPECT_EQ(partial.rasterCount(), made + 1) << "and from then on shown from that raster";
  EXPECT_LT(partial.lastDamage().width, 40) << "only the dot is redrawn";

  // Still and turned a little under an opaque cover: it is not drawn, and does not keep
  // asking to be.
  auto cover = std::make_shared<Shape>();
  cover->editGraphics().beginFill(0xCCE5FF);
  cover->editGraphics().drawRect(0, 0, 180, 160);
  cover->setOpaqueArea({0, 0, 180, 160});
  stage->addChild(cover);
  stage->setChildIndex(dot.get(), stage->numChildren() - 1);
  frame();
  card->setRotation(1.2);
  frame();
  dot->setX(dot->x() - 5);
  frame();
  dot->setX(dot->x() - 5);
  frame();
  EXPECT_LT(partial.lastDamage().width, 40) << "only the dot is redrawn";
}

}  // namespace

namespace {

// A part swinging back and forth comes back to poses it was drawn at. Once it has come back to
// one, the poses it shows are kept: shown again they are not drawn again, and look as a raster made
// there and only moved does.
TEST(RenderCache, AnAnimationBackAtAPoseShowsItFromTheRasterMadeThere) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto arm = std::make_shared<Shape>();
  arm->editGraphics().lineStyle(3, 0x2B3A67);
  arm->editGraphics().beginFill(0xFFD7B5);
  arm->editGraphics().drawRoundRect(-8, 0, 16, 60, 8);
  arm->editGraphics().endFill();
  arm->setPosition(100, 60);
  stage->addChild(arm);
  Renderer partial(200, 200), whole(200, 200);
  whole.setPartialRedraw(false);
  partial.renderStage(*stage);
  whole.renderStage(*stage);
  // Places off the pixel grid differ from the others, so no raster is shared between places.
  struct Step {
    const char* what;
    double rotation, x;
    bool drawn;     // a raster is made
    double madeAt;  // where the raster shown was made
  };
  const Step steps[] = {
      {"a new pose", 10, 100, true, 100},
      {"another", 20, 100, true, 100},
      {"back to a pose shown before: drawn, and poses are kept from now on", 10, 130.3, true, 130.3},
      {"back to a kept pose", 20, 100.6, false, 100},
      {"round again", 10, 140.3, false, 130.3},
      {"the drawing changes", 20, 100.6, true, 100.6},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (std::string(st.what) == "the drawing changes") arm->editGraphics().drawCircle(0, 60, 6);
    arm->setRotation(st.rotation);
    arm->setX(st.x);
    const auto before = partial.rasterCount();
    partial.renderStage(*stage);
    whole.renderStage(*stage);
    EXPECT_EQ(partial.rasterCount(), before + (st.drawn ? 1 : 0));
    EXPECT_EQ(differing(partial.surface(), whole.surface()), 0.0);
    // The same drawing at that pose, drawn where that raster was made, then only moved.
    auto other = std::make_shared<Stage>(200, 200);
    auto twin = std::make_shared<Shape>(std::make_shared<Graphics>(arm->graphics()));
    twin->setPosition(st.madeAt, 60);
    twin->setRotation(st.rotation);
    other->addChild(twin);
    Renderer moved(200, 200);
    moved.renderStage(*other);
    twin->setX(st.x);
    moved.renderStage(*other);
    EXPECT_EQ(differing(partial.surface(), moved.surface()), 0.0);
  }
}

}  // namespace

namespace {

// A label squeezed to a sliver (a card turning edge-on) drawn just before a centred label
// whose text is wider than its box: the second is measured and drawn as when drawn alone.
TEST(TextRaster, ALabelLooksTheSameWhateverWasDrawnBeforeIt) {
  const auto label = [](const char* text, double x, double y, double scaleX) {
    auto t = std::make_shared<TextField>();
    platform::text::TextFormat f;
    f.size = 38;
    f.bold = true;
    f.align = platform::text::Align::Center;
    t->setDefaultTextFormat(f);
    t->setText(text);
    t->setWidth(72);
    t->setHeight(60);
    t->setPosition(x, y);
    t->setScale(2);
    t->setScaleX(2 * scaleX);
    return t;
  };
  Stage alone(400, 300), after(400, 300);
  alone.addChild(label("ABC", 20, 20, 1));
  after.addChild(label("7", 300, 200, 0.02));
  after.addChild(label("ABC", 20, 20, 1));
  for (const bool caching : {true, false}) {
    SCOPED_TRACE(caching ? "from rasters" : "drawn straight");
    Renderer a(400, 300), b(400, 300);
    a.setCaching(caching);
    b.setCaching(caching);
    b.renderStage(after, true);
    a.renderStage(alone, true);
    EXPECT_EQ(differing(a.surface(), b.surface()), 0.0);
  }
}

}  // namespace
