#include "platform/sdl/audio/SdlAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/sdl/SdlRuntime.hpp"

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
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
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
    load(a.QuerySpec, "Mix_QuerySpec");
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

// The device's sample format; chunks are converted to it.
struct DeviceSpec {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  bool operator==(const DeviceSpec&) const = default;
};

DeviceSpec querySpec() {
  DeviceSpec d;
  if (mixer()->QuerySpec(&d.frequency, &d.format, &d.channels) == 0) return {};
  return d;
}

bool openDevice() {
  if (mixer()->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
  mixer()->AllocateChannels(kMixChannels);
  return true;
}

// A sound's samples converted by the mixer for a device format, kept in the sound's native slot.
struct Chunk {
  Mix_Chunk* chunk = nullptr;
  DeviceSpec spec;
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
  MixerBackend(bool ownsSdlAudio) : _ownsSdlAudio(ownsSdlAudio), _generations(kMixChannels, 0) {
    _spec = querySpec();
  }
  ~MixerBackend() override {
    if (_open) {
      mixer()->HaltChannel(-1);
      mixer()->CloseAudio();
    }
    if (_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Whether any channel is sounding.
  bool busy() const { return _open && mixer()->Playing(-1) > 0; }

  // Closes the device while nothing plays (its thread would otherwise keep waking); the next
  // sound opens it again. Handles of earlier sounds report them ended.
  void rest() {
    if (!_open) return;
    mixer()->HaltChannel(-1);
    mixer()->CloseAudio();
    _open = false;
    for (unsigned& g : _generations) ++g;
    log::debug("audio: device closed while nothing plays");
  }

  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override {
    if (!sound || sound->pcm().samples.empty()) return nullptr;
    if (!_open) {
      if (!openDevice()) {
        log::warn("audio: cannot open the audio device again ({})", mixer()->error());
        return nullptr;
      }
      _open = true;
      _spec = querySpec();
    }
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
    // A device opened again in another format needs the sound converted again.
    if (slot && static_cast<Chunk*>(slot.get())->spec == _spec) return static_cast<Chunk*>(slot.get())->chunk;
    slot.reset();
    auto wav = platform::audio::encodeWav(sound.pcm());
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = rw ? mixer()->LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      log::error("audio: cannot convert sound \"{}\": {}", sound.name(), mixer()->error());
      return nullptr;
    }
    auto holder = std::make_shared<Chunk>();
    holder->chunk = chunk;
    holder->spec = _spec;
    slot = holder;
    return chunk;
  }

  bool _ownsSdlAudio;
  bool _open = true;
  DeviceSpec _spec;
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

// Installed at launch, opens the device on the first sound, so launching does not wait for it and an
// app that has played nothing keeps no audio thread awake.
class LazyBackend : public platform::audio::Backend {
 public:
  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override {
    return open().play(sound, request);
  }
  void stopAll() override {
    if (_backend) _backend->stopAll();
  }
  platform::audio::Backend& open() {
    if (!_backend) {
      _backend = createBackend();
      _mixer = std::dynamic_pointer_cast<MixerBackend>(_backend);
    }
    return *_backend;
  }
  // Once per frame: after kAudioRestMs in which nothing sounded, the device is closed.
  void watch(double nowMs) {
    if (!_mixer || _mixer->busy()) {
      _quietSinceMs = nowMs;
      return;
    }
    if (nowMs - _quietSinceMs >= kAudioRestMs) _mixer->rest();
  }

 private:
  std::shared_ptr<platform::audio::Backend> _backend;
  std::shared_ptr<MixerBackend> _mixer;
  double _quietSinceMs = 0;
};

}  // namespace

std::shared_ptr<platform::audio::Backend> createBackend() {
  awaitVideo();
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
  const auto opening = SDL_GetPerformanceCounter();
  if (!openDevice()) {
    log::warn("audio: no audio device ({}); sound is off", mix->error());
    if (ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_shared<platform::audio::SilentBackend>();
  }
  log::info("audio: mixer open with {} channels in {:.1f} ms", mix->AllocateChannels(-1),
            static_cast<double>(SDL_GetPerformanceCounter() - opening) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency()));
  return std::make_shared<MixerBackend>(ownsAudio);
}

void installBackend() {
  platform::audio::setBackend(createBackend());
}

std::function<void()> installLazyBackend() {
  auto lazy = std::make_shared<LazyBackend>();
  platform::audio::setBackend(lazy);
  std::weak_ptr<LazyBackend> weak = lazy;
  // Follows the sounds without asking for frames: a resting app still runs one now and then.
  auto& ticker = platform::Platform::current().ticker();
  auto id = std::make_shared<platform::Ticker::Id>(0);
  *id = ticker.addFollower([weak, id, t = &ticker](double nowMs) {
    if (auto b = weak.lock()) {
      b->watch(nowMs);
    } else {
      t->remove(*id);
    }
  });
  return [weak] {
    // Loading the library ahead keeps the first sound quick.
    if (weak.lock()) mixer();
  };
}

}  // namespace platform::sdl::audio
