#pragma once
// The overlay over a finished game: the play's score, the best score or a
// new-best stamp and the stat lines; then, on a second page, the score turned
// into brain points and the progress towards the next game to unlock, leading
// to the unlock announcement or to replay and exit.
#include <memory>
#include <optional>
#include <vector>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/data/GameResultData.hpp"
#include "brightleaf/data/StatRecord.hpp"
#include "platform/display/Graphics.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/animation/TweenTarget.hpp"

namespace brightleaf::clipcontrollers {

class GameScreenController;

class ResultScreenController : public ScreenController {
 public:
  static constexpr double POINTS_PER_SECOND = 500;
  static constexpr double BRAIN_POINTS_PER_SECOND = 10;

  ResultScreenController(GameScreenController* gameController, const std::string& title);
  ~ResultScreenController() override;

  GameScreenController* gameController = nullptr;

  data::RuleTable layoutData() const override;
  void display(const ScreenData& displayData = {}) override;
  void show(const std::vector<data::StatRecord>& stats, const data::GameResultData& results);
  void hide();
  void destroy() override;
  std::string controllerName() const override { return "ResultScreenController"; }
  // Escape leaves as the exit button does once it shows; before that it goes on as "continue" does.
  bool escapePressed() override { return pressFirstShown({"exit_btn", "continue_btn"}); }

  void continueSelected();
  void replaySelected();
  void exitSelected();

  const std::vector<data::GameView>& unlockProgressGames() const { return _unlockProgressGames; }
  quokka::animation::TweenManager* tweenManager() { return _tweenManager.get(); }
  // The text of a stat value as the result screen shows it.
  static std::string statValueText(const std::variant<double, std::string>& value);

 private:
  void celebrate(bool newBest, bool challenge);
  void fitSummaryCard();
  std::shared_ptr<const platform::display::Graphics> _cardDrawn, _cardShadowDrawn;
  void stampIn(const platform::display::DisplayObjectPtr& object, double delay = 0,
               quokka::ui::Callback onComplete = {});
  void countUpdate();
  void countComplete();
  void unlockCheck();
  double progressOf(const data::GameView& game, int xp, bool capAtOne) const;
  platform::display::DisplayObjectPtr child(const std::string& path) const;
  void setShown(const std::string& path, bool on);

  std::unique_ptr<quokka::animation::TweenManager> _tweenManager;
  int _gameScore = 0;
  int _totalScore = 0;
  int _gameXPEarned = 0;
  int _totalXP = 0;
  std::vector<data::GameView> _unlockProgressGames;
  quokka::animation::PropertyRecordPtr _counter;
  // The storage's later answers about saves (the browser's), which show or hide the save note.
  platform::display::ListenerId _saveState = 0;
};

}  // namespace brightleaf::clipcontrollers
