#pragma once
// Davevi Riz Arodiv: follow the leader. A leader hops from shape to shape on a
// grid and the player taps the same shapes in the same order. The leader stays
// a number of steps ahead (the step counter); seven right taps in a row put it
// one step further ahead and raise the points per tap. A wrong tap costs
// points and a strike, shows the next steps as numbered hints for two seconds,
// and lets the player catch up one step. The third strike ends the game.
#include <deque>
#include <functional>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "platform/i18n/Messages.hpp"

namespace brightleaf::games {

class Game3 : public Game {
 public:
  static constexpr int POINTS_PER_ANSWER = 30;
  static constexpr int POINTS_MULTIPLIER_INCREMENT = 10;
  static constexpr const char* INSTRUCTION = platform::i18n::trNoop("Tap to follow the pattern");
  static constexpr int SELECTION_THRESHOLD = 7;
  static constexpr int HINT_COUNT = 3;
  static constexpr double JUMP_SPEED = 450;
  static constexpr int MAX_STRIKES = 3;
  // The grid's top-left corner and its size in game units.
  static constexpr double GRID_LEFT = -150;
  static constexpr double GRID_TOP = -130;
  static constexpr double GRID_SIZE = 300;
  static constexpr double PLAYER_X = 118, LEADER_X = 45, CHARACTER_Y = 210;

  struct Shape {
    platform::display::ClipPtr clip;
    int index = 0;
  };

  Game3(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void end() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // The tap on a shape (what its button does on release).
  void shapeSelected(int index);
  // Each frame while the game runs: the lower character is drawn in front.
  void onTick(double seconds) override;

  // The grid a difficulty plays on.
  static int rowsFor(int) { return 3; }
  static int columnsFor(int difficulty) { return difficulty >= 8 ? 4 : 3; }
  static int shapeCountFor(int difficulty) { return difficulty >= 8 ? 10 : 7; }

  // State, read by tests and by the player bot.
  const std::vector<Shape>& shapes() const { return _shapes; }
  const std::deque<int>& pathIndexes() const { return _pathIndexes; }
  int leaderIndex() const { return _leaderIndex; }
  int playerIndex() const { return _playerIndex; }
  int selectionCount() const { return _selectionCount; }
  int multiplier() const { return _multiplier; }
  bool incrementPath() const { return _incrementPath; }
  bool skipUpdateLeader() const { return _skipUpdateLeader; }
  int strikes() const { return _strikes; }
  int totalCorrectJumps() const { return _totalCorrectJumps; }
  bool firstTurn() const { return _firstTurn; }
  bool gameOver() const { return _gameOver; }
  bool selectionLocked() const { return _selectionLocked; }
  platform::display::ClipPtr player() const { return _player; }
  platform::display::ClipPtr leader() const { return _leader; }
  // Called with the candidates whenever the leader picks its next shape (tests watch the rule).
  std::function<void(const std::vector<int>& candidates)> onLeaderChoice;

 private:
  void buildGrid();
  void leaderMove();
  void leaderLanded();
  void handToPlayer();
  void updateCounter();
  void showBubble();
  void jump(const platform::display::ClipPtr& character, int shapeIndex, bool isLeader,
            std::function<void()> onArrive);
  void playerLanded(bool catchUp);
  void wrongTap(int index);
  void afterWrongTap(int index);
  void lose();
  void faceEachOther();
  void enableShapes();
  void showShape(int index, const char* label);
  void setShapeEnabled(int index, bool enabled);
  void setHint(int index, int place);
  void playLanding();
  Shape* shape(int index);

  platform::display::ClipPtr _shapeLayer, _steps, _player, _leader, _playerAnim, _leaderAnim, _bubble;
  platform::display::DisplayObjectPtr _instruction, _stepsText;
  std::vector<Shape> _shapes;
  std::deque<int> _pathIndexes;
  int _leaderIndex = -1;
  int _playerIndex = -1;
  int _selectionCount = 0;
  int _multiplier = 1;
  bool _incrementPath = false;
  bool _skipUpdateLeader = false;
  int _strikes = 0;
  int _totalCorrectJumps = 0;
  bool _firstTurn = true;
  bool _gameOver = false;
  bool _selectionLocked = true;
  int _bubbleShow = 0;  // counts bubble showings, so an older showing's hide leaves a newer one alone
};

}  // namespace brightleaf::games
