/*
 * Plays effects, spoken voices and background music, keeping one handle per named channel.
 * Starting an effect clears its channel first, then finds the sound in the cache or through a
 * resolver and records the new handle with its volume. A voice lowers the other channels, and a
 * ticker callback waits for its end, starts the next queued key or brings the effects back up.
 * Music has its own handle outside the channel map, so neither lowering nor clearAllChannels
 * touches it.
 */
#include "cobalt/utils/Sounds.hpp"

#include <cmath>
#include <memory>

#include "platform/core/Platform.hpp"
#include "platform/core/Ticker.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace cobalt::utils {

namespace {

std::unique_ptr<Sounds>& instanceSlot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::unique_ptr<Sounds> value;
  };
  return platform::Platform::current().state<Slot>().value;
}

Sounds::Resolver& resolverSlot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    Sounds::Resolver value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// This Slot is a different type from the one in resolverSlot, although both hold a Resolver, so
// each has its own state.
Sounds::Resolver& voiceResolverSlot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    Sounds::Resolver value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// Channel label under which the music is started on the backend.
constexpr const char* kMusicChannel = "music";

// An empty variant and a null sound pointer both count as no sound; an empty name does not.
bool isNone(const Sounds::SoundSource& s) {
  if (std::holds_alternative<std::monostate>(s)) return true;
  if (auto* p = std::get_if<Sounds::SoundPtr>(&s)) return !*p;
  return false;
}

// Two absent sounds are equal whichever way they are absent. A name and the sound object it loads
// count as different.
bool sameSound(const Sounds::SoundSource& a, const Sounds::SoundSource& b) {
  if (isNone(a) || isNone(b)) return isNone(a) && isNone(b);
  return a == b;  // same name, or the same sound object
}

}  // namespace

Sounds& Sounds::sharedInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<Sounds>();
  return *slot;
}

void Sounds::resetSharedInstance() {
  if (auto& slot = instanceSlot()) {
    slot->clearAllChannels();
    slot->stopMusic();
  }
  // The resolvers live outside the instance, so dropping it would leave them installed; they are
  // cleared separately.
  instanceSlot().reset();
  resolverSlot() = nullptr;
  voiceResolverSlot() = nullptr;
}

// An empty resolver sends load back to the embedded assets. Sounds already cached under a name are
// not resolved again.
void Sounds::resolveNames(Resolver resolver) {
  resolverSlot() = std::move(resolver);
}

void Sounds::resolveVoices(Resolver resolver) {
  voiceResolverSlot() = std::move(resolver);
}

// No sound gives an empty name, which playSound then uses as the channel key if none was passed.
std::string Sounds::nameOf(const SoundSource& sound) {
  if (auto* name = std::get_if<std::string>(&sound)) return *name;
  if (auto* p = std::get_if<SoundPtr>(&sound); p && *p) return (*p)->name();
  return {};
}

Sounds::Handle Sounds::channel(const std::string& name) const {
  auto it = _channels.find(name);
  return it == _channels.end() ? nullptr : it->second;
}

// An installed resolver has the only say: when it finds nothing, the embedded assets are not
// tried. Failures are not cached, so the next call tries again.
Sounds::SoundPtr Sounds::load(const std::string& name) {
  if (auto it = _sounds.find(name); it != _sounds.end() && it->second) return it->second;
  SoundPtr sound;
  if (auto& resolver = resolverSlot()) {
    sound = resolver(name);
    if (!sound) {
      platform::log::error("Sounds: cannot resolve sound \"{}\"", name);
      return nullptr;
    }
  } else {
    sound = platform::audio::loadSoundAsset(name);
    if (!sound) {
      platform::log::error("Sounds: no embedded sound asset \"{}\"", name);
      return nullptr;
    }
  }
  _sounds[name] = sound;
  return sound;
}

// A sound already cached under the name wins over the source passed in.
Sounds::SoundPtr Sounds::load(const std::string& name, SoundPtr source) {
  if (auto it = _sounds.find(name); it != _sounds.end() && it->second) return it->second;
  if (!source) return load(name);
  _sounds[name] = source;
  return source;
}

