#pragma once
// Turns downloaded JPEG and PNG bytes into bitmaps for the display tree.
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/Shape.hpp"

namespace platform::image {

// Pictures claiming more pixels than this on either side are refused before decoding.
inline constexpr int kMaxDimension = 4096;

struct DecodeResult {
  std::shared_ptr<display::BitmapData> bitmap;  // null when refused
  std::string reason;                           // why it was refused

  explicit operator bool() const { return bitmap != nullptr; }
};

// Decodes JPEG or PNG bytes into premultiplied ARGB32. Anything else, anything that
// does not decode, and anything larger than maxWidth × maxHeight is refused with a reason.
DecodeResult decode(std::string_view bytes, int maxWidth = kMaxDimension, int maxHeight = kMaxDimension);

}  // namespace platform::image
