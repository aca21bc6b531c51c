// Our renderer against the reference SVG renderer on plain drawing: paths, shapes,
// strokes, gradients, transforms and opacity must look the same.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/art/ArtLibrary.hpp"
#include "platform/render/Renderer.hpp"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  const char* file;
  const char* symbol;
};

// Share of pixels whose colour differs noticeably (edge anti-aliasing aside).
double differingShare(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  // Pictures of different size count as fully different, and the loop below may then use one w and
  // h for both.
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 1;
  // Cairo may hold back drawing, so both surfaces are flushed before their memory is read
  // directly.
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  // The stride is in bytes and can be larger than 4 * w, so rows are found by y * stride and
  // pixels by a 32-bit index within the row.
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto* qa = reinterpret_cast<const std::uint32_t*>(pa + y * sa) + x;
      const auto* qb = reinterpret_cast<const std::uint32_t*>(pb + y * sb) + x;
      // Shifts 0, 8 and 16 cover the three colour channels; the top byte is left out. A pixel
      // counts once, at its first channel that is off by more than 24 of 255.
      for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((*qa >> shift) & 0xFF), cb = static_cast<int>((*qb >> shift) & 0xFF);
        if (std::abs(ca - cb) > 24) {
          ++differing;
          break;
        }
      }
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

TEST(ArtReference, FixturesRenderLikeTheReferenceRenderer) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed";
  const fs::path out = fs::path(BL_BINARY_DIR) / "test_art_reference";
  fs::create_directories(out);
  const Fixture fixtures[] = {
      {"shapes.svg", "Shapes"}, {"gradients.svg", "Gradients"}, {"transforms.svg", "Transforms"}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const std::string src = std::string(BL_TEST_FIXTURES) + "/art/" + f.file;
    const fs::path ref = out / (std::string(f.symbol) + ".ref.png");
    const fs::path ours = out / (std::string(f.symbol) + ".ours.png");
    const std::string cmd =
        "rsvg-convert --background-color=white -w 200 -h 200 '" + src + "' -o '" + ref.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    platform::art::ArtLibrary lib;
    lib.loadFile(src);
    ASSERT_EQ(lib.errorCount(), 0);
    auto clip = lib.create(f.symbol);
    platform::render::Renderer r(200, 200);
    r.setCaching(false);
    // White matches the background given to rsvg-convert; another colour would differ wherever
    // nothing is drawn.
    r.clear(0xFFFFFF);
    r.renderObject(*clip, platform::display::Matrix{});
    ASSERT_TRUE(r.writePng(ours.string()));

    cairo_surface_t* refImg = cairo_image_surface_create_from_png(ref.c_str());
    ASSERT_EQ(cairo_surface_status(refImg), CAIRO_STATUS_SUCCESS);
    const double share = differingShare(refImg, r.surface());
    cairo_surface_destroy(refImg);
    // The picture has 200 * 200 = 40000 pixels, so 799 differing ones pass and 800 fail. Both PNG
    // files stay in the output folder for comparing by eye.
    EXPECT_LT(share, 0.02) << "see " << ours << " and " << ref;
  }
}

}  // namespace
