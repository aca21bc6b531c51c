/*
 * Joins changed rectangles into a short list that covers all of them, at the price of some
 * unchanged area. Areas are gathered one at a time through addDamage, then clampRegions cuts the
 * result to the image. Both fall back on reduceRegions to bound the count.
 */
#include "platform/render/Regions.hpp"

#include <algorithm>

namespace platform::render {

using display::BoundsBuilder;
using display::Rect;

Rect unite(const Rect& a, const Rect& b) {
  // An empty side is ignored wherever it lies, so a running union can start from an empty Rect.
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
        // Overlapping pairs give negative waste, so they are joined first.
        if (waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    }
    regions[bi] = unite(regions[bi], regions[bj]);
    // bj is always above bi, so the erase leaves the joined region in place.
    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

void addDamage(std::vector<Rect>& regions, Rect r) {
  if (r.width <= 0 || r.height <= 0) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      const Rect u = unite(regions[i], r);
      // Two 10 x 10 squares side by side join across a gap of 5 (250 <= 250), not 6 (260).
      if (u.width * u.height <= 1.25 * (regions[i].width * regions[i].height + r.width * r.height)) {
        r = u;
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i));
        // The grown r may now join regions it failed against before, so the scan restarts.
        merged = true;
        break;
      }
    }
  }
  regions.push_back(r);
  if (regions.size() > 2 * kMaxRegions) reduceRegions(regions, kMaxRegions);
}

std::vector<Rect> clampRegions(const std::vector<Rect>& regions, const Rect& image) {
  std::vector<Rect> clamped;
  for (const Rect& d : regions) {
    const double x0 = std::max(image.x, d.x), y0 = std::max(image.y, d.y);
    const double x1 = std::min(image.right(), d.right()), y1 = std::min(image.bottom(), d.bottom());
    if (x1 > x0 && y1 > y0) clamped.push_back(Rect{x0, y0, x1 - x0, y1 - y0});
  }
  reduceRegions(clamped, kMaxRegions);
  return clamped;
}

}  // namespace platform::render
