/*
 * Converts between WAV bytes and 16-bit samples. decodeWav() walks the chunks in file order,
 * remembers the format chunk and returns as soon as it has converted the data chunk, so whatever
 * follows is not examined. Failures go through fail(), which gives an empty result and a reason if
 * the caller asked for one. encodeWav() writes a fixed 44-byte header and then the samples, a
 * layout decodeWav() can read back.
 */
#include "platform/audio/Wav.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

namespace platform::audio {

namespace {

std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<PcmData> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Writes little-endian fields into a buffer sized in advance.
struct Writer {
  std::uint8_t* p;
  void tag(const char* t) {
    std::memcpy(p, t, 4);
    p += 4;
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void u16(std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
  }
};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<PcmData> decodeWav(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF/WAVE file");
  std::size_t pos = 12;
  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    std::uint32_t size = u32(chunk + 4);
    std::size_t body = pos + 8;
    // Comparing with the bytes left avoids computing body + size, which could wrap where size_t is
    // 32 bits. The loop condition keeps body within the buffer, so the subtraction cannot wrap
    // either.
    if (size > bytes.size() - body) return fail(error, "chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return fail(error, "format chunk too short");
      const std::uint8_t* f = bytes.data() + body;
      format = u16(f);
      channels = u16(f + 2);
      rate = u32(f + 4);
      blockAlign = u16(f + 12);
      bits = u16(f + 14);
      // The extensible layout keeps the real format code in the first two bytes of its subformat
      // field, at offset 24. A shorter chunk keeps 0xFFFE and is refused below as an unsupported
      // format.
      if (format == kFormatExtensible && size >= 40) format = u16(f + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail(error, "data chunk before format chunk");
      if (channels == 0 || channels > 8) return fail(error, "unsupported channel count");
      if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
      bool isInt = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      bool isFloat = format == kFormatFloat && bits == 32;
      if (!isInt && !isFloat) return fail(error, "unsupported sample format");
      std::size_t width = bits / 8u;
      if (blockAlign != width * channels) return fail(error, "inconsistent block alignment");
      std::size_t count = size / width;
      // Drops an incomplete last frame: 10 bytes of 16-bit stereo give 5 samples, of which 4 are
      // kept.
      count -= count % channels;
      PcmData pcm;
      pcm.sampleRate = static_cast<int>(rate);
      pcm.channels = channels;
      pcm.samples.resize(count);
      const std::uint8_t* s = bytes.data() + body;
      if constexpr (std::endian::native == std::endian::little) {
        if (isInt && bits == 16) {  // the common case: the samples are already in memory order
          std::memcpy(pcm.samples.data(), s, count * 2);
          return pcm;
        }
      }
      for (std::size_t i = 0; i < count; ++i, s += width) {
        std::int32_t v = 0;
        if (isFloat) {
          float x;
          std::memcpy(&x, s, 4);
          // NaN would pass both comparisons below unchanged, so it is replaced first; infinities
          // also become silence rather than full scale.
          if (!std::isfinite(x)) x = 0;
          x = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
          v = static_cast<std::int32_t>(std::lround(x * 32767.0f));
        } else if (bits == 8) {
          // Eight-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
          // becomes 32512.
          v = (static_cast<std::int32_t>(s[0]) - 128) << 8;
        } else if (bits == 16) {
          v = static_cast<std::int16_t>(u16(s));
        } else if (bits == 24) {
          // The three bytes fill the top of a 32-bit word so that the last one supplies the sign;
          // the shift then drops the lowest. Hex bytes 56 34 12 give 0x12345600 and then 0x1234.
          v = static_cast<std::int32_t>((static_cast<std::uint32_t>(s[0]) << 8) |
                                        (static_cast<std::uint32_t>(s[1]) << 16) |
                                        (static_cast<std::uint32_t>(s[2]) << 24)) >>
              16;
        } else {
          v = static_cast<std::int32_t>(u32(s)) >> 16;
        }
        pcm.samples[i] = static_cast<std::int16_t>(v);
      }
      return pcm;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: a 5-byte body
    // advances by 6.
    pos = body + size + (size & 1u);
  }
  return fail(error, "no data chunk");
}

std::optional<PcmData> readWavFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "file not found");
  in.seekg(0, std::ios::end);
  // tellg() gives -1 on failure, which must be caught before the cast to an unsigned size. An
  // empty file passes here and is refused by decodeWav().
  auto size = static_cast<std::streamoff>(in.tellg());
  if (size < 0) return fail(error, "cannot read file");
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return fail(error, "cannot read file");
  return decodeWav(bytes, error);
}

std::vector<std::uint8_t> encodeWav(const PcmData& pcm) {
  auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  auto channels = static_cast<std::uint16_t>(pcm.channels);
  auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
  Writer w{out.data()};
  w.tag("RIFF");
  // This size leaves out the tag and itself, so 44 - 8 = 36 header bytes count. Four samples make
  // 8 data bytes, 44 here and a 52-byte file.
  w.u32(36 + dataBytes);
  w.tag("WAVE");
  w.tag("fmt ");
  w.u32(16);
  w.u16(kFormatPcm);
  w.u16(channels);
  w.u32(rate);
  w.u32(rate * channels * 2u);
  w.u16(static_cast<std::uint16_t>(channels * 2u));
  w.u16(16);
  w.tag("data");
  w.u32(dataBytes);
  for (std::int16_t v : pcm.samples) w.u16(static_cast<std::uint16_t>(v));
  return out;
}

}  // namespace platform::audio
