#pragma once
// Sound playback: playable sounds made from decoded sound assets, playback
// handles that can be stopped and given a volume, and the backend that mixes
// them. The app installs one backend (SDL mixer on a device; the recording
// backend in headless runs and tests); until then a silent backend is used.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/Wav.hpp"

namespace platform::audio {

// The repeat count that stands for "keep repeating" (plays 1 + count times).
inline constexpr int kRepeatForever = 65535;

// One playing sound. A handle stays valid after its sound ends; stop() and
// setVolume() on an ended sound do nothing.
class Playback {
 public:
  virtual ~Playback() = default;
  virtual void stop() = 0;
  // Volume factor from 0 (silent) to 1 (full); values outside are clamped.
  virtual void setVolume(double volume) = 0;
  virtual double volume() const = 0;
  virtual bool playing() const = 0;
};
using PlaybackPtr = std::shared_ptr<Playback>;

class Sound;
using SoundPtr = std::shared_ptr<Sound>;

// What a backend is asked to start.
struct PlayRequest {
  int repeat = 0;       // extra plays after the first (kRepeatForever to loop)
  double volume = 1.0;  // starting volume
  std::string channel;  // the player's channel name, kept for diagnostics and recordings
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Starts the sound from its beginning. Returns null when the sound cannot be
  // started (no free voice, no data); nothing is heard then.
  virtual PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) = 0;
  // Stops everything that is playing.
  virtual void stopAll() {}
};

// A playable sound: a name and its decoded samples. Made once and played many times.
class Sound : public std::enable_shared_from_this<Sound> {
 public:
  Sound(std::string name, PcmData pcm) : _name(std::move(name)), _pcm(std::move(pcm)) {}
  const std::string& name() const { return _name; }
  const PcmData& pcm() const { return _pcm; }
  double seconds() const { return _pcm.seconds(); }

  // Starts the sound on the installed backend.
  PlaybackPtr play(const PlayRequest& request = {});

  // A slot for the backend's own converted copy of the samples, made on first play.
  std::shared_ptr<void>& nativeData() { return _native; }

 private:
  std::string _name;
  PcmData _pcm;
  std::shared_ptr<void> _native;
};

// The installed backend (a silent one until something is installed).
Backend& backend();
// Installs a backend; null puts the silent backend back.
void setBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> backendPtr();

// Where the app's sound assets live: one WAV file per sound name. Defaults to the
// bank generated at build time; the app may ship the bank elsewhere.
const std::string& soundDir();
void setSoundDir(std::string dir);
std::string soundAssetPath(const std::string& name);

// Makes a sound from a WAV file; null (with a logged diagnostic) when it is
// missing or malformed.
SoundPtr loadSoundFile(const std::string& name, const std::string& path);
// Makes a new instance of the embedded sound asset of that name (`soundDir()/<name>.wav`).
SoundPtr loadSoundAsset(const std::string& name);

// What loadSoundFile does instead of reading the file: the page's backend fetches a sound when it
// is first played, so its sounds are made without samples. Null puts the file reading back.
using SoundFileLoader = std::function<SoundPtr(const std::string& name, const std::string& path)>;
void setSoundFileLoader(SoundFileLoader loader);

// A backend that plays nothing but hands out working handles.
class SilentBackend : public Backend {
 public:
  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override;
};

}  // namespace platform::audio
