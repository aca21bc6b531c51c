#include "platform/render/RasterCache.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/display/Shape.hpp"

namespace platform::render {

using display::Matrix;
using display::Rect;

namespace {

// Gives the memory of a raster's rows outside [keepFrom, keepTo) back to the system (whole
// pages only; they read as transparent if ever touched again).
void dropRows([[maybe_unused]] cairo_surface_t* s, [[maybe_unused]] int keepFrom,
              [[maybe_unused]] int keepTo) {
#if defined(__linux__)
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const auto stride = static_cast<std::uintptr_t>(cairo_image_surface_get_stride(s));
  const auto rows = static_cast<std::uintptr_t>(cairo_image_surface_get_height(s));
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto drop = [&](std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t a = (base + from + page - 1) / page * page, b = (base + to) / page * page;
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
  };
  drop(0, static_cast<std::uintptr_t>(std::max(0, keepFrom)) * stride);
  drop(static_cast<std::uintptr_t>(std::max(0, keepTo)) * stride, rows * stride);
  cairo_surface_mark_dirty(s);
#endif
}

std::size_t bytesOf(cairo_surface_t* s) {
  return static_cast<std::size_t>(cairo_image_surface_get_stride(s)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(s));
}

void mix(std::uint64_t& h, std::uint64_t v) {
  h = (h ^ v) * 1099511628211ULL;
  h ^= h >> 29;
}
void mix(std::uint64_t& h, double v) {
  mix(h, std::bit_cast<std::uint64_t>(v));
}

std::uint64_t poseKey(double a, double b, double c, double d) {
  std::uint64_t h = 1469598103934665603ULL;
  for (double v : {a, b, c, d}) mix(h, v);
  return h;
}

}  // namespace

std::size_t RasterCache::budgetFor(int width, int height) {
  constexpr double kBytesPerPixel = (64.0 * 1024 * 1024) / (720.0 * 1280.0);
  const double scaled = kBytesPerPixel * std::max(1, width) * std::max(1, height);
  return std::max<std::size_t>(16u << 20, static_cast<std::size_t>(scaled));
}

RasterCache::RasterCache(int width, int height)
    : _width(std::max(1, width)), _height(std::max(1, height)), _budget(budgetFor(width, height)) {}

RasterCache::~RasterCache() {
  for (auto& [k, e] : _entries) dropEntry(e);
  for (auto& [k, s] : _shared) release(s.surface);
  for (auto& [k, b] : _bitmaps) release(b.surface);
}

void RasterCache::Pose::madeAt(std::uint64_t drawn, const Matrix& m, double originX, double originY) {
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

bool RasterCache::Pose::nearLinear(const Matrix& m) const {
  const double size = std::max(std::abs(a) + std::abs(b), std::abs(c) + std::abs(d));
  const double tol = 0.02 * size;
  return size > 0 && std::abs(a - m.a) <= tol && std::abs(b - m.b) <= tol && std::abs(c - m.c) <= tol &&
         std::abs(d - m.d) <= tol;
}

bool RasterCache::holds(const Entry& e, const Rect& dev, const Matrix& m) const {
  if (!e.partial) return true;
  // The rows of the leaf (and a pixel around it) on the image, against the rows drawn.
  const double shift = std::round(m.ty - e.ty);
  const double y0 = std::max(0.0, std::floor(dev.y) - 1);
  const double y1 = std::min<double>(_height, std::ceil(dev.bottom()) + 1);
  return e.top + shift <= y0 && e.bottom + shift >= y1;
}

Raster RasterCache::leaf(const void* key, std::uint64_t content, bool shared, const Rect& dev,
                         const Matrix& m, PaintFn paint) {
  Entry& e = _entries[key];
  bool sameLinear = e.sameLinear(m);
  if ((!sameLinear || e.content != content) && !e.poses.empty() && backToPose(e, content, m))
    sameLinear = true;
  // A raster made at nearly the same scale and rotation is reused, resampled: an object that
  // grows a little every frame is not redrawn every frame.
  const bool nearLinear = !sameLinear && !e.partial && e.nearLinear(m);
  bool valid =
      e.surface && e.content == content && (sameLinear || (nearLinear && !e.settle)) && holds(e, dev, m);
  SharedRaster* pooled = nullptr;
  if (!valid && shared) {
    pooled = &_shared[sharedKey(content, m)];
    pooled->lastUsed = _frame;
    if (takeShared(e, *pooled, content, m)) {
      valid = true;
      pooled = nullptr;
    }
  }
  if (!valid && !make(key, e, content, dev, m, pooled, paint)) return {};
  e.lastUsed = _frame;
  if (valid && nearLinear) {
    // Mapped from where the raster was made to where the leaf is now.
    return {e.surface, e.ox, e.oy, true, m * Matrix{e.a, e.b, e.c, e.d, e.tx, e.ty}.inverted()};
  }
  // Translation alone reuses the raster, shifted. The shift is rounded to whole pixels: a
  // resampled copy costs several times a plain copy and blurs the raster, and the error
  // stays under half a pixel.
  return {e.surface, e.ox + std::round(m.tx - e.tx), e.oy + std::round(m.ty - e.ty), false, {}};
}

bool RasterCache::backToPose(Entry& e, std::uint64_t content, const Matrix& m) {
  // Back at a pose shown before: its raster, placed as a moved one is.
  for (auto p = e.poses.begin(); p != e.poses.end(); ++p) {
    if (p->content == content && p->sameLinear(m)) {
      Pose back = *p;
      _poseBytes -= bytesOf(back.surface);
      e.poses.erase(p);
      retire(e, e.content == content);
      static_cast<Pose&>(e) = back;
      e.settle = false;
      e.partial = false;
      return true;
    }
  }
  return false;
}

bool RasterCache::takeShared(Entry& e, SharedRaster& pooled, std::uint64_t content, const Matrix& m) {
  if (!pooled.surface) return false;
  // The same drawing at the same scale and phase: its raster, placed for this leaf.
  retire(e, e.content == content);
  e.surface = cairo_surface_reference(pooled.surface);
  e.settle = false;
  e.partial = false;
  e.madeAt(content, m, std::round(m.tx + pooled.dx), std::round(m.ty + pooled.dy));
  return true;
}

void RasterCache::noteShown(Entry& e, const Matrix& m) {
  // Noted by its scale and rotation: a leaf coming back to a pose keeps its poses.
  const std::uint64_t now = poseKey(m.a, m.b, m.c, m.d);
  e.returns = std::find(e.shown.begin(), e.shown.end(), now) != e.shown.end();
  if (e.returns) {
    e.shown.clear();
    e.shown.shrink_to_fit();
  } else {
    if (e.shown.size() >= kMaxPoses) e.shown.erase(e.shown.begin());
    e.shown.push_back(poseKey(e.a, e.b, e.c, e.d));
  }
}

bool RasterCache::make(const void* key, Entry& e, std::uint64_t content, const Rect& dev, const Matrix& m,
                       SharedRaster* pooled, PaintFn paint) {
  const bool sameDrawing = e.content == content;
  if (sameDrawing && e.surface && !e.returns) noteShown(e, m);
  // Moved past the rows it kept: it moves (a backdrop following a list), so it keeps them all
  // from now on rather than being rasterised again every few pixels.
  const bool moving = sameDrawing && e.surface && e.partial && e.sameLinear(m);
  retire(e, sameDrawing);
  const double ox = std::floor(dev.x) - 1, oy = std::floor(dev.y) - 1;
  const int w = std::max(1, static_cast<int>(std::ceil(dev.right()) - ox) + 1);
  const int h = std::max(1, static_cast<int>(std::ceil(dev.bottom()) - oy) + 1);
  // A leaf larger than the image keeps only its rows near the image: drawn whole (a clip
  // would change how cairo blends its edges and gradients), the pages of the other rows
  // are then given back.
  const bool partial = !moving && static_cast<double>(w) * h > static_cast<double>(_width) * _height &&
                       (oy < -kMargin || oy + h > _height + kMargin);
  e.top = partial ? std::max(oy, -kMargin) : oy;
  e.bottom = partial ? std::min(oy + h, _height + kMargin) : oy + h;
  // An empty pool slot holds no bytes, so making room never frees it.
  cairo_surface_t* s = create(w, h, key);
  if (!s) return false;
  ++_rasterCount;
  cairo_t* sc = cairo_create(s);
  const Matrix local = Matrix::translation(-ox, -oy) * m;
  const cairo_matrix_t cm{local.a, local.b, local.c, local.d, local.tx, local.ty};
  cairo_set_matrix(sc, &cm);
  paint(sc);
  cairo_destroy(sc);
  if (partial) dropRows(s, static_cast<int>(e.top - oy), static_cast<int>(e.bottom - oy));
  e.surface = s;
  e.settle = false;
  e.partial = partial;
  e.madeAt(content, m, ox, oy);
  if (pooled && !partial) {
    pooled->surface = cairo_surface_reference(s);
    pooled->dx = ox - m.tx;
    pooled->dy = oy - m.ty;
  }
  return true;
}

void RasterCache::retire(Entry& e, bool sameDrawing) {
  if (!sameDrawing) {
    // Poses of a drawing since changed are not shown again.
    for (Pose& p : e.poses) dropPose(p);
    e.poses.clear();
    e.shown.clear();
    e.returns = false;
  }
  if (!e.surface) return;
  const std::size_t bytes = bytesOf(e.surface);
  const bool keep =
      sameDrawing && e.returns && !e.partial &&
      cairo_image_surface_get_width(e.surface) * cairo_image_surface_get_height(e.surface) <= kMaxPoseArea;
  if (keep && e.poses.size() >= kMaxPoses) {
    auto oldest = std::min_element(e.poses.begin(), e.poses.end(),
                                   [](const Pose& x, const Pose& y) { return x.lastUsed < y.lastUsed; });
    dropPose(*oldest);
    e.poses.erase(oldest);
  }
  if (keep && _poseBytes + bytes <= kMaxPoseBytes) {
    e.poses.push_back(static_cast<const Pose&>(e));
    e.poses.back().lastUsed = _frame;
    _poseBytes += bytes;
  } else {
    release(e.surface);
  }
  e.surface = nullptr;
}

void RasterCache::dropPose(Pose& p) {
  _poseBytes -= bytesOf(p.surface);
  release(p.surface);
  p.surface = nullptr;
}

void RasterCache::dropEntry(Entry& e) {
  release(e.surface);
  e.surface = nullptr;
  for (Pose& p : e.poses) dropPose(p);
  e.poses.clear();
}

cairo_surface_t* RasterCache::bitmap(const display::BitmapData& data) {
  BitmapRaster& slot = _bitmaps[&data];
  slot.lastUsed = _frame;
  if (!slot.surface || slot.version != data.version) {
    release(slot.surface);
    slot.surface = nullptr;
    cairo_surface_t* s = create(data.width, data.height, nullptr);
    // Larger than the budget allows: a surface for this one paint.
    const bool held = s != nullptr;
    if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, data.width, data.height);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < data.height; ++y) {
      std::copy_n(data.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(data.width),
                  data.width,
                  reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * stride));
    }
    cairo_surface_mark_dirty(s);
    if (!held) {
      _bitmaps.erase(&data);
      return s;
    }
    slot.surface = s;
    slot.version = data.version;
  }
  return cairo_surface_reference(slot.surface);
}

