/*
 * Turns SVG attribute text into numbers, matrices, colours and path commands, and basic shapes
 * into the same commands. Scanner walks number lists and path data, while parseNumber reads single
 * values for the colour code and for callers elsewhere. The path functions append to the caller's
 * vector and write absolute coordinates, whatever the source used. Nothing is logged here: bad
 * input gives an empty optional, or a result holding what was read up to that point. decompose
 * works the other way, splitting a matrix into the separate values that the timeline code
 * interpolates. No state is kept between calls.
 */
#include "platform/art/SvgGeometry.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace platform::art {

using display::Matrix;
using display::PathCmd;

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Replaces infinity and NaN, so that they do not spread into the geometry.
double finiteOr(double v, double fallback = 0) {
  return std::isfinite(v) ? v : fallback;
}

// A cursor over number lists as SVG writes them: "1.5-2e3,.5.5".
struct Scanner {
  // The cursor i moves past separators and accepted values. A failed read leaves it at the
  // offending character.
  std::string_view s;
  std::size_t i = 0;

  void skipSep() {
    while (i < s.size() && (isSpace(s[i]) || s[i] == ',')) ++i;
  }
  bool atEnd() {
    skipSep();
    return i >= s.size();
  }
  // No separator is needed between numbers, because from_chars stops at the first character that
  // cannot continue one: ".5.5" gives 0.5 twice. A number out of range counts as a failure.
  bool number(double& out) {
    skipSep();
    if (i >= s.size()) return false;
    const char* b = s.data() + i;
    const char* e = s.data() + s.size();
    // from_chars rejects a leading '+'.
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p == b) return false;
    i = static_cast<std::size_t>(p - s.data());
    // from_chars also accepts "inf" and "nan"; these become 0.
    out = finiteOr(v);
    return true;
  }
  // Arc flags are single digits that may touch the next number ("a1 1 0 01 5 5").
  bool flag(double& out) {
    skipSep();
    if (i >= s.size() || (s[i] != '0' && s[i] != '1')) return false;
    out = s[i] == '1' ? 1 : 0;
    // Exactly one character is consumed, so "015" reads as flag 0, flag 1 and then the number 5.
    ++i;
    return true;
  }
};

// Converts an arc given by its end points into centre and angles, then into cubics of at most a
// quarter turn. The start point is not emitted; the caller's path must already be there.
void arcToCubics(double x1, double y1, double rx, double ry, double phiDeg, bool large, bool sweep, double x2,
                 double y2, std::vector<PathCmd>& out) {
  if (x1 == x2 && y1 == y2) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // An ellipse without extent on one axis is drawn as a straight line; this also keeps the
  // divisions below from dividing by zero.
  if (rx == 0 || ry == 0) {
    out.push_back({PathCmd::Op::Line, {x2, y2}});
    return;
  }
  const double phi = phiDeg * M_PI / 180.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  // The start point, taken from the midpoint between both ends and turned into the ellipse's own
  // axes. The end point is then simply its negative.
  const double x1p = cp * dx + sp * dy, y1p = -sp * dx + cp * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too small to span both ends are enlarged just enough. From (0,0) to (10,0) with radius
  // 3, lambda is 25/9, the factor 5/3 and the radius becomes 5.
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // After the enlargement the numerator should be zero but may round to slightly below it, and a
  // square root of that would be NaN.
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two centres fit the same ends and radii; the two flags together choose between them through
  // this sign.
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (x1 + x2) / 2, cy = sp * cxp + cp * cyp + (y1 + y2) / 2;
  // The signed angle from the first vector to the second, between -pi and pi.
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double t1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double dt = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // Brings the turn into the direction the sweep flag asks for: a turn of 90 degrees without sweep
  // becomes -270.
  if (!sweep && dt > 0) dt -= 2 * M_PI;
  if (sweep && dt < 0) dt += 2 * M_PI;
  // Extreme coordinates can overflow on the way; a straight line still reaches the end point.
  if (!std::isfinite(dt) || !std::isfinite(cx) || !std::isfinite(cy)) {
    out.push_back({PathCmd::Op::Line, {x2, y2}});
    return;
  }
  // The small subtraction keeps rounding from adding a piece: a quarter turn stays one cubic and a
  // half turn two.
  const int segs = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (M_PI / 2) - 1e-9)));
  const double step = dt / segs;
  // Handle length relative to the derivative. For a quarter turn it is about 0.5523; for a
  // negative step it is negative too, which points the handles along the reversed direction.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t1;
  auto pt = [&](double a, double& px, double& py) {
    const double ex = rx * std::cos(a), ey = ry * std::sin(a);
    px = cp * ex - sp * ey + cx;
    py = sp * ex + cp * ey + cy;
  };
  auto deriv = [&](double a, double& px, double& py) {
    const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
    px = cp * ex - sp * ey;
    py = sp * ex + cp * ey;
  };
  for (int n = 0; n < segs; ++n) {
    double ax, ay, bx, by, dax, day, dbx, dby;
    pt(t, ax, ay);
    pt(t + step, bx, by);
    deriv(t, dax, day);
    deriv(t + step, dbx, dby);
    // The last piece ends on the given point itself, not on a computed one, so rounding leaves no
    // gap before the next command.
    if (n == segs - 1) {
      bx = x2;
      by = y2;
    }
    out.push_back({PathCmd::Op::Cubic, {ax + k * dax, ay + k * day, bx - k * dbx, by - k * dby, bx, by}});
    t += step;
  }
}

struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};
// Names are matched exactly as written here, so "Red" is not found.
constexpr std::array<NamedColor, 24> kNamedColors{{
    {"black", 0x000000}, {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x008000},
    {"blue", 0x0000FF},  {"yellow", 0xFFFF00},  {"orange", 0xFFA500}, {"purple", 0x800080},
    {"pink", 0xFFC0CB},  {"gray", 0x808080},    {"grey", 0x808080},   {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}, {"lime", 0x00FF00},   {"navy", 0x000080},
    {"teal", 0x008080},  {"maroon", 0x800000},  {"olive", 0x808000},  {"silver", 0xC0C0C0},
    {"gold", 0xFFD700},  {"skyblue", 0x87CEEB}, {"salmon", 0xFA8072}, {"coral", 0xFF7F50},
}};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Returns a part of the same characters, so the result lives no longer than the text passed in.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the number at the start and ignores what follows: "12px" gives 12. "50%" gives 0.5 and
// sets the percent flag, which is cleared first even when nothing can be read.
std::optional<double> parseNumber(std::string_view s, bool* percent) {
  s = trim(s);
  if (percent) *percent = false;
  if (s.empty()) return std::nullopt;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p == b || !std::isfinite(v)) return std::nullopt;
  if (p < e && *p == '%') {
    if (percent) *percent = true;
    return v / 100.0;
  }
  return v;
}

// Stops at the first thing that is no number and keeps what came before: "1 2 x 3" gives 1 and 2.
std::vector<double> parseNumberList(std::string_view s) {
  std::vector<double> out;
  Scanner sc{s};
  double v;
  while (sc.number(v)) out.push_back(v);
  return out;
}

Matrix parseTransform(std::string_view s) {
  Matrix m;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (isSpace(s[i]) || s[i] == ',')) ++i;
    std::size_t nameStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    while (i < s.size() && isSpace(s[i])) ++i;
    // Malformed text ends the reading, and the transforms before it still apply.
    if (name.empty() || i >= s.size() || s[i] != '(') break;
    const std::size_t close = s.find(')', i);
    if (close == std::string_view::npos) break;
    const std::vector<double> a = parseNumberList(s.substr(i + 1, close - i - 1));
    // Moved on before the name is examined, so that skipping an unknown function cannot come back
    // to the same text.
    i = close + 1;
    Matrix t;
    const auto arg = [&](std::size_t k, double d) { return k < a.size() ? a[k] : d; };
    if (name == "matrix" && a.size() >= 6) {
      t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate" && !a.empty()) {
      t = Matrix::translation(a[0], arg(1, 0));
    } else if (name == "scale" && !a.empty()) {
      // A single factor scales both axes.
      t = {a[0], 0, 0, arg(1, a[0]), 0, 0};
    } else if (name == "rotate" && !a.empty()) {
      const double r = a[0] * M_PI / 180.0;
      const double c = std::cos(r), sn = std::sin(r);
      const Matrix rot{c, sn, -sn, c, 0, 0};
      const double cx = arg(1, 0), cy = arg(2, 0);
      // Rotation about a point: move that point to the origin, turn, move back. Without a centre
      // both moves are zero.
      t = Matrix::translation(cx, cy) * rot * Matrix::translation(-cx, -cy);
    } else if (name == "skewX" && !a.empty()) {
      t = {1, 0, std::tan(a[0] * M_PI / 180.0), 1, 0, 0};
    } else if (name == "skewY" && !a.empty()) {
      t = {1, std::tan(a[0] * M_PI / 180.0), 0, 1, 0, 0};
    } else {
      // An unknown name or too few arguments skips this function; the ones after it are still
      // read.
      continue;
    }
    // Functions are multiplied in written order, so a later one acts inside the earlier:
    // "translate(10,0) scale(2)" takes x = 1 to 2 and then to 12.
    m = m * t;
  }
  return m;
}

