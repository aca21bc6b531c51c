#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/display/Graphics.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Painting.hpp"
#include "platform/render/Regions.hpp"

namespace platform::render {

using namespace platform::display;

Renderer::Renderer(int width, int height)
    : _width(std::max(1, width)),
      _height(std::max(1, height)),
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height)),
      _cache(_width, _height) {}

Renderer::~Renderer() {
  cairo_surface_destroy(_surface);
}

void Renderer::clear(std::uint32_t rgb) {
  cairo_t* cr = cairo_create(_surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setRgb(cr, rgb, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

namespace {

constexpr double kNothing = 1e-3;  // device pixels

bool sameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// What a leaf draws: its content identity and its bounds in its own space. False for containers.
bool leafContent(DisplayObject& obj, std::uint64_t& content, Rect& local) {
  switch (obj.kind()) {
    case DisplayObject::Kind::Shape: {
      const Graphics& g = static_cast<Shape&>(obj).graphics();
      content = g.version();
      local = g.bounds();
      return true;
    }
    case DisplayObject::Kind::Bitmap: {
      const auto& d = static_cast<Bitmap&>(obj).data();
      content = d ? d->version : 0;
      local = obj.boundsUnder(Matrix{});
      return true;
    }
    case DisplayObject::Kind::Text: {
      auto& t = static_cast<TextField&>(obj);
      content = t.contentVersion() * 2 + (t.isInput() && t.hasFocus() ? 1 : 0);
      local = Rect{0, 0, t.boxWidth(), t.boxHeight()};
      return true;
    }
    default:
      return false;
  }
}

void paintRaster(cairo_t* cr, const Raster& r, double alpha) {
  cairo_save(cr);
  if (r.resampled) {
    cairo_matrix_t cm = toCairo(r.map);
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, r.surface, r.x, r.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
  } else {
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, r.surface, r.x, r.y);
    if (alpha < 1) {
      cairo_paint_with_alpha(cr, alpha);
    } else {
      cairo_paint(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace

void Renderer::collectLeaves(DisplayObject& obj, const Matrix& parent, double alpha, Leaves& out) {
  if (!obj.visible() || obj.alpha() <= 0) return;
  const Matrix m = parent * obj.matrix();
  const double a = alpha * obj.alpha();
  std::uint64_t content = 0;
  Rect local;
  if (!leafContent(obj, content, local)) {
    for (const auto& k : static_cast<Container&>(obj).children()) collectLeaves(*k, m, a, out);
    return;
  }
  if (obj.kind() == DisplayObject::Kind::Shape && a >= 1 && m.b == 0 && m.c == 0) {
    noteOccluder(static_cast<Shape&>(obj), m);
  }
  LeafState st;
  const Rect dev = m.applyToRect(local);
  // Padded for antialiasing and for rasters placed at rounded positions.
  st.exact = dev;
  st.device =
      Rect{std::floor(dev.x) - 2, std::floor(dev.y) - 2, std::ceil(dev.width) + 5, std::ceil(dev.height) + 5};
  st.content = content;
  st.alpha = a;
  st.a = m.a;
  st.b = m.b;
  st.c = m.c;
  st.d = m.d;
  st.below = out.empty() ? nullptr : out.back().first;
  out.emplace_back(&obj, st);
}

void Renderer::noteOccluder(Shape& s, const Matrix& m) {
  const Graphics& g = s.graphics();
  if (g.empty()) return;
  const Rect o = s.opaqueArea();
  if (o.isEmpty()) return;
  // Where its raster's pixels lie (within half a pixel of its place, or, resampled from
  // another pose, not exactly anywhere: no occluder then).
  Matrix drawnAs = m;
  if (_caching && !_cache.placement(&s, g.version(), true, m.applyToRect(g.bounds()), m, drawnAs)) return;
  _cache.touch(&s);  // used this frame: the last to be given up for room
  // Shrunk to the whole pixels it covers entirely.
  const Rect d = drawnAs.applyToRect(o);
  const double x0 = std::ceil(d.x), y0 = std::ceil(d.y);
  const double x1 = std::floor(d.right()), y1 = std::floor(d.bottom());
  if (x1 > x0 && y1 > y0) _occluders.push_back({&s, Rect{x0, y0, x1 - x0, y1 - y0}});
}

bool Renderer::renderStage(Stage& stage, bool force) {
  if (!force && _lastStamp == changeStamp()) return false;
  _lastStamp = changeStamp();
  _cache.beginFrame();

  Leaves leaves;
  leaves.reserve(_leaves.size() + 16);
  _occluders.clear();
  collectLeaves(stage, Matrix{}, 1.0, leaves);
  const std::vector<Rect> regions = findDamage(leaves, force || !_partial || _leaves.empty());
  Rect damage;
  for (const Rect& d : regions) damage = unite(damage, d);
  _lastDamage = damage;
  _lastRegions = regions;
  if (regions.empty()) {
    _cache.endFrame();
    return false;
  }
  cairo_t* cr = cairo_create(_surface);
  paintRegions(cr, stage, regions);
  _cull = Rect{-1e9, -1e9, 2e9, 2e9};
  _cullRects.clear();
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  _cache.endFrame();
  return true;
}

std::vector<Rect> Renderer::findDamage(Leaves& leaves, bool whole) {
  // What changed since the last frame: leaves that moved, changed, appeared, left or changed depth.
  const std::uint64_t frame = _cache.frame();
  std::vector<Rect> regions;
  std::vector<const void*> resampled;
  resampled.swap(_resampled);
  std::sort(resampled.begin(), resampled.end());
  std::unordered_map<const void*, LeafState> next;
  next.reserve(leaves.size());
  for (auto& [key, st] : leaves) {
    st.frame = frame;
    auto it = whole && resampled.empty() ? _leaves.end() : _leaves.find(key);
    if (it != _leaves.end()) {
      LeafState& old = it->second;
      old.frame = frame;
      // A leaf shown resampled last frame (from a raster made at a pose near its own) whose
      // scale and rotation have stopped changing is drawn afresh at its pose, so it is not
      // resampled every frame from then on.
      const bool settle = !resampled.empty() && old.a == st.a && old.b == st.b && old.c == st.c &&
                          old.d == st.d && std::binary_search(resampled.begin(), resampled.end(), key) &&
                          _cache.settle(key, st.content);
      if (!whole && (settle || !sameRect(old.exact, st.exact) || old.content != st.content ||
                     old.alpha != st.alpha || old.below != st.below)) {
        addDamage(regions, unite(old.device, st.device));
      }
    } else if (!whole) {
      addDamage(regions, st.device);
    }
    next.emplace(key, st);
  }
  if (!whole) {
    for (const auto& [key, old] : _leaves) {
      if (old.frame != frame) addDamage(regions, old.device);  // gone or hidden
    }
  }
  _leaves = std::move(next);
  const Rect screen{0, 0, static_cast<double>(_width), static_cast<double>(_height)};
  if (whole) return {screen};
  return clampRegions(regions, screen);
}

void Renderer::paintRegions(cairo_t* cr, Stage& stage, const std::vector<Rect>& regions) {
  // The topmost opaque leaf over most of a region: there, nothing under it is drawn, and
  // the rest of that region (up to four strips around it) is drawn whole. Without one the
  // regions are drawn in one pass under one clip.
  struct Cover {
    const Occluder* top = nullptr;
    Rect inside;
  };
  std::vector<Cover> covers(regions.size());
  bool anyCover = false;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Rect& d = regions[i];
    for (auto it = _occluders.rbegin(); it != _occluders.rend() && !covers[i].top; ++it) {
      const double x0 = std::max(d.x, it->device.x), y0 = std::max(d.y, it->device.y);
      const double x1 = std::min(d.right(), it->device.right()),
                   y1 = std::min(d.bottom(), it->device.bottom());
      // Worth it only when it hides most of the region.
      if (x1 > x0 && y1 > y0 && (x1 - x0) * (y1 - y0) >= 0.5 * d.width * d.height) {
        covers[i] = {&*it, Rect{x0, y0, x1 - x0, y1 - y0}};
        anyCover = true;
      }
    }
  }
  if (!anyCover) {
    // The regions are whole pixels, so the clip stays a pixel region (the fast path).
    Rect damage;
    for (const Rect& d : regions) {
      cairo_rectangle(cr, d.x, d.y, d.width, d.height);
      damage = unite(damage, d);
    }
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgb(cr, _background, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    _cull = damage;
    _cullRects = regions;
    draw(cr, stage, Matrix{}, 1.0);
    return;
  }
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Rect& d = regions[i];
    if (!covers[i].top) {
      drawRegion(cr, stage, d);
      continue;
    }
    const Rect inside = covers[i].inside;
    _drawFrom = covers[i].top->key;
    drawRegion(cr, stage, inside);
    _drawFrom = nullptr;
    const Rect strips[] = {
        {d.x, d.y, d.width, inside.y - d.y},
        {d.x, inside.bottom(), d.width, d.bottom() - inside.bottom()},
        {d.x, inside.y, inside.x - d.x, inside.height},
        {inside.right(), inside.y, d.right() - inside.right(), inside.height},
    };
    for (const Rect& st : strips) {
      if (st.width > 0 && st.height > 0) drawRegion(cr, stage, st);
    }
  }
}

bool Renderer::inDamage(const Rect& dev) const {
  const auto meets = [&dev](const Rect& d) {
    return !(dev.right() < d.x || dev.bottom() < d.y || dev.x > d.right() || dev.y > d.bottom());
  };
  if (!meets(_cull)) return false;
  if (_cullRects.size() < 2) return true;
  return std::any_of(_cullRects.begin(), _cullRects.end(), meets);
}

void Renderer::drawRegion(cairo_t* cr, Stage& stage, const Rect& area) {
  cairo_save(cr);
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  if (!_drawFrom) {
    // Under an opaque leaf the backdrop would be painted over anyway.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgb(cr, _background, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  _cull = area;
  _cullRects.clear();
  draw(cr, stage, Matrix{}, 1.0);
  _drawFrom = nullptr;
  cairo_restore(cr);
}

void Renderer::renderObject(DisplayObject& obj, const Matrix& device) {
  cairo_t* cr = cairo_create(_surface);
  // `device` maps the object's parent space to the image.
  draw(cr, obj, device, 1.0);
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
}

void Renderer::draw(cairo_t* cr, DisplayObject& obj, const Matrix& parent, double alpha) {
  if (!obj.visible() || obj.alpha() <= 0) return;
  if (_drawFrom && obj.kind() != DisplayObject::Kind::Container && obj.kind() != DisplayObject::Kind::Clip &&
      obj.kind() != DisplayObject::Kind::Stage) {
    // Hidden under the opaque leaf still to come: only keep its raster alive.
    if (&obj != _drawFrom) {
      _cache.touch(&obj);
      return;
    }
    _drawFrom = nullptr;
  }
  const Matrix m = parent * obj.matrix();
  switch (obj.kind()) {
    case DisplayObject::Kind::Shape:
      drawShape(cr, static_cast<Shape&>(obj), m, alpha * obj.alpha());
      return;
    case DisplayObject::Kind::Bitmap:
      drawBitmap(cr, static_cast<Bitmap&>(obj), m, alpha * obj.alpha());
      return;
    case DisplayObject::Kind::Text:
      drawText(cr, static_cast<TextField&>(obj), m, alpha * obj.alpha());
      return;
    default:
      break;
  }
  auto& c = static_cast<Container&>(obj);
  if (obj.drawAsLayer() && obj.alpha() < 1) {
    // The group is drawn opaque, then faded as one.
    cairo_push_group(cr);
    for (const auto& k : c.children()) draw(cr, *k, m, 1.0);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha * obj.alpha());
    return;
  }
  for (const auto& k : c.children()) draw(cr, *k, m, alpha * obj.alpha());
}

void Renderer::drawLeaf(cairo_t* cr, const void* key, std::uint64_t content, bool shared,
                        const Rect& localBounds, const Matrix& m, double alpha, PaintFn paint) {
  if (localBounds.width <= 0 && localBounds.height <= 0) return;
  const Rect dev = m.applyToRect(localBounds);
  // Skip what lies entirely outside the image or the area being redrawn (its raster stays
  // cached), and what is squeezed to nothing (a bar emptied to a scale of almost 0): under
  // such a matrix cairo gives up with "out of memory" and the image draws nothing more.
  if (dev.width < kNothing || dev.height < kNothing || dev.right() < 0 || dev.bottom() < 0 ||
      dev.x > _width || dev.y > _height || !inDamage(dev)) {
    _cache.touch(key);
    return;
  }
  const Raster r = _caching ? _cache.leaf(key, content, shared, dev, m, paint) : Raster{};
  if (r.surface) {
    if (r.resampled) _resampled.push_back(key);
    paintRaster(cr, r, alpha);
    return;
  }
  cairo_save(cr);
  cairo_matrix_t cm = toCairo(m);
  cairo_set_matrix(cr, &cm);
  if (alpha < 1) cairo_push_group(cr);
  paint(cr);
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void Renderer::drawShape(cairo_t* cr, Shape& s, const Matrix& m, double alpha) {
  const Graphics& g = s.graphics();
  if (g.empty()) return;
  const auto paint = [&g](cairo_t* c) { paintGraphics(c, g); };
  drawLeaf(cr, &s, g.version(), true, g.bounds(), m, alpha, paint);
}

void Renderer::drawBitmap(cairo_t* cr, Bitmap& b, const Matrix& m, double alpha) {
  const auto& data = b.data();
  if (!data || data->width == 0 || data->height == 0) return;
  cairo_surface_t* pixels = _cache.bitmap(*data);
  cairo_save(cr);
  cairo_matrix_t cm = toCairo(m);
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), b.smoothing() ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, data->width, data->height);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(pixels);
}

void Renderer::drawText(cairo_t* cr, TextField& t, const Matrix& m, double alpha) {
  const bool caret = t.isInput() && t.hasFocus();
  const std::uint64_t content = t.contentVersion() * 2 + (caret ? 1 : 0);
  const Rect box{0, 0, t.boxWidth(), t.boxHeight()};
  const auto paint = [&t, caret](cairo_t* c) { paintText(c, t, caret); };
  drawLeaf(cr, &t, content, false, box, m, alpha, paint);
}

bool Renderer::writePng(const std::string& path) const {
  const cairo_status_t st = cairo_surface_write_to_png(_surface, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    log::error("could not write {}: {}", path, cairo_status_to_string(st));
    return false;
  }
  return true;
}

bool renderToPng(DisplayObject& obj, int width, int height, const std::string& path, std::uint32_t background,
                 bool useStageTransform) {
  Renderer r(width, height);
  r.setCaching(false);
  r.clear(background);
  if (obj.kind() == DisplayObject::Kind::Stage) {
    r.renderObject(obj, Matrix{});
  } else if (useStageTransform && obj.parent()) {
    r.renderObject(obj, obj.parent()->concatenatedMatrix());
  } else {
    // Fit the object's own bounds into the image.
    const Rect b = obj.getBounds(&obj);
    const double s = (b.width > 0 && b.height > 0) ? std::min(width / b.width, height / b.height) : 1;
    const Matrix fit = Matrix::translation((width - b.width * s) / 2, (height - b.height * s) / 2) *
                       Matrix{s, 0, 0, s, -b.x * s, -b.y * s} * obj.matrix().inverted();
    r.renderObject(obj, fit);
  }
  return r.writePng(path);
}

}  // namespace platform::render
