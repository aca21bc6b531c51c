#include "platform/render/Renderer.hpp"

#include <algorithm>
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
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height)) {}

Renderer::~Renderer() {
  if (_backdrop.surface) cairo_surface_destroy(_backdrop.surface);
  for (auto& [k, e] : _cache) cairo_surface_destroy(e.surface);
  for (auto& [k, b] : _bitmaps) cairo_surface_destroy(b.second);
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

Matrix linearOf(const Matrix& m) {
  return {m.a, m.b, m.c, m.d, 0, 0};
}

// A rotation or a mirroring, with each axis stretched by at most 15 % and kept square to the
// other within as much: what a raster can be drawn through while its object swings or squashes.
bool turnedOnly(const Matrix& r) {
  constexpr double kTol = 0.15;
  const double sx = std::hypot(r.a, r.b), sy = std::hypot(r.c, r.d);
  return std::abs(sx - 1) <= kTol && std::abs(sy - 1) <= kTol &&
         std::abs(r.a * r.c + r.b * r.d) <= kTol * sx * sy;
}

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

}  // namespace

void Renderer::collectLeaves(DisplayObject& obj, const Matrix& parent, double alpha, bool grouped,
                             std::vector<std::pair<const void*, LeafState>>& out) {
  if (!obj.visible() || obj.alpha() <= 0) return;
  const Matrix m = parent * obj.matrix();
  const double a = alpha * obj.alpha();
  std::uint64_t content = 0;
  Rect local;
  switch (obj.kind()) {
    case DisplayObject::Kind::Shape: {
      const Graphics& g = static_cast<Shape&>(obj).graphics();
      content = g.version();
      local = g.bounds();
      break;
    }
    case DisplayObject::Kind::Bitmap: {
      const auto& d = static_cast<Bitmap&>(obj).data();
      content = d ? d->version : 0;
      local = obj.boundsUnder(Matrix{});
      break;
    }
    case DisplayObject::Kind::Text: {
      auto& t = static_cast<TextField&>(obj);
      content = t.contentVersion() * 2 + (t.isInput() && t.hasFocus() ? 1 : 0);
      local = Rect{0, 0, t.boxWidth(), t.boxHeight()};
      break;
    }
    default:
      grouped = grouped || (obj.drawAsLayer() && obj.alpha() < 1);
      for (const auto& k : static_cast<Container&>(obj).children()) collectLeaves(*k, m, a, grouped, out);
      return;
  }
  LeafState st;
  const Rect dev = m.applyToRect(local);
  // Padded for antialiasing and for rasters placed at rounded positions.
  st.exact = dev;
  st.device =
      Rect{std::floor(dev.x) - 2, std::floor(dev.y) - 2, std::ceil(dev.width) + 5, std::ceil(dev.height) + 5};
  st.content = content;
  st.alpha = a;
  st.linear = linearOf(m);
  st.grouped = grouped;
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
  collectLeaves(stage, Matrix{}, 1.0, false, leaves);
  const Rect screen{0, 0, static_cast<double>(_width), static_cast<double>(_height)};
  // Changed areas far apart (a HUD bar at the top, a button at the bottom) stay separate
  // regions, so the still picture between them is not drawn again.
  std::vector<Rect> regions;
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
    constexpr std::size_t kMaxRegions = 4;
    if (regions.size() > kMaxRegions) {
      Rect all;
      for (const Rect& g : regions) all = unite(all, g);
      regions.assign(1, all);
    }
  };
  const bool whole = force || !_partial || _leaves.empty();
  std::unordered_map<const void*, LeafState> next;
  next.reserve(leaves.size());
  for (auto& [key, st] : leaves) {
    st.frame = _frame;
    st.since = _frame;
    auto it = _leaves.find(key);
    if (it != _leaves.end()) {
      const LeafState& old = it->second;
      // A swing goes on through a pause shorter than the rest time.
      st.turns = old.turns;
      if (!(old.linear == st.linear))
        st.turns = turnedOnly(st.linear * old.linear.inverted()) ? old.turns + 1 : 0;
      if (!sameRect(old.exact, st.exact) || old.content != st.content || old.alpha != st.alpha ||
          old.below != st.below) {
        if (!whole) addDamage(unite(old.device, st.device));
      } else {
        st.since = old.since;
        if (_frame >= st.since + kRestFrames) {
          st.turns = 0;
          // Come to rest after being drawn resampled: drawn once more, rasterised afresh.
          if (auto c = _cache.find(key); !whole && c != _cache.end() && c->second.approx)
            addDamage(st.device);
        }
      }
      it->second.frame = _frame;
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
  if (force || !_partial || !_caching) {
    dropBackdrop();
  } else {
    updateBackdrop(stage, leaves);
  }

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
  }
  Rect damage;
  for (const Rect& d : regions) damage = unite(damage, d);
  _lastDamage = damage;
  if (regions.empty()) {
    evict();
    return false;
  }

  cairo_t* cr = cairo_create(_surface);
  const std::size_t held = _backdrop.keys.size();
  for (const Rect& d : regions) {
    cairo_save(cr);
    cairo_rectangle(cr, d.x, d.y, d.width, d.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (held > 0) {
      cairo_set_source_surface(cr, _backdrop.surface, 0, 0);
    } else {
      setRgb(cr, _background, 1);
    }
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    _cull = d;
    _drawFrom = held;
    _leafIndex = 0;
    draw(cr, stage, Matrix{}, 1.0);
    cairo_restore(cr);
  }
  _drawFrom = 0;
  _cull = Rect{-1e9, -1e9, 2e9, 2e9};
  cairo_destroy(cr);
  cairo_surface_flush(_surface);
  evict();
  return true;
}

void Renderer::paintBackdrop(Stage& stage, std::size_t from, std::size_t to, const Rect& area) {
  cairo_t* bc = cairo_create(_backdrop.surface);
  cairo_rectangle(bc, area.x, area.y, area.width, area.height);
  cairo_clip(bc);
  if (from == 0) {
    cairo_set_operator(bc, CAIRO_OPERATOR_SOURCE);
    setRgb(bc, _background, 1);
    cairo_paint(bc);
    cairo_set_operator(bc, CAIRO_OPERATOR_OVER);
  }
  _cull = area;
  _drawFrom = from;
  _drawTo = to;
  _leafIndex = 0;
  draw(bc, stage, Matrix{}, 1.0);
  _drawFrom = 0;
  _drawTo = static_cast<std::size_t>(-1);
  _cull = Rect{-1e9, -1e9, 2e9, 2e9};
  cairo_destroy(bc);
  cairo_surface_flush(_backdrop.surface);
}

void Renderer::updateBackdrop(Stage& stage, const std::vector<std::pair<const void*, LeafState>>& leaves) {
  // A leaf joins once it has been still for this many frames, and the image is made again at
  // most this often, so that something changing now and then low down does not cost a whole
  // drawing every frame.
  constexpr std::uint64_t kSettle = 6;
  std::vector<const void*>& keys = _backdrop.keys;
  std::size_t held = 0;
  while (held < keys.size() && held < leaves.size() && leaves[held].first == keys[held] &&
         leaves[held].second.since <= _backdrop.builtFrame) {
    ++held;
  }
  if (held < keys.size()) {
    // Leaves it holds have changed: where they lay, the image goes back to the leaves below them.
    Rect gone;
    for (std::size_t i = held; i < keys.size(); ++i) gone = unite(gone, _backdrop.devices[i]);
    const double x0 = std::max(0.0, gone.x), y0 = std::max(0.0, gone.y);
    const double x1 = std::min<double>(_width, gone.right()), y1 = std::min<double>(_height, gone.bottom());
    keys.resize(held);
    _backdrop.devices.resize(held);
    if (held > 0 && x1 > x0 && y1 > y0) paintBackdrop(stage, 0, held, Rect{x0, y0, x1 - x0, y1 - y0});
  }
  std::size_t still = 0;
  while (still < leaves.size() && !leaves[still].second.grouped &&
         leaves[still].second.since + kSettle <= _frame) {
    ++still;
  }
  if (still <= keys.size() || _frame < _backdrop.builtFrame + kSettle) return;
  if (!_backdrop.surface)
    _backdrop.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height);
  // Leaves that have come to rest above those it holds are drawn over it, as they would be drawn.
  paintBackdrop(stage, keys.size(), still,
                Rect{0, 0, static_cast<double>(_width), static_cast<double>(_height)});
  for (std::size_t i = keys.size(); i < still; ++i) {
    keys.push_back(leaves[i].first);
    _backdrop.devices.push_back(leaves[i].second.device);
  }
  _backdrop.builtFrame = _frame;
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
  const Matrix m = parent * obj.matrix();
  if (obj.kind() == DisplayObject::Kind::Shape || obj.kind() == DisplayObject::Kind::Bitmap ||
      obj.kind() == DisplayObject::Kind::Text) {
    // Leaves are counted as collectLeaves lists them; those held by the still picture are not drawn.
    const std::size_t i = _leafIndex++;
    if (i < _drawFrom || i >= _drawTo) {
      if (auto it = _cache.find(&obj); it != _cache.end()) it->second.lastUsed = _frame;
      return;
    }
  }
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

template <class DrawFn>
void Renderer::drawCached(cairo_t* cr, const void* key, std::uint64_t content, const Rect& localBounds,
                          const Matrix& m, double alpha, DrawFn&& drawContent) {
  if (localBounds.width <= 0 && localBounds.height <= 0) return;
  const Rect dev = m.applyToRect(localBounds);
  // Skip what lies entirely outside the image or the area being redrawn (its raster stays cached).
  if (dev.right() < 0 || dev.bottom() < 0 || dev.x > _width || dev.y > _height || dev.right() < _cull.x ||
      dev.bottom() < _cull.y || dev.x > _cull.right() || dev.y > _cull.bottom()) {
    if (auto it = _cache.find(key); it != _cache.end()) it->second.lastUsed = _frame;
    return;
  }
  const double area = dev.width * dev.height;
  const bool tooBig = dev.width > 4096 || dev.height > 4096 || area > 4.0 * _width * _height;
  if (!_caching || tooBig) {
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
  const bool sameLinear = e.a == m.a && e.b == m.b && e.c == m.c && e.d == m.d;
  // A raster made at nearly the same scale and rotation (within 2 %) is reused, resampled:
  // an object that grows a little every frame is not redrawn every frame.
  const double size = std::max(std::abs(e.a) + std::abs(e.b), std::abs(e.c) + std::abs(e.d));
  const double tol = 0.02 * size;
  bool nearLinear = !sameLinear && size > 0 && std::abs(e.a - m.a) <= tol && std::abs(e.b - m.b) <= tol &&
                    std::abs(e.c - m.c) <= tol && std::abs(e.d - m.d) <= tol;
  // A part that swings or squashes (on this frame and the last, by little each time) is drawn
  // through its raster rather than rasterised again on every frame of its motion.
  if (!sameLinear && !nearLinear && size > 0) {
    const auto leaf = _leaves.find(key);
    if (leaf != _leaves.end() && leaf->second.turns >= 2)
      nearLinear = turnedOnly(linearOf(m) * Matrix{e.a, e.b, e.c, e.d, 0, 0}.inverted());
  }
  // Once it is still again, a resampled object gets a fresh raster of its own.
  bool atRest = false;
  if (e.approx) {
    const auto leaf = _leaves.find(key);
    atRest = leaf != _leaves.end() && _frame >= leaf->second.since + kRestFrames;
  }
  const bool valid = e.surface && e.content == content && (sameLinear || nearLinear) && !atRest;
  if (!valid) {
    if (e.surface) cairo_surface_destroy(e.surface);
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
    e.content = content;
    e.a = m.a;
    e.b = m.b;
    e.c = m.c;
    e.d = m.d;
    e.tx = m.tx;
    e.ty = m.ty;
    e.ox = ox;
    e.oy = oy;
  }
  e.lastUsed = _frame;
  e.approx = valid && nearLinear;
  if (valid && nearLinear) {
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

void Renderer::drawShape(cairo_t* cr, Shape& s, const Matrix& m, double alpha) {
  const Graphics& g = s.graphics();
  if (g.empty()) return;
  drawCached(cr, &s, g.version(), g.bounds(), m, alpha, [&g](cairo_t* c) { paintGraphics(c, g); });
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
  drawCached(cr, &t, content, box, m, alpha, [&t, caret, box](cairo_t* c) {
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
    if (_frame - it->second.lastUsed > 90) {
      cairo_surface_destroy(it->second.surface);
      it = _cache.erase(it);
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
