#pragma once
// Dedi Zazudeve: a square grid of instruments in which every instrument stands
// once in every row and every column. Each question shows one line with one
// cell marked by a question mark, plus enough other cells to work it out; the
// player taps the instrument that belongs there before the time runs out. A
// wrong answer or a timeout costs a strike, the third ends the game; every
// third right answer makes the next grids harder.
#include <cstdint>
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "platform/i18n/Messages.hpp"

namespace brightleaf::games {

class Game6 : public Game {
 public:
  static constexpr const char* INSTRUCTION1 = platform::i18n::trNoop("Tap the missing instrument");
  static constexpr int POINTS_PER_ANSWER = 30;
  static constexpr int POINTS_STREAK_MULTIPLIER = 10;
  static constexpr int POINTS_TIME_BONUS = 5;
  static constexpr int NUM_INSTRUMENTS = 6;
  static constexpr int MAX_GRID = 5;
  static constexpr double CELL_SIZE = 57;
  static constexpr double BUTTON_SPACING = 5;
  static constexpr int MAX_STRIKES = 3;
  // The instruments' frame labels, for the values 1 to 6.
  static const std::vector<std::string>& instrumentNames();

  struct Cell {
    platform::display::ClipPtr clip;
    int value = 0;  // 1 to 6
    int row = 0, column = 0;
    bool active = false;  // the question cell and the blank clues
  };
  struct Answer {
    platform::display::ClipPtr clip;
    int value = 0;
  };

  Game6(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void end() override;
  void endQuestion() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // The seconds per question and the questions per game at a difficulty.
  static double getTimePerQuestion(int difficulty);
  static int getQuestionsPerGame(int difficulty);

  // The tap on an instrument button (what its button does on release).
  void answerSelected(std::size_t index);

  // State, read by tests, the benchmark and the bot.
  int gridSize() const { return _gridSize; }
  int amountToSolve() const { return _amountToSolve; }
  int numQuestions() const { return _numQuestions; }
  int numQuestionsMax() const { return _numQuestionsMax; }
  int attempt() const { return _attempt; }
  int strikes() const { return _strikes; }
  int totalCorrect() const { return _totalCorrect; }
  int currentStreak() const { return _currentStreak; }
  int correctValue() const { return _correctValue; }
  const Cell* questionCell() const;
  double timePerQuestion() const { return _timePerQuestion; }
  bool locked() const { return _locked; }
  bool firstRun() const { return _firstRun; }
  int decoys() const { return _decoys; }
  const std::vector<Cell>& cells() const { return _cells; }
  const std::vector<Answer>& answers() const { return _answers; }
  // Whether a cell shows its instrument, its question mark, or the glow that marks the
  // right instrument after a miss.
  static bool showsContents(const Cell& cell);
  static bool showsQuestion(const Cell& cell);
  static bool showsRightAnswer(const Cell& cell);

 private:
  void buildGrid();
  void layoutForGrid();
  void revealClues();
  void destroyGrid();
  void fadeOut();
  void nextQuestion(bool levelUp);
  void levelUp();
  void wrongOrTimeout(const Answer* tapped);
  void lockAnswers();
  void playCorrect();
  // After a miss: the right instrument shown in the question cell under its glow.
  void showRightAnswer();
  void setInstructions(const std::string& text);
  void startQuestionClock();

  platform::display::ClipPtr _shelf, _shadow, _border, _grid, _buttons;
  platform::display::DisplayObjectPtr _instructions, _book, _room;
  std::vector<Cell> _cells;
  std::vector<Answer> _answers;
  std::size_t _questionIndex = 0;
  int _gridSize = 3;
  int _amountToSolve = 1;
  int _numQuestions = 0;
  int _numQuestionsMax = 15;
  int _attempt = 0;
  int _strikes = 0;
  int _totalCorrect = 0;
  int _correctValue = 0;
  int _decoys = 0;
  double _timePerQuestion = 24;
  double _questionStartMs = 0;
  bool _locked = true;
  bool _firstRun = true;
};

}  // namespace brightleaf::games
