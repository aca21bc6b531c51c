#pragma once
// Draws the display tree with cairo into an ARGB32 image. Vector shapes and
// text are rasterised once and reused until their content or their scale
// change (a part that swings or squashes is drawn through its raster, and
// rasterised afresh once it comes to rest); a frame in which nothing changed is not drawn again. The
// still picture at the bottom of the stage is kept flattened in one image.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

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

  void setBackground(std::uint32_t rgb) {
    _background = rgb;
    dropBackdrop();
  }
  bool writePng(const std::string& path) const;
  std::size_t cacheEntries() const { return _cache.size(); }
  // How many times vector or text content was rasterised into the cache (for tests and benchmarks).
  std::uint64_t rasterCount() const { return _rasterCount; }
  void setCaching(bool on) {
    _caching = on;
    dropBackdrop();
  }
  // Off: every frame is drawn whole (for comparisons and debugging).
  void setPartialRedraw(bool on) { _partial = on; }
  // The area redrawn by the last renderStage (empty when nothing changed).
  const display::Rect& lastDamage() const { return _lastDamage; }
  // How many of the leading drawn objects the flattened still picture holds (0: none).
  std::size_t backdropLeaves() const { return _backdrop.keys.size(); }

 private:
  struct CacheEntry {
    std::uint64_t content = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double tx = 0, ty = 0;  // device translation the raster was made for
    double ox = 0, oy = 0;  // where the raster's origin lies in device space
    cairo_surface_t* surface = nullptr;
    std::uint64_t lastUsed = 0;
    bool approx = false;  // last drawn resampled (turned or scaled a little)
  };

  void draw(cairo_t* cr, display::DisplayObject& obj, const display::Matrix& parent, double alpha);
  void drawShape(cairo_t* cr, display::Shape& s, const display::Matrix& m, double alpha);
  void drawBitmap(cairo_t* cr, display::Bitmap& b, const display::Matrix& m, double alpha);
  void drawText(cairo_t* cr, display::TextField& t, const display::Matrix& m, double alpha);
  // Paints the object's cached raster, making it first when missing or stale.
  template <class DrawFn>
  void drawCached(cairo_t* cr, const void* key, std::uint64_t content, const display::Rect& localBounds,
                  const display::Matrix& m, double alpha, DrawFn&& drawContent);
  void evict();

  // What each drawn leaf looked like on the last frame, to find the parts of the image that changed.
  struct LeafState {
    display::Rect exact;   // bounds in the image
    display::Rect device;  // the same, padded
    std::uint64_t content = 0;
    double alpha = 1;
    const void* below = nullptr;  // the leaf drawn just before it
    std::uint64_t frame = 0;
    std::uint64_t since = 0;  // the frame it last changed on
    display::Matrix linear;   // its scale and rotation
    int turns = 0;            // frames it has turned or squashed a little since it was at rest
    bool grouped = false;     // drawn inside a faded layer
  };
  // A leaf unchanged for this many frames is at rest.
  static constexpr std::uint64_t kRestFrames = 3;
  void collectLeaves(display::DisplayObject& obj, const display::Matrix& parent, double alpha, bool grouped,
                     std::vector<std::pair<const void*, LeafState>>& out);
  // The leading leaves that have not changed for a while, drawn once into an image of the
  // whole stage: a redrawn region starts from a copy of it instead of drawing them again.
  struct Backdrop {
    cairo_surface_t* surface = nullptr;
    std::vector<const void*> keys;       // the leaves it holds, in drawing order
    std::vector<display::Rect> devices;  // where each lay when it was drawn in
    std::uint64_t builtFrame = 0;
  };
  void updateBackdrop(display::Stage& stage, const std::vector<std::pair<const void*, LeafState>>& leaves);
  // Draws the leaves with an index in [from, to) into the image within `area` (cleared first when
  // from is 0).
  void paintBackdrop(display::Stage& stage, std::size_t from, std::size_t to, const display::Rect& area);
  void dropBackdrop() {
    _backdrop.keys.clear();
    _backdrop.devices.clear();
  }
  Backdrop _backdrop;
  // While drawing: only leaves with an index in [from, to) are drawn.
  std::size_t _drawFrom = 0;
  std::size_t _drawTo = static_cast<std::size_t>(-1);
  std::size_t _leafIndex = 0;
  std::unordered_map<const void*, LeafState> _leaves;
  // Drawing outside this device rectangle is skipped (the damaged area of the frame).
  display::Rect _cull{-1e9, -1e9, 2e9, 2e9};
  bool _partial = true;
  display::Rect _lastDamage;

  int _width;
  int _height;
  cairo_surface_t* _surface;
  std::uint32_t _background = 0xFFFFFF;
  std::uint64_t _lastStamp = 0;
  std::uint64_t _frame = 0;
  std::uint64_t _rasterCount = 0;
  bool _caching = true;
  std::unordered_map<const void*, CacheEntry> _cache;
  std::unordered_map<const void*, std::pair<std::uint64_t, cairo_surface_t*>> _bitmaps;
};

// Renders an object (or a whole stage) to a PNG of the given device size. The
// object is drawn with its own transform relative to its stage when `useStageTransform`,
// otherwise with its local bounds fitted into the image.
bool renderToPng(display::DisplayObject& obj, int width, int height, const std::string& path,
                 std::uint32_t background = 0xFFFFFF, bool useStageTransform = true);

// Paints a path list into a cairo context (shared by the renderer and tools).
void paintGraphics(cairo_t* cr, const display::Graphics& g);

}  // namespace platform::render
