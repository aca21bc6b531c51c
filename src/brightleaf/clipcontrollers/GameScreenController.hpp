#pragma once
// The screen of one play of one game: lays out the HUD and the play area,
// makes the game, and carries the pause, instructions and result overlays.
// Games drive the HUD only through the operations below, reaching the screen
// as their `controller`.
#include <functional>
#include <memory>
#include <optional>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/data/ProfileRecords.hpp"
#include "brightleaf/games/Game.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/animation/TweenTarget.hpp"

namespace brightleaf::clipcontrollers {

class PauseScreenController;
class InstructionsScreenController;
class ResultScreenController;

class GameScreenController : public ScreenController {
 public:
  GameScreenController();
  ~GameScreenController() override;

  // Hears the remaining seconds on every frame of the timer.
  std::function<void(double)> onTimerUpdate;
  data::GameView gameData;
  std::unique_ptr<games::Game> game;

  data::RuleTable layoutData() const override;
  void display(const ScreenData& displayData = {}) override;
  void deactivate() override;
  // Escape in play opens the pause menu (as its button); over an overlay it is that overlay's.
  bool escapePressed() override;
  void destroy() override;
  std::string controllerName() const override { return "GameScreenController"; }

  // Flow, for the overlays and the game base.
  void beginGame();
  void showInstructions();
  void hideInstructions();
  void pauseGame();
  void resumeGame();
  void endGame();
  void gameEnded();

  // HUD operations for games.
  void setScore(double score, bool animated = false);
  void showStrikes();
  void setStrikes(int strikes);
  void setTimeLimit(double seconds);
  void startTimer();
  void stopTimer();
  void pauseTimer();
  void resumeTimer();
  double getTimeRemaining() const;
  void addBonusTime(double seconds);
  void showCountdown();
  void hideCountdown();
  void setCountdown(double count, bool animated = false);
  void setTurns(int turns);
  void turnCompleted();
  // The HUD's message: one line centred in its box; a longer one wraps and the box grows.
  void showMessage(const std::string& message);
  void hideMessage();
  // Puts the message's centre over the centre of `spot` (by default the game layer's centre).
  void placeMessageOver(const platform::display::DisplayObject& spot);

  // Parts of the screen, for games that reach into the HUD and for tests.
  platform::display::ClipPtr hud() const { return _hud; }
  platform::display::ClipPtr gameLayer() const { return _gameLayer; }
  platform::display::ClipPtr messageClip() const { return _message; }
  platform::display::ClipPtr timerFill() const { return _timerFill; }
  platform::display::ClipPtr turnsClip() const { return _turns; }
  std::optional<double> timeLimit() const { return _timeLimit; }
  const quokka::animation::PropertyRecordPtr& scoreRecord() const { return _score; }
  const quokka::animation::PropertyRecordPtr& countdownRecord() const { return _countdown; }
  quokka::animation::TweenManager* tweenManager() { return _tweenManager.get(); }
  PauseScreenController* pauseController() { return _pauseController.get(); }
  InstructionsScreenController* instructionsController() { return _instructionsController.get(); }
  ResultScreenController* resultController() { return _resultScreenController.get(); }
  bool resultShown() const { return _resultShown; }

 private:
  void showResult();
  void timerComplete();
  void runTimer(double remaining);
  void showScore();
  void showCountdownValue();
  void returnHome(const std::string& why);

  std::shared_ptr<PauseScreenController> _pauseController;
  std::shared_ptr<InstructionsScreenController> _instructionsController;
  std::shared_ptr<ResultScreenController> _resultScreenController;
  std::unique_ptr<quokka::animation::TweenManager> _tweenManager;

  platform::display::ClipPtr _hud;
  platform::display::ClipPtr _gameLayer;
  platform::display::ClipPtr _message;
  platform::display::ClipPtr _timer;
  platform::display::ClipPtr _timerFill;
  platform::display::ClipPtr _turns;
  platform::display::ClipPtr _strikes;
  std::shared_ptr<platform::display::TextField> _scoreText;
  std::shared_ptr<platform::display::TextField> _timeText;
  std::shared_ptr<platform::display::TextField> _messageText;
  // The message's text box and its box as drawn, so every message starts from them.
  platform::display::Rect _messageTextBox, _messageBoxRect;
  double _messageTextSize = 0;
  std::vector<std::pair<std::shared_ptr<platform::display::Shape>,
                        std::shared_ptr<const platform::display::Graphics>>>
      _messageBox;

  quokka::animation::PropertyRecordPtr _score;
  quokka::animation::PropertyRecordPtr _countdown;
  std::optional<double> _timeLimit;
  bool _endPending = false;
  int _createdDifficulty = 0;  // the stored difficulty the game was made with
  // Length of the play (from begin to end, without pauses), for the play history.
  double _playStartMs = -1;
  double _pausedAtMs = -1;
  double _pausedMs = 0;
  double _playSeconds = 0;
  bool _resultShown = false;
};

}  // namespace brightleaf::clipcontrollers
