#pragma once
// Vuzeva Dezi: three children stand on the first three of four squares, each
// wearing a number of an arithmetic sequence, and pass a ball down the line.
// When the third holds it, two or three more children slide in wearing
// candidate numbers; the player taps the one that completes the sequence before
// the timer runs out. A right child joins the line and scores; a wrong one, or
// running out of time, costs one of three lives. Three right answers in a row
// move the game up a level.
#include <memory>
#include <utility>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "brightleaf/games/tunnelball/TunnelBallPlayer.hpp"
#include "platform/display/Shape.hpp"

namespace brightleaf::games {

class Game11 : public Game {
 public:
  static constexpr int POINTS_PER_ANSWER = 40;
  static constexpr int ANSWERS_PER_LEVEL = 3;
  static constexpr double CHAR_SQUARE_OFFSET_X = -38;
  static constexpr double CHAR_SQUARE_OFFSET_Y = -24;
  // The children's layer works in half points: its positions and the children's
  // drawings are in units of half a base-canvas point.
  static constexpr double LAYER_SCALE = 0.5;
  // How far apart the children offered stand, one under another (in the layer's units): a child
  // with its platform is about 166 tall, so that they stand apart and each takes only its own taps.
  static constexpr double CHOICE_SPACING = 180;
  static constexpr int MAX_LEVEL = 12;
  static constexpr const char* TICK_LOOP = "KT_ShortFuse_SFX_CounterTicking_LOOP";
  // After a lost life, how long the right child is marked (from the moment the others fade).
  static constexpr double RIGHT_ANSWER_SHOWN = 1.8;

  using Player = tunnelball::TunnelBallPlayer;
  using PlayerPtr = std::shared_ptr<Player>;

  Game11(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);
  ~Game11() override;

  void begin() override;
  void pause() override;
  void end() override;
  void endQuestion() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // A touch going down on a child (what an offered child's button does).
  void onCharacterTap(const PlayerPtr& child);

  // Rules of the present level.
  int getNumberOfChoicesForLevel() const;
  double getTimeLimit() const;
  int getStreakMultiplier() const;

  // The (start value, step) pairs of a level's sequences in playing order, drawn
  // from the random source as a level does.
  static std::vector<std::pair<int, int>> sequencesForLevel(int level);
  // The choice numbers of a sequence (the answer and choiceCount - 1 distractors, shuffled).
  static std::vector<int> choiceValuesFor(int start, int step, int choiceCount);

  // State, read by tests and by the player bot.
  int level() const { return difficulty; }
  int livesRemaining() const { return _livesRemaining; }
  int correctAnswers() const { return _correctAnswers; }
  int longestStreak() const { return _longestStreak; }
  int currentStreak() const { return _currentStreak; }
  int ballIndex() const { return _ballIndex; }
  bool tickSFXPlaying() const { return _tickSFXPlaying; }
  bool choosing() const { return _choosing; }
  // The four terms of the present sequence (the fourth is the answer); empty before begin.
  std::vector<int> currentTerms() const;
  int currentAnswer() const;
  // Sequences still to play at this level.
  std::vector<std::pair<int, int>> sequencesLeft() const;
  const std::vector<PlayerPtr>& sequenceChars() const { return _sequenceChars; }
  const std::vector<PlayerPtr>& choiceChars() const { return _choiceChars; }
  const PlayerPtr& selectedCharacter() const { return _selectedCharacter; }
  const std::vector<platform::display::ClipPtr>& sequenceSquares() const { return _sequenceSquares; }
  const platform::display::ClipPtr& charactersLayer() const { return _charactersLayer; }
  const platform::display::ClipPtr& ball() const { return _ball; }
  // Where a child standing on square i (0 to 3) is placed in the children's layer.
  platform::display::Point standingPlace(int square) const;

 private:
  class Sequence;

  void nextQuestion();
  void passBall(bool delayStart);
  void showChoices();
  void showChoiceCharacter(const PlayerPtr& child, double delay);
  void choiceSelected(const PlayerPtr& child);
  void showResult();
  void showCorrect();
  void showIncorrect();
  void hideIncorrectChoices();
  void markRightChoice();
  void disableChoiceTouch();
  void onQuestionComplete();
  void onTimerUpdate(double remaining);
  void startTickingLoop();
  void stopTickingLoop();
  void levelUp();
  void refillSequences();
  void flyBall(const PlayerPtr& from, const PlayerPtr& to);
  void dropBall(const PlayerPtr& from);
  void removeChild(const PlayerPtr& child);
  static std::vector<Sequence> getSequencesForLevel(int level);

  std::vector<platform::display::ClipPtr> _sequenceSquares;
  std::vector<PlayerPtr> _sequenceChars;
  std::vector<PlayerPtr> _choiceChars;
  platform::display::ClipPtr _charactersLayer;
  platform::display::ClipPtr _ball;
  std::unique_ptr<Sequence> _currentSequence;
  std::vector<Sequence> _sequencesForLevel;
  int _livesRemaining = 3;
  int _ballIndex = 0;
  PlayerPtr _selectedCharacter;
  int _startDifficulty = 0;
  int _correctAnswers = 0;
  int _longestStreak = 0;
  bool _tickSFXPlaying = false;
  bool _choosing = false;  // offered children take touches
  bool _timerCallbackInstalled = false;
};

}  // namespace brightleaf::games
