#pragma once
// Turns downloaded JPEG and PNG bytes into bitmaps for the display tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Ticker.hpp"
#include "platform/display/Shape.hpp"

namespace platform::image {

// Pictures claiming more pixels than this on either side, or more pixels in all
// than the largest banner a tablet shows needs, are refused before decoding.
inline constexpr int kMaxDimension = 4096;
inline constexpr long long kMaxPixels = 2048LL * 1024LL;

struct DecodeResult {
  std::shared_ptr<display::BitmapData> bitmap;  // null when refused
  std::string reason;                           // why it was refused

  explicit operator bool() const { return bitmap != nullptr; }
};

// Decodes JPEG or PNG bytes into premultiplied ARGB32. Anything else, anything that
// does not decode, and anything larger than maxWidth × maxHeight is refused with a reason.
DecodeResult decode(std::string_view bytes, int maxWidth = kMaxDimension, int maxHeight = kMaxDimension);

// Decodes on a thread of its own, so that no frame waits for a picture; `onDone`
// runs on the frame tick that finds the result. Destroying the object first
// drops the result without calling back.
class AsyncDecode {
 public:
  AsyncDecode(std::string bytes, std::function<void(DecodeResult)> onDone, int maxWidth = kMaxDimension,
              int maxHeight = kMaxDimension);
  ~AsyncDecode();
  AsyncDecode(const AsyncDecode&) = delete;
  AsyncDecode& operator=(const AsyncDecode&) = delete;

 private:
  struct State;
  void poll();
  std::shared_ptr<State> _state;
  std::function<void(DecodeResult)> _onDone;
  platform::Ticker* _ticker = nullptr;
  std::uint64_t _tick = 0;
};

}  // namespace platform::image
