#pragma once
// Press, release, move, over and out of one input over one display object,
// with touch ownership: the object follows at most one input at a time, and
// a press that a parent already holds strongly is ignored.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "quokka/ui/Callback.hpp"
#include "quokka/ui/UIObject.hpp"

namespace quokka::ui {

class TouchInput : public UIObject {
 public:
  explicit TouchInput(platform::display::DisplayObjectPtr clip);
  ~TouchInput() override;

  bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);

  void cancel() override;
  void destroy() override;

  const platform::display::DisplayObjectPtr& clip() const { return _clip; }

  Callback onDown;
  Callback onUp;
  Callback onMove;
  Callback onOver;
  Callback onOut;

 protected:
  // Hooks for derived classes: local coordinates in the clip's space, stage ones in root pixels.
  virtual void validInputDown(double, double, double, double, std::int32_t) {}
  virtual void validInputUp(double, double, double, double, std::int32_t) {}
  virtual void validInputMove(double, double, double, double, std::int32_t) {}
  virtual void validInputOver(double, double, double, double, std::int32_t) {}
  virtual void validInputOut(double, double, double, double, std::int32_t) {}

  // Runs a callback; the handler may destroy this object.
  static void call(const Callback& handler);

  platform::display::DisplayObjectPtr _clip;
  bool _enabled = false;

 private:
  void inputDown(platform::display::Event& e);
  void inputUp(platform::display::Event& e, bool overClip);
  void inputMove(platform::display::Event& e);
  void inputOver(platform::display::Event& e);
  void inputOut(platform::display::Event& e);
  void startListening();
  void stopListening();
  void listenForPresses(bool on);

  std::vector<platform::display::ListenerId> _pressListeners;
  std::vector<platform::display::ListenerId> _clipListeners;
  std::vector<platform::display::ListenerId> _stageListeners;
  std::weak_ptr<platform::display::DisplayObject> _stage;
};

}  // namespace quokka::ui
