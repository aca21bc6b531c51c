// Feeds arbitrary bytes to the picture decoder, as a banner download would.
// Whatever the bytes, nothing may crash or read memory it should not, and a
// decoded picture must be as large as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/image/ImageDecode.hpp"
#include "platform/log/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    platform::log::setStderr(false);
    platform::log::setCapacity(16);
    return true;
  }();
  (void)quiet;
  auto r = platform::image::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r && (r.bitmap->width <= 0 || r.bitmap->height <= 0 ||
            r.bitmap->pixels.size() != static_cast<std::size_t>(r.bitmap->width) * r.bitmap->height))
    std::abort();
  if (r && static_cast<long long>(r.bitmap->width) * r.bitmap->height > platform::image::kMaxPixels)
    std::abort();
  return 0;
}
