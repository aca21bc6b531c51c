#pragma once
// The damaged regions of a frame: rectangles of the image to draw again. Changed areas far
// apart (a HUD bar at the top, a button at the bottom, cells of a grid that fade while their
// neighbours stay) stay separate regions, so the still picture between them is not drawn
// again; close ones are joined.
#include <cstddef>
#include <vector>

#include "platform/display/Geometry.hpp"

namespace platform::render {

constexpr std::size_t kMaxRegions = 24;

// The bounds of both (either when the other is empty).
display::Rect unite(const display::Rect& a, const display::Rect& b);
// Adds a changed area, joined with the regions it nearly fills the bounds with.
void addDamage(std::vector<display::Rect>& regions, display::Rect r);
// Beyond `most`, the two regions that waste the least area when joined become one.
void reduceRegions(std::vector<display::Rect>& regions, std::size_t most);
// The regions cut to the image (empty ones dropped), at most kMaxRegions.
std::vector<display::Rect> clampRegions(const std::vector<display::Rect>& regions,
                                        const display::Rect& image);

}  // namespace platform::render