void RasterCache::touch(const void* key) {
  if (auto it = _entries.find(key); it != _entries.end()) it->second.lastUsed = _frame;
}

bool RasterCache::placement(const void* key, std::uint64_t content, bool shared, const Rect& dev,
                            const Matrix& m, Matrix& drawnAs) const {
  // As leaf() decides: its raster moved, one at a pose shown before, resampled, shared or new.
  const auto shifted = [&m, &drawnAs](const Pose& p) {
    drawnAs = {p.a, p.b, p.c, p.d, p.tx + std::round(m.tx - p.tx), p.ty + std::round(m.ty - p.ty)};
    return true;
  };
  if (auto it = _entries.find(key); it != _entries.end()) {
    const Entry& e = it->second;
    if (e.surface && e.content == content && e.sameLinear(m) && holds(e, dev, m)) return shifted(e);
    for (const Pose& p : e.poses) {
      if (p.content == content && p.sameLinear(m)) return shifted(p);
    }
    if (e.surface && e.content == content && !e.settle && !e.partial && e.nearLinear(m)) return false;
  }
  if (shared) {
    if (auto it = _shared.find(sharedKey(content, m)); it != _shared.end() && it->second.surface) {
      const SharedRaster& s = it->second;
      drawnAs = {m.a, m.b, m.c, m.d, std::round(m.tx + s.dx) - s.dx, std::round(m.ty + s.dy) - s.dy};
      return true;
    }
  }
  drawnAs = m;  // made afresh where it is
  return true;
}

