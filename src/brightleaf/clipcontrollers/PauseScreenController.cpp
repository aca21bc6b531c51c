/*
 * Turns the pause menu's buttons into calls on the game screen that owns the play, and into routes
 * to other screens. display() builds the buttons and leaves the menu hidden; show() and hide()
 * then toggle it. Resume and instructions go back to the game controller, while restart and quit
 * end the game first and then ask the app for another screen. The sound button works on a local
 * copy of the player's setting and writes each change through to the user data.
 */
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"

namespace brightleaf::clipcontrollers {

using Json = nlohmann::ordered_json;

// The setting is read once here, so display() can pick the right frames for the sound button.
// Later changes are made by soundSelected().
PauseScreenController::PauseScreenController(GameScreenController* gc)
    : ScreenController("PauseScreen"),
      gameController(gc),
      _soundEnabled(data::UserData::instance().getSoundEnabled()) {}

data::RuleTable PauseScreenController::layoutData() const {
  return data::LayoutData::pauseScreenLayout();
}

// The frames are given by label; the third repeats the first, so the button has two looks for each
// setting.
quokka::ui::ButtonFrames PauseScreenController::soundFrames(bool on) {
  if (on) return {"on_up", "on_down", "on_up"};
  return {"off_up", "off_down", "off_up"};
}

void PauseScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  auto menu = childClip(clip.get(), "menu_mc");
  createButton(childClip(menu.get(), "resume_btn"), [this] { resumeSelected(); });
  _soundButton = createButton(
      childClip(menu.get(), "sound_btn"), [this] { soundSelected(); }, soundFrames(_soundEnabled));
  // The press sound hangs on onDown, which comes before the toggle. Switching off is therefore
  // heard on the press and silent on release; switching on is the reverse.
  if (_soundButton) _soundButton->onDown = [this] { soundPressed(); };
  createButton(childClip(menu.get(), "instructions_btn"), [this] { instructionsSelected(); });
  createButton(childClip(menu.get(), "restart_btn"), [this] { restartSelected(); });
  createButton(childClip(menu.get(), "quit_btn"), [this] { quitSelected(); });
  hide();
}

void PauseScreenController::show() {
  if (clip) clip->setVisible(true);
}

void PauseScreenController::hide() {
  if (clip) clip->setVisible(false);
}

// With the controller pointer cleared first, a late button handler finds null and does nothing.
void PauseScreenController::destroy() {
  gameController = nullptr;
  _soundButton.reset();
  ScreenController::destroy();
}

void PauseScreenController::resumeSelected() {
  if (gameController) gameController->resumeGame();
}

void PauseScreenController::soundPressed() {
  if (_soundEnabled) cobalt::utils::Sounds::sharedInstance().play("KT_UI_SFX_Button_Opt2PushDown");
}

// The new setting is stored before the release sound is asked for, and that sound plays just when
// the result is on.
void PauseScreenController::soundSelected() {
  _soundEnabled = !_soundEnabled;
  data::UserData::instance().setSoundEnabled(_soundEnabled);
  if (_soundButton) _soundButton->setFrames(soundFrames(_soundEnabled));
  if (_soundEnabled) {
    cobalt::utils::Sounds::sharedInstance().play("KT_UI_SFX_Button_Opt2Release");
    analytics::Analytics::sharedInstance().logEvent("pause_menu_sound_on");
  } else {
    analytics::Analytics::sharedInstance().logEvent("pause_menu_sound_off");
  }
}

void PauseScreenController::instructionsSelected() {
  if (!gameController) return;
  gameController->showInstructions();
  analytics::Analytics::sharedInstance().logEvent("pause_menu_instructions",
                                                  Json{{"game", gameController->gameData.title}});
}

// The view is copied out of the game controller because the route takes that controller down.
// skipInstructions is set on the copy, so the new round starts without them while the old data
// stays unchanged.
void PauseScreenController::restartSelected() {
  if (!gameController) return;
  gameController->endGame();
  data::GameView view = gameController->gameData;
  view.skipInstructions = true;
  analytics::Analytics::sharedInstance().logEvent("pause_menu_restart_game", Json{{"game", view.title}});
  // The last thing done here: the app destroys this screen with its pending result.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::GAME_SCREEN, view);
}

// The title is read for the log before the route, while the game controller is still there.
void PauseScreenController::quitSelected() {
  if (!gameController) return;
  gameController->endGame();
  analytics::Analytics::sharedInstance().logEvent("pause_menu_quit_game",
                                                  Json{{"game", gameController->gameData.title}});
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
}

}  // namespace brightleaf::clipcontrollers
