/*
 * Plays sounds by passing addresses and ids to an object the page's script provides. The loader
 * makes each sound with an address and no samples; the backend reads that address at play time and
 * wraps the id the page returns in a handle, through which stop, volume and state calls go back to
 * the page.
 */
#include "platform/web/WebAudio.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>

#include "platform/audio/Audio.hpp"

namespace platform::web {
namespace {

EM_JS(int, audioPlay, (const char* url, int repeat, double volume),
      { return Module['brightleafAudio'].play(UTF8ToString(url), repeat, volume); });
EM_JS(void, audioStop, (int id), { Module['brightleafAudio'].stop(id); });
EM_JS(void, audioVolume, (int id, double volume), { Module['brightleafAudio'].volume(id, volume); });
EM_JS(int, audioPlaying, (int id), { return Module['brightleafAudio'].playing(id) ? 1 : 0; });
EM_JS(void, audioStopAll, (), { Module['brightleafAudio'].stopAll(); });

// Holds just the page's id, so dropping the handle does not stop the sound.
class WebPlayback final : public audio::Playback {
 public:
  WebPlayback(int id, double volume) : _id(id), _volume(std::clamp(volume, 0.0, 1.0)) {}
  void stop() override { audioStop(_id); }
  void setVolume(double volume) override {
    // Clamped before it is stored and sent, so 1.4 reaches the page as 1.0 and volume() agrees.
    _volume = std::clamp(volume, 0.0, 1.0);
    audioVolume(_id, _volume);
  }
  double volume() const override { return _volume; }
  bool playing() const override { return audioPlaying(_id) != 0; }

 private:
  int _id;
  double _volume;
};

class WebAudioBackend final : public audio::Backend {
 public:
  audio::PlaybackPtr play(const audio::SoundPtr& sound, const audio::PlayRequest& request) override {
    // The page's sounds carry the address they are fetched from in the backend's slot.
    const auto url = sound ? std::static_pointer_cast<std::string>(sound->nativeData()) : nullptr;
    // The cast is unchecked: the slot must hold a std::string, as the loader below stores.
    if (!url) return nullptr;
    const int repeat = request.repeat >= audio::kRepeatForever ? -1 : request.repeat;
    return std::make_shared<WebPlayback>(audioPlay(url->c_str(), repeat, request.volume), request.volume);
  }
  void stopAll() override { audioStopAll(); }
};

}  // namespace

void installWebAudio() {
  audio::setBackend(std::make_shared<WebAudioBackend>());
  audio::setSoundFileLoader([](const std::string& name, const std::string& path) -> audio::SoundPtr {
    auto sound = std::make_shared<audio::Sound>(name, audio::PcmData{});
    sound->nativeData() = std::make_shared<std::string>(soundUrlFor(path));
    return sound;
  });
}

}  // namespace platform::web
