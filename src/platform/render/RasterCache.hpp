#pragma once
// Every raster the renderer paints from, and how long each lives. The renderer asks one
// question per leaf: the raster for this leaf at this matrix, made or reused. The answer
// is the leaf's own raster moved by whole pixels, one made at a pose it showed before, one
// made at nearly its scale and rotation (resampled), a copy of the same artwork already
// drawn at that scale and place within a pixel, or a new one. Of a leaf larger than the
// image only the rows on the image (and a margin) are kept until it moves. Decoded bitmaps live
// here too. All of them together stay within a byte budget: when a new raster would pass
// it, the least recently used go first.
#include <cairo.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display/Geometry.hpp"

namespace platform::display {
struct BitmapData;
}

namespace platform::render {

// What draws a raster's content into a cairo context (a reference to a callable, kept
// only for the call it is passed to).
class PaintFn {
 public:
  template <class F>
  PaintFn(const F& f)  // NOLINT(google-explicit-constructor): passed as a lambda
      : _obj(&f), _call([](const void* o, cairo_t* cr) { (*static_cast<const F*>(o))(cr); }) {}
  void operator()(cairo_t* cr) const { _call(_obj, cr); }

 private:
  const void* _obj;
  void (*_call)(const void*, cairo_t*);
};

// A raster ready to paint: placed at (x, y) in device pixels, or, when `resampled`,
// painted at (x, y) under `map`. No surface: none is kept for it (draw it straight).
struct Raster {
  cairo_surface_t* surface = nullptr;
  double x = 0, y = 0;
  bool resampled = false;
  display::Matrix map;
};

class RasterCache {
 public:
  // The budget for a screen of that size: 64 MB at 720 x 1280, scaled with its area, and
  // never under 16 MB.
  static std::size_t budgetFor(int width, int height);

  RasterCache(int width, int height);
  ~RasterCache();
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  // A new frame begins; returns its number.
  std::uint64_t beginFrame() { return ++_frame; }
  // The frame is drawn: rasters not used for a while (their objects gone or hidden) go.
  void endFrame();
  std::uint64_t frame() const { return _frame; }

  // The raster for this leaf at this matrix, made or reused. `dev`: the leaf's device
  // bounds under `m`. `shared`: `content` names the same drawing wherever it is used, so
  // leaves showing it at the same scale and place within a pixel share one raster.
  // `paint` draws the content in the leaf's own space.
  Raster leaf(const void* key, std::uint64_t content, bool shared, const display::Rect& dev,
              const display::Matrix& m, PaintFn paint);
  // A bitmap's pixels as a surface, with a reference for the caller to release.
  cairo_surface_t* bitmap(const display::BitmapData& data);

  // Not drawn this frame (outside the redrawn area, under an opaque leaf, on the stage but
  // unchanged): its raster stays.
  void touch(const void* key);
  // Where the pixels of the raster that leaf() would paint for this leaf lie: the matrix its
  // content was drawn under, moved by the whole pixels it is shifted by. False when it would
  // be resampled from another pose (its pixels are not where any matrix puts them exactly).
  bool placement(const void* key, std::uint64_t content, bool shared, const display::Rect& dev,
                 const display::Matrix& m, display::Matrix& drawnAs) const;
  // A leaf shown resampled that stopped changing pose: its raster is made again at its
  // pose when next drawn. False when it has no raster of that content.
  bool settle(const void* key, std::uint64_t content);

  std::size_t budget() const { return _budget; }
  void setBudget(std::size_t bytes) { _budget = bytes; }
  // The bytes of all rasters held now, and the most held at any time.
  std::size_t bytes() const { return _bytes; }
  std::size_t peakBytes() const { return _peak; }
  std::size_t entries() const { return _entries.size(); }
  std::size_t sharedEntries() const { return _shared.size(); }
  // How many rasters were made (for tests and benchmarks).
  std::uint64_t rasterCount() const { return _rasterCount; }

