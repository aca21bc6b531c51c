#pragma once
// Lays out a screen clip drawn for the base canvas onto the device's screen by
// its rule table: every child is moved and sized once, when the screen is shown.
#include "brightleaf/data/LayoutData.hpp"
#include "platform/display/Clip.hpp"

namespace brightleaf::clipcontrollers {

// The screen-size record: the device's full-screen size, the base canvas and the scale.
struct SizeRecord {
  double screenWidth = 320;
  double screenHeight = 568;
  double baseWidth = 320;
  double baseHeight = 568;
  double scale = 1;
};

// The scale rule: the whole canvas always fits; free space lies below (narrow) or beside (wide).
SizeRecord makeSizeRecord(double screenWidth, double screenHeight);

void layoutScreen(platform::display::Container& screen, const data::RuleTable& table, const SizeRecord& size);

}  // namespace brightleaf::clipcontrollers
