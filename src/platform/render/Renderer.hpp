#pragma once
// Draws the display tree with cairo into an ARGB32 image: the traversal, the
// frames skipped because nothing changed, the regions redrawn because something
// did, and what opaque leaves hide. Rasters of shapes and text come from the
// RasterCache.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/render/RasterCache.hpp"

namespace platform::display {
class Stage;
class Shape;
class Bitmap;
class TextField;
}  // namespace platform::display

namespace platform::render {

class Renderer {
 public:
  Renderer(int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int width() const { return _width; }
  int height() const { return _height; }
  cairo_surface_t* surface() const { return _surface; }

  // Draws the stage if anything changed since the last frame (or when forced).
  // Returns true when a new image was drawn.
  bool renderStage(display::Stage& stage, bool force = false);
  // Draws one object with its children under a device matrix (no skip, no clear).
  void renderObject(display::DisplayObject& obj, const display::Matrix& device);
  void clear(std::uint32_t rgb);

  void setBackground(std::uint32_t rgb) { _background = rgb; }
  bool writePng(const std::string& path) const;
  // Every raster drawn from, with its byte budget.
  RasterCache& cache() { return _cache; }
  const RasterCache& cache() const { return _cache; }
  std::size_t cacheEntries() const { return _cache.entries(); }
  std::size_t sharedEntries() const { return _cache.sharedEntries(); }
  // How many times vector or text content was rasterised into the cache (for tests and benchmarks).
  std::uint64_t rasterCount() const { return _cache.rasterCount(); }
  void setCaching(bool on) { _caching = on; }
  // Off: every frame is drawn whole (for comparisons and debugging).
  void setPartialRedraw(bool on) { _partial = on; }
  // The area redrawn by the last renderStage (empty when nothing changed).
  const display::Rect& lastDamage() const { return _lastDamage; }
  // The separate rectangles that area is made of.
  const std::vector<display::Rect>& lastRegions() const { return _lastRegions; }

 private:
  void draw(cairo_t* cr, display::DisplayObject& obj, const display::Matrix& parent, double alpha);
  void drawShape(cairo_t* cr, display::Shape& s, const display::Matrix& m, double alpha);
  void drawBitmap(cairo_t* cr, display::Bitmap& b, const display::Matrix& m, double alpha);
  void drawText(cairo_t* cr, display::TextField& t, const display::Matrix& m, double alpha);
  // Paints a leaf from its raster (made or reused by the cache), or straight when it has none.
  void drawLeaf(cairo_t* cr, const void* key, std::uint64_t content, bool shared,
                const display::Rect& localBounds, const display::Matrix& m, double alpha, PaintFn paint);

  // What each drawn leaf looked like on the last frame, to find the parts of the image that changed.
  struct LeafState {
    display::Rect exact;   // bounds in the image
    display::Rect device;  // the same, padded
    std::uint64_t content = 0;
    double alpha = 1;
    double a = 1, b = 0, c = 0, d = 1;  // its scale and rotation in the image
    const void* below = nullptr;        // the leaf drawn just before it
    std::uint64_t frame = 0;
  };
  using Leaves = std::vector<std::pair<const void*, LeafState>>;
  void collectLeaves(display::DisplayObject& obj, const display::Matrix& parent, double alpha, Leaves& out);
  void noteOccluder(display::Shape& s, const display::Matrix& m);
  // The device regions that changed since the last frame (the whole image when `whole`).
  std::vector<display::Rect> findDamage(Leaves& leaves, bool whole);
  void paintRegions(cairo_t* cr, display::Stage& stage, const std::vector<display::Rect>& regions);
  // A leaf that paints a device rectangle (whole pixels) fully opaque.
  struct Occluder {
    const void* key = nullptr;
    display::Rect device;
  };
  std::vector<Occluder> _occluders;
  // While set, leaves drawn before this one are skipped (they lie under it in the area being drawn).
  const void* _drawFrom = nullptr;
  void drawRegion(cairo_t* cr, display::Stage& stage, const display::Rect& area);
  std::unordered_map<const void*, LeafState> _leaves;
  // Drawing outside these device rectangles is skipped (the damaged area of the frame:
  // its bounds, and the regions it is made of).
  display::Rect _cull{-1e9, -1e9, 2e9, 2e9};
  std::vector<display::Rect> _cullRects;
  bool inDamage(const display::Rect& dev) const;
  bool _partial = true;
  display::Rect _lastDamage;
  std::vector<display::Rect> _lastRegions;
  // The leaves shown from a raster resampled to their pose since the last renderStage.
  std::vector<const void*> _resampled;

  int _width;
  int _height;
  cairo_surface_t* _surface;
  std::uint32_t _background = 0xFFFFFF;
  std::uint64_t _lastStamp = 0;
  bool _caching = true;
  RasterCache _cache;
};

// Renders an object (or a whole stage) to a PNG of the given device size. The
// object is drawn with its own transform relative to its stage when `useStageTransform`,
// otherwise with its local bounds fitted into the image.
bool renderToPng(display::DisplayObject& obj, int width, int height, const std::string& path,
                 std::uint32_t background = 0xFFFFFF, bool useStageTransform = true);

}  // namespace platform::render
