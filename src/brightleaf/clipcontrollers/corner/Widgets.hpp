#pragma once
// The drawn parts of the grown-ups' corner and its gate, in the house style of
// the menu artwork (navy outlines on warm cream, rounded pills with a soft
// shadow, Andika): panels, texts, pill buttons and the two chart kinds. All
// sizes are in base points of the 320 x 568 canvas.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"

namespace brightleaf::clipcontrollers::corner {

inline constexpr std::uint32_t NAVY = 0x2B3A67;
inline constexpr std::uint32_t CREAM = 0xFFF6D6;
inline constexpr std::uint32_t YELLOW = 0xFFD54F;
inline constexpr std::uint32_t BLUE = 0x4FC3F7;
inline constexpr std::uint32_t GREEN = 0x6BCB77;
inline constexpr std::uint32_t PINK = 0xFFD1D1;
inline constexpr std::uint32_t WHITE = 0xFFFFFF;
inline constexpr std::uint32_t GREY = 0xDDE3EA;
// The smallest text and tap target the corner uses.
inline constexpr double MIN_TEXT = 14;
inline constexpr double MIN_TAP = 48;

// A rounded panel with the house shadow.
std::shared_ptr<platform::display::Shape> panel(double x, double y, double w, double h, std::uint32_t fill,
                                                double radius = 22);
// A text box; `align` centre by default, shrunk to fit its width.
std::shared_ptr<platform::display::TextField> label(
    const std::string& text, double x, double y, double w, double size = 16, bool bold = false,
    platform::text::Align align = platform::text::Align::Center, std::uint32_t color = NAVY);
// A pill button clip (frames "up" and "down") named `name`, at least MIN_TAP tall.
platform::display::ClipPtr pill(const std::string& name, const std::string& text, double x, double y,
                                double w, double h, std::uint32_t fill, double textSize = 18);
// A bar chart: one bar per value (labels under them), scaled to the largest value.
std::shared_ptr<platform::display::Container> barChart(const std::vector<double>& values,
                                                       const std::vector<std::string>& labels, double w,
                                                       double h, std::uint32_t fill);
// A line of points (scores over the last plays), with a dot at each and the last one marked.
std::shared_ptr<platform::display::Container> lineChart(const std::vector<int>& values, double w, double h);

}  // namespace brightleaf::clipcontrollers::corner
