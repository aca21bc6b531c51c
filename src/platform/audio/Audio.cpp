/*
 * Keeps three settings in the app context (the installed backend, the sound directory and an
 * optional file loader) and routes loading and playing through them. A name becomes a path under
 * the directory, the loader or the WAV reader makes a Sound from that path, and the Sound later
 * plays on whichever backend is installed at that moment.
 */
#include "platform/audio/Audio.hpp"

#include <algorithm>

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace platform::audio {

namespace {

std::shared_ptr<Backend>& installed() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::shared_ptr<Backend> value = std::make_shared<SilentBackend>();
  };
  return platform::Platform::current().state<Slot>().value;
}

std::string& dirSetting() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::string value = std::string(build_config::kGeneratedDir) + "/sounds";
  };
  return platform::Platform::current().state<Slot>().value;
}

SoundFileLoader& loaderSetting() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    SoundFileLoader value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// No time passes here, so playing() stays true until stop() is called.
class SilentPlayback : public Playback {
 public:
  explicit SilentPlayback(double volume) : _volume(std::clamp(volume, 0.0, 1.0)) {}
  void stop() override { _playing = false; }
  void setVolume(double volume) override { _volume = std::clamp(volume, 0.0, 1.0); }
  double volume() const override { return _volume; }
  bool playing() const override { return _playing; }

 private:
  double _volume;
  bool _playing = true;
};

}  // namespace

PlaybackPtr Sound::play(const PlayRequest& request) {
  // lock() gives null for a Sound that no shared_ptr owns, where shared_from_this() would throw.
  SoundPtr self = weak_from_this().lock();
  if (!self) {
    log::error("sound \"{}\": only sounds held by a SoundPtr can be played", _name);
    return nullptr;
  }
  return backend().play(self, request);
}

// Needs no null check: the slot starts with a SilentBackend and setBackend() turns null into a new
// one.
Backend& backend() {
  return *installed();
}
std::shared_ptr<Backend> backendPtr() {
  return installed();
}

void setBackend(std::shared_ptr<Backend> b) {
  // The old backend is stopped first, because backend() no longer reaches it once it is replaced.
  if (installed()) installed()->stopAll();
  installed() = b ? std::move(b) : std::make_shared<SilentBackend>();
}

const std::string& soundDir() {
  return dirSetting();
}
void setSoundDir(std::string dir) {
  dirSetting() = std::move(dir);
}
std::string soundAssetPath(const std::string& name) {
  return dirSetting() + "/" + name + ".wav";
}

void setSoundFileLoader(SoundFileLoader loader) {
  loaderSetting() = std::move(loader);
}

SoundPtr loadSoundFile(const std::string& name, const std::string& path) {
  // A loader that is set has the last word: if it returns null, the file is not tried.
  if (const SoundFileLoader& loader = loaderSetting()) return loader(name, path);
  std::string why;
  auto pcm = readWavFile(path, &why);
  if (!pcm) {
    log::error("sound \"{}\": cannot load {}: {}", name, path, why);
    return nullptr;
  }
  return std::make_shared<Sound>(name, std::move(*pcm));
}

SoundPtr loadSoundAsset(const std::string& name) {
  // The name has to stay a single file name inside the sound directory, so "a/b" and even "a..b"
  // are refused.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
      name.find("..") != std::string::npos) {
    log::error("sound \"{}\": not a valid asset name", name);
    return nullptr;
  }
  return loadSoundFile(name, soundAssetPath(name));
}

PlaybackPtr SilentBackend::play(const SoundPtr& sound, const PlayRequest& request) {
  if (!sound) return nullptr;
  return std::make_shared<SilentPlayback>(request.volume);
}

}  // namespace platform::audio
