#pragma once
// A clip that acts as a button: up, down and disabled frames, the class-wide
// press and release sounds, and giving its input up to a parent (a scrolling
// list) once the finger has moved more than a tenth of an inch.
#include <functional>
#include <optional>
#include <string>

#include "platform/display/Clip.hpp"
#include "quokka/ui/TouchInput.hpp"

namespace quokka::ui {

// One state's frame: a frame label or a frame number (from 1).
struct FrameRef {
  FrameRef(int n) : number(n) {}                    // NOLINT(google-explicit-constructor)
  FrameRef(const char* l) : label(l) {}             // NOLINT(google-explicit-constructor)
  FrameRef(std::string l) : label(std::move(l)) {}  // NOLINT(google-explicit-constructor)
  std::string label;
  int number = 0;
};

struct ButtonFrames {
  std::optional<FrameRef> up;
  std::optional<FrameRef> down;
  std::optional<FrameRef> disabled;
};

class Button : public TouchInput {
 public:
  explicit Button(platform::display::ClipPtr clip, std::optional<ButtonFrames> frames = std::nullopt);

  void setFrames(const ButtonFrames& frames);
  void setEnabled(bool value) override;
  void setPlayDefaultSound(bool value) { _playDefaultSound = value; }
  void cancel() override;

  static void setDownSound(std::string name);
  static void setUpSound(std::string name);
  static const std::string& downSound();
  static const std::string& upSound();
  // Replaces the sound player for the class-wide sounds (tests listen here);
  // empty: the sounds go to Sounds::sharedInstance().
  static std::function<void(const std::string&)>& soundPlayer();

  int upFrame() const { return _frames[0]; }
  int downFrame() const { return _frames[1]; }
  int disabledFrame() const { return _frames[2]; }

  // When false the button never changes its clip's frame by itself.
  bool autoSetStates = true;

 protected:
  void validInputDown(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputUp(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputMove(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputOver(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputOut(double localX, double localY, double stageX, double stageY, std::int32_t id) override;

 private:
  enum State { Up = 0, Down = 1, Disabled = 2 };
  void show(State s);
  void playSound(const std::string& name) const;
  platform::display::Clip* clipAsClip() const;

  int _frames[3] = {1, 1, 1};
  double _downStageX = 0;
  double _downStageY = 0;
  bool _playDefaultSound = true;
};

}  // namespace quokka::ui
