#pragma once
// The app's one sound player: turns sound names into playable sounds through an
// installed resolver, caches them, plays effects on named channels (one handle
// per channel, so replaying a name cuts the earlier instance), runs one looping
// background music track, and switches everything off and on for the sound
// setting and for the app going to the background.
//
// It also speaks: one voice recording at a time on its own channel ("voice"),
// resolved by a resolver of its own. While the voice speaks, every effect is
// lowered to DUCK_VOLUME of its volume, and raised again when the voice ends or
// is stopped. The voice obeys the effects switch: switching effects off (or
// pausing) cuts it, and it cannot start while effects are off.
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
  // The channel the voice speaks on.
  static constexpr const char* VOICE_CHANNEL = "voice";
  // The share of their volume that effects keep while the voice speaks.
  static constexpr double DUCK_VOLUME = 0.3;

  static Sounds& sharedInstance();
  // Drops the instance and the resolver; the next sharedInstance() makes a fresh one.
  // Handles of the old instance are stopped. Meant for tests.
  static void resetSharedInstance();

  // Installs the resolver used by every later load.
  static void resolveNames(Resolver resolver);
  // Installs the resolver of voice recordings (by key), used by playVoice.
  static void resolveVoices(Resolver resolver);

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

  // Speaks the recording of a key on the voice channel, cutting the voice that
  // speaks now, and lowers the effects until it ends. None while effects are off
  // or when the key has no recording (logged).
  Handle playVoice(const std::string& key);
  // Speaks the keys one after another (the first at once, each next one when the one
  // before has ended), cutting the voice that speaks now. A key without a recording
  // is passed over.
  Handle playVoices(const std::vector<std::string>& keys);
  // Stops the voice, if it speaks, drops the keys still waiting, and raises the effects again.
  void stopVoice();
  // Whether a voice recording is sounding now, and the key it was started for.
  bool voiceSpeaking() const;
  const std::string& voiceKey() const { return _voiceKey; }
  bool ducked() const { return _ducked; }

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
  SoundPtr loadVoice(const std::string& key);
  double gainOf(const std::string& channelName) const;
  void duck(bool on);
  void watchVoice();
  Handle startVoice(const std::string& key);

  bool _soundsEnabled = true;
  bool _musicEnabled = true;
  std::map<std::string, SoundPtr> _sounds;
  std::map<std::string, Handle> _channels;
  SoundSource _backgroundSound;
  Handle _backgroundMusicChannel;
  double _backgroundMusicVolume = kDefaultMusicVolume;
  // The volume each effect channel was asked for, before ducking.
  std::map<std::string, double> _volumes;
  std::map<std::string, SoundPtr> _voices;
  std::string _voiceKey;
  // The keys still to speak after the one speaking now, first at the back.
  std::vector<std::string> _voiceQueue;
  bool _ducked = false;
  // Lets a pending frame listener know whether this player still exists.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  const void* _watchedTicker = nullptr;
};

}  // namespace cobalt::utils
