/*
 * Records drawing calls as a list of painted paths and answers questions about them: bounds, point
 * hits and the largest opaque rectangle. Shapes drawn in a row share one open path; a style change
 * closes it, and the next drawing call starts a new item with the paints set by then. Changes to
 * the items pass through touch(), which takes a new version and drops the cached bounds and opaque
 * area. Bounds and hits work on flattened polylines, while the opaque area relies on the rectangle
 * noted when a path was made.
 */
#include "platform/display/Graphics.hpp"

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {
// One counter for all Graphics, so no two touches give the same version, even on different
// objects.
std::uint64_t g_graphicsVersion = 1;
constexpr double kKappa = 0.5522847498307936;  // cubic approximation of a quarter circle

double distToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // The projection of p onto the line, as a fraction of the segment; clamping makes the nearer end
  // count beyond the ends. From (0,0) to (10,0), the point (13,4) gives 1.3, clamped to 1, and a
  // distance of 5. A segment of no length uses t = 0, the distance to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
  return std::sqrt(qx * qx + qy * qy);
}
}  // namespace

void Graphics::touch() {
  _version = g_graphicsVersion++;
  _boundsValid = false;
  _opaqueValid = false;
}

void Graphics::clear() {
  _items.clear();
  _fill = Paint::none();
  _line = Paint::none();
  _open = false;
  touch();
}

void Graphics::addItem(PathItem item) {
  _items.push_back(std::move(item));
  // Later drawing must not append to the ready-made item, whose paints and transform are its own.
  _open = false;
  touch();
}

// Returns the path that drawing calls append to, opening one with the present styles if needed.
// The reference points into _items, so it holds only until another item is added.
PathItem& Graphics::current() {
  if (!_open) {
    PathItem it;
    it.fill = _fill;
    it.stroke = _line;
    it.strokeWidth = _lineWidth;
    it.cap = PathItem::Cap::Round;
    it.join = PathItem::Join::Round;
    _items.push_back(std::move(it));
    _open = true;
  }
  touch();
  _items.back().inside = {};  // whatever is added, the path is no longer one rectangle
  return _items.back();
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
  _fill = Paint::solid(rgb, alpha);
  _open = false;
}
void Graphics::beginGradientFill(Paint paint) {
  _fill = std::move(paint);
  _open = false;
}
void Graphics::lineStyle(double width, std::uint32_t rgb, double alpha) {
  // A width of zero or less means no stroke. Paths already drawn keep their style, since each item
  // copied the paints when it was opened.
  _line = width > 0 ? Paint::solid(rgb, alpha) : Paint::none();
  _lineWidth = width;
  _open = false;
}
void Graphics::endFill() {
  _fill = Paint::none();
  _open = false;
}

void Graphics::moveTo(double x, double y) {
  current().cmds.push_back({PathCmd::Op::Move, {x, y}});
}
void Graphics::lineTo(double x, double y) {
  PathItem& it = current();
  // A path that starts without a moveTo starts at the origin.
  if (it.cmds.empty()) it.cmds.push_back({PathCmd::Op::Move, {0, 0}});
  it.cmds.push_back({PathCmd::Op::Line, {x, y}});
}
void Graphics::curveTo(double cx, double cy, double x, double y) {
  PathItem& it = current();
  if (it.cmds.empty()) it.cmds.push_back({PathCmd::Op::Move, {0, 0}});
  it.cmds.push_back({PathCmd::Op::Quad, {cx, cy, x, y}});
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  PathItem& it = current();
  if (it.cmds.empty()) it.cmds.push_back({PathCmd::Op::Move, {0, 0}});
  it.cmds.push_back({PathCmd::Op::Cubic, {c1x, c1y, c2x, c2y, x, y}});
}

