#include "platform/sdl/audio/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/log/Log.hpp"

namespace platform::sdl::audio {

namespace {

// The mixer library is loaded when sound is first needed, not at launch: it and
// the codec libraries it pulls in would otherwise be linked before the first frame.
struct MixerApi {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  const char* error() const { return SDL_GetError(); }  // the mixer reports through SDL's error
};

const MixerApi* mixer() {
  static const MixerApi* api = []() -> const MixerApi* {
    static MixerApi a;
    void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
    if (!lib) {
      log::warn("audio: cannot load the mixer library ({}); sound is off", SDL_GetError());
      return nullptr;
    }
    bool ok = true;
    auto load = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name));
      ok = ok && fn != nullptr;
    };
    load(a.OpenAudio, "Mix_OpenAudio");
    load(a.CloseAudio, "Mix_CloseAudio");
    load(a.AllocateChannels, "Mix_AllocateChannels");
    load(a.LoadWAV_RW, "Mix_LoadWAV_RW");
    load(a.FreeChunk, "Mix_FreeChunk");
    load(a.PlayChannelTimed, "Mix_PlayChannelTimed");
    load(a.HaltChannel, "Mix_HaltChannel");
    load(a.Volume, "Mix_Volume");
    load(a.Playing, "Mix_Playing");
    if (!ok) {
      log::warn("audio: the mixer library lacks a function ({}); sound is off", SDL_GetError());
      return nullptr;
    }
    // The library stays loaded to the end: chunks and channels outlive any one backend.
    return &a;
  }();
  return api;
}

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
    if (chunk) mixer()->FreeChunk(chunk);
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
    mixer()->HaltChannel(-1);
    mixer()->CloseAudio();
    if (_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override {
    if (!sound || sound->pcm().samples.empty()) return nullptr;
    Mix_Chunk* chunk = chunkFor(*sound);
    if (!chunk) return nullptr;
    int loops = std::clamp(request.repeat, 0, platform::audio::kRepeatForever);
    int channel = mixer()->PlayChannelTimed(-1, chunk, loops, -1);
    if (channel < 0 || channel >= static_cast<int>(_generations.size())) {
      if (channel >= 0) mixer()->HaltChannel(channel);
      log::debug("audio: no free mixer channel for \"{}\" ({})", sound->name(), mixer()->error());
      return nullptr;
    }
    mixer()->Volume(channel, mixVolume(request.volume));
    unsigned generation = ++_generations[static_cast<std::size_t>(channel)];
    return std::make_shared<MixerPlayback>(shared_from_this(), channel, generation, request.volume);
  }

  void stopAll() override { mixer()->HaltChannel(-1); }

  bool owns(int channel, unsigned generation) const {
    return _generations[static_cast<std::size_t>(channel)] == generation;
  }

 private:
  Mix_Chunk* chunkFor(platform::audio::Sound& sound) {
    auto& slot = sound.nativeData();
    if (slot) return static_cast<Chunk*>(slot.get())->chunk;
    auto wav = platform::audio::encodeWav(sound.pcm());
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = rw ? mixer()->LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      log::error("audio: cannot convert sound \"{}\": {}", sound.name(), mixer()->error());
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
  if (current()) mixer()->HaltChannel(_channel);
}

void MixerPlayback::setVolume(double volume) {
  _volume = std::clamp(volume, 0.0, 1.0);
  if (current()) mixer()->Volume(_channel, mixVolume(_volume));
}

bool MixerPlayback::playing() const {
  return current() && mixer()->Playing(_channel) != 0;
}

// Installed at launch, opens the device on the first sound or when asked to
// (after the first frame), so launching waits for neither.
class LazyBackend : public platform::audio::Backend {
 public:
  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override {
    return open().play(sound, request);
  }
  void stopAll() override {
    if (_backend) _backend->stopAll();
  }
  platform::audio::Backend& open() {
    if (!_backend) _backend = createBackend();
    return *_backend;
  }

 private:
  std::shared_ptr<platform::audio::Backend> _backend;
};

}  // namespace

std::shared_ptr<platform::audio::Backend> createBackend() {
  const MixerApi* mix = mixer();
  if (!mix) return std::make_shared<platform::audio::SilentBackend>();
  bool ownsAudio = false;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::warn("audio: cannot initialise SDL audio ({}); sound is off", SDL_GetError());
      return std::make_shared<platform::audio::SilentBackend>();
    }
    ownsAudio = true;
  }
  if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log::warn("audio: no audio device ({}); sound is off", mix->error());
    if (ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_shared<platform::audio::SilentBackend>();
  }
  int channels = mix->AllocateChannels(kMixChannels);
  log::info("audio: mixer open with {} channels", channels);
  return std::make_shared<MixerBackend>(ownsAudio);
}

void installBackend() {
  platform::audio::setBackend(createBackend());
}

std::function<void()> installLazyBackend() {
  auto lazy = std::make_shared<LazyBackend>();
  platform::audio::setBackend(lazy);
  std::weak_ptr<LazyBackend> weak = lazy;
  return [weak] {
    if (auto b = weak.lock()) b->open();
  };
}

}  // namespace platform::sdl::audio
