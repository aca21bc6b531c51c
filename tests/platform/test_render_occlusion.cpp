// What a drawing paints fully opaque is found from the drawing itself (the art compiler's
// rectangles, a rounded rectangle's inside, rectangles drawn in code), so the renderer can
// leave out what lies under it; the claim must hold for the pixels drawn.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/art/ArtLibrary.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using platform::display::Matrix;
using platform::display::Rect;
using platform::display::Shape;
using platform::render::Renderer;

// Wraps the elements in `body` in one group exported as the symbol "Drawing". The group's 3-wide
// stroke is inherited by every element that sets none of its own, so most cases are outlined as
// well as filled. Both stops of the `sky` gradient are opaque, while `mist` ends at half opacity.
std::string svg(const std::string& body) {
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:bl="urn:brightleaf:art">)svg"
         R"svg(<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#9FDDF9"/>)svg"
         R"svg(<stop offset="1" stop-color="#E3F6FD"/></linearGradient>)svg"
         R"svg(<linearGradient id="mist" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#9FDDF9"/>)svg"
         R"svg(<stop offset="1" stop-color="#E3F6FD" stop-opacity="0.5"/></linearGradient></defs>)svg"
         R"svg(<g id="Drawing" bl:symbol="Drawing" stroke="#2B3A67" stroke-width="3">)svg" +
         body + "</g></svg>";
}

// Pixels inside `area` (shape space) that change with what lies under the shape.
int showingThrough(Shape& s, const Rect& area) {
  constexpr double kScale = 2, kPad = 4;
  const int w = static_cast<int>(area.width * kScale + 2 * kPad);
  const int h = static_cast<int>(area.height * kScale + 2 * kPad);
  // Maps the area's top left corner to (kPad, kPad): with x = 10 and width 100, the edges 10 and
  // 110 land on pixels 4 and 204 of an image 208 wide.
  const Matrix toImage{kScale, 0, 0, kScale, kPad - area.x * kScale, kPad - area.y * kScale};
  Renderer onBlack(w, h), onWhite(w, h);
  for (auto* r : {&onBlack, &onWhite}) {
    r->setCaching(false);
    // An opaque pixel comes out the same over black and over white; one that is even partly
    // transparent takes on some of the background and differs.
    r->clear(r == &onBlack ? 0x000000 : 0xFFFFFF);
    // The area is in the shape's own space, so the inverse cancels the shape's matrix and leaves
    // only `toImage`.
    r->renderObject(s, toImage * s.matrix().inverted());
  }
  const auto* pb = cairo_image_surface_get_data(onBlack.surface());
  const auto* pw = cairo_image_surface_get_data(onWhite.surface());
  // The stride counts bytes, so rows are stepped on the byte pointers before the cast to pixels.
  // Both images have the same size, so one stride serves both.
  const int stride = cairo_image_surface_get_stride(onBlack.surface());
  int showing = 0;
  // Starts one pixel inside the area, since an edge at a fraction of a pixel is blended with the
  // background. An area one unit wide or high therefore has no pixels compared and yields 0.
  for (int y = static_cast<int>(kPad) + 1; y < h - static_cast<int>(kPad) - 1; ++y) {
    const auto* rb = reinterpret_cast<const std::uint32_t*>(pb + y * stride);
    const auto* rw = reinterpret_cast<const std::uint32_t*>(pw + y * stride);
    for (int x = static_cast<int>(kPad) + 1; x < w - static_cast<int>(kPad) - 1; ++x)
      showing += rb[x] != rw[x];
  }
  return showing;
}

