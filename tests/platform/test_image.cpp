#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
