#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/display/Graphics.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/PangoText.hpp"

namespace platform::render {

using namespace platform::display;

namespace {

void setRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        alpha);
}

std::size_t bytesOf(cairo_surface_t* s) {
  return static_cast<std::size_t>(cairo_image_surface_get_stride(s)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(s));
}

cairo_matrix_t toCairo(const Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return cm;
}

void buildPath(cairo_t* cr, const std::vector<PathCmd>& cmds) {
  cairo_new_path(cr);
  double lx = 0, ly = 0;
  for (const PathCmd& c : cmds) {
    switch (c.op) {
      case PathCmd::Op::Move:
        cairo_move_to(cr, c.p[0], c.p[1]);
        lx = c.p[0];
        ly = c.p[1];
        break;
      case PathCmd::Op::Line:
        cairo_line_to(cr, c.p[0], c.p[1]);
        lx = c.p[0];
        ly = c.p[1];
        break;
      case PathCmd::Op::Quad: {
        // Quadratic to cubic.
        const double c1x = lx + 2.0 / 3.0 * (c.p[0] - lx), c1y = ly + 2.0 / 3.0 * (c.p[1] - ly);
        const double c2x = c.p[2] + 2.0 / 3.0 * (c.p[0] - c.p[2]),
                     c2y = c.p[3] + 2.0 / 3.0 * (c.p[1] - c.p[3]);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, c.p[2], c.p[3]);
        lx = c.p[2];
        ly = c.p[3];
        break;
      }
      case PathCmd::Op::Cubic:
        cairo_curve_to(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        lx = c.p[4];
        ly = c.p[5];
        break;
      case PathCmd::Op::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

void setPaint(cairo_t* cr, const Paint& p, double opacity) {
  if (p.type == Paint::Type::Solid) {
    setRgb(cr, p.rgb, p.alpha * opacity);
    return;
  }
  cairo_pattern_t* pat = p.type == Paint::Type::Linear
                             ? cairo_pattern_create_linear(p.x1, p.y1, p.x2, p.y2)
                             : cairo_pattern_create_radial(p.fx, p.fy, 0, p.cx, p.cy, p.r);
  for (const GradientStop& s : p.stops) {
    cairo_pattern_add_color_stop_rgba(pat, s.offset, ((s.rgb >> 16) & 0xFF) / 255.0,
                                      ((s.rgb >> 8) & 0xFF) / 255.0, (s.rgb & 0xFF) / 255.0,
                                      s.alpha * p.alpha * opacity);
  }
  cairo_matrix_t gm = toCairo(p.gradientTransform);
  if (cairo_matrix_invert(&gm) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pat, &gm);
  cairo_pattern_set_extend(pat, p.spread == Paint::Spread::Reflect  ? CAIRO_EXTEND_REFLECT
                                : p.spread == Paint::Spread::Repeat ? CAIRO_EXTEND_REPEAT
                                                                    : CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
}

}  // namespace

void paintGraphics(cairo_t* cr, const Graphics& g) {
  for (const PathItem& it : g.items()) {
    if (!it.fill.visible() && !it.stroke.visible()) continue;
    cairo_save(cr);
    cairo_matrix_t m = toCairo(it.transform);
    cairo_transform(cr, &m);
    buildPath(cr, it.cmds);
    if (it.fill.visible()) {
      cairo_set_fill_rule(cr, it.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      setPaint(cr, it.fill, it.opacity);
      if (it.stroke.visible()) {
        cairo_fill_preserve(cr);
      } else {
        cairo_fill(cr);
      }
    }
    if (it.stroke.visible()) {
      cairo_set_line_width(cr, it.strokeWidth);
      cairo_set_line_cap(cr, it.cap == PathItem::Cap::Round    ? CAIRO_LINE_CAP_ROUND
                             : it.cap == PathItem::Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, it.join == PathItem::Join::Round   ? CAIRO_LINE_JOIN_ROUND
                              : it.join == PathItem::Join::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, it.miterLimit);
      setPaint(cr, it.stroke, it.opacity);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
  }
}

Renderer::Renderer(int width, int height)
    : _width(std::max(1, width)),
      _height(std::max(1, height)),
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height)) {
  _extentW = _width;
  _extentH = _height;
}

Renderer::~Renderer() {
  for (auto& [k, e] : _cache) {
    cairo_surface_destroy(e.surface);
    for (Pose& p : e.poses) cairo_surface_destroy(p.surface);
  }
  for (auto& [k, b] : _bitmaps) cairo_surface_destroy(b.second);
  for (auto& [k, e] : _kept) {
    if (e.surface) cairo_surface_destroy(e.surface);
  }
  for (auto& [k, e] : _shared) {
    if (e.surface) cairo_surface_destroy(e.surface);
  }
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

bool sameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Rect unite(const Rect& a, const Rect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  BoundsBuilder bb;
  bb.add(a);
  bb.add(b);
  return bb.rect();
}

// Many small regions cost a test per drawn object each: beyond `most`, the two that waste
// the least area when joined become one.
void reduceRegions(std::vector<Rect>& regions, std::size_t most) {
  while (regions.size() > most) {
    std::size_t bi = 0, bj = 1;
    double best = 1e300;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      for (std::size_t j = i + 1; j < regions.size(); ++j) {
        const Rect u = unite(regions[i], regions[j]);
        const double waste =
            u.width * u.height - regions[i].width * regions[i].height - regions[j].width * regions[j].height;
        if (waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    }
    regions[bi] = unite(regions[bi], regions[bj]);
    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(bj));
  }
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

void mix(std::uint64_t& h, std::uint64_t v) {
  h = (h ^ v) * 1099511628211ULL;
  h ^= h >> 29;
}
void mix(std::uint64_t& h, double v) {
  mix(h, std::bit_cast<std::uint64_t>(v));
}

// Folds everything that decides how a container's content looks (each drawn leaf, its
// content, its place relative to the container and its alpha) into one number, and
// gathers the content's bounds in the container's space.
void signContent(DisplayObject& obj, const Matrix& parent, double alpha, std::uint64_t& h,
                 BoundsBuilder& bb) {
  if (!obj.visible() || obj.alpha() <= 0) return;
  const Matrix m = parent * obj.matrix();
  const double a = alpha * obj.alpha();
  std::uint64_t content = 0;
  Rect local;
  if (!leafContent(obj, content, local)) {
    // A faded group drawn as one looks different from its parts faded one by one.
    if (obj.drawAsLayer() && obj.alpha() < 1) mix(h, std::uint64_t{0x9e3779b97f4a7c15ULL});
    for (const auto& k : static_cast<Container&>(obj).children()) signContent(*k, m, a, h, bb);
    mix(h, std::uint64_t{0x51});  // the end of a container, so depth changes show
    return;
  }
  mix(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&obj)));
  mix(h, content);
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty, a}) mix(h, v);
  if (local.width > 0 || local.height > 0) bb.add(m.applyToRect(local));
}

}  // namespace

