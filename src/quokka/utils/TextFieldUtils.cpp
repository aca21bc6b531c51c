/*
 * Fits text into a field by measuring it after each change, either shrinking the font or cutting
 * characters off the end. The old position and size are read before the first change, because the
 * later placement is computed from them. shrinkToFit leaves the horizontal work to sizeToFit and
 * then places the field vertically.
 */
#include "quokka/utils/TextFieldUtils.hpp"

#include <algorithm>

namespace quokka::utils {

using platform::display::TextField;

void TextFieldUtils::sizeToFit(TextField& field, const std::string& text, double width, double /*height*/,
                               AutoSize autoSize) {
  const double oldX = field.x();
  const double oldWidth = field.width();
  // Zero counts as a real width here; only a negative one means the field's own.
  const double allowed = width < 0 ? oldWidth : width;
  auto format = field.defaultTextFormat();
  double size = format.size;

  // The loop measures the field, so its width has to follow the text; None is therefore replaced
  // by Left.
  field.setAutoSize(autoSize == AutoSize::None ? AutoSize::Left : autoSize);
  field.setText(text);
  // Size 12 goes to 11.5, then 11, and so on. At size 1 the loop ends even if the text is still
  // too wide.
  while (field.width() > allowed && size > 1) {
    size = std::max(1.0, size - 0.5);
    format.size = size;
    // Kept in the default format: a field that once shrank never grows back.
    field.setDefaultTextFormat(format);
    field.setAutoSize(autoSize == AutoSize::None ? AutoSize::Left : autoSize);
    field.setText(text);
  }

  const double newWidth = field.width();
  if (autoSize == AutoSize::Left || autoSize == AutoSize::None) {
    field.setX(oldX);
  } else if (autoSize == AutoSize::Right) {
    // With x 10, old width 100 and new width 60, Right gives x 50 and the centred case below gives
    // 30.
    field.setX(oldX + oldWidth - newWidth);
  } else {
    field.setX(oldX + oldWidth / 2 - newWidth / 2);
  }
}

void TextFieldUtils::shrinkToFit(TextField& field, const std::string& text, AutoSize autoSize,
                                 const std::string& verticalAlign) {
  const double oldY = field.y();
  const double oldHeight = field.height();
  sizeToFit(field, text, field.width(), field.height(), autoSize);
  const double newHeight = field.height();
  if (verticalAlign == VERTICAL_ALIGN_TOP) {
    field.setY(oldY);
  } else if (verticalAlign == VERTICAL_ALIGN_MIDDLE) {
    // A height going from 40 to 30 moves the field down by 5. An unknown alignment string leaves y
    // untouched.
    field.setY(oldY + (oldHeight - newHeight) / 2);
  } else if (verticalAlign == VERTICAL_ALIGN_BOTTOM) {
    field.setY(oldY + oldHeight - newHeight);
  }
}

void TextFieldUtils::truncate(TextField& field, const std::string& text, double width, double height,
                              AutoSize autoSize, const std::string& truncation) {
  const double allowedW = width > 0 ? width : field.width();
  const double allowedH = height > 0 ? height : field.height();
  field.setAutoSize(autoSize == AutoSize::None ? AutoSize::Left : autoSize);
  field.setText(text);
  // Cutting whole code points keeps a multi-byte UTF-8 character from being split.
  std::u32string chars = platform::display::utf8ToU32(text);
  auto tooBig = [&] { return field.multiline() ? field.height() > allowedH : field.width() > allowedW; };
  // When no characters are left the loop stops, with the truncation mark alone as the text.
  while (tooBig() && !chars.empty()) {
    chars.pop_back();
    field.setText(platform::display::u32ToUtf8(chars) + truncation);
  }
  // The box ends at the allowed size, whatever the text.
  field.setAutoSize(AutoSize::None);
  // The allowed size includes the field's scale, so 100 at scale 2 is set as 50; a zero scale is
  // treated as 1 to avoid dividing by zero.
  field.setWidth(allowedW / (field.scaleX() != 0 ? field.scaleX() : 1));
  field.setHeight(allowedH / (field.scaleY() != 0 ? field.scaleY() : 1));
}

}  // namespace quokka::utils
