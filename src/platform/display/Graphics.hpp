#pragma once
// Vector content of a shape: a list of painted paths (fill and stroke with solid
// colours or gradients). Kept as plain data so the tree never depends on the renderer.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Geometry.hpp"

namespace platform::display {

struct GradientStop {
  double offset = 0;  // 0..1
  std::uint32_t rgb = 0;
  double alpha = 1;
};

struct Paint {
  enum class Type { None, Solid, Linear, Radial };
  enum class Spread { Pad, Reflect, Repeat };
  Type type = Type::None;
  std::uint32_t rgb = 0;
  double alpha = 1;
  // Linear: from (x1, y1) to (x2, y2). Radial: centre (cx, cy), radius r, focus (fx, fy).
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double cx = 0, cy = 0, r = 0, fx = 0, fy = 0;
  std::vector<GradientStop> stops;
  Matrix gradientTransform;
  Spread spread = Spread::Pad;

  static Paint none() { return {}; }
  static Paint solid(std::uint32_t rgb, double alpha = 1) {
    Paint p;
    p.type = Type::Solid;
    p.rgb = rgb;
    p.alpha = alpha;
    return p;
  }
  bool visible() const { return type != Type::None; }
};

struct PathCmd {
  enum class Op { Move, Line, Quad, Cubic, Close };
  Op op;
  double p[6] = {0, 0, 0, 0, 0, 0};
};

struct PathItem {
  enum class Cap { Butt, Round, Square };
  enum class Join { Miter, Round, Bevel };
  std::vector<PathCmd> cmds;
  Paint fill;
  Paint stroke;
  double strokeWidth = 1;
  Cap cap = Cap::Butt;
  Join join = Join::Miter;
  double miterLimit = 4;
  bool evenOdd = false;
  double opacity = 1;
  Matrix transform;  // applied to the path's points and its paints
  // An area of the path's own space that its outline encloses entirely (a rectangle, or a
  // rounded one's inside), noted by whoever made the path; empty when not known.
  Rect inside;
};

// The axis-aligned rectangle a rectangle with corners rounded by (rx, ry) encloses entirely.
Rect insideOfRect(double x, double y, double w, double h, double rx, double ry);

class Graphics {
 public:
  void clear();
  bool empty() const { return _items.empty(); }
  const std::vector<PathItem>& items() const { return _items; }
  void addItem(PathItem item);

  // Flash-style drawing: a fill and line style apply to the shapes drawn after them.
  void beginFill(std::uint32_t rgb, double alpha = 1);
  void beginGradientFill(Paint paint);
  void lineStyle(double width, std::uint32_t rgb, double alpha = 1);
  void endFill();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);
  void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double radius);
  void drawCircle(double cx, double cy, double r);
  void drawEllipse(double x, double y, double w, double h);

  // Bounds of all content (strokes included), in the shape's space.
  Rect bounds() const;
  // True when the point lies in a filled area or on a stroke.
  bool hits(Point p) const;
  // The largest rectangle (shape space) that the drawing paints fully opaque: paths known to
  // enclose it filled with an opaque paint, at full opacity and unturned, those that overlap
  // along a side joined. Empty when there is none.
  Rect opaqueArea() const;

  std::uint64_t version() const { return _version; }

 private:
  PathItem& current();
  void touch();

  std::vector<PathItem> _items;
  Paint _fill;
  Paint _line;
  double _lineWidth = 1;
  bool _open = false;
  std::uint64_t _version = 1;
  mutable bool _boundsValid = false;
  mutable Rect _bounds;
  mutable bool _opaqueValid = false;
  mutable Rect _opaque;
};

// Turns a path into polylines (one per subpath) with curves split into segments.
std::vector<std::vector<Point>> flattenPath(const std::vector<PathCmd>& cmds, const Matrix& m,
                                            double tolerance = 0.5);

}  // namespace platform::display