Sounds::SoundPtr Sounds::load(const std::string& name, const std::string& address) {
  if (auto it = _sounds.find(name); it != _sounds.end() && it->second) return it->second;
  constexpr std::string_view kFile = "file://";
  SoundPtr sound;
  if (address.find("://") == std::string::npos || address.starts_with(kFile)) {
    std::string path = address.starts_with(kFile) ? address.substr(kFile.size()) : address;
    sound = platform::audio::loadSoundFile(name, path);
  } else {
    platform::log::warn("Sounds: \"{}\": remote sound address {} is not supported; it will play nothing",
                        name, address);
  }
  if (!sound) sound = std::make_shared<platform::audio::Sound>(name, platform::audio::PcmData{});
  _sounds[name] = sound;
  return sound;
}

// The entry stays with a null pointer, which the load functions treat as not cached.
void Sounds::unload(const std::string& name) {
  if (auto it = _sounds.find(name); it != _sounds.end()) it->second = nullptr;
}

Sounds::Handle Sounds::play(const std::string& name, double volume) {
  return playSound(name, name, volume);
}

Sounds::Handle Sounds::playAny(const std::vector<std::string>& names, double volume) {
  if (names.empty()) return nullptr;
  // A draw of 0.5 over three names gives 1.5, cut to index 1. The check below keeps the index in
  // range if rounding reaches the size.
  auto index = static_cast<std::size_t>(platform::Platform::current().random().next() *
                                        static_cast<double>(names.size()));
  if (index >= names.size()) index = names.size() - 1;
  return playSound(names[index], names[index], volume);
}

Sounds::Handle Sounds::playAnyOf(const std::string& base, int count, double volume) {
  if (count < 1) {
    platform::log::warn("Sounds: playAnyOf(\"{}\", {}): the count must be at least 1", base, count);
    return nullptr;
  }
  // Numbering starts at 1: with count 3, a draw of 0.7 gives 2.1, so the suffix is 3.
  int k = 1 + static_cast<int>(std::floor(platform::Platform::current().random().next() * count));
  if (k > count) k = count;
  std::string name = base + std::to_string(k);
  return playSound(name, name, volume);
}

Sounds::Handle Sounds::playSound(const SoundSource& sound, std::optional<std::string> channelName,
                                 double volume, bool repeat) {
  // Without a channel name the sound's own name is the key, so playing it again restarts it
  // instead of overlapping. Separate channel names let copies overlap.
  std::string channelKey = channelName ? *channelName : nameOf(sound);
  // Clearing comes before the checks, so the old sound on the channel stops even when the new one
  // is disabled or cannot be loaded.
  clearChannel(channelKey);
  if (!_soundsEnabled) return nullptr;
  SoundPtr playable;
  if (auto* name = std::get_if<std::string>(&sound))
    playable = load(*name);
  else if (auto* p = std::get_if<SoundPtr>(&sound))
    playable = *p;
  if (!playable) return nullptr;
  platform::audio::PlayRequest request;
  request.repeat = repeat ? platform::audio::kRepeatForever : 0;
  request.volume = volume * gainOf(channelKey);
  request.channel = channelKey;
  Handle handle = playable->play(request);
  if (!handle) {
    // No voice free (or nothing to play): the effect is dropped and the player goes on.
    platform::log::debug("Sounds: \"{}\" could not start on channel \"{}\"", playable->name(), channelKey);
    return nullptr;
  }
  _channels[channelKey] = handle;
  // The volume is stored without the ducking factor, so duck can later restore the level that was
  // asked for.
  _volumes[channelKey] = volume;
  handle->setVolume(volume * gainOf(channelKey));
  return handle;
}

// A channel with no handle is left alone, and the volume is not kept for a later play.
void Sounds::setVolume(const std::string& channelName, double volume) {
  if (auto it = _channels.find(channelName); it != _channels.end() && it->second) {
    _volumes[channelName] = volume;
    it->second->setVolume(volume * gainOf(channelName));
  }
}

double Sounds::gainOf(const std::string& channelName) const {
  return _ducked && channelName != VOICE_CHANNEL ? DUCK_VOLUME : 1.0;
}