void Graphics::drawRect(double x, double y, double w, double h) {
  PathItem& it = current();
  auto& c = it.cmds;
  // Noted only for the first outline of a path. Adding to it clears the note again in current(),
  // because overlapping outlines can cancel each other out and leave a hole.
  if (c.empty()) it.inside = insideOfRect(x, y, w, h, 0, 0);
  c.push_back({PathCmd::Op::Move, {x, y}});
  c.push_back({PathCmd::Op::Line, {x + w, y}});
  c.push_back({PathCmd::Op::Line, {x + w, y + h}});
  c.push_back({PathCmd::Op::Line, {x, y + h}});
  c.push_back({PathCmd::Op::Close, {}});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double radius) {
  // The radius is limited to half the shorter side: 100 by 20 with radius 30 gets 10. With nothing
  // left to round, including a zero or negative size, a plain rectangle is drawn.
  const double r = std::min({radius, w / 2, h / 2});
  if (r <= 0) return drawRect(x, y, w, h);
  // How far the curve's control points lie from the corner: for r = 10 about 4.48, which is 10
  // less the 5.52 handle length.
  const double k = r * (1 - kKappa);
  PathItem& it = current();
  auto& c = it.cmds;
  if (c.empty()) it.inside = insideOfRect(x, y, w, h, r, r);
  c.push_back({PathCmd::Op::Move, {x + r, y}});
  c.push_back({PathCmd::Op::Line, {x + w - r, y}});
  c.push_back({PathCmd::Op::Cubic, {x + w - k, y, x + w, y + k, x + w, y + r}});
  c.push_back({PathCmd::Op::Line, {x + w, y + h - r}});
  c.push_back({PathCmd::Op::Cubic, {x + w, y + h - k, x + w - k, y + h, x + w - r, y + h}});
  c.push_back({PathCmd::Op::Line, {x + r, y + h}});
  c.push_back({PathCmd::Op::Cubic, {x + k, y + h, x, y + h - k, x, y + h - r}});
  c.push_back({PathCmd::Op::Line, {x, y + r}});
  c.push_back({PathCmd::Op::Cubic, {x, y + k, x + k, y, x + r, y}});
  c.push_back({PathCmd::Op::Close, {}});
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
  // Four cubics, one per quarter, starting at the rightmost point. No inside rectangle is noted,
  // so an ellipse adds nothing to opaqueArea().
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  const double kx = rx * kKappa, ky = ry * kKappa;
  auto& c = current().cmds;
  c.push_back({PathCmd::Op::Move, {cx + rx, cy}});
  c.push_back({PathCmd::Op::Cubic, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}});
  c.push_back({PathCmd::Op::Cubic, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}});
  c.push_back({PathCmd::Op::Cubic, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}});
  c.push_back({PathCmd::Op::Cubic, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}});
  c.push_back({PathCmd::Op::Close, {}});
}

void Graphics::drawCircle(double cx, double cy, double r) {
  drawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

Rect insideOfRect(double x, double y, double w, double h, double rx, double ry) {
  if (w <= 0 || h <= 0) return {};
  // A quarter circle of radius r leaves the square's corner free up to r (1 - 1/sqrt 2) in;
  // 0.3 r keeps a margin for the curve's approximation.
  const double ix = 0.3 * std::clamp(rx, 0.0, w / 2), iy = 0.3 * std::clamp(ry, 0.0, h / 2);
  // A 100 by 40 rectangle at the origin with radii of 10 loses 3 on each side, giving (3, 3, 94,
  // 34). As the radii are clamped to half a side, at least 70% of each side remains.
  return {x + ix, y + iy, w - 2 * ix, h - 2 * iy};
}

namespace {

bool opaquePaint(const Paint& p) {
  switch (p.type) {
    case Paint::Type::Solid:
      return p.alpha >= 1;
    case Paint::Type::Linear:
    case Paint::Type::Radial: {
      // A gradient without extent (both ends equal, or no radius) is not counted as opaque,
      // whatever its stops say.
      const bool spread = p.type == Paint::Type::Linear ? (p.x1 != p.x2 || p.y1 != p.y2) : p.r > 0;
      return spread && p.alpha >= 1 && !p.stops.empty() &&
             std::all_of(p.stops.begin(), p.stops.end(), [](const GradientStop& s) { return s.alpha >= 1; });
    }
    default:
      return false;
  }
}

// Two rectangles of the same span along one side that overlap or touch along the other, as one.
bool joinAlongSide(Rect& a, const Rect& b) {
  // (0,0,10,5) and (0,4,10,6) share x and width and overlap in y, so they become (0,0,10,10). The
  // comparison is exact: sides that differ by a rounding error are not joined.
  if (a.x == b.x && a.width == b.width && b.y <= a.bottom() && a.y <= b.bottom()) {
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.bottom(), b.bottom());
    a = {a.x, y0, a.width, y1 - y0};
    return true;
  }
  if (a.y == b.y && a.height == b.height && b.x <= a.right() && a.x <= b.right()) {
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.right(), b.right());
    a = {x0, a.y, x1 - x0, a.height};
    return true;
  }
  return false;
}

}  // namespace

Rect Graphics::opaqueArea() const {
  if (_opaqueValid) return _opaque;
  std::vector<Rect> areas;
  for (const PathItem& it : _items) {
    if (it.inside.width <= 0 || it.inside.height <= 0 || it.opacity < 1 || !opaquePaint(it.fill)) continue;
    // Under rotation or shear the rectangle would no longer be axis-aligned, and its bounding box
    // would claim corners that are not painted.
    if (it.transform.b != 0 || it.transform.c != 0) continue;
    Rect r = it.transform.applyToRect(it.inside);
    // Painted over anything opaque, a later path leaves it opaque: only joining can grow an area.
    for (auto a = areas.begin(); a != areas.end();) {
      if (joinAlongSide(r, *a)) {
        areas.erase(a);
        // The grown rectangle may now fit an area that was already passed over, so the scan starts
        // again. With (10,0,10,10) and (0,0,10,5) stored, (0,5,10,5) fits only the second at
        // first; joined to (0,0,10,10), it then fits the first and becomes (0,0,20,10).
        a = areas.begin();
      } else {
        ++a;
      }
    }
    areas.push_back(r);
  }
  _opaque = {};
  for (const Rect& r : areas) {
    if (r.width * r.height > _opaque.width * _opaque.height) _opaque = r;
  }
  _opaqueValid = true;
  return _opaque;
}

