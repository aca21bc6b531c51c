#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/image/ImageDecode.hpp"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(BL_TEST_FIXTURES) + "/images/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ImageDecode, JpegBecomesAnOpaqueBitmapOfItsSize) {
  const auto result = platform::image::decode(fixture("banner.jpeg"));
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(result.bitmap->width, 64);
  EXPECT_EQ(result.bitmap->height, 32);
  ASSERT_EQ(result.bitmap->pixels.size(), 64u * 32u);
  const std::uint32_t px = result.bitmap->pixels[0];
  EXPECT_EQ(px >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 200, 8);  // red channel of the drawn colour
  EXPECT_NEAR(static_cast<int>(px & 0xFF), 40, 8);           // blue
}

TEST(ImageDecode, PngAlphaIsPremultiplied) {
  const auto result = platform::image::decode(fixture("rgba.png"));
  ASSERT_TRUE(result) << result.reason;
  ASSERT_EQ(result.bitmap->width, 2);
  ASSERT_EQ(result.bitmap->height, 2);
  const auto& p = result.bitmap->pixels;
  EXPECT_EQ(p[0], 0xFFFF0000u);  // opaque red
  EXPECT_EQ(p[1], 0x80008000u);  // green at alpha 128
  EXPECT_EQ(p[2], 0x00000000u);  // fully transparent blue
  EXPECT_EQ(p[3], 0x40404040u);  // white at alpha 64
}

TEST(ImageDecode, RefusesWhatIsNotADecodablePictureOfAllowedSize) {
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  struct Case {
    const char* name;
    std::string bytes;
    const char* reasonPart;
  } cases[] = {
      {"empty", "", "no bytes"},
      {"html", "<html><body>Not a picture</body></html>", "not a JPEG or PNG"},
      {"gif", gif, "not a JPEG or PNG"},
      {"png signature only", std::string("\x89PNG\r\n\x1A\n", 8), "PNG"},
      {"png header 4097 x 4097", fixture("huge_header.png"), "exceeds 4096x4096"},
      {"jpeg header 5000 wide", fixture("wide_header.jpeg"), "exceeds 4096x4096"},
      {"png with corrupt data", fixture("corrupt.png"), "PNG does not decode"},
      {"jpeg cut in half", fixture("truncated.jpeg"), "JPEG does not decode"},
  };
  for (const Case& c : cases) {
    const auto result = platform::image::decode(c.bytes);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.bitmap, nullptr) << c.name;
    EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << result.reason;
  }
}

TEST(ImageDecode, SizeLimitIsCheckedPerSide) {
  const std::string banner = fixture("banner.jpeg");
  EXPECT_TRUE(platform::image::decode(banner, 64, 32));
  EXPECT_FALSE(platform::image::decode(banner, 63, 32));
  EXPECT_FALSE(platform::image::decode(banner, 64, 31));
}

}  // namespace

// Pictures made here with the system encoder, of any size.
namespace {

std::string pngOf(int w, int h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4, 0x80);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

}  // namespace

TEST(ImageDecode, ThePixelCountIsCappedToWhatABannerNeeds) {
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{2048, 1024, true}, {2049, 1024, false}, {1024, 2049, false}, {4096, 512, true}};
  for (const Case& c : cases) {
    const auto r = platform::image::decode(pngOf(c.w, c.h));
    EXPECT_EQ(static_cast<bool>(r), c.ok) << c.w << "x" << c.h << ": " << r.reason;
    if (!c.ok) {
      EXPECT_NE(r.reason.find("pixels"), std::string::npos) << r.reason;
    }
  }
}

TEST(ImageDecode, DecodingRunsOffTheFrameAndCallsBackOnATick) {
  platform::headless::HeadlessRuntime rt;
  std::optional<platform::image::DecodeResult> got;
  auto decoder = std::make_unique<platform::image::AsyncDecode>(
      pngOf(1600, 1000), [&](platform::image::DecodeResult r) { got = std::move(r); });
  EXPECT_FALSE(got) << "never inside the call that starts it";
  const auto start = std::chrono::steady_clock::now();
  while (!got && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    rt.advance(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(got);
  ASSERT_TRUE(*got) << got->reason;
  EXPECT_EQ(got->bitmap->width, 1600);

  // Gone before it is done: no call back.
  bool called = false;
  auto dropped = std::make_unique<platform::image::AsyncDecode>(
      pngOf(64, 64), [&](platform::image::DecodeResult) { called = true; });
  dropped.reset();
  for (int i = 0; i < 30; ++i) {
    rt.advance(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(called);
}
