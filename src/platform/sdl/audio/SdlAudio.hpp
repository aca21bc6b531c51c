#pragma once
// The sound backend over SDL2_mixer: each sound is converted to the device's
// format on its first play and mixed on one of many mixer channels.
#include <memory>

#include "platform/audio/Audio.hpp"

namespace platform::sdl::audio {

// Mixer channels opened: enough that effects are never refused in normal play.
inline constexpr int kMixChannels = 64;

// Opens the audio device (initialising SDL audio when needed) and returns the
// mixer backend; when no device can be opened, logs why and returns a silent backend.
std::shared_ptr<platform::audio::Backend> createBackend();

// Convenience: createBackend() installed with platform::audio::setBackend.
void installBackend();

}  // namespace platform::sdl::audio