// Levels are worked out from the stored volumes, not from what the handles currently play at, so
// repeated lowering and raising does not add up.
void Sounds::duck(bool on) {
  if (_ducked == on) return;
  _ducked = on;
  for (auto& [name, handle] : _channels) {
    if (!handle || name == VOICE_CHANNEL) continue;
    auto v = _volumes.find(name);
    handle->setVolume((v == _volumes.end() ? handle->volume() : v->second) * gainOf(name));
  }
}

// Only found recordings are kept, so a failed key asks the resolver again next time.
Sounds::SoundPtr Sounds::loadVoice(const std::string& key) {
  // Kept per language: a sibling who plays in another language hears that language's voice.
  const std::string kept = std::string(platform::i18n::language()) + ":" + key;
  if (auto it = _voices.find(kept); it != _voices.end() && it->second) return it->second;
  auto& resolver = voiceResolverSlot();
  if (!resolver) {
    platform::log::error("Sounds: no voice resolver installed for \"{}\"", key);
    return nullptr;
  }
  SoundPtr sound = resolver(key);
  if (!sound) {
    platform::log::error("Sounds: no voice recording for \"{}\"", key);
    return nullptr;
  }
  _voices[kept] = sound;
  return sound;
}

Sounds::Handle Sounds::playVoice(const std::string& key) {
  return playVoices({key});
}

// The keys are queued in reverse so that pop_back takes them in the given order: a, b, c is stored
// as c, b, a. Keys that cannot start are skipped, and the handle returned belongs to the first
// that does. With sounds off, only the first key is remembered and nothing is queued.
Sounds::Handle Sounds::playVoices(const std::vector<std::string>& keys) {
  clearChannel(VOICE_CHANNEL);
  _voiceQueue.assign(keys.rbegin(), keys.rend());
  if (!_soundsEnabled) {
    if (!keys.empty()) _voiceKey = keys.front();
    _voiceQueue.clear();
    return nullptr;
  }
  while (!_voiceQueue.empty()) {
    const std::string key = std::move(_voiceQueue.back());
    _voiceQueue.pop_back();
    if (Handle h = startVoice(key)) return h;
  }
  return nullptr;
}

Sounds::Handle Sounds::startVoice(const std::string& key) {
  // The key is recorded before loading, so it names the last voice attempted even if that one
  // fails.
  _voiceKey = key;
  SoundPtr voice = loadVoice(key);
  if (!voice) return nullptr;
  platform::audio::PlayRequest request;
  request.volume = 1.0;
  request.channel = VOICE_CHANNEL;
  Handle handle = voice->play(request);
  if (!handle) {
    platform::log::debug("Sounds: voice \"{}\" could not start", key);
    return nullptr;
  }
  _channels[VOICE_CHANNEL] = handle;
  _volumes[VOICE_CHANNEL] = 1.0;
  duck(true);
  watchVoice();
  return handle;
}

// The queue is emptied first so that the watcher finds no next key to start.
void Sounds::stopVoice() {
  _voiceQueue.clear();
  clearChannel(VOICE_CHANNEL);
}

bool Sounds::voiceSpeaking() const {
  Handle h = channel(VOICE_CHANNEL);
  return h && h->playing();
}

void Sounds::watchVoice() {
  // Once per frame, until the voice has ended: then the effects come back up.
  auto& ticker = platform::Platform::current().ticker();
  // One callback per ticker is enough, since it stays on through a whole queue. A different
  // current ticker gets a callback of its own.
  if (_watchedTicker == &ticker) return;
  _watchedTicker = &ticker;
  // The id exists only after add returns, so the callback reaches it through shared storage.
  auto id = std::make_shared<platform::Ticker::Id>(0);
  std::weak_ptr<int> alive = _alive;
  *id = ticker.add([this, alive, id, t = &ticker](double) {
    // The weak token shows whether this object still exists. If it does not, no member may be
    // touched, so removal uses only the captured ticker and id.
    if (alive.expired()) {
      t->remove(*id);
      return;
    }
    if (voiceSpeaking()) return;
    if (channel(VOICE_CHANNEL)) clearChannel(VOICE_CHANNEL);
    // The next waiting key follows at once.
    while (!_voiceQueue.empty() && _soundsEnabled) {
      const std::string key = std::move(_voiceQueue.back());
      _voiceQueue.pop_back();
      // Returning keeps the callback registered for the voice that has just started.
      if (startVoice(key)) return;
    }
    _voiceQueue.clear();
    duck(false);
    // Forgetting the ticker lets the next voice register a new watcher.
    _watchedTicker = nullptr;
    t->remove(*id);
  });
}

