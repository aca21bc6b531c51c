#pragma once
// Drives one artwork clip and owns the buttons made over its parts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Clip.hpp"
#include "quokka/ui/Button.hpp"
#include "quokka/ui/Callback.hpp"
#include "quokka/ui/UIObject.hpp"

namespace brightleaf::clipcontrollers {

using ButtonPtr = std::shared_ptr<quokka::ui::Button>;

class ClipController {
 public:
  explicit ClipController(platform::display::ClipPtr clip = nullptr);
  virtual ~ClipController();
  ClipController(const ClipController&) = delete;
  ClipController& operator=(const ClipController&) = delete;

  platform::display::ClipPtr clip;

  // Adds every button, in order of creation, to an input container (a scrolling list).
  void setUIParent(quokka::ui::UIObjectContainer* parent);
  ButtonPtr createButton(const platform::display::ClipPtr& buttonClip, quokka::ui::Callback onUp,
                         std::optional<quokka::ui::ButtonFrames> frames = std::nullopt);
  void destroyButton(const platform::display::ClipPtr& buttonClip);
  // Destroys every button made so far; the clip stays (a part that is drawn again).
  void destroyAllButtons();
  // Takes the clip out of its parent.
  void remove();
  virtual void destroy();
  void enableAllButtons();
  void disableAllButtons();
  const std::vector<ButtonPtr>& buttons() const { return _buttons; }

  // The button stored on a clip by createButton, or null.
  static ButtonPtr buttonOf(const platform::display::DisplayObject* buttonClip);

  // A named child as a clip (null when missing or not a clip).
  static platform::display::ClipPtr childClip(const platform::display::Container* parent,
                                              const std::string& path);

 protected:
  std::vector<ButtonPtr> _buttons;
};

}  // namespace brightleaf::clipcontrollers
