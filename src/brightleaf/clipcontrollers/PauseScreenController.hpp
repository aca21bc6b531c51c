#pragma once
// The pause menu of the game screen: resume, sound on/off, instructions,
// restart and quit.
#include "brightleaf/clipcontrollers/ScreenController.hpp"

namespace brightleaf::clipcontrollers {

class GameScreenController;

class PauseScreenController : public ScreenController {
 public:
  explicit PauseScreenController(GameScreenController* gameController);

  GameScreenController* gameController = nullptr;

  data::RuleTable layoutData() const override;
  void display(const ScreenData& displayData = {}) override;
  void show();
  void hide();
  void destroy() override;
  std::string controllerName() const override { return "PauseScreenController"; }
  // Escape closes the menu: play resumes.
  bool escapePressed() override { return pressFirstShown({"resume_btn"}); }

  bool soundEnabled() const { return _soundEnabled; }

 private:
  void resumeSelected();
  void soundPressed();
  void soundSelected();
  void instructionsSelected();
  void restartSelected();
  void quitSelected();
  static quokka::ui::ButtonFrames soundFrames(bool on);

  bool _soundEnabled = true;
  ButtonPtr _soundButton;
};

}  // namespace brightleaf::clipcontrollers
