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
// A child's name may shrink further before it ends with "…", as in the home header.
inline constexpr double NAME_MIN_TEXT = 12;
inline constexpr double MIN_TAP = 48;

// A rounded panel with the house shadow.
std::shared_ptr<platform::display::Shape> panel(double x, double y, double w, double h, std::uint32_t fill,
                                                double radius = 22);
// How a text that does not fit its line at the smallest size is cut: its end goes, except the last
// `keep` bytes (a name cut before " · 12 brain points"), and "…" marks the cut.
struct Fit {
  double minSize = MIN_TEXT;
  std::size_t keep = 0;
};
// A text box on one line; `align` centre by default, shrunk to fit its width down to `fit.minSize`,
// then cut short with "…".
std::shared_ptr<platform::display::TextField> label(
    const std::string& text, double x, double y, double w, double size = 16, bool bold = false,
    platform::text::Align align = platform::text::Align::Center, std::uint32_t color = NAVY, Fit fit = {});
// A text box of as many lines as `text` needs at `size`, its box grown to hold them.
std::shared_ptr<platform::display::TextField> paragraph(const std::string& text, double x, double y, double w,
                                                        double size = 14, double minHeight = 0);
// A pill button clip (frames "up" and "down") named `name`, at least MIN_TAP tall.
platform::display::ClipPtr pill(const std::string& name, const std::string& text, double x, double y,
                                double w, double h, std::uint32_t fill, double textSize = 18, Fit fit = {});
// A bar chart: one bar per value with its value written over it (`values` as shown, "" for none),
// labels under them, scaled to the largest value.
std::shared_ptr<platform::display::Container> barChart(const std::vector<double>& values,
                                                       const std::vector<std::string>& valueTexts,
                                                       const std::vector<std::string>& labels, double w,
                                                       double h, std::uint32_t fill);
// A line of points (scores over the last plays), with a dot at each and the last one marked, and
// the highest and lowest score written at its side.
std::shared_ptr<platform::display::Container> lineChart(const std::vector<int>& values, double w, double h);
// A table: a bold header row, then the rows, in columns of the given widths (texts left-aligned in
// the first column, centred in the others), on a white panel with every second row shaded.
std::shared_ptr<platform::display::Container> table(const std::vector<std::vector<std::string>>& rows,
                                                    const std::vector<double>& widths, double rowHeight);

}  // namespace brightleaf::clipcontrollers::corner
