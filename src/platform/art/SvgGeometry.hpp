#pragma once
// Parsing of the SVG value syntaxes the artwork uses: path data, the basic
// shapes as paths, transforms, colours, numbers and style declarations.
// Every parser is total: bad input yields what could be read so far.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/Geometry.hpp"
#include "platform/display/Graphics.hpp"

namespace platform::art {

// A number with an optional unit ("px", "pt", "%", ...); the unit is dropped
// except that a percentage is returned divided by 100 when `percent` is given.
std::optional<double> parseNumber(std::string_view s, bool* percent = nullptr);

// "translate(..) rotate(..) matrix(..)" and friends; identity when empty or bad.
display::Matrix parseTransform(std::string_view s);

// Appends the commands of SVG path data; arcs become cubic curves.
void parsePathData(std::string_view d, std::vector<display::PathCmd>& out);

struct Color {
  std::uint32_t rgb = 0;
  double alpha = 1;
};
// "#rgb", "#rrggbb", "rgb(r,g,b)", "rgba(...)" and the common colour names.
std::optional<Color> parseColor(std::string_view s);

// "a:b; c:d" into pairs of trimmed names and values.
std::vector<std::pair<std::string, std::string>> parseStyle(std::string_view s);

// A list of numbers separated by commas and/or spaces.
std::vector<double> parseNumberList(std::string_view s);

// Shapes as path commands.
void rectPath(double x, double y, double w, double h, double rx, double ry,
              std::vector<display::PathCmd>& out);
void ellipsePath(double cx, double cy, double rx, double ry, std::vector<display::PathCmd>& out);

// Splits a matrix into the timeline's x, y, scale and rotation (skew is dropped).
struct Placement {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
};
Placement decompose(const display::Matrix& m);

std::string_view trim(std::string_view s);

}  // namespace platform::art
