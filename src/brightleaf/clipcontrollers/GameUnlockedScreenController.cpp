/*
 * Steps through the newly unlocked games, one announcement at a time. announceGame() resets the
 * scene and starts the spin; the end of the spin leads to the starburst's fade, and the end of the
 * fade brings the buttons back. Next advances the index and runs the same chain again, while home
 * leaves with the current game's id. The chain runs on one tween manager whose callbacks capture
 * this screen, so destroy() ends the tweens before it lets go of the clips.
 */
#include "brightleaf/clipcontrollers/GameUnlockedScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

using quokka::animation::TweenVars;

GameUnlockedScreenController::GameUnlockedScreenController(std::vector<data::GameView> unlockedGames)
    : ScreenController("GameUnlockedScreen"), _games(std::move(unlockedGames)) {}

data::RuleTable GameUnlockedScreenController::layoutData() const {
  return data::LayoutData::gameUnlockScreenLayout();
}

void GameUnlockedScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  if (_games.empty()) {
    // Nothing to announce: the player goes on to the home list rather than an empty screen.
    platform::log::warn("unlock announcement without games: showing home");
    if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
    return;
  }
  platform::display::ClipPtr content = childClip(clip.get(), "content_mc");
  _confetti = childClip(clip.get(), "confetti_mc");
  // The confetti falls behind the card and the buttons, and catches no taps.
  if (_confetti) _confetti->setMouseEnabled(false);
  _homeBtn = childClip(content.get(), "home_btn");
  _nextBtn = childClip(content.get(), "next_btn");
  _starburst = childClip(content.get(), "starburst_mc");
  _spinner = std::make_unique<SpinningIconClipController>(content);
  createButton(_homeBtn, [this] { onHome(); });
  createButton(_nextBtn, [this] { onNext(); });
  if (_homeBtn) _homeBtn->setVisible(false);
  if (_nextBtn) _nextBtn->setVisible(false);
  _index = 0;
  announceGame();
}

// Runs again for later games, so it first undoes what the previous round left: visible buttons,
// played confetti, a lit starburst. It needs a valid _index and the spinner that display() makes.
void GameUnlockedScreenController::announceGame() {
  if (_homeBtn) _homeBtn->setVisible(false);
  if (_nextBtn) _nextBtn->setVisible(false);
  if (_confetti) _confetti->gotoAndPlay(2);
  const data::GameView& game = _games[_index];
  platform::log::debug("announcing unlocked game {} ({} of {})", game.id, _index + 1, _games.size());
  _spinner->prepare(game);
  if (_starburst) {
    // A fade still under way would go on raising the alpha after the reset to 0.
    _tweens.killTweensOf(_starburst);
    _starburst->setAlpha(0);
    _starburst->stop();
  }
  _spinner->spin(_tweens, [this] { onSpinComplete(); });
  SpinningIconClipController::playAwardSound();
}

void GameUnlockedScreenController::onSpinComplete() {
  // The chain has to go on without the starburst, or the buttons would stay hidden.
  if (!_starburst) {
    onBurstComplete();
    return;
  }
  _starburst->play();
  _tweens.tweenTo(_starburst, BURST_SECONDS,
                  TweenVars{}.to("alpha", 1).withOnComplete([this] { onBurstComplete(); }));
}

void GameUnlockedScreenController::onBurstComplete() {
  if (_homeBtn) _homeBtn->setVisible(true);
  // With three games, next shows at index 0 and 1; at index 2 home alone is left.
  if (_nextBtn) _nextBtn->setVisible(_index + 1 < _games.size());
}

void GameUnlockedScreenController::onNext() {
  if (_index + 1 >= _games.size()) return;
  ++_index;
  announceGame();
}

void GameUnlockedScreenController::onHome() {
  HomeOptions options;
  options.targetGameID = _games[_index].id;
  options.showUnlock = true;
  // Routing destroys this screen; nothing of it is touched afterwards.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN, options);
}

void GameUnlockedScreenController::destroy() {
  _tweens.destroy();
  // Null when display() had no games and returned early.
  if (_spinner) _spinner->destroy();
  _homeBtn.reset();
  _nextBtn.reset();
  _starburst.reset();
  _confetti.reset();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