 private:
  // One raster of a drawing at one scale and rotation.
  struct Pose {
    std::uint64_t content = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double tx = 0, ty = 0;  // device translation the raster was made for
    double ox = 0, oy = 0;  // where the raster's origin lies in device space
    cairo_surface_t* surface = nullptr;
    std::uint64_t lastUsed = 0;
    void madeAt(std::uint64_t drawn, const display::Matrix& m, double originX, double originY);
    bool sameLinear(const display::Matrix& m) const { return a == m.a && b == m.b && c == m.c && d == m.d; }
    // Within 2 % of m's scale and rotation (and not the same): reused, resampled.
    bool nearLinear(const display::Matrix& m) const;
  };
  struct Entry : Pose {
    bool settle = false;  // shown resampled and now still: made again at its pose when next drawn
    // Only the rows from `top` to `bottom` (device space, when made) are kept: the leaf's
    // rows on the image and a margin. Reused while they still hold what is on the image,
    // never resampled, shared or kept as a pose; made again with all its rows when not.
    bool partial = false;
    double top = 0, bottom = 0;
    // Its rasters at poses shown before (small drawings only): an animation that comes back to
    // a pose shows it from its raster again. Kept once it has come back to one (`returns`):
    // until then only which poses it showed (`shown`) is noted.
    std::vector<Pose> poses;
    std::vector<std::uint64_t> shown;
    bool returns = false;
  };
  // A raster of a shared drawing, by content, scale and rotation and place within a pixel.
  struct SharedRaster {
    cairo_surface_t* surface = nullptr;
    double dx = 0, dy = 0;  // the raster's origin less the translation it was made for
    std::uint64_t lastUsed = 0;
  };
  struct BitmapRaster {
    std::uint64_t version = 0;
    cairo_surface_t* surface = nullptr;
    std::uint64_t lastUsed = 0;
  };
  static constexpr std::size_t kMaxPoses = 24;
  static constexpr int kMaxPoseArea = 160 * 160;
  static constexpr std::size_t kMaxPoseBytes = 16u << 20;  // all leaves' kept poses together
  static constexpr std::uint64_t kUnusedFrames = 90;
  // The rows above and below the image a partial raster keeps (a leaf moved by less is not
  // rasterised again).
  static constexpr double kMargin = 32;

  // Whether the entry's raster, moved as leaf() would move it for `m`, holds what of the
  // leaf is on the image.
  bool holds(const Entry& e, const display::Rect& dev, const display::Matrix& m) const;

  bool backToPose(Entry& e, std::uint64_t content, const display::Matrix& m);
  bool takeShared(Entry& e, SharedRaster& pooled, std::uint64_t content, const display::Matrix& m);
  void noteShown(Entry& e, const display::Matrix& m);
  bool make(const void* key, Entry& e, std::uint64_t content, const display::Rect& dev,
            const display::Matrix& m, SharedRaster* pooled, PaintFn paint);
  // Keeps the entry's present raster among its poses (or frees it: a drawing since changed, a
  // large raster, or no room) before it takes another.
  void retire(Entry& e, bool sameDrawing);
  void dropPose(Pose& p);
  void dropEntry(Entry& e);
  // A new surface counted against the budget (null when it does not fit even after the
  // least recently used made room; `keep` is not given up for it).
  cairo_surface_t* create(int width, int height, const void* keep);
  // Gives up a reference; the bytes leave the count with the last one.
  void release(cairo_surface_t* s);
  // Frees the least recently used rasters (not `keep`'s) until `bytes` more fit.
  bool makeRoom(std::size_t bytes, const void* keep);
  static std::uint64_t sharedKey(std::uint64_t content, const display::Matrix& m);

  int _width;
  int _height;
  std::size_t _budget;
  std::size_t _bytes = 0;
  std::size_t _peak = 0;
  std::size_t _poseBytes = 0;
  std::uint64_t _frame = 0;
  std::uint64_t _rasterCount = 0;
  std::unordered_map<const void*, Entry> _entries;
  std::unordered_map<std::uint64_t, SharedRaster> _shared;
  std::unordered_map<const void*, BitmapRaster> _bitmaps;
};

}  // namespace platform::render