bool RasterCache::settle(const void* key, std::uint64_t content) {
  auto it = _entries.find(key);
  if (it == _entries.end() || it->second.content != content) return false;
  it->second.settle = true;
  return true;
}

cairo_surface_t* RasterCache::create(int width, int height, const void* keep) {
  const auto bytes = static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) *
                     static_cast<std::size_t>(height);
  if (_bytes + bytes > _budget && !makeRoom(bytes, keep)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  _bytes += bytesOf(s);
  _peak = std::max(_peak, _bytes);
  return s;
}

void RasterCache::release(cairo_surface_t* s) {
  if (!s) return;
  if (cairo_surface_get_reference_count(s) == 1) _bytes -= bytesOf(s);
  cairo_surface_destroy(s);
}

bool RasterCache::makeRoom(std::size_t bytes, const void* keep) {
  if (bytes > _budget) return false;
  // Down to three quarters of the budget, so room is not made again for every raster.
  const std::size_t target = std::max(bytes, _budget / 4 * 3) - bytes;
  enum class Kind { Leaf, Shared, Bitmap };
  struct Candidate {
    std::uint64_t lastUsed;
    Kind kind;
    const void* key;
    std::uint64_t sharedKey;
  };
  std::vector<Candidate> order;
  for (const auto& [k, e] : _entries) {
    if (k != keep && (e.surface || !e.poses.empty())) order.push_back({e.lastUsed, Kind::Leaf, k, 0});
  }
  for (const auto& [k, s] : _shared) {
    if (s.surface) order.push_back({s.lastUsed, Kind::Shared, nullptr, k});
  }
  for (const auto& [k, b] : _bitmaps) {
    if (b.surface) order.push_back({b.lastUsed, Kind::Bitmap, k, 0});
  }
  std::sort(order.begin(), order.end(),
            [](const Candidate& x, const Candidate& y) { return x.lastUsed < y.lastUsed; });
  for (const Candidate& c : order) {
    // Rasters of this frame go only as far as needed: the renderer may be relying on them.
    if (_bytes <= target || (c.lastUsed == _frame && _bytes + bytes <= _budget)) break;
    if (c.kind == Kind::Leaf) {
      auto it = _entries.find(c.key);
      dropEntry(it->second);
      _entries.erase(it);
    } else if (c.kind == Kind::Shared) {
      auto it = _shared.find(c.sharedKey);
      release(it->second.surface);
      _shared.erase(it);
    } else {
      auto it = _bitmaps.find(c.key);
      release(it->second.surface);
      _bitmaps.erase(it);
    }
  }
  return _bytes + bytes <= _budget;
}

