#pragma once
// Vuviro Varu: a square wall of lockers. Some open for a moment to show a
// pattern, then close; the player taps the lockers that were open. A wrong
// locker hides a rat or an old sandwich and costs a strike; the third strike
// ends the game. Patterns grow every second success, and the wall grows when a
// pattern would cover more than half of it.
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "platform/i18n/Messages.hpp"

namespace brightleaf::games {

class Game7 : public Game {
 public:
  static constexpr int POINTS_PER_CELL = 10;
  static constexpr int POINTS_INCREMENT_PER_CELL = 5;
  static constexpr const char* INSTRUCTION1 = platform::i18n::trNoop("Remember the pattern");
  static constexpr const char* INSTRUCTION2 = platform::i18n::trNoop("Tap on the correct lockers");
  // The wall's width and height in game units, and the size the locker is drawn at.
  static constexpr double WALL_SIZE = 320;
  static constexpr double CELL_ART_SIZE = 100;

  struct Cell {
    platform::display::ClipPtr clip;
    int index = 0;
    bool isSelected = false;
  };

  Game7(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void pause() override;
  void resume() override;
  void end() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // The wall's side and the reveal time a difficulty starts with.
  static int getStartGridSize(int difficulty);
  static double getSpeed(int difficulty);

  // The tap on a locker (what its button does on release).
  void cellSelected(int index);

  // State, read by tests.
  int gridSize() const { return _gridSize; }
  int patternCellCount() const { return _patternCellCount; }
  double patternRevealTime() const { return _patternRevealTime; }
  int attempt() const { return _attempt; }
  const std::vector<Cell>& cells() const { return _cells; }
  const std::vector<int>& patternIndexes() const { return _patternIndexes; }
  const std::vector<int>& pattern() const { return _pattern; }
  int numCorrect() const { return _numCorrect; }
  int totalCorrect() const { return _totalCorrect; }
  int completedPatternCount() const { return _completedPatternCount; }
  int mostCellsRememberedCount() const { return _mostCellsRememberedCount; }
  int strikeCount() const { return _strikeCount; }
  bool cellsActive() const { return _cellsActive; }
  bool firstRun() const { return _firstRun; }
  const std::string& incorrectCellType() const { return _incorrectCellType; }
  platform::display::ClipPtr gridContainer() const { return _grid; }

 private:
  void createGrid();
  void destroyGrid();
  void showPattern();
  void showCorrectCells();
  void patternComplete();
  void checkLevelUp();
  void setCellsActive(bool active);
  void setCellsEnabled(bool enabled, bool skipSelected = false);
  void afterWrongTap();
  void closeOpenCells(const std::string& shownLabel);

  platform::display::ClipPtr _grid;
  platform::display::DisplayObjectPtr _speedo, _total;
  int _gridSize = 2;
  int _patternCellCount = 1;
  double _patternRevealTime = 3;
  int _attempt = 0;
  std::vector<Cell> _cells;
  std::vector<int> _patternIndexes;
  std::vector<int> _pattern;  // every index of the present pattern, found or not
  int _numCorrect = 0;
  int _totalCorrect = 0;
  int _completedPatternCount = 0;
  int _mostCellsRememberedCount = 0;
  int _strikeCount = 0;
  bool _cellsActive = false;
  bool _firstRun = true;
  std::string _incorrectCellType = "rat";
  double _lockerVolume = 0.5;
};

}  // namespace brightleaf::games