// With no music handle the call changes nothing, not even the remembered volume.
void Sounds::setMusicVolume(double volume) {
  if (!_backgroundMusicChannel) return;
  _backgroundMusicVolume = volume;
  _backgroundMusicChannel->setVolume(volume);
}

void Sounds::clearChannel(const std::string& channelName) {
  auto it = _channels.find(channelName);
  if (it == _channels.end()) return;
  // The handle is taken out and its entry erased before stop runs, so the channel already counts
  // as free by then.
  Handle handle = std::move(it->second);
  _channels.erase(it);
  _volumes.erase(channelName);
  if (handle) handle->stop();
  if (channelName == VOICE_CHANNEL) duck(false);
}

void Sounds::clearAllChannels() {
  _voiceQueue.clear();
  auto channels = std::move(_channels);
  _channels.clear();
  _volumes.clear();
  // The flag is reset directly because no channel is left whose volume would have to be raised.
  _ducked = false;
  for (auto& [name, handle] : channels)
    if (handle) handle->stop();
}

// _backgroundSound is kept, so restartMusic can start the same music later.
void Sounds::stopMusic() {
  if (_backgroundMusicChannel) _backgroundMusicChannel->stop();
  _backgroundMusicChannel = nullptr;
}

Sounds::Handle Sounds::setBackgroundMusic(const SoundSource& sound, double volume) {
  // Asking for the current music again leaves it running and ignores the new volume.
  if (sameSound(sound, _backgroundSound)) return _backgroundMusicChannel;
  stopMusic();
  // The choice is stored even while music is off, so that enabling it later can start this sound.
  _backgroundSound = isNone(sound) ? SoundSource{} : sound;
  _backgroundMusicVolume = volume;
  if (!_musicEnabled || isNone(_backgroundSound)) return nullptr;
  SoundPtr playable;
  if (auto* name = std::get_if<std::string>(&_backgroundSound))
    playable = load(*name);
  else
    playable = std::get<SoundPtr>(_backgroundSound);
  if (!playable) return nullptr;
  platform::audio::PlayRequest request;
  request.repeat = platform::audio::kRepeatForever;
  request.volume = volume;
  request.channel = kMusicChannel;
  _backgroundMusicChannel = playable->play(request);
  if (_backgroundMusicChannel)
    _backgroundMusicChannel->setVolume(volume);
  else
    platform::log::debug("Sounds: background music \"{}\" could not start", playable->name());
  return _backgroundMusicChannel;
}

void Sounds::restartMusic(std::optional<double> volume) {
  // The stored sound is moved out and cleared first; otherwise setBackgroundMusic would see the
  // same sound and return without starting it.
  SoundSource taken = std::move(_backgroundSound);
  _backgroundSound = SoundSource{};
  if (isNone(taken)) {
    stopMusic();
    return;
  }
  setBackgroundMusic(taken, volume.value_or(kDefaultMusicVolume));
}

// Turning everything on starts the music at the default volume, whereas setMusicEnabled uses the
// remembered one.
void Sounds::setEnabled(bool on) {
  _soundsEnabled = on;
  _musicEnabled = on;
  if (on) {
    restartMusic(std::nullopt);
  } else {
    clearAllChannels();
    stopMusic();
  }
}

// Switching off also stops a voice and empties its queue; the music plays on.
void Sounds::setSoundEnabled(bool on) {
  _soundsEnabled = on;
  if (!on) clearAllChannels();
}

void Sounds::setMusicEnabled(bool on) {
  _musicEnabled = on;
  if (on)
    restartMusic(_backgroundMusicVolume);
  else
    stopMusic();
}

// The enabled flags stay as they are, so ending a pause does not start music that is switched off.
// Effects and voices cut by the pause do not come back.
void Sounds::pauseSounds(bool paused) {
  if (paused) {
    clearAllChannels();
    stopMusic();
  } else {
    restartMusic(std::nullopt);
  }
}

}  // namespace cobalt::utils
