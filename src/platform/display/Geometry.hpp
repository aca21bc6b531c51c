/*
 * Plain value types that carry positions between coordinate spaces. A matrix is built from an
 * object's placement, chained with others by multiplication and inverted to go back the other way.
 * Rectangles pass through a matrix corner by corner, with BoundsBuilder collecting the upright box
 * around the result.
 */
#pragma once
// Points, rectangles and 2-D affine matrices of the display tree.
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::display {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  // The right and bottom edges are excluded: with x 0 and width 10, 0 is inside and 10 is not, so
  // rectangles that share an edge do not both claim it.
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool operator==(const Rect&) const = default;
};

// Accumulates points and rectangles into a bounding box; empty until the first point.
class BoundsBuilder {
 public:
  void add(double px, double py) {
    _minX = std::min(_minX, px);
    _minY = std::min(_minY, py);
    _maxX = std::max(_maxX, px);
    _maxY = std::max(_maxY, py);
    _any = true;
  }
  // A rectangle of zero size still counts as a point: adding Rect{} stretches the box to include
  // the origin.
  void add(const Rect& r) {
    add(r.x, r.y);
    add(r.right(), r.bottom());
  }
  bool any() const { return _any; }
  Rect rect() const { return _any ? Rect{_minX, _minY, _maxX - _minX, _maxY - _minY} : Rect{}; }

 private:
  // Opposite infinities make the first point set both minimum and maximum; rect() hides them while
  // nothing has been added.
  double _minX = std::numeric_limits<double>::infinity();
  double _minY = std::numeric_limits<double>::infinity();
  double _maxX = -std::numeric_limits<double>::infinity();
  double _maxY = -std::numeric_limits<double>::infinity();
  bool _any = false;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix fromTransform(double x, double y, double scaleX, double scaleY, double rotationDeg) {
    // Without rotation, b and c are exactly 0, free of rounding from the sine.
    if (rotationDeg == 0) return {scaleX, 0, 0, scaleY, x, y};
    const double r = rotationDeg * M_PI / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    // Scaling comes first, then rotation, then the move: with scaleX 2, rotation 90 and x 10, the
    // point (1, 0) lands at about (10, 2).
    return {scaleX * cs, scaleX * sn, -scaleY * sn, scaleY * cs, x, y};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // this * o : applies o first, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }

  Matrix inverted() const {
    const double det = a * d - b * c;
    // A scale of 0 flattens the plane and has no inverse; every point then maps to (-tx, -ty)
    // instead of dividing by zero.
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset must go through the inverted scale too: for scale 2 and tx 10 it becomes -5, so
    // 10 maps back to 0.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  Rect applyToRect(const Rect& r) const {
    BoundsBuilder bb;
    // Under rotation any corner can be the extreme one, so all four are needed: a 10 by 10 square
    // turned by 45 degrees gives a box about 14.1 wide.
    const Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                        apply({r.right(), r.bottom()})};
    for (const Point& q : p) bb.add(q.x, q.y);
    return bb.rect();
  }

  bool operator==(const Matrix&) const = default;
};

}  // namespace platform::display
