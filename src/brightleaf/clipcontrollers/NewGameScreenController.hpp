#pragma once
// The new-game announcement: a game that an app update added spins in after a
// silent second; ok returns to the home list scrolled to it.
#include <memory>
#include <optional>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/SpinningIconClipController.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf::clipcontrollers {

class NewGameScreenController : public ScreenController {
 public:
  explicit NewGameScreenController(std::optional<data::GameView> gameData);

  static constexpr double QUIET_SECONDS = 1.0;

  data::RuleTable layoutData() const override;
  // The display data is not used: the game came with the constructor.
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "NewGameScreenController"; }
  // Escape goes on as the OK button does.
  bool escapePressed() override { return pressFirstShown({"ok_btn"}); }

  quokka::animation::TweenManager& tweens() { return _tweens; }

 private:
  void reveal();
  void onOk();

  std::optional<data::GameView> _game;
  quokka::animation::TweenManager _tweens;
  std::unique_ptr<SpinningIconClipController> _spinner;
  platform::display::ClipPtr _okBtn;
};

}  // namespace brightleaf::clipcontrollers
