#include "platform/sdl/audio/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log/Log.hpp"

namespace platform::sdl::audio {

namespace {

using platform::audio::PlaybackPtr;
using platform::audio::PlayRequest;
using platform::audio::SoundPtr;

int mixVolume(double volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

// A sound's samples converted by the mixer, kept in the sound's native slot.
struct Chunk {
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

class MixerBackend;

class MixerPlayback : public platform::audio::Playback {
 public:
  MixerPlayback(std::shared_ptr<MixerBackend> owner, int channel, unsigned generation, double volume)
      : _owner(std::move(owner)),
        _channel(channel),
        _generation(generation),
        _volume(std::clamp(volume, 0.0, 1.0)) {}
  void stop() override;
  void setVolume(double volume) override;
  double volume() const override { return _volume; }
  bool playing() const override;

 private:
  bool current() const;
  std::shared_ptr<MixerBackend> _owner;
  int _channel;
  unsigned _generation;
  double _volume;
};

class MixerBackend : public platform::audio::Backend, public std::enable_shared_from_this<MixerBackend> {
 public:
  MixerBackend(bool ownsSdlAudio) : _ownsSdlAudio(ownsSdlAudio), _generations(kMixChannels, 0) {}
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    if (_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override {
    if (!sound || sound->pcm().samples.empty()) return nullptr;
    Mix_Chunk* chunk = chunkFor(*sound);
    if (!chunk) return nullptr;
    int loops = std::clamp(request.repeat, 0, platform::audio::kRepeatForever);
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0 || channel >= static_cast<int>(_generations.size())) {
      if (channel >= 0) Mix_HaltChannel(channel);
      log::debug("audio: no free mixer channel for \"{}\" ({})", sound->name(), Mix_GetError());
      return nullptr;
    }
    Mix_Volume(channel, mixVolume(request.volume));
    unsigned generation = ++_generations[static_cast<std::size_t>(channel)];
    return std::make_shared<MixerPlayback>(shared_from_this(), channel, generation, request.volume);
  }

  void stopAll() override { Mix_HaltChannel(-1); }

  bool owns(int channel, unsigned generation) const {
    return _generations[static_cast<std::size_t>(channel)] == generation;
  }

 private:
  Mix_Chunk* chunkFor(platform::audio::Sound& sound) {
    auto& slot = sound.nativeData();
    if (slot) return static_cast<Chunk*>(slot.get())->chunk;
    auto wav = platform::audio::encodeWav(sound.pcm());
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      log::error("audio: cannot convert sound \"{}\": {}", sound.name(), Mix_GetError());
      return nullptr;
    }
    auto holder = std::make_shared<Chunk>();
    holder->chunk = chunk;
    slot = holder;
    return chunk;
  }

  bool _ownsSdlAudio;
  std::vector<unsigned> _generations;  // bumped on every start, so stale handles leave a reused channel alone
};

bool MixerPlayback::current() const {
  return _owner->owns(_channel, _generation);
}

void MixerPlayback::stop() {
  if (current()) Mix_HaltChannel(_channel);
}

void MixerPlayback::setVolume(double volume) {
  _volume = std::clamp(volume, 0.0, 1.0);
  if (current()) Mix_Volume(_channel, mixVolume(_volume));
}

bool MixerPlayback::playing() const {
  return current() && Mix_Playing(_channel) != 0;
}

}  // namespace

std::shared_ptr<platform::audio::Backend> createBackend() {
  bool ownsAudio = false;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::warn("audio: cannot initialise SDL audio ({}); sound is off", SDL_GetError());
      return std::make_shared<platform::audio::SilentBackend>();
    }
    ownsAudio = true;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log::warn("audio: no audio device ({}); sound is off", Mix_GetError());
    if (ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_shared<platform::audio::SilentBackend>();
  }
  int channels = Mix_AllocateChannels(kMixChannels);
  log::info("audio: mixer open with {} channels", channels);
  return std::make_shared<MixerBackend>(ownsAudio);
}

void installBackend() {
  platform::audio::setBackend(createBackend());
}

}  // namespace platform::sdl::audio
