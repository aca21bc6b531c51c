// Feeds arbitrary bytes to the artwork loader as one SVG file, then makes every
// symbol it found and visits each frame: nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/art/ArtLibrary.hpp"
#include "platform/log/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    platform::log::setStderr(false);
    platform::log::setCapacity(16);
    return true;
  }();
  (void)quiet;
  platform::art::ArtLibrary lib;
  lib.loadString(std::string(reinterpret_cast<const char*>(data), size), "fuzz.svg");
  for (const auto& name : lib.symbols()) {
    auto clip = lib.create(name);
    const int frames = clip->totalFrames();
    for (int f = 1; f <= frames && f <= 16; ++f) clip->gotoAndStop(f);
    clip->gotoAndPlay(1);
    clip->advanceTime(1000);
    (void)clip->getBounds(clip.get());
  }
  return 0;
}
