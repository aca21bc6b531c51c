/*
 * Moves a container through the frames of a timeline: elapsed time or a goto call picks a frame,
 * the child list is adjusted to it, and the frame's action may stop the clip or send it elsewhere.
 * Stepping and stopping on a frame only show it, while playing into a frame also runs its action.
 * The timeline is shared and constant; the current frame, the playing flag and the leftover time
 * belong to each clip. Frame numbers count from 1, so every access to the frame list subtracts 1.
 */
#include "platform/display/Clip.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "platform/log/Log.hpp"

namespace platform::display {

namespace {
const std::vector<FrameLabel> kNoLabels;
const std::string kNoSymbol;
std::atomic<std::uint64_t> g_playStarts{0};
}  // namespace

// When a name occurs twice, the first in the list wins.
int Timeline::frameOfLabel(const std::string& label) const {
  for (const FrameLabel& l : labels) {
    if (l.name == label) return l.frame;
  }
  return 0;
}

Clip::Clip() = default;

Clip::Clip(std::shared_ptr<const Timeline> timeline) : _timeline(std::move(timeline)) {
  // Builds the first frame's children without running its action. Only a stop is honoured below; a
  // jump on frame 1 takes effect when the playhead enters that frame again.
  showFrame(1);
  // A clip of one frame has nothing to play; one with a stop on frame 1 stops at once.
  if (_timeline && !_timeline->frames.empty() &&
      _timeline->frames[0].action.kind == FrameAction::Kind::Stop) {
    _playing = false;
  }
}

const std::string& Clip::symbol() const {
  return _timeline ? _timeline->symbol : kNoSymbol;
}

// Labels need not be sorted: with labels on 1, 10 and 5, frame 7 gives the one on 5. If several
// sit on the same frame, the last in the list is taken.
std::string Clip::currentLabel() const {
  std::string best;
  int bestFrame = 0;
  for (const FrameLabel& l : currentLabels()) {
    if (l.frame <= _frame && l.frame >= bestFrame) {
      best = l.name;
      bestFrame = l.frame;
    }
  }
  return best;
}

std::string Clip::currentFrameLabel() const {
  for (const FrameLabel& l : currentLabels()) {
    if (l.frame == _frame) return l.name;
  }
  return {};
}

const std::vector<FrameLabel>& Clip::currentLabels() const {
  return _timeline ? _timeline->labels : kNoLabels;
}

bool Clip::hasLabel(const std::string& label) const {
  return _timeline && _timeline->frameOfLabel(label) > 0;
}

// Labels go before numbers, so a label named "3" wins over frame 3. On failure the output is left
// untouched, and callers must not use it.
bool Clip::resolve(const std::string& label, int& frame) const {
  if (_timeline) {
    if (int f = _timeline->frameOfLabel(label); f > 0) {
      frame = f;
      return true;
    }
  }
  // A frame number given as text.
  int n = 0;
  const char* b = label.data();
  const char* e = b + label.size();
  // The whole text has to be a number: "12" passes, "12a" does not. A number too large for an int
  // leaves n at 0 and fails the range test.
  if (!label.empty() && std::from_chars(b, e, n).ptr == e && n >= 1 && n <= totalFrames()) {
    frame = n;
    return true;
  }
  log::debug("clip '{}' ({}): no frame label '{}'", name(), symbol(), label);
  return false;
}

void Clip::gotoAndStop(int frame) {
  if (frame < 1 || frame > totalFrames()) {
    log::debug("clip '{}' ({}): frame {} out of range 1..{}", name(), symbol(), frame, totalFrames());
    return;
  }
  _playing = false;
  _elapsed = 0;
  showFrame(frame);
}

void Clip::gotoAndStop(const std::string& label) {
  int f;
  if (resolve(label, f)) gotoAndStop(f);
}

std::uint64_t Clip::playStarts() {
  return g_playStarts.load(std::memory_order_relaxed);
}

void Clip::gotoAndPlay(int frame) {
  if (frame < 1 || frame > totalFrames()) {
    log::debug("clip '{}' ({}): frame {} out of range 1..{}", name(), symbol(), frame, totalFrames());
    return;
  }
  g_playStarts.fetch_add(1, std::memory_order_relaxed);
  // Set before the frame is entered, because that frame's own stop action must be able to clear it
  // again.
  _playing = true;
  _elapsed = 0;
  enterFrame(frame, true);
}

void Clip::gotoAndPlay(const std::string& label) {
  int f;
  if (resolve(label, f)) gotoAndPlay(f);
}

void Clip::play() {
  if (!_playing) {
    _elapsed = 0;
    // Counted only on the change from stopped to playing, whereas gotoAndPlay counts every
    // accepted call.
    g_playStarts.fetch_add(1, std::memory_order_relaxed);
  }
  _playing = true;
}

void Clip::stop() {
  _playing = false;
}

void Clip::nextFrame() {
  _playing = false;
  if (_frame < totalFrames()) showFrame(_frame + 1);
}

void Clip::prevFrame() {
  _playing = false;
  if (_frame > 1) showFrame(_frame - 1);
}

void Clip::enterFrame(int frame, bool runActions) {
  // Frame actions may jump again; a bounded chain keeps a bad timeline from looping forever.
  for (int hops = 0; hops < 16; ++hops) {
    showFrame(frame);
    if (!runActions || !_timeline || _timeline->frames.empty()) return;
    const FrameAction& act = _timeline->frames[static_cast<std::size_t>(_frame - 1)].action;
    switch (act.kind) {
      case FrameAction::Kind::None:
        return;
      case FrameAction::Kind::Stop:
        _playing = false;
        return;
      case FrameAction::Kind::GotoAndStop: {
        int f;
        _playing = false;
        // Shows the target without running the action found there.
        if (resolve(act.label, f)) showFrame(f);
        return;
      }
      case FrameAction::Kind::GotoAndPlay: {
        int f;
        // A jump to the frame already shown ends the chain and leaves the clip playing; any other
        // target is entered in the next round, with its own action.
        if (!resolve(act.label, f) || f == _frame) return;
        frame = f;
        break;
      }
    }
  }
}

void Clip::showFrame(int frame) {
  // The frame number starts at 1 before anything is placed, so the built flag is what lets the
  // first call for frame 1 through.
  if (_built && frame == _frame) return;
  _frame = frame;
  _built = true;
  markChanged();
  if (!_timeline || _timeline->frames.empty()) return;
  const TimelineFrame& tf = _timeline->frames[static_cast<std::size_t>(frame - 1)];

  // Timeline children not on the new frame leave; code-added children always stay.
  std::vector<DisplayObjectPtr> leaving;
  for (const auto& c : _children) {
    // Key 0 marks a child added by code. Leaving children are collected first because removal
    // changes the list being walked.
    if (c->timelineKey() == 0) continue;
    const bool stays = std::any_of(tf.placements.begin(), tf.placements.end(),
                                   [&](const TimelinePlacement& p) { return p.key == c->timelineKey(); });
    if (!stays) leaving.push_back(c);
  }
  for (const auto& c : leaving) removeChild(c);

  // Place the frame's children in order: existing ones keep their identity.
  int insertAt = 0;
  // New children go in right after the last one placed; existing ones stay where they are. With A,
  // a code-added X and B in the list and placements A, C, B, the new C lands at index 1, giving A,
  // C, X, B.
  for (const TimelinePlacement& p : tf.placements) {
    DisplayObjectPtr obj;
    int at = -1;
    for (std::size_t i = 0; i < _children.size(); ++i) {
      if (_children[i]->timelineKey() == p.key) {
        obj = _children[i];
        at = static_cast<int>(i);
        break;
      }
    }
    if (!obj) {
      auto def = _timeline->children.find(p.key);
      if (def == _timeline->children.end() || !def->second.make) continue;
      obj = def->second.make();
      if (!obj) continue;
      obj->setName(def->second.name);
      obj->setTimelineKey(p.key);
      obj->applyTimelineTransform(p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha);
      addChildAt(obj, insertAt);
      at = insertAt;
    } else {
      obj->applyTimelineTransform(p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha);
    }
    insertAt = at + 1;
  }
}

bool Clip::advanceTime(double ms) {
  if (_playing && _timeline && totalFrames() > 1 && ms > 0) {
    // At 25 frames a second a frame lasts 40 ms, so 100 ms makes two steps and keeps 20 ms for the
    // next call.
    const double frameMs = 1000.0 / (_timeline->frameRate > 0 ? _timeline->frameRate : 30);
    _elapsed += ms;
    int steps = 0;
    // The small tolerance keeps rounding in the summed times from delaying a frame by a whole
    // call. A stop action met on the way ends the loop.
    while (_elapsed + 1e-6 >= frameMs && _playing) {
      _elapsed -= frameMs;
      const int next = _frame >= totalFrames() ? 1 : _frame + 1;
      enterFrame(next, true);
      // A long stall skips at most one loop of the timeline.
      if (++steps >= totalFrames()) {
        _elapsed = 0;
        break;
      }
    }
    if (!_playing) _elapsed = 0;
  }
  // Children advance after this clip's own frame change, so those just placed get the time as well
  // and those removed do not.
  const bool kidsPlaying = Container::advanceTime(ms);
  return kidsPlaying || (_playing && _timeline && totalFrames() > 1);
}

}  // namespace platform::display
