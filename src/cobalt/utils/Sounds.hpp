#pragma once
// The app's one sound player: turns sound names into playable sounds through an
// installed resolver, caches them, plays effects on named channels (one handle
// per channel, so replaying a name cuts the earlier instance), runs one looping
// background music track, and switches everything off and on for the sound
// setting and for the app going to the background.
//
// Reached through sharedInstance(). Tests get a fresh player (empty cache and
// channels, both switches on, no resolver) with Sounds::resetSharedInstance().
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio/Audio.hpp"

namespace cobalt::utils {

class Sounds {
 public:
  using SoundPtr = platform::audio::SoundPtr;
  using Handle = platform::audio::PlaybackPtr;
  // Maps a sound name to a new playable sound; null means the name cannot be resolved.
  using Resolver = std::function<SoundPtr(const std::string& name)>;
  // A sound given either by name or as a playable sound; monostate is "none".
  using SoundSource = std::variant<std::monostate, std::string, SoundPtr>;

  static constexpr double kDefaultMusicVolume = 0.5;

  static Sounds& sharedInstance();
  // Drops the instance and the resolver; the next sharedInstance() makes a fresh one.
  // Handles of the old instance are stopped. Meant for tests.
  static void resetSharedInstance();

  // Installs the resolver used by every later load.
  static void resolveNames(Resolver resolver);

  bool soundsEnabled() const { return _soundsEnabled; }
  bool musicEnabled() const { return _musicEnabled; }
  const SoundSource& backgroundSound() const { return _backgroundSound; }
  const Handle& backgroundMusicChannel() const { return _backgroundMusicChannel; }
  double backgroundMusicVolume() const { return _backgroundMusicVolume; }
  // The handle last started under a channel name, or null.
  Handle channel(const std::string& name) const;

  // Resolves and caches a sound (the cached one when there is one).
  SoundPtr load(const std::string& name);
  // Caches the given sound under the name unless one is cached already.
  SoundPtr load(const std::string& name, SoundPtr source);
  // Caches a sound read from an address unless one is cached already. Local paths
  // and file:// addresses are read; remote addresses are not supported and give
  // a sound that plays nothing.
  SoundPtr load(const std::string& name, const std::string& address);
  // Empties the cache entry; a playing handle goes on.
  void unload(const std::string& name);

  Handle play(const std::string& name, double volume = 1.0);
  // Plays one name of the list picked uniformly, on the channel of that name.
  Handle playAny(const std::vector<std::string>& names, double volume = 1.0);
  // Plays base + k for a k drawn uniformly from 1..count, on the channel of that name.
  Handle playAnyOf(const std::string& base, int count, double volume = 1.0);
  // Starts an effect. The channel defaults to the sound's name; a busy channel is
  // always silenced first, even while effects are disabled.
  Handle playSound(const SoundSource& sound, std::optional<std::string> channelName = std::nullopt,
                   double volume = 1.0, bool repeat = false);

  void setVolume(const std::string& channelName, double volume);
  // Applies and stores the volume only while music is running.
  void setMusicVolume(double volume);
  void clearChannel(const std::string& channelName);
  void clearAllChannels();

  // Starts looping music; the same sound again keeps the running music untouched.
  // None stops and forgets the music.
  Handle setBackgroundMusic(const SoundSource& sound, double volume = kDefaultMusicVolume);

  void setEnabled(bool on);
  void setSoundEnabled(bool on);
  void setMusicEnabled(bool on);
  // Paused: every effect and the music stop (the music is remembered). Not paused:
  // the music restarts at the default volume.
  void pauseSounds(bool paused);

  Sounds() = default;
  ~Sounds() = default;
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

 private:
  static std::string nameOf(const SoundSource& sound);
  void stopMusic();
  void restartMusic(std::optional<double> volume);

  bool _soundsEnabled = true;
  bool _musicEnabled = true;
  std::map<std::string, SoundPtr> _sounds;
  std::map<std::string, Handle> _channels;
  SoundSource _backgroundSound;
  Handle _backgroundMusicChannel;
  double _backgroundMusicVolume = kDefaultMusicVolume;
};

}  // namespace cobalt::utils
