#pragma once
// Radiridir: arithmetic against walking opponents. The front attacker asks a
// question; tapping the defender showing its answer knocks it out, any other
// defender throws a ball it dodges. An attacker reaching the line, or the third
// wrong answer, ends the game.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "brightleaf/utils/EquationUtils.hpp"

namespace brightleaf::games {

class Game8 : public Game {
 public:
  static constexpr int POINTS_PER_ANSWER = 30;
  static constexpr double ATTACKER_Y_THRESHOLD = 120;
  static constexpr int NUM_ATTACKERS = 2;
  static constexpr int NUM_CORRECT_SPEED_THRESHOLD = 5;
  static constexpr double DEFENDER_Y = 210;  // where our team stands when the play area is tall enough
  static constexpr double GROWTH = 0.001;

  struct Attacker {
    platform::display::ClipPtr clip;
    utils::Equation equation;
    std::vector<int> answers;
    std::string direction = "left";
    bool isWalking = false;
    bool watching = false;  // looking out for the current wrong-answer ball
  };
  struct Defender {
    platform::display::ClipPtr clip;
    platform::display::ClipPtr figure;
    int value = 0;
  };
  using AttackerPtr = std::shared_ptr<Attacker>;

  Game8(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);
  ~Game8() override;

  void begin() override;
  void end() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // State, read by tests and by the player bot.
  int lives() const { return _lives; }
  double speed() const { return _speed; }
  double attackerFrequency() const { return _attackerFrequency; }
  int numCorrect() const { return _numCorrect; }
  int currentStreak() const { return _currentStreak; }
  int streakMultiplier() const { return _streakMultiplier; }
  bool gameOver() const { return _gameOver; }
  bool selectionLocked() const { return _selectionLocked; }
  const std::vector<Defender>& defenders() const { return _defenders; }
  const std::deque<AttackerPtr>& attackers() const { return _attackers; }
  double restingY() const { return _restingY; }
  double defenderY() const { return _defenderY; }
  // The mark on the right answer shown after a wrong one (off the stage once it has faded).
  const platform::display::ClipPtr& rightAnswerMark() const { return _rightMark; }

  // The defender tap (what a defender's button does on release).
  void onDefenderTapped(std::size_t index);
  // One frame tick of movement (the per-frame hook calls it).
  void tick();
  void onTick(double) override { tick(); }

 private:
  void makeAttacker();
  void giveQuestion(Attacker& a);
  void activateFrontAttacker();
  void speedStep();
  void correctThrow(std::size_t defenderIndex);
  void wrongThrow(std::size_t defenderIndex);
  platform::display::ClipPtr makeBall(const Defender& d);
  void removeAttacker(const AttackerPtr& a);
  void showFigureFrame(const Defender& d, const std::string& label);
  void placeSpeech(const Attacker& speaker);
  void fitQuestion(Attacker& a);
  void hideHint();
  void dropRightMark(double fade);

  platform::display::ClipPtr _speedo, _defenderLayer, _attackerLayer, _activeLayer, _ballLayer;
  int _lives = 3;
  double _attackerFrequency = 10;
  double _speed = 1;
  int _speedSteps = 0;
  int _numCorrect = 0;
  int _defenderCount = 2;
  int _streakMultiplier = 1;
  std::vector<Defender> _defenders;
  std::deque<AttackerPtr> _attackers;
  int _posIndex = 0;
  platform::display::ClipPtr _wrongBall;
  bool _gameOver = false;
  bool _selectionLocked = false;
  double _restingY = 0;
  double _defenderY = DEFENDER_Y;
  bool _hintGone = false;
  platform::display::ClipPtr _rightMark;
};

}  // namespace brightleaf::games