void Renderer::collectLeaves(DisplayObject& obj, const Matrix& parent, double alpha,
                             std::vector<std::pair<const void*, LeafState>>& out) {
  if (!obj.visible() && obj.drawnAhead() && obj.alpha() > 0 && _caching &&
      (obj.kind() == DisplayObject::Kind::Container || obj.kind() == DisplayObject::Kind::Clip)) {
    _ahead.emplace_back(static_cast<Container*>(&obj), parent * obj.matrix());
    return;
  }
  if (!obj.visible() || obj.alpha() <= 0) return;
  const Matrix m = parent * obj.matrix();
  const double a = alpha * obj.alpha();
  std::uint64_t content = 0;
  Rect local;
  if (!leafContent(obj, content, local)) {
    if (!obj.keptAsRaster() || !_caching) {
      for (const auto& k : static_cast<Container&>(obj).children()) collectLeaves(*k, m, a, out);
      return;
    }
    // A container kept as one raster counts as one leaf: anything changing inside redraws it whole.
    KeptRaster& k = _kept[&obj];
    std::uint64_t h = 1469598103934665603ULL;
    BoundsBuilder bb;
    for (const auto& kid : static_cast<Container&>(obj).children()) signContent(*kid, Matrix{}, 1.0, h, bb);
    k.content = h;
    k.local = bb.rect();
    k.frame = _frame;
    // Faded, it looks different drawn as one or part by part.
    content = h ^ (obj.drawAsLayer() ? 1 : 0);
    local = k.local;
    if (local.isEmpty()) return;
  }
  if (obj.kind() == DisplayObject::Kind::Shape && a >= 1 && m.b == 0 && m.c == 0 &&
      !static_cast<Shape&>(obj).graphics().empty()) {
    const Rect& o = static_cast<Shape&>(obj).opaqueArea();
    if (o.width > 0 && o.height > 0) {
      // Shrunk to the whole pixels it covers entirely.
      const Rect d = m.applyToRect(o);
      const double x0 = std::ceil(d.x), y0 = std::ceil(d.y);
      const double x1 = std::floor(d.right()), y1 = std::floor(d.bottom());
      if (x1 > x0 && y1 > y0) _occluders.push_back({&obj, Rect{x0, y0, x1 - x0, y1 - y0}});
    }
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

bool Renderer::renderStage(Stage& stage, bool force) {
  if (!force && _lastStamp == changeStamp()) return false;
  _lastStamp = changeStamp();
  ++_frame;

  // Find what changed since the last frame: leaves that moved, changed, appeared, left or changed depth.
  std::vector<std::pair<const void*, LeafState>> leaves;
  leaves.reserve(_leaves.size() + 16);
  _occluders.clear();
  _ahead.clear();
  collectLeaves(stage, Matrix{}, 1.0, leaves);
  prepareAhead();
  const Rect screen{0, 0, static_cast<double>(_width), static_cast<double>(_height)};
  // Changed areas far apart (a HUD bar at the top, a button at the bottom, cells of a grid
  // that fade while their neighbours stay) stay separate regions, so the still picture
  // between them is not drawn again. All regions are drawn in one pass under one clip.
  std::vector<Rect> regions;
  constexpr std::size_t kMaxRegions = 24;
  const auto addDamage = [&regions](Rect r) {
    if (r.width <= 0 || r.height <= 0) return;
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < regions.size(); ++i) {
        const Rect u = unite(regions[i], r);
        if (u.width * u.height <= 1.25 * (regions[i].width * regions[i].height + r.width * r.height)) {
          r = u;
          regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i));
          merged = true;
          break;
        }
      }
    }
    regions.push_back(r);
    if (regions.size() > 2 * kMaxRegions) reduceRegions(regions, kMaxRegions);
  };
  const bool whole = force || !_partial || _leaves.empty();
  std::vector<const void*> resampled;
  resampled.swap(_resampled);
  std::sort(resampled.begin(), resampled.end());
  std::unordered_map<const void*, LeafState> next;
  next.reserve(leaves.size());
  for (auto& [key, st] : leaves) {
    st.frame = _frame;
    auto it = whole && resampled.empty() ? _leaves.end() : _leaves.find(key);
    if (it != _leaves.end()) {
      LeafState& old = it->second;
      old.frame = _frame;
      // A leaf shown resampled last frame (from a raster made at a pose near its own) whose
      // scale and rotation have stopped changing is drawn afresh at its pose, so it is not
      // resampled every frame from then on.
      bool settle = false;
      if (!resampled.empty() && old.a == st.a && old.b == st.b && old.c == st.c && old.d == st.d &&
          std::binary_search(resampled.begin(), resampled.end(), key)) {
        if (auto ce = _cache.find(key); ce != _cache.end() && ce->second.content == st.content) {
          settle = ce->second.settle = true;
        }
      }
      if (!whole && (settle || !sameRect(old.exact, st.exact) || old.content != st.content ||
                     old.alpha != st.alpha || old.below != st.below)) {
        addDamage(unite(old.device, st.device));
      }
    } else if (!whole) {
      addDamage(st.device);
    }
    next.emplace(key, st);
  }
  if (!whole) {
    for (const auto& [key, old] : _leaves) {
      if (old.frame != _frame) addDamage(old.device);  // gone or hidden
    }
  }
  _leaves = std::move(next);

  if (whole) {
    regions.assign(1, screen);
  } else {
    // Clamp to the image.
    std::vector<Rect> clamped;
    for (const Rect& d : regions) {
      const double x0 = std::max(0.0, d.x), y0 = std::max(0.0, d.y);
      const double x1 = std::min(screen.right(), d.right()), y1 = std::min(screen.bottom(), d.bottom());
      if (x1 > x0 && y1 > y0) clamped.push_back(Rect{x0, y0, x1 - x0, y1 - y0});
    }
    regions = std::move(clamped);
    reduceRegions(regions, kMaxRegions);
  }
  Rect damage;
  for (const Rect& d : regions) damage = unite(damage, d);
  _lastDamage = damage;
  _lastRegions = regions;
  if (regions.empty()) {
    evict();
    return false;
  }

  cairo_t* cr = cairo_create(_surface);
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
  _inStage = true;
  if (!anyCover) {
    // The regions are whole pixels, so the clip stays a pixel region (the fast path).
    for (const Rect& d : regions) cairo_rectangle(cr, d.x, d.y, d.width, d.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setRgb(cr, _background, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    _cull = damage;
    _cullRects = regions;
    draw(cr, stage, Matrix{}, 1.0);
  } else {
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
  _inStage = false;
  _cull = Rect{-1e9, -1e9, 2e9, 2e9};
  _cullRects.clear();
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  evict();
  return true;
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

void Renderer::prepareAhead() {
  if (_ahead.empty()) return;
  _preparing = true;
  for (auto& [c, m] : _ahead) {
    for (const auto& kid : c->children()) prepareLeaves(*kid, m);
  }
  _preparing = false;
  _ahead.clear();
}

void Renderer::prepareLeaves(DisplayObject& obj, const Matrix& parent) {
  if (!obj.visible() || obj.alpha() <= 0) return;
  const Matrix m = parent * obj.matrix();
  switch (obj.kind()) {
    case DisplayObject::Kind::Shape:
      drawShape(nullptr, static_cast<Shape&>(obj), m, 1.0);
      return;
    case DisplayObject::Kind::Text:
      drawText(nullptr, static_cast<TextField&>(obj), m, 1.0);
      return;
    case DisplayObject::Kind::Bitmap:
      return;  // a bitmap's pixels are ready as they are
    default:
      break;
  }
  // A container kept as one raster is made when shown (its raster depends on what is on the image).
  if (obj.keptAsRaster()) return;
  for (const auto& k : static_cast<Container&>(obj).children()) prepareLeaves(*k, m);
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
      if (auto it = _cache.find(&obj); it != _cache.end()) it->second.lastUsed = _frame;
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
  if (obj.keptAsRaster() && _caching && _inStage) {
    const double a = alpha * obj.alpha();
    auto it = _kept.find(&obj);
    // Faded without being drawn as one, its parts are faded one by one: no single raster for that.
    if (it != _kept.end() && it->second.frame == _frame && (a >= 1 || obj.drawAsLayer())) {
      drawKept(cr, it->second, c, m, a);
      return;
    }
  }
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

template <class DrawFn>
void Renderer::drawCached(cairo_t* cr, const void* key, std::uint64_t content, bool shared,
                          const Rect& localBounds, const Matrix& m, double alpha, DrawFn&& drawContent) {
  if (localBounds.width <= 0 && localBounds.height <= 0) return;
  const Rect dev = m.applyToRect(localBounds);
  // Skip what lies entirely outside the image or the area being redrawn (its raster stays cached).
  if (dev.right() < 0 || dev.bottom() < 0 || dev.x > _extentW || dev.y > _extentH || !inDamage(dev)) {
    if (auto it = _cache.find(key); it != _cache.end()) it->second.lastUsed = _frame;
    return;
  }
  const double area = dev.width * dev.height;
  const bool tooBig = dev.width > 4096 || dev.height > 4096 || area > 4.0 * _width * _height;
  if (!_caching || tooBig) {
    if (_preparing) return;  // drawn straight onto the image when shown: nothing to make ahead
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    if (alpha < 1) cairo_push_group(cr);
    drawContent(cr);
    if (alpha < 1) {
      cairo_pop_group_to_source(cr);
      cairo_identity_matrix(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    return;
  }
  CacheEntry& e = _cache[key];
  bool sameLinear = e.a == m.a && e.b == m.b && e.c == m.c && e.d == m.d;
  if ((!sameLinear || e.content != content) && !e.poses.empty()) {
    // Back at a pose shown before: its raster, placed as a moved one is.
    for (auto p = e.poses.begin(); p != e.poses.end(); ++p) {
      if (p->content == content && p->a == m.a && p->b == m.b && p->c == m.c && p->d == m.d) {
        Pose back = *p;
        _poseBytes -= bytesOf(back.surface);
        e.poses.erase(p);
        retire(e, e.content == content);
        static_cast<Pose&>(e) = back;
        e.settle = false;
        sameLinear = true;
        break;
      }
    }
  }
  // A raster made at nearly the same scale and rotation (within 2 %) is reused, resampled:
  // an object that grows a little every frame is not redrawn every frame.
  const double size = std::max(std::abs(e.a) + std::abs(e.b), std::abs(e.c) + std::abs(e.d));
  const double tol = 0.02 * size;
  const bool nearLinear = !sameLinear && size > 0 && std::abs(e.a - m.a) <= tol &&
                          std::abs(e.b - m.b) <= tol && std::abs(e.c - m.c) <= tol &&
                          std::abs(e.d - m.d) <= tol;
  bool valid = e.surface && e.content == content && (sameLinear || (nearLinear && !e.settle));
  SharedRaster* pooled = nullptr;
  if (!valid && shared) {
    auto [it, fresh] = _shared.try_emplace(sharedKey(content, m));
    pooled = &it->second;
    pooled->lastUsed = _frame;
    if (pooled->surface) {
      // The same drawing at the same scale and phase: its raster, placed for this object.
      retire(e, e.content == content);
      e.surface = cairo_surface_reference(pooled->surface);
      e.settle = false;
      e.madeAt(content, m, std::round(m.tx + pooled->dx), std::round(m.ty + pooled->dy));
      valid = true;
      pooled = nullptr;
    }
  }
  if (!valid) {
    const bool sameDrawing = e.content == content;
    if (sameDrawing && e.surface && !e.returns) {
      // Noted by its scale and rotation: an object coming back to a pose keeps its poses.
      const auto pose = [](double a, double b, double c, double d) {
        std::uint64_t h = 1469598103934665603ULL;
        for (double v : {a, b, c, d}) mix(h, v);
        return h;
      };
      const std::uint64_t now = pose(m.a, m.b, m.c, m.d);
      e.returns = std::find(e.shown.begin(), e.shown.end(), now) != e.shown.end();
      if (e.returns) {
        e.shown.clear();
        e.shown.shrink_to_fit();
      } else {
        if (e.shown.size() >= kMaxPoses) e.shown.erase(e.shown.begin());
        e.shown.push_back(pose(e.a, e.b, e.c, e.d));
      }
    }
    retire(e, sameDrawing);
    ++_rasterCount;
    const double ox = std::floor(dev.x) - 1, oy = std::floor(dev.y) - 1;
    const int w = static_cast<int>(std::ceil(dev.right()) - ox) + 1;
    const int h = static_cast<int>(std::ceil(dev.bottom()) - oy) + 1;
    e.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    cairo_t* sc = cairo_create(e.surface);
    const Matrix local = Matrix::translation(-ox, -oy) * m;
    cairo_matrix_t cm = toCairo(local);
    cairo_set_matrix(sc, &cm);
    drawContent(sc);
    cairo_destroy(sc);
    e.settle = false;
    e.madeAt(content, m, ox, oy);
    if (pooled) {
      pooled->surface = cairo_surface_reference(e.surface);
      pooled->dx = ox - m.tx;
      pooled->dy = oy - m.ty;
    }
  }
  e.lastUsed = _frame;
  if (_preparing) return;  // made ahead, painted when shown
  if (valid && nearLinear) {
    _resampled.push_back(key);
    // Map the raster from where it was made to where the object is now.
    const Matrix t = m * Matrix{e.a, e.b, e.c, e.d, e.tx, e.ty}.inverted();
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(t);
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, e.surface, e.ox, e.oy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    return;
  }
  // Translation alone reuses the raster, shifted.
  // The shift is rounded to whole pixels: a resampled copy costs several times a plain
  // copy and blurs the raster, and the error stays under half a pixel.
  const double px = e.ox + std::round(m.tx - e.tx), py = e.oy + std::round(m.ty - e.ty);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, e.surface, px, py);
  if (alpha < 1) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void Renderer::retire(CacheEntry& e, bool sameDrawing) {
  if (!sameDrawing) {
    // Poses of a drawing since changed are not shown again.
    for (Pose& p : e.poses) {
      _poseBytes -= bytesOf(p.surface);
      cairo_surface_destroy(p.surface);
    }
    e.poses.clear();
    e.shown.clear();
    e.returns = false;
  }
  if (!e.surface) return;
  const std::size_t bytes = bytesOf(e.surface);
  const bool keep =
      sameDrawing && e.returns &&
      cairo_image_surface_get_width(e.surface) * cairo_image_surface_get_height(e.surface) <= kMaxPoseArea;
  if (keep && e.poses.size() >= kMaxPoses) {
    auto oldest = std::min_element(e.poses.begin(), e.poses.end(),
                                   [](const Pose& x, const Pose& y) { return x.lastUsed < y.lastUsed; });
    _poseBytes -= bytesOf(oldest->surface);
    cairo_surface_destroy(oldest->surface);
    e.poses.erase(oldest);
  }
  if (keep && _poseBytes + bytes <= kMaxPoseBytes) {
    e.poses.push_back(static_cast<const Pose&>(e));
    e.poses.back().lastUsed = _frame;
    _poseBytes += bytes;
  } else {
    cairo_surface_destroy(e.surface);
  }
  e.surface = nullptr;
}

std::uint64_t Renderer::sharedKey(std::uint64_t content, const Matrix& m) {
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

void Renderer::drawKept(cairo_t* cr, KeptRaster& k, Container& c, const Matrix& m, double alpha) {
  k.lastUsed = _frame;
  const Rect dev = m.applyToRect(k.local);
  // Only the part on the image is kept (a backdrop is often larger than the screen).
  const double x0 = std::max(0.0, std::floor(dev.x) - 2), y0 = std::max(0.0, std::floor(dev.y) - 2);
  const double x1 = std::min(_extentW, std::ceil(dev.right()) + 2);
  const double y1 = std::min(_extentH, std::ceil(dev.bottom()) + 2);
  if (x1 <= x0 || y1 <= y0) return;
  const Rect vis{x0, y0, x1 - x0, y1 - y0};
  if (!inDamage(vis)) return;
  // Moved by whole pixels (rounded, as for shapes), the raster is reused while it holds all
  // that is now on the image.
  double sx = std::round(m.tx - k.tx), sy = std::round(m.ty - k.ty);
  const bool sameLinear = k.a == m.a && k.b == m.b && k.c == m.c && k.d == m.d;
  const bool covers = k.covered.x + sx <= vis.x && k.covered.y + sy <= vis.y &&
                      k.covered.right() + sx >= vis.right() && k.covered.bottom() + sy >= vis.bottom();
  if (!k.surface || k.rasterContent != k.content || !sameLinear || !covers) {
    if (k.surface) cairo_surface_destroy(k.surface);
    ++_rasterCount;
    const int w = static_cast<int>(vis.width), h = static_cast<int>(vis.height);
    k.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc = cairo_create(k.surface);
    // The content is drawn straight into the raster: its parts need no rasters of their own.
    const bool caching = _caching;
    const Rect cull = _cull;
    std::vector<Rect> cullRects;
    cullRects.swap(_cullRects);
    const double ew = _extentW, eh = _extentH;
    _caching = false;
    _cull = Rect{-1e9, -1e9, 2e9, 2e9};
    _extentW = w;
    _extentH = h;
    const Matrix local = Matrix::translation(-vis.x, -vis.y) * m;
    for (const auto& kid : c.children()) draw(sc, *kid, local, 1.0);
    _caching = caching;
    _cull = cull;
    _cullRects.swap(cullRects);
    _extentW = ew;
    _extentH = eh;
    cairo_destroy(sc);
    cairo_surface_flush(k.surface);
    k.rasterContent = k.content;
    k.a = m.a;
    k.b = m.b;
    k.c = m.c;
    k.d = m.d;
    k.tx = m.tx;
    k.ty = m.ty;
    k.covered = vis;
    sx = sy = 0;
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, k.surface, k.covered.x + sx, k.covered.y + sy);
  if (alpha < 1) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void Renderer::drawShape(cairo_t* cr, Shape& s, const Matrix& m, double alpha) {
  const Graphics& g = s.graphics();
  if (g.empty()) return;
  drawCached(cr, &s, g.version(), true, g.bounds(), m, alpha, [&g](cairo_t* c) { paintGraphics(c, g); });
}

void Renderer::drawBitmap(cairo_t* cr, Bitmap& b, const Matrix& m, double alpha) {
  const auto& data = b.data();
  if (!data || data->width == 0 || data->height == 0) return;
  auto& slot = _bitmaps[data.get()];
  if (!slot.second || slot.first != data->version) {
    if (slot.second) cairo_surface_destroy(slot.second);
    slot.second = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, data->width, data->height);
    cairo_surface_flush(slot.second);
    unsigned char* dst = cairo_image_surface_get_data(slot.second);
    const int stride = cairo_image_surface_get_stride(slot.second);
    for (int y = 0; y < data->height; ++y) {
      std::copy_n(data->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(data->width),
                  data->width,
                  reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * stride));
    }
    cairo_surface_mark_dirty(slot.second);
    slot.first = data->version;
  }
  cairo_save(cr);
  cairo_matrix_t cm = toCairo(m);
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, slot.second, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), b.smoothing() ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, data->width, data->height);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Renderer::drawText(cairo_t* cr, TextField& t, const Matrix& m, double alpha) {
  const bool caret = t.isInput() && t.hasFocus();
  const std::uint64_t content = t.contentVersion() * 2 + (caret ? 1 : 0);
  const Rect box{0, 0, t.boxWidth(), t.boxHeight()};
  drawCached(cr, &t, content, false, box, m, alpha, [&t, caret, box](cairo_t* c) {
    if (t.hasBackground()) {
      cairo_rectangle(c, 0, 0, box.width, box.height);
      setRgb(c, t.backgroundColor(), 1);
      cairo_fill(c);
    }
    cairo_save(c);
    cairo_rectangle(c, 0, 0, box.width, box.height);
    cairo_clip(c);
    const double inner = box.width - 2 * TextField::kGutter;
    const auto& f = t.defaultTextFormat();
    text::PangoTextEngine& eng = text::pangoEngine();
    PangoLayout* layout = eng.makeLayout(t.text(), f, t.wordWrap() ? inner : 0, t.multiline());
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double lw = static_cast<double>(logical.width) / PANGO_SCALE;
    double dx = TextField::kGutter;
    if (!t.wordWrap()) {
      if (f.align == text::Align::Center) dx += (inner - lw) / 2;
      if (f.align == text::Align::Right) dx += inner - lw;
    }
    cairo_move_to(c, dx, TextField::kGutter);
    setRgb(c, f.color, 1);
    pango_cairo_update_context(c, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_cairo_show_layout(c, layout);
    g_object_unref(layout);
    if (caret) {
      double cx, cy, ch;
      eng.caretAt(t.text(), f, t.wordWrap() ? inner : 0, t.multiline(), t.text().size(), cx, cy, ch);
      cairo_rectangle(c, dx + cx, TextField::kGutter + cy, std::max(1.0, f.size / 14), ch);
      setRgb(c, f.color, 1);
      cairo_fill(c);
    }
    cairo_restore(c);
  });
}

void Renderer::evict() {
  // Rasters not drawn for a while belong to objects gone or hidden; free them.
  for (auto it = _cache.begin(); it != _cache.end();) {
    auto& poses = it->second.poses;
    if (_frame - it->second.lastUsed > 90) {
      cairo_surface_destroy(it->second.surface);
      for (Pose& p : poses) {
        _poseBytes -= bytesOf(p.surface);
        cairo_surface_destroy(p.surface);
      }
      it = _cache.erase(it);
      continue;
    }
    // Poses not come back to for as long are given up.
    std::erase_if(poses, [this](const Pose& p) {
      if (_frame - p.lastUsed <= 90) return false;
      _poseBytes -= bytesOf(p.surface);
      cairo_surface_destroy(p.surface);
      return true;
    });
    ++it;
  }
  for (auto it = _shared.begin(); it != _shared.end();) {
    // Kept while an object still shows it, then as long as any other raster.
    if (it->second.surface && cairo_surface_get_reference_count(it->second.surface) > 1)
      it->second.lastUsed = _frame;
    if (_frame - it->second.lastUsed > 90) {
      if (it->second.surface) cairo_surface_destroy(it->second.surface);
      it = _shared.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _kept.begin(); it != _kept.end();) {
    if (_frame - std::max(it->second.lastUsed, it->second.frame) > 90) {
      if (it->second.surface) cairo_surface_destroy(it->second.surface);
      it = _kept.erase(it);
    } else {
      ++it;
    }
  }
  if (_bitmaps.size() > 256) {
    for (auto& [k, b] : _bitmaps) cairo_surface_destroy(b.second);
    _bitmaps.clear();
  }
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
