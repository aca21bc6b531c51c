#pragma once
// The sound backend over SDL2_mixer (loaded when sound is first needed): each sound is converted to the
// device's format on its first play and mixed on one of many mixer channels.
#include <functional>
#include <memory>

#include "platform/audio/Audio.hpp"

namespace platform::sdl::audio {

// Mixer channels opened: enough that effects are never refused in normal play.
inline constexpr int kMixChannels = 64;
// After this long with nothing sounding the lazily opened device is closed until the next sound.
inline constexpr double kAudioRestMs = 5000;

// Opens the audio device (initialising SDL audio when needed) and returns the
// mixer backend; when no device can be opened, logs why and returns a silent backend.
std::shared_ptr<platform::audio::Backend> createBackend();

// Convenience: createBackend() installed with platform::audio::setBackend.
void installBackend();

// Installs a backend that opens the device on its first sound; the returned function loads the
// mixer library ahead of that (the app calls it once its first frame is shown).
std::function<void()> installLazyBackend();

}  // namespace platform::sdl::audio
