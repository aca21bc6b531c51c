#pragma once
// Reading and writing RIFF/WAVE files of PCM samples. Decoded audio is kept as
// interleaved signed 16-bit samples, whatever the file's own sample format.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

struct PcmData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved, channels per frame

  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Decodes a WAV image (8/16/24/32-bit integer or 32-bit float PCM). On malformed
// input returns nothing and, when `error` is given, says why.
std::optional<PcmData> decodeWav(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Reads and decodes a WAV file; nothing when it is missing or malformed (the reason goes to `error`).
std::optional<PcmData> readWavFile(const std::string& path, std::string* error = nullptr);

// A 16-bit PCM WAV image of the data.
std::vector<std::uint8_t> encodeWav(const PcmData& pcm);

}  // namespace platform::audio