// Each round either consumes input or leaves the loop. A command cut short adds nothing, and the
// commands before it stay in the output.
void parsePathData(std::string_view d, std::vector<PathCmd>& out) {
  Scanner sc{d};
  char cmd = 0;
  double cx = 0, cy = 0;    // current point
  double sx = 0, sy = 0;    // subpath start
  double lcx = 0, lcy = 0;  // last control point (for S and T)
  char lastCmd = 0;
  while (true) {
    sc.skipSep();
    if (sc.i >= d.size()) break;
    const char c = d[sc.i];
    // The letter e belongs to exponents and is not taken as a command. Without a new letter the
    // previous command repeats, so "L1 1 2 2" draws two lines.
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
      cmd = c;
      ++sc.i;
      if (cmd == 'Z' || cmd == 'z') {
        out.push_back({PathCmd::Op::Close, {}});
        // Closing puts the current point back at the subpath's start, from where a following
        // relative command counts.
        cx = sx;
        cy = sy;
        lastCmd = 'Z';
        continue;
      }
    } else if (cmd == 0) {
      break;  // numbers before any command
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd));
    // Relative coordinates are measured from the point where the command starts; the control
    // points of one curve share this origin too.
    const double ox = rel ? cx : 0, oy = rel ? cy : 0;
    double a[7];
    switch (std::toupper(static_cast<unsigned char>(cmd))) {
      case 'M':
        if (!sc.number(a[0]) || !sc.number(a[1])) return;
        cx = ox + a[0];
        cy = oy + a[1];
        sx = cx;
        sy = cy;
        out.push_back({PathCmd::Op::Move, {cx, cy}});
        // The case is kept, so pairs after "m" stay relative.
        cmd = rel ? 'l' : 'L';  // further pairs are line-tos
        lastCmd = 'M';
        break;
      case 'L':
        if (!sc.number(a[0]) || !sc.number(a[1])) return;
        cx = ox + a[0];
        cy = oy + a[1];
        out.push_back({PathCmd::Op::Line, {cx, cy}});
        lastCmd = 'L';
        break;
      case 'H':
        if (!sc.number(a[0])) return;
        cx = ox + a[0];
        out.push_back({PathCmd::Op::Line, {cx, cy}});
        lastCmd = 'L';
        break;
      case 'V':
        if (!sc.number(a[0])) return;
        cy = oy + a[0];
        out.push_back({PathCmd::Op::Line, {cx, cy}});
        lastCmd = 'L';
        break;
      case 'C':
        for (int k = 0; k < 6; ++k)
          if (!sc.number(a[k])) return;
        out.push_back(
            {PathCmd::Op::Cubic, {ox + a[0], oy + a[1], ox + a[2], oy + a[3], ox + a[4], oy + a[5]}});
        // S needs the second control point of the previous cubic, so it is stored in absolute
        // form.
        lcx = ox + a[2];
        lcy = oy + a[3];
        cx = ox + a[4];
        cy = oy + a[5];
        lastCmd = 'C';
        break;
      case 'S': {
        for (int k = 0; k < 4; ++k)
          if (!sc.number(a[k])) return;
        // The first control point mirrors the last one about the current point: at (10,0) with the
        // last at (8,3) it is (12,-3). After anything but a cubic it is the current point itself.
        const double c1x = lastCmd == 'C' ? 2 * cx - lcx : cx, c1y = lastCmd == 'C' ? 2 * cy - lcy : cy;
        out.push_back({PathCmd::Op::Cubic, {c1x, c1y, ox + a[0], oy + a[1], ox + a[2], oy + a[3]}});
        lcx = ox + a[0];
        lcy = oy + a[1];
        cx = ox + a[2];
        cy = oy + a[3];
        lastCmd = 'C';
        break;
      }
      case 'Q':
        for (int k = 0; k < 4; ++k)
          if (!sc.number(a[k])) return;
        out.push_back({PathCmd::Op::Quad, {ox + a[0], oy + a[1], ox + a[2], oy + a[3]}});
        lcx = ox + a[0];
        lcy = oy + a[1];
        cx = ox + a[2];
        cy = oy + a[3];
        lastCmd = 'Q';
        break;
      case 'T': {
        if (!sc.number(a[0]) || !sc.number(a[1])) return;
        const double qx = lastCmd == 'Q' ? 2 * cx - lcx : cx, qy = lastCmd == 'Q' ? 2 * cy - lcy : cy;
        out.push_back({PathCmd::Op::Quad, {qx, qy, ox + a[0], oy + a[1]}});
        // The mirrored control point is stored in turn, so that a run of T commands keeps
        // mirroring.
        lcx = qx;
        lcy = qy;
        cx = ox + a[0];
        cy = oy + a[1];
        lastCmd = 'Q';
        break;
      }
      case 'A':
        if (!sc.number(a[0]) || !sc.number(a[1]) || !sc.number(a[2]) || !sc.flag(a[3]) || !sc.flag(a[4]) ||
            !sc.number(a[5]) || !sc.number(a[6]))
          return;
        // The arc needs the old current point as its start, so the point is updated afterwards.
        arcToCubics(cx, cy, a[0], a[1], a[2], a[3] != 0, a[4] != 0, ox + a[5], oy + a[6], out);
        cx = ox + a[5];
        cy = oy + a[6];
        lastCmd = 'A';
        break;
      default:
        return;  // unknown command: keep what was read
    }
  }
}

