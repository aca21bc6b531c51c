/*
 * Announces a new game: the screen stays invisible for a quiet spell, then appears with a spinning
 * icon and a sound. The OK button comes up only when the spin ends, and it leads home with that
 * game as the target.
 */
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

NewGameScreenController::NewGameScreenController(std::optional<data::GameView> gameData)
    : ScreenController("NewGameScreen"), _game(std::move(gameData)) {}

data::RuleTable NewGameScreenController::layoutData() const {
  return data::LayoutData::newGameScreenLayout();
}

void NewGameScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  // Returns before the spinner is made, so destroy() has to cope with a null one.
  if (!_game) {
    platform::log::warn("new-game announcement without a game: showing home");
    if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
    return;
  }
  platform::display::ClipPtr content = childClip(clip.get(), "content_mc");
  _okBtn = childClip(content.get(), "ok_btn");
  _spinner = std::make_unique<SpinningIconClipController>(content);
  createButton(_okBtn, [this] { onOk(); });
  if (clip) clip->setVisible(false);
  _tweens.delayedCall(QUIET_SECONDS, [this] { reveal(); });
}

// Relies on _game and _spinner, which display() has set before it schedules this call.
void NewGameScreenController::reveal() {
  if (clip) clip->setVisible(true);
  if (_okBtn) _okBtn->setVisible(false);
  _spinner->prepare(*_game);
  _spinner->spin(_tweens, [this] {
    if (_okBtn) _okBtn->setVisible(true);
  });
  SpinningIconClipController::playAwardSound();
}

void NewGameScreenController::onOk() {
  HomeOptions options;
  options.targetGameID = _game->id;
  options.showUnlock = false;
  // Routing destroys this screen; nothing of it is touched afterwards.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN, options);
}

void NewGameScreenController::destroy() {
  // The tweens go first, so a pending reveal() or spin callback cannot run against a spinner and
  // button already torn down.
  _tweens.destroy();
  if (_spinner) _spinner->destroy();
  _okBtn.reset();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
