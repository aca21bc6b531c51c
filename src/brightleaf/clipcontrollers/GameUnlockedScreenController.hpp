#pragma once
// The unlock announcement: each game that brain points have just unlocked
// spins in with its title, a burst and confetti, one after another; home
// returns to the home list scrolled to the game shown, with its unlock.
#include <memory>
#include <vector>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/SpinningIconClipController.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf::clipcontrollers {

class GameUnlockedScreenController : public ScreenController {
 public:
  explicit GameUnlockedScreenController(std::vector<data::GameView> unlockedGames);

  static constexpr double BURST_SECONDS = 1.0;

  data::RuleTable layoutData() const override;
  // The display data is not used: the games came with the constructor.
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "GameUnlockedScreenController"; }
  // Escape goes home as the home button does, once it shows.
  bool escapePressed() override { return pressFirstShown({"home_btn"}); }

  std::size_t index() const { return _index; }
  const data::GameView* gameData() const { return _index < _games.size() ? &_games[_index] : nullptr; }
  quokka::animation::TweenManager& tweens() { return _tweens; }

 private:
  void announceGame();
  void onSpinComplete();
  void onBurstComplete();
  void onNext();
  void onHome();

  std::vector<data::GameView> _games;
  std::size_t _index = 0;
  quokka::animation::TweenManager _tweens;
  std::unique_ptr<SpinningIconClipController> _spinner;
  platform::display::ClipPtr _homeBtn;
  platform::display::ClipPtr _nextBtn;
  platform::display::ClipPtr _starburst;
  platform::display::ClipPtr _confetti;
};

}  // namespace brightleaf::clipcontrollers