TEST(Occlusion, TheArtCompilerMarksWhatRectanglesPaintOpaque) {
  struct Case {
    const char* what;
    const char* body;
    Rect expected;  // empty: nothing claimed
  };
  // The sky spans y -420 to -170 and the grass -180 to 420 at the same width, so together they
  // fill one rectangle 840 high. A corner of radius 20 leaves 20 * (1 - 1/sqrt 2) = 5.86 uncovered
  // along each axis, hence an inset of 6 and 200 - 12 = 188.
  const Case cases[] = {
      {"a rectangle",
       R"svg(<rect x="10" y="20" width="100" height="50" fill="#336699"/>)svg",
       {10, 20, 100, 50}},
      {"sky and grass overlapping, as one",
       R"svg(<rect x="-300" y="-420" width="600" height="250" fill="url(#sky)" stroke="none"/>
          <circle cx="-130" cy="-222" r="20" fill="#FFD54F" opacity="0.5"/>
          <rect x="-300" y="-180" width="600" height="600" fill="#BDE8A8" stroke="none"/>)svg",
       {-300, -420, 600, 840}},
      {"a rounded rectangle: its inside",
       R"svg(<rect x="0" y="0" width="200" height="100" rx="20" fill="#FFF8DC"/>)svg",
       {6, 6, 188, 88}},
      {"the largest of two apart",
       R"svg(<rect width="10" height="10" fill="#000"/><rect x="40" width="30" height="30" fill="#000"/>)svg",
       {40, 0, 30, 30}},
      {"moved and scaled with it",
       R"svg(<rect width="10" height="20" fill="#000" transform="translate(5,5) scale(2)"/>)svg",
       {5, 5, 20, 40}},
      {"a translucent fill",
       R"svg(<rect width="100" height="50" fill="#336699" fill-opacity="0.9"/>)svg",
       {}},
      {"a faded rectangle", R"svg(<rect width="100" height="50" fill="#336699" opacity="0.9"/>)svg", {}},
      {"a gradient fading out", R"svg(<rect width="100" height="50" fill="url(#mist)"/>)svg", {}},
      {"a turned rectangle",
       R"svg(<rect width="100" height="50" fill="#336699" transform="rotate(10)"/>)svg",
       {}},
      {"no fill", R"svg(<rect width="100" height="50" fill="none"/>)svg", {}},
      {"a circle", R"svg(<circle r="40" fill="#336699"/>)svg", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case defines the same symbol name, so each gets a library of its own.
    platform::art::ArtLibrary lib;
    lib.loadString(svg(c.body), "drawing.svg");
    auto clip = lib.create("Drawing");
    // However many elements the body has, they must arrive as a single child, because the area is
    // asked of one shape. A failure here ends the whole test, not just this case.
    ASSERT_TRUE(clip && clip->numChildren() == 1);
    auto shape = std::dynamic_pointer_cast<Shape>(clip->children().front());
    ASSERT_TRUE(shape);
    const Rect area = shape->opaqueArea();
    // Does not stop on a mismatch, so the pixels of the area actually claimed are still checked.
    EXPECT_EQ(area, c.expected);
    if (!area.isEmpty()) {
      EXPECT_EQ(showingThrough(*shape, area), 0) << "what is under the area shows";
    }
  }
}

TEST(Occlusion, RectanglesDrawnInCodeMarkTheirOpaqueArea) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below must not capture anything.
    void (*draw)(platform::display::Graphics&);
    Rect expected;
  };
  // The card's radius of 30 gives 30 * 0.293 = 8.79, an inset of 9: x is 8 + 9 = 17 and the width
  // 400 - 18 = 382.
  const Case cases[] = {
      {"a card with rounded corners",
       [](auto& g) {
         g.beginFill(0xFFF8DC);
         g.lineStyle(3, 0x2B3A67);
         g.drawRoundRect(8, 10, 400, 600, 30);
       },
       {17, 19, 382, 582}},
      {"a rectangle",
       [](auto& g) {
         g.beginFill(0x336699);
         g.drawRect(0, 0, 50, 40);
       },
       {0, 0, 50, 40}},
      {"a hole cut in the same path",
       [](auto& g) {
         g.beginFill(0x336699);
         g.drawRect(0, 0, 50, 40);
         // The circle lies wholly inside the rectangle, x 15 to 35 and y 10 to 30. The strips
         // around it stay opaque, yet nothing is claimed.
         g.drawCircle(25, 20, 10);
       },
       {}},
      {"a veil",
       [](auto& g) {
         g.beginFill(0x336699, 0.18);
         g.drawRect(0, 0, 50, 40);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shape s;
    c.draw(s.editGraphics());
    const Rect area = s.opaqueArea();
    EXPECT_EQ(area, c.expected);
    if (!area.isEmpty()) {
      EXPECT_EQ(showingThrough(s, area), 0) << "what is under the area shows";
    }
  }
}

}  // namespace