void RasterCache::endFrame() {
  const auto unused = [this](std::uint64_t lastUsed) { return _frame - lastUsed > kUnusedFrames; };
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (unused(it->second.lastUsed)) {
      dropEntry(it->second);
      it = _entries.erase(it);
      continue;
    }
    // Poses not come back to for as long are given up.
    std::erase_if(it->second.poses, [&](Pose& p) {
      if (!unused(p.lastUsed)) return false;
      dropPose(p);
      return true;
    });
    ++it;
  }
  for (auto it = _shared.begin(); it != _shared.end();) {
    // Kept while a leaf still shows it, then as long as any other raster.
    if (it->second.surface && cairo_surface_get_reference_count(it->second.surface) > 1)
      it->second.lastUsed = _frame;
    if (unused(it->second.lastUsed)) {
      release(it->second.surface);
      it = _shared.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(_bitmaps, [&](auto& slot) {
    if (!unused(slot.second.lastUsed)) return false;
    release(slot.second.surface);
    return true;
  });
}

std::uint64_t RasterCache::sharedKey(std::uint64_t content, const Matrix& m) {
  std::uint64_t h = 1469598103934665603ULL;
  mix(h, content);
  for (double v : {m.a, m.b, m.c, m.d}) mix(h, v);
  // The position within a pixel, to a 64th: a copy placed at a rounded position looks as a
  // raster made there would (things in a grid share with those at the same places before).
  const auto phase = [](double t) {
    return static_cast<std::uint64_t>(std::lround((t - std::floor(t)) * 64) % 64);
  };
  mix(h, phase(m.tx) * 64 + phase(m.ty));
  return h;
}

}  // namespace platform::render
