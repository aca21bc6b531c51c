#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using namespace platform::display;
using platform::render::Renderer;

struct Rgb {
  int r, g, b;
};

// Reads a pixel of an opaque ARGB32 image.
Rgb pixel(const Renderer& rr, int x, int y) {
  cairo_surface_t* s = rr.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF),
          static_cast<int>(px & 0xFF)};
}

std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, std::uint32_t rgb) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(rgb);
  s->editGraphics().drawRect(x, y, w, h);
  return s;
}

TEST(LayerAlpha, GroupAlphaVersusAlphaPerChild) {
  // Two overlapping red squares in a half-transparent parent over white:
  // (0..60) and (40..100) overlap in 40..60.
  for (const int variant : {0, 1, 2, 3}) {
    const bool layer = variant & 1, cached = variant & 2;
    platform::headless::HeadlessRuntime rt{{.width = 120, .height = 40}};
    rt.renderer().setCaching(cached);
    auto parent = std::make_shared<Container>();
    parent->addChild(rectShape(0, 0, 60, 40, 0xFF0000));
    parent->addChild(rectShape(40, 0, 60, 40, 0xFF0000));
    parent->setAlpha(0.5);
    parent->setDrawAsLayer(layer);
    rt.stage().addChild(parent);
    Renderer& r = rt.renderer();
    r.renderStage(rt.stage(), true);
    const Rgb single = pixel(r, 20, 20), overlap = pixel(r, 50, 20), outside = pixel(r, 110, 20);
    EXPECT_EQ(single.r, 255);
    EXPECT_NEAR(single.g, 128, 1) << layer;
    EXPECT_EQ(outside.g, 255);
    if (layer) {
      EXPECT_NEAR(overlap.g, single.g, 1) << "with a layer the overlap looks like the rest";
    } else {
      EXPECT_NEAR(overlap.g, 64, 2) << "without a layer each child fades on its own";
    }
  }
}

// The cache must not move or change what is drawn: the same scene drawn with and without it matches.
TEST(RenderCache, CachedDrawingMatchesDirectDrawing) {
  auto build = [](platform::headless::HeadlessRuntime& rt) {
    auto panel = std::make_shared<Container>();
    panel->setPosition(40, 30);
    panel->setRotation(15);
    panel->setScale(1.5);
    auto circle = std::make_shared<Shape>();
    circle->editGraphics().beginFill(0x3366CC, 0.8);
    circle->editGraphics().drawCircle(30, 30, 25);
    panel->addChild(circle);
    auto label = std::make_shared<TextField>();
    label->setText("Cached?");
    label->setPosition(10, 60);
    panel->addChild(label);
    rt.stage().addChild(panel);
    return panel;
  };
  platform::headless::HeadlessRuntime direct{{.width = 200, .height = 200}};
  platform::headless::HeadlessRuntime cached{{.width = 200, .height = 200}};
  build(direct);
  auto panel = build(cached);
  direct.renderer().setCaching(false);
  cached.renderer().renderStage(cached.stage(), true);
  // Move by whole pixels there and back so the second image comes from the shifted raster.
  panel->setPosition(47, 35);
  cached.renderer().renderStage(cached.stage(), true);
  panel->setPosition(40, 30);
  cached.renderer().renderStage(cached.stage(), true);
  direct.renderer().renderStage(direct.stage(), true);
  int worst = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Rgb a = pixel(direct.renderer(), x, y), b = pixel(cached.renderer(), x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  }
  EXPECT_LE(worst, 2);
}

TEST(LayerAlpha, NestedAlphaMultipliesDown) {
  platform::headless::HeadlessRuntime rt{{.width = 20, .height = 20}};
  auto outer = std::make_shared<Container>();
  auto inner = std::make_shared<Container>();
  outer->addChild(inner);
  inner->addChild(rectShape(0, 0, 20, 20, 0x000000));
  outer->setAlpha(0.5);
  inner->setAlpha(0.5);
  rt.stage().addChild(outer);
  rt.renderer().renderStage(rt.stage(), true);
  EXPECT_NEAR(pixel(rt.renderer(), 10, 10).r, 191, 2);  // a quarter of black over white
}

TEST(Render, InvisibleAndTransparentObjectsAreNotDrawn) {
  platform::headless::HeadlessRuntime rt{{.width = 20, .height = 20}};
  auto a = rt.stage().addChild(rectShape(0, 0, 10, 20, 0x000000));
  auto b = rt.stage().addChild(rectShape(10, 0, 10, 20, 0x000000));
  a->setVisible(false);
  b->setAlpha(0);
  rt.renderer().renderStage(rt.stage(), true);
  EXPECT_EQ(pixel(rt.renderer(), 5, 10).r, 255);
  EXPECT_EQ(pixel(rt.renderer(), 15, 10).r, 255);
}

