/*
 * Turns pointer events on a clip into up, down and disabled frames, plus a sound on press and on
 * release. The constructor settles which frame stands for which state, from explicit settings,
 * from labels or from frame order; the input handlers then only choose a state and show() jumps to
 * its frame. Sound names and the sound player live in the platform context rather than in a
 * button, so changing one affects the other buttons of that context. A press that wanders too far
 * is downgraded to a weak hold, which lets a scrolling parent claim it.
 */
#include "quokka/ui/Button.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"

namespace quokka::ui {

namespace {
// The local Slot is a different type from the one in upSoundName, although they look alike. State
// is looked up by type, so sharing one struct would make both sounds the same string.
std::string& downSoundName() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::string value;
  };
  return platform::Platform::current().state<Slot>().value;
}
std::string& upSoundName() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::string value;
  };
  return platform::Platform::current().state<Slot>().value;
}
std::string lower(std::string s) {
  // tolower is undefined for negative values, so the character passes through unsigned char first.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

void Button::setDownSound(std::string name) {
  downSoundName() = std::move(name);
}
void Button::setUpSound(std::string name) {
  upSoundName() = std::move(name);
}
const std::string& Button::downSound() {
  return downSoundName();
}
const std::string& Button::upSound() {
  return upSoundName();
}

// Returns a reference so that a caller can assign a player; playSound tests it for empty at the
// moment of playing.
std::function<void(const std::string&)>& Button::soundPlayer() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::function<void(const std::string&)> value;
  };
  return platform::Platform::current().state<Slot>().value;
}

Button::Button(platform::display::ClipPtr clip, std::optional<ButtonFrames> frames) : TouchInput(clip) {
  if (!clip) return;
  // The clip itself is the target of a press or release over any of its parts.
  clip->setMouseChildren(false);
  clip->stop();
  if (frames) {
    setFrames(*frames);
    return;
  }
  // Labels are matched in any letter case. A state without a label stays on frame 1, and when two
  // labels match one state the later one wins.
  bool anyLabel = false;
  for (const auto& l : clip->currentLabels()) {
    const std::string name = lower(l.name);
    if (name == "up") {
      _frames[Up] = l.frame;
      anyLabel = true;
    } else if (name == "down") {
      _frames[Down] = l.frame;
      anyLabel = true;
    } else if (name == "disabled") {
      _frames[Disabled] = l.frame;
      anyLabel = true;
    }
  }
  // Frame order counts only if no label matched: a three-frame clip gets up 1, down 2, disabled 3,
  // while a two-frame clip shows frame 1 when disabled.
  if (!anyLabel) {
    if (clip->totalFrames() > 1) _frames[Down] = 2;
    if (clip->totalFrames() > 2) _frames[Disabled] = 3;
  }
}

// Null when there is no clip or the object is not a Clip; callers then leave the frames alone.
platform::display::Clip* Button::clipAsClip() const {
  return dynamic_cast<platform::display::Clip*>(_clip.get());
}

// Changes only the states that are given and found. The state on display is worked out from the
// old frame numbers before they are overwritten, so the clip can move to that state's new frame at
// the end.
void Button::setFrames(const ButtonFrames& frames) {
  platform::display::Clip* clip = clipAsClip();
  if (!clip) return;
  std::optional<State> shown;
  const int current = clip->currentFrame();
  // Frames may coincide, as in the initial 1, 1, 1; Up is tested first and wins. A clip on some
  // other frame is left where it is.
  if (current == _frames[Up]) {
    shown = Up;
  } else if (current == _frames[Down]) {
    shown = Down;
  } else if (current == _frames[Disabled]) {
    shown = Disabled;
  }
  // A label counts only when the number is 0, the mark of a FrameRef built from text.
  auto labelOf = [](const std::optional<FrameRef>& f) -> const std::string* {
    return f && f->number == 0 && !f->label.empty() ? &f->label : nullptr;
  };
  const std::string* upName = labelOf(frames.up);
  const std::string* downName = labelOf(frames.down);
  const std::string* disabledName = labelOf(frames.disabled);
  for (const auto& l : clip->currentLabels()) {
    const std::string name = lower(l.name);
    if (upName && name == *upName) {
      _frames[Up] = l.frame;
    } else if (downName && name == *downName) {
      _frames[Down] = l.frame;
    } else if (disabledName && name == *disabledName) {
      _frames[Disabled] = l.frame;
    }
  }
  if (frames.up && frames.up->number != 0) _frames[Up] = frames.up->number;
  if (frames.down && frames.down->number != 0) _frames[Down] = frames.down->number;
  if (frames.disabled && frames.disabled->number != 0) _frames[Disabled] = frames.disabled->number;
  if (shown) clip->gotoAndStop(_frames[*shown]);
}

void Button::show(State s) {
  if (!autoSetStates) return;
  if (platform::display::Clip* clip = clipAsClip()) clip->gotoAndStop(_frames[s]);
}

void Button::playSound(const std::string& name) const {
  // An empty name means no sound, so a button is silent until a class-wide name is set.
  if (name.empty() || !_playDefaultSound) return;
  if (auto& player = soundPlayer()) {
    player(name);
  } else {
    cobalt::utils::Sounds::sharedInstance().play(name);
  }
}

void Button::setEnabled(bool value) {
  // Setting the same value again returns early and so does not disturb the frame.
  if (!_clip || value == _enabled) return;
  show(value ? Up : Disabled);
  TouchInput::setEnabled(value);
}

void Button::cancel() {
  // A disabled button keeps its disabled frame when its input is cancelled.
  if (_enabled) show(Up);
  TouchInput::cancel();
}

void Button::validInputDown(double, double, double stageX, double stageY, std::int32_t) {
  show(Down);
  _downStageX = stageX;
  _downStageY = stageY;
  playSound(downSound());
}

void Button::validInputUp(double, double, double, double, std::int32_t) {
  show(Up);
  playSound(upSound());
}

void Button::validInputMove(double, double, double stageX, double stageY, std::int32_t id) {
  // Once the hold is weak there is nothing left to give up, so the distance is no longer measured.
  if (!strongHoldsInput(id)) return;
  const double dpi = platform::Platform::current().device().dpi();
  // Straight-line distance from the press point, in physical inches: at 160 dpi, 12 pixels across
  // and 16 down make 20 pixels, or 0.125 inch, which is past the limit.
  const double inches = std::hypot(stageX - _downStageX, stageY - _downStageY) / dpi;
  // Past a tenth of an inch the press may be a drag: a parent may take it now.
  if (inches > 0.0999) weakHoldInput(id);
}

// Coming back over the button restores the pressed look without repeating the press sound.
void Button::validInputOver(double, double, double, double, std::int32_t) {
  show(Down);
}

void Button::validInputOut(double, double, double, double, std::int32_t) {
  show(Up);
}

}  // namespace quokka::ui
