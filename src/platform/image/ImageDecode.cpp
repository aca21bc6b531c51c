#include "platform/image/ImageDecode.hpp"

#include <stb/stb_image.h>

#include <climits>
#include <cstdint>

#include "platform/log/Log.hpp"

namespace platform::image {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) {
  return bytes.substr(0, magic.size()) == magic;
}

DecodeResult refuse(std::string reason) {
  log::warn("picture refused: {}", reason);
  return DecodeResult{nullptr, std::move(reason)};
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

DecodeResult decode(std::string_view bytes, int maxWidth, int maxHeight) {
  using namespace std::string_view_literals;
  if (bytes.empty()) return refuse("no bytes");
  const bool jpeg = startsWith(bytes, "\xFF\xD8\xFF"sv);
  const bool png = startsWith(bytes, "\x89PNG\r\n\x1A\n"sv);
  if (!jpeg && !png) return refuse("not a JPEG or PNG picture");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return refuse("too many bytes");

  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return refuse(fmt::format("unreadable {} header", jpeg ? "JPEG" : "PNG"));
  if (w <= 0 || h <= 0) return refuse("picture has no pixels");
  if (w > maxWidth || h > maxHeight)
    return refuse(fmt::format("picture of {}x{} exceeds {}x{}", w, h, maxWidth, maxHeight));

  std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(data, length, &w, &h, &channels, 4));
  if (!rgba) return refuse(fmt::format("{} does not decode", jpeg ? "JPEG" : "PNG"));
  if (w <= 0 || h <= 0 || w > maxWidth || h > maxHeight) return refuse("picture size changed while decoding");

  auto bitmap = display::BitmapData::create(w, h);
  const stbi_uc* src = rgba.get();
  for (std::uint32_t& px : bitmap->pixels) {
    const std::uint32_t a = src[3];
    auto premul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    px = (a << 24) | (premul(src[0]) << 16) | (premul(src[1]) << 8) | premul(src[2]);
    src += 4;
  }
  return DecodeResult{std::move(bitmap), {}};
}

}  // namespace platform::image
