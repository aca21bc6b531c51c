#pragma once
// Fitting texts into the artwork's text fields: the font shrinks in steps of
// half a point until the text fits the drawn box, and the field is placed back
// against that box by the chosen anchors.
#include <string>

#include "platform/display/TextField.hpp"

namespace quokka::utils {

class TextFieldUtils {
 public:
  using AutoSize = platform::display::TextField::AutoSize;
  static constexpr const char* VERTICAL_ALIGN_TOP = "top";
  static constexpr const char* VERTICAL_ALIGN_MIDDLE = "middle";
  static constexpr const char* VERTICAL_ALIGN_BOTTOM = "bottom";

  static void shrinkToFit(platform::display::TextField& field, const std::string& text,
                          AutoSize autoSize = AutoSize::Left,
                          const std::string& verticalAlign = VERTICAL_ALIGN_TOP);
  // width < 0: the field's present width. `height` is not used.
  static void sizeToFit(platform::display::TextField& field, const std::string& text, double width = -1,
                        double height = -1, AutoSize autoSize = AutoSize::Left);
  // Sizes of 0 or less: the field's present ones.
  static void truncate(platform::display::TextField& field, const std::string& text, double width = 0,
                       double height = 0, AutoSize autoSize = AutoSize::Left,
                       const std::string& truncation = "...");
};

}  // namespace quokka::utils