std::optional<Color> parseColor(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') {
    std::string_view h = s.substr(1);
    std::uint32_t v = 0;
    if (h.size() == 3) {
      for (char c : h) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // Multiplying by 17 doubles the hex digit: f is 15 and gives 255, so "#f80" equals
        // "#ff8800".
        v = (v << 8) | static_cast<std::uint32_t>(d * 17);
      }
      return Color{v, 1};
    }
    if (h.size() == 6) {
      for (char c : h) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
      }
      return Color{v, 1};
    }
    return std::nullopt;
  }
  // A prefix test, which lets "rgba(" in as well.
  if (s.rfind("rgb", 0) == 0) {
    const std::size_t open = s.find('('), close = s.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      return std::nullopt;
    std::string_view inner = s.substr(open + 1, close - open - 1);
    std::vector<double> parts;
    std::size_t start = 0;
    // The comparison includes the end, so a trailing comma leaves an empty last piece, which
    // parseNumber rejects along with the whole colour.
    while (start <= inner.size()) {
      std::size_t comma = inner.find(',', start);
      if (comma == std::string_view::npos) comma = inner.size();
      bool pct = false;
      auto n = parseNumber(inner.substr(start, comma - start), &pct);
      if (!n) return std::nullopt;
      parts.push_back(pct ? *n * 255.0 : *n);
      start = comma + 1;
    }
    if (parts.size() < 3) return std::nullopt;
    // Rounds to the nearest whole value and holds it within a byte: 50% is 127.5 and gives 128,
    // while 300 gives 255.
    auto ch = [](double x) { return static_cast<std::uint32_t>(std::clamp(std::lround(x), 0L, 255L)); };
    Color c{(ch(parts[0]) << 16) | (ch(parts[1]) << 8) | ch(parts[2]), 1};
    if (parts.size() >= 4) c.alpha = std::clamp(parts[3], 0.0, 1.0);
    return c;
  }
  for (const NamedColor& n : kNamedColors) {
    if (s == n.name) return Color{n.rgb, 1};
  }
  return std::nullopt;
}

