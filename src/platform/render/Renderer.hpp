#pragma once
// Draws the display tree with cairo into an ARGB32 image. Vector shapes and
// text are rasterised once and reused until their content or their scale and
// rotation change; a frame in which nothing changed is not drawn again.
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

  void setBackground(std::uint32_t rgb) { _background = rgb; }
  bool writePng(const std::string& path) const;
  std::size_t cacheEntries() const { return _cache.size(); }
  std::size_t sharedEntries() const { return _shared.size(); }
  // How many times vector or text content was rasterised into the cache (for tests and benchmarks).
  std::uint64_t rasterCount() const { return _rasterCount; }
  void setCaching(bool on) { _caching = on; }
  // Off: every frame is drawn whole (for comparisons and debugging).
  void setPartialRedraw(bool on) { _partial = on; }
  // The area redrawn by the last renderStage (empty when nothing changed).
  const display::Rect& lastDamage() const { return _lastDamage; }
  // The separate rectangles that area is made of.
  const std::vector<display::Rect>& lastRegions() const { return _lastRegions; }

 private:
  // One raster of an object's drawing at one scale and rotation.
  struct Pose {
    std::uint64_t content = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double tx = 0, ty = 0;  // device translation the raster was made for
    double ox = 0, oy = 0;  // where the raster's origin lies in device space
    cairo_surface_t* surface = nullptr;
    std::uint64_t lastUsed = 0;
    // Notes what the raster holds: `content` drawn under `m`, its origin at (ox, oy).
    void madeAt(std::uint64_t drawn, const display::Matrix& m, double originX, double originY) {
      content = drawn;
      a = m.a;
      b = m.b;
      c = m.c;
      d = m.d;
      tx = m.tx;
      ty = m.ty;
      ox = originX;
      oy = originY;
    }
  };
  struct CacheEntry : Pose {
    bool settle = false;  // shown resampled and now still: made again at its pose when next drawn
    // Its rasters at poses shown before (small drawings only): an animation that comes back to
    // a pose shows it from its raster again. Kept once it has come back to one (`returns`):
    // until then only which poses it showed (`shown`) is noted.
    std::vector<Pose> poses;
    std::vector<std::uint64_t> shown;
    bool returns = false;
  };
  static constexpr std::size_t kMaxPoses = 24;
  static constexpr int kMaxPoseArea = 160 * 160;
  static constexpr std::size_t kMaxPoseBytes = 16u << 20;  // all objects' kept poses together
  std::size_t _poseBytes = 0;
  // Keeps the entry's present raster among its poses (or frees it: a drawing since changed, a
  // large raster, or no room) before it takes another.
  void retire(CacheEntry& e, bool sameDrawing);

  void draw(cairo_t* cr, display::DisplayObject& obj, const display::Matrix& parent, double alpha);
  void drawShape(cairo_t* cr, display::Shape& s, const display::Matrix& m, double alpha);
  void drawBitmap(cairo_t* cr, display::Bitmap& b, const display::Matrix& m, double alpha);
  void drawText(cairo_t* cr, display::TextField& t, const display::Matrix& m, double alpha);
  // Paints the object's cached raster, making it first when missing or stale.
  // `shared`: the content number names the same drawing wherever it is used (a shape's
  // graphics), so objects showing it at the same scale share one raster.
  template <class DrawFn>
  void drawCached(cairo_t* cr, const void* key, std::uint64_t content, bool shared,
                  const display::Rect& localBounds, const display::Matrix& m, double alpha,
                  DrawFn&& drawContent);
  void evict();
  // Containers drawn ahead (hidden) found by the last collectLeaves, with their device matrices;
  // their leaves get their rasters made (or kept) without being painted.
  std::vector<std::pair<display::Container*, display::Matrix>> _ahead;
  bool _preparing = false;
  void prepareAhead();
  void prepareLeaves(display::DisplayObject& obj, const display::Matrix& parent);

  // A container kept as one raster (`keptAsRaster`): what its drawing is made of this frame
  // and the raster made of it, which holds only the part of it on the image.
  struct KeptRaster {
    std::uint64_t content = 0;  // signature of the drawing inside, in the container's own space
    display::Rect local;        // bounds of that drawing in the container's space
    std::uint64_t frame = 0;    // the frame content and local were found for
    cairo_surface_t* surface = nullptr;
    std::uint64_t rasterContent = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double tx = 0, ty = 0;  // device translation the raster was made for
    display::Rect covered;  // device area the raster holds
    std::uint64_t lastUsed = 0;
  };
  void drawKept(cairo_t* cr, KeptRaster& k, display::Container& c, const display::Matrix& m, double alpha);
  std::unordered_map<const void*, KeptRaster> _kept;
  bool _inStage = false;  // drawing a frame of renderStage (kept rasters are current)
  // The size of the image being drawn into: the frame, or a kept raster being made.
  double _extentW = 0, _extentH = 0;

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
  void collectLeaves(display::DisplayObject& obj, const display::Matrix& parent, double alpha,
                     std::vector<std::pair<const void*, LeafState>>& out);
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

  int _width;
  int _height;
  cairo_surface_t* _surface;
  std::uint32_t _background = 0xFFFFFF;
  std::uint64_t _lastStamp = 0;
  std::uint64_t _frame = 0;
  std::uint64_t _rasterCount = 0;
  bool _caching = true;
  std::unordered_map<const void*, CacheEntry> _cache;
  // The objects shown from a raster resampled to their pose since the last renderStage.
  std::vector<const void*> _resampled;
  // Rasters of shared drawings by content, scale and rotation and place within a pixel: a
  // new instance of artwork already drawn there (the cells of a new grid) takes a copy.
  struct SharedRaster {
    cairo_surface_t* surface = nullptr;
    double dx = 0, dy = 0;  // the raster's origin less the translation it was made for
    std::uint64_t lastUsed = 0;
  };
  std::unordered_map<std::uint64_t, SharedRaster> _shared;
  static std::uint64_t sharedKey(std::uint64_t content, const display::Matrix& m);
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