TEST(Render, UnchangedStageIsNotDrawnAgain) {
  platform::headless::HeadlessRuntime rt{{.width = 100, .height = 100}};
  auto s = rt.stage().addChild(rectShape(0, 0, 10, 10, 0x00FF00));
  Renderer& r = rt.renderer();
  EXPECT_TRUE(r.renderStage(rt.stage()));
  EXPECT_FALSE(r.renderStage(rt.stage()));
  rt.frame();  // a frame with no changes
  EXPECT_FALSE(r.renderStage(rt.stage()));
  s->setX(5);
  EXPECT_TRUE(r.renderStage(rt.stage()));
  s->setX(5);  // the same value is no change
  EXPECT_FALSE(r.renderStage(rt.stage()));
  EXPECT_TRUE(r.renderStage(rt.stage(), true));
}

TEST(RenderCache, TranslationReusesTheRasterAndOtherChangesRedrawIt) {
  platform::headless::HeadlessRuntime rt{{.width = 200, .height = 200}};
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(0x0000FF);
  s->editGraphics().drawCircle(20, 20, 20);
  rt.stage().addChild(s);
  Renderer& r = rt.renderer();
  r.renderStage(rt.stage());
  EXPECT_EQ(r.rasterCount(), 1u);

  for (int i = 1; i <= 5; ++i) {
    s->setPosition(10.0 * i, 7.0 * i);
    r.renderStage(rt.stage());
  }
  EXPECT_EQ(r.rasterCount(), 1u) << "moving only shifts the cached raster";
  // The shifted raster lands where the shape now is.
  EXPECT_EQ(pixel(r, 70, 55).b, 255);
  EXPECT_EQ(pixel(r, 70, 55).r, 0);
  EXPECT_EQ(pixel(r, 20, 20).r, 255);

  struct Case {
    const char* what;
    void (*change)(Shape&);
  };
  const Case cases[] = {
      {"scale", [](Shape& sh) { sh.setScale(2); }},
      {"rotation", [](Shape& sh) { sh.setRotation(30); }},
      {"content", [](Shape& sh) { sh.editGraphics().drawRect(0, 0, 5, 5); }},
  };
  for (const Case& c : cases) {
    const auto before = r.rasterCount();
    c.change(*s);
    r.renderStage(rt.stage());
    EXPECT_EQ(r.rasterCount(), before + 1) << c.what;
  }
}

TEST(RenderCache, MovedTextIsNotLaidOutAgain) {
  platform::headless::HeadlessRuntime rt{{.width = 300, .height = 100}};
  auto tf = std::make_shared<TextField>();
  tf->setText("Hello");
  rt.stage().addChild(tf);
  Renderer& r = rt.renderer();
  r.renderStage(rt.stage());
  const auto once = r.rasterCount();
  tf->setX(50);
  r.renderStage(rt.stage());
  EXPECT_EQ(r.rasterCount(), once);
  tf->setText("Hello!");
  r.renderStage(rt.stage());
  EXPECT_EQ(r.rasterCount(), once + 1);
}

TEST(RenderToPng, WritesAPngOfTheDeviceSize) {
  const std::string dir = std::string(BL_BINARY_DIR) + "/test_output";
  std::filesystem::create_directories(dir);
  platform::headless::HeadlessRuntime rt{{.width = 64, .height = 48}};
  auto box = std::make_shared<Container>();
  box->addChild(rectShape(0, 0, 30, 30, 0xFF00FF));
  box->setPosition(10, 10);
  rt.stage().addChild(box);
  struct Case {
    const char* file;
    DisplayObject* obj;
    int w, h;
  };
  const Case cases[] = {{"/stage.png", &rt.stage(), 64, 48}, {"/object.png", box.get(), 32, 32}};
  for (const Case& c : cases) {
    const std::string path = dir + c.file;
    std::filesystem::remove(path);
    ASSERT_TRUE(platform::render::renderToPng(*c.obj, c.w, c.h, path)) << c.file;
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), c.w);
    EXPECT_EQ(cairo_image_surface_get_height(png), c.h);
    cairo_surface_destroy(png);
  }
  // An unwritable place fails and says so instead of pretending.
  EXPECT_FALSE(platform::render::renderToPng(rt.stage(), 8, 8, "/nonexistent-dir/x.png"));
}

TEST(RenderToPng, FitsADetachedObjectIntoTheImage) {
  const std::string path = std::string(BL_BINARY_DIR) + "/test_output/fit.png";
  std::filesystem::create_directories(std::string(BL_BINARY_DIR) + "/test_output");
  auto s = rectShape(100, 100, 10, 10, 0x000000);
  ASSERT_TRUE(platform::render::renderToPng(*s, 20, 20, path, 0xFFFFFF, false));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  cairo_surface_flush(png);
  const unsigned char* d = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  const std::uint32_t mid = *reinterpret_cast<const std::uint32_t*>(d + 10 * stride + 10 * 4);
  EXPECT_EQ(mid & 0xFFFFFF, 0u) << "the square fills the image";
  cairo_surface_destroy(png);
}

}  // namespace
