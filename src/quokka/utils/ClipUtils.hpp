#pragma once
// Frame-label tests for clips of the artwork.
#include <string>

#include "platform/display/DisplayObject.hpp"

namespace quokka::utils {

class ClipUtils {
 public:
  // True when the object is a clip with exactly this frame label (case counts).
  static bool hasFrameLabel(const platform::display::DisplayObject* clip, const std::string& labelName);
};

}  // namespace quokka::utils