Rect Graphics::bounds() const {
  if (_boundsValid) return _bounds;
  BoundsBuilder bb;
  for (const PathItem& it : _items) {
    if (!it.fill.visible() && !it.stroke.visible()) continue;
    // A stroke is centred on its path, so it reaches half its width to either side.
    const double pad = it.stroke.visible() ? it.strokeWidth / 2 : 0;
    for (const auto& poly : flattenPath(it.cmds, it.transform, 0.25)) {
      for (const Point& p : poly) {
        bb.add(p.x - pad, p.y - pad);
        bb.add(p.x + pad, p.y + pad);
      }
    }
  }
  _bounds = bb.rect();
  _boundsValid = true;
  return _bounds;
}

// Flattens each visible item and tests the fill first, by counting edges crossed by a ray running
// right from the point, then the stroke, by distance to its segments.
bool Graphics::hits(Point p) const {
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
    if (!it->fill.visible() && !it->stroke.visible()) continue;
    const auto polys = flattenPath(it->cmds, it->transform, 0.5);
    if (it->fill.visible()) {
      int winding = 0, crossings = 0;
      for (const auto& poly : polys) {
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
          // The modulo joins the last point to the first, so an open subpath is still filled as if
          // closed.
          const Point a = poly[i], b = poly[(i + 1) % n];
          // An end exactly at p.y counts to one side only, so a ray through a shared corner is not
          // counted twice. Horizontal edges never pass, which also keeps the division below from
          // having a zero divisor.
          if ((a.y <= p.y) != (b.y <= p.y)) {
            const double xi = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (xi > p.x) {
              ++crossings;
              // In a square from (0,0) to (10,10) made by drawRect(), the point (5,5) crosses only
              // the right edge, which runs down: winding is 1 and the point is inside.
              winding += b.y > a.y ? 1 : -1;
            }
          }
        }
      }
      if (it->evenOdd ? (crossings % 2 == 1) : (winding != 0)) return true;
    }
    if (it->stroke.visible()) {
      for (const auto& poly : polys) {
        // Unlike the fill, the stroke does not join the ends; a closed path has its closing
        // segment because flattenPath() repeats the start point.
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
          if (distToSegment(p, poly[i], poly[i + 1]) <= it->strokeWidth / 2) return true;
        }
      }
    }
  }
  return false;
}

std::vector<std::vector<Point>> flattenPath(const std::vector<PathCmd>& cmds, const Matrix& m,
                                            double tolerance) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> cur;
  // Both are kept in the path's own space; points are transformed only as they are added to the
  // output, so curves are computed before the matrix applies.
  Point last{0, 0}, start{0, 0};
  auto flush = [&] {
    // A lone point makes no line and is dropped, so a moveTo with nothing after it yields no
    // polyline.
    if (cur.size() > 1) out.push_back(std::move(cur));
    cur.clear();
  };
  auto segs = [&](double len) {
    // Clamped before the cast: a huge or undefined length must not become an out-of-range int.
    const double n = std::sqrt(len / tolerance);
    // The count grows with the root of the control polygon's length: 100 at tolerance 0.5 gives
    // the root of 200, so 14 segments. An undefined length fails both comparisons and gets 2.
    return n >= 64 ? 64 : n >= 2 ? static_cast<int>(n) : 2;
  };
  for (const PathCmd& c : cmds) {
    switch (c.op) {
      case PathCmd::Op::Move:
        flush();
        last = start = {c.p[0], c.p[1]};
        cur.push_back(m.apply(last));
        break;
      case PathCmd::Op::Line:
        // There is no point yet when the path begins without a Move or goes on after a Close; the
        // polyline then starts at the last position.
        if (cur.empty()) cur.push_back(m.apply(last));
        last = {c.p[0], c.p[1]};
        cur.push_back(m.apply(last));
        break;
      case PathCmd::Op::Quad: {
        if (cur.empty()) cur.push_back(m.apply(last));
        const Point p0 = last, p1{c.p[0], c.p[1]}, p2{c.p[2], c.p[3]};
        const int n = segs(std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y));
        // Starts at 1 because the curve's first point is already in the polyline.
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          cur.push_back(m.apply({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                 u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y}));
        }
        last = p2;
        break;
      }
      case PathCmd::Op::Cubic: {
        if (cur.empty()) cur.push_back(m.apply(last));
        const Point p0 = last, p1{c.p[0], c.p[1]}, p2{c.p[2], c.p[3]}, p3{c.p[4], c.p[5]};
        const int n = segs(std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                           std::hypot(p3.x - p2.x, p3.y - p2.y));
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
          cur.push_back(m.apply({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                                 b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y}));
        }
        last = p3;
        break;
      }
      case PathCmd::Op::Close:
        if (!cur.empty()) cur.push_back(m.apply(start));
        flush();
        // Commands that follow without a Move go on from the start of the closed subpath.
        last = start;
        break;
    }
  }
  flush();
  return out;
}

}  // namespace platform::display
