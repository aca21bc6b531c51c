/*
 * Simulates playback by keeping one PlayRecord per accepted start, shared between the backend's
 * list and the handle given to the caller. A stop or volume change through the handle shows in
 * later queries, and stopAll() or advance() shows in the handle. Queries return copies, so a
 * snapshot does not change afterwards.
 */
#include "platform/audio/RecordingBackend.hpp"

#include <algorithm>

namespace platform::audio {

namespace {

class RecordedPlayback : public Playback {
 public:
  explicit RecordedPlayback(std::shared_ptr<PlayRecord> record) : _record(std::move(record)) {}
  void stop() override {
    if (_record->playing()) _record->stopped = true;
  }
  void setVolume(double volume) override {
    if (_record->playing()) _record->volume = std::clamp(volume, 0.0, 1.0);
  }
  double volume() const override { return _record->volume; }
  bool playing() const override { return _record->playing(); }

 private:
  std::shared_ptr<PlayRecord> _record;
};

}  // namespace

PlaybackPtr RecordingBackend::play(const SoundPtr& sound, const PlayRequest& request) {
  if (!sound) return nullptr;
  if (_voices > 0) {
    // Voices are counted from the records still playing, so a stopped or ended sound frees its
    // voice at once.
    auto busy = static_cast<std::size_t>(
        std::count_if(_records.begin(), _records.end(), [](const auto& r) { return r->playing(); }));
    if (busy >= _voices) {
      ++_refused;
      return nullptr;
    }
  }
  auto record = std::make_shared<PlayRecord>();
  record->name = sound->name();
  record->channel = request.channel;
  record->startVolume = record->volume = std::clamp(request.volume, 0.0, 1.0);
  record->repeat = std::max(0, request.repeat);
  record->duration = sound->seconds();
  _records.push_back(record);
  return std::make_shared<RecordedPlayback>(std::move(record));
}

void RecordingBackend::stopAll() {
  for (auto& r : _records)
    if (r->playing()) r->stopped = true;
}

std::vector<PlayRecord> RecordingBackend::started() const {
  std::vector<PlayRecord> out;
  out.reserve(_records.size());
  for (const auto& r : _records) out.push_back(*r);
  return out;
}

std::vector<PlayRecord> RecordingBackend::takeStarted() {
  std::vector<PlayRecord> out;
  out.reserve(_records.size() - _taken);
  // Copying comes before the erase, so a sound that has already ended is still reported once. With
  // three records, the first taken earlier and only the second playing, this returns the last two,
  // keeps one and sets _taken to 1.
  for (std::size_t i = _taken; i < _records.size(); ++i) out.push_back(*_records[i]);
  std::erase_if(_records, [](const auto& r) { return !r->playing(); });
  _taken = _records.size();
  return out;
}

std::vector<PlayRecord> RecordingBackend::playing() const {
  std::vector<PlayRecord> out;
  for (const auto& r : _records)
    if (r->playing()) out.push_back(*r);
  return out;
}

void RecordingBackend::clear() {
  _records.clear();
  _taken = 0;
  _refused = 0;
}

void RecordingBackend::advance(double seconds) {
  if (seconds <= 0) return;
  for (auto& r : _records) {
    if (!r->playing()) continue;
    r->position += seconds;
    // A repeat of 1 means two plays: with a duration of 2 the sound ends once position reaches 4.
    if (r->position >= r->duration * (1.0 + r->repeat)) r->ended = true;
  }
}

}  // namespace platform::audio
