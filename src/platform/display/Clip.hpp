#pragma once
// A timeline-animated container: frames with labels, per-frame children placed
// by the timeline, frame actions, and play/stop. The timeline advances by
// elapsed time at its own frame rate, whatever the display's frame rate.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace platform::display {

struct FrameLabel {
  std::string name;
  int frame = 1;  // counted from 1
};

struct TimelinePlacement {
  int key = 0;  // identity of the child across frames
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

struct FrameAction {
  enum class Kind { None, Stop, GotoAndPlay, GotoAndStop };
  Kind kind = Kind::None;
  std::string label;  // a label, or a frame number as text
};

struct TimelineFrame {
  std::vector<TimelinePlacement> placements;  // back to front
  FrameAction action;
};

struct TimelineChild {
  std::string name;
  std::function<DisplayObjectPtr()> make;
};

struct Timeline {
  std::string symbol;
  double frameRate = 30;
  std::vector<TimelineFrame> frames;  // at least one
  std::vector<FrameLabel> labels;
  std::unordered_map<int, TimelineChild> children;

  int totalFrames() const { return frames.empty() ? 1 : static_cast<int>(frames.size()); }
  // 0 when no such label.
  int frameOfLabel(const std::string& label) const;
};

class Clip : public Container {
 public:
  Clip();
  explicit Clip(std::shared_ptr<const Timeline> timeline);
  Kind kind() const override { return Kind::Clip; }

  const std::string& symbol() const;
  const std::shared_ptr<const Timeline>& timeline() const { return _timeline; }

  int currentFrame() const { return _frame; }
  int totalFrames() const { return _timeline ? _timeline->totalFrames() : 1; }
  // The label of the current frame or, failing that, the nearest earlier one; empty when none.
  std::string currentLabel() const;
  // The label on exactly the current frame; empty when none.
  std::string currentFrameLabel() const;
  const std::vector<FrameLabel>& currentLabels() const;
  bool hasLabel(const std::string& label) const;
  bool isPlaying() const { return _playing; }
  // How many times any clip was set playing (play, gotoAndPlay) in this process; a change tells the
  // runtime that a timeline may have started outside the frame's timeline pass.
  static std::uint64_t playStarts();

  // Shows a frame (by number from 1, or by label) and stops there. An unknown
  // label or a frame out of range leaves the clip where it is and writes a debug line.
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void play();
  void stop();
  void nextFrame();
  void prevFrame();

  bool advanceTime(double ms) override;

 private:
  bool resolve(const std::string& label, int& frame) const;
  void showFrame(int frame);
  void enterFrame(int frame, bool runActions);

  std::shared_ptr<const Timeline> _timeline;
  int _frame = 1;
  bool _playing = true;
  double _elapsed = 0;
  bool _built = false;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace platform::display
