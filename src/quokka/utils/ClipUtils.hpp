#pragma once
// Frame-label tests for clips of the artwork, and panels that grow with their content.
#include <memory>
#include <string>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

namespace quokka::utils {

class ClipUtils {
 public:
  // True when the object is a clip with exactly this frame label (case counts).
  static bool hasFrameLabel(const platform::display::DisplayObject* clip, const std::string& labelName);

  // A drawn panel made taller or shorter by `by` points: every point below the middle
  // of its drawing moves down by `by`, so rounded corners and outlines keep their
  // shape. The result of a panel less than `-by` tall is left as drawn.
  static std::shared_ptr<platform::display::Graphics> stretchedDown(const platform::display::Graphics& drawn,
                                                                    double by);
};

}  // namespace quokka::utils