// Splits "fill: red; stroke:none" into trimmed pairs in written order. Repeated properties are all
// kept, so a caller that applies them in turn lets the last one win. A piece without a colon is
// dropped.
std::vector<std::pair<std::string, std::string>> parseStyle(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view decl = s.substr(start, end - start);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      out.emplace_back(std::string(trim(decl.substr(0, colon))), std::string(trim(decl.substr(colon + 1))));
    }
    start = end + 1;
  }
  return out;
}

void rectPath(double x, double y, double w, double h, double rx, double ry, std::vector<PathCmd>& out) {
  if (w <= 0 || h <= 0) return;
  // A radius can reach half the side at most, or opposite corners would overlap: width 10 with rx
  // 8 uses 5.
  rx = std::min(std::max(rx, 0.0), w / 2);
  ry = std::min(std::max(ry, 0.0), h / 2);
  if (rx == 0 || ry == 0) {
    out.push_back({PathCmd::Op::Move, {x, y}});
    out.push_back({PathCmd::Op::Line, {x + w, y}});
    out.push_back({PathCmd::Op::Line, {x + w, y + h}});
    out.push_back({PathCmd::Op::Line, {x, y + h}});
    out.push_back({PathCmd::Op::Close, {}});
    return;
  }
  // The handle length of a quarter ellipse, 4/3 * tan(pi/8), the same value arcToCubics works out
  // for a quarter turn.
  constexpr double k = 0.5522847498;
  const double kx = rx * k, ky = ry * k;
  // Starts just after the top left corner and goes round by the right side, alternating straight
  // edges and corner curves.
  out.push_back({PathCmd::Op::Move, {x + rx, y}});
  out.push_back({PathCmd::Op::Line, {x + w - rx, y}});
  out.push_back({PathCmd::Op::Cubic, {x + w - rx + kx, y, x + w, y + ry - ky, x + w, y + ry}});
  out.push_back({PathCmd::Op::Line, {x + w, y + h - ry}});
  out.push_back({PathCmd::Op::Cubic, {x + w, y + h - ry + ky, x + w - rx + kx, y + h, x + w - rx, y + h}});
  out.push_back({PathCmd::Op::Line, {x + rx, y + h}});
  out.push_back({PathCmd::Op::Cubic, {x + rx - kx, y + h, x, y + h - ry + ky, x, y + h - ry}});
  out.push_back({PathCmd::Op::Line, {x, y + ry}});
  out.push_back({PathCmd::Op::Cubic, {x, y + ry - ky, x + rx - kx, y, x + rx, y}});
  out.push_back({PathCmd::Op::Close, {}});
}

// Four quarter curves, starting and ending at the point of greatest x. Without a positive radius
// on both axes nothing is added.
void ellipsePath(double cx, double cy, double rx, double ry, std::vector<PathCmd>& out) {
  if (rx <= 0 || ry <= 0) return;
  constexpr double k = 0.5522847498;
  const double kx = rx * k, ky = ry * k;
  out.push_back({PathCmd::Op::Move, {cx + rx, cy}});
  out.push_back({PathCmd::Op::Cubic, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}});
  out.push_back({PathCmd::Op::Cubic, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}});
  out.push_back({PathCmd::Op::Cubic, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}});
  out.push_back({PathCmd::Op::Cubic, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}});
  out.push_back({PathCmd::Op::Close, {}});
}

// Splits a matrix into position, scales and a rotation in degrees, which can be interpolated one
// by one. A skew is not carried over.
Placement decompose(const Matrix& m) {
  Placement p;
  p.x = finiteOr(m.tx);
  p.y = finiteOr(m.ty);
  const double sx = std::hypot(m.a, m.b);
  p.scaleX = finiteOr(sx);
  if (sx > 0) {
    p.rotation = finiteOr(std::atan2(m.b, m.a) * 180.0 / M_PI);
    // scaleX comes from a length and is not negative, so the determinant puts mirroring into
    // scaleY: a = -1, d = 1 gives rotation 180 and scaleY -1.
    p.scaleY = finiteOr((m.a * m.d - m.b * m.c) / sx);
  } else {
    // A collapsed x axis has no direction to take a rotation from, so only the length of the y
    // axis is used.
    p.scaleY = finiteOr(std::hypot(m.c, m.d));
  }
  return p;
}

}  // namespace platform::art
