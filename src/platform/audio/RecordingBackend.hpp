#pragma once
// A backend that plays nothing and keeps a record of every sound started, for
// tests and for the automation driver. It needs no real time: sounds play until
// stopped, or until advance() moves them past their end.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.hpp"

namespace platform::audio {

struct PlayRecord {
  std::string name;          // the sound's name
  std::string channel;       // the channel it was started on
  double startVolume = 1.0;  // the volume it was started with
  double volume = 1.0;       // its volume now
  int repeat = 0;            // extra plays asked for (kRepeatForever when looping)
  double duration = 0;       // length of one play in seconds
  double position = 0;       // seconds played so far (moved only by advance())
  bool stopped = false;      // stopped by the player
  bool ended = false;        // ran to its end

  bool playing() const { return !stopped && !ended; }
};

class RecordingBackend : public Backend {
 public:
  // At most `voices` sounds play at once; a start beyond that is refused (0 = no limit).
  explicit RecordingBackend(std::size_t voices = 0) : _voices(voices) {}

  PlaybackPtr play(const SoundPtr& sound, const PlayRequest& request) override;
  void stopAll() override;

  // Every sound started so far and still kept, oldest first.
  std::vector<PlayRecord> started() const;
  // The sounds started since the last take, oldest first. Afterwards only the
  // sounds still playing are kept (for playing(), stopAll() and the voice count),
  // so a long run that reads its record now and then stays small.
  std::vector<PlayRecord> takeStarted();
  // The sounds still playing.
  std::vector<PlayRecord> playing() const;
  // Starts refused because every voice was busy.
  std::size_t refused() const { return _refused; }
  void clear();
  // Moves every playing sound on by `seconds`; those past their last repeat end.
  void advance(double seconds);

 private:
  std::size_t _voices;
  std::size_t _refused = 0;
  std::vector<std::shared_ptr<PlayRecord>> _records;
  std::size_t _taken = 0;  // records before this index were handed out by takeStarted()
};

}  // namespace platform::audio
