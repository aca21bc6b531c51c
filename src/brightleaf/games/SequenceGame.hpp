#pragma once
// The answer phase shared by the two sequence games (Zazarir Uro and Vevi Dova
// Rez): the items of a sequence are laid out in shuffled places and the player
// taps them in the order they were shown, each flying onto the next numbered
// slot of a shelf (or bag). A finished sequence leads to the next one, every
// second finished sequence is one item longer; a wrong tap costs points and a
// strike and makes the next sequence one shorter. The third strike ends the game.
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "platform/display/TextField.hpp"

namespace brightleaf::games {

class SequenceGame : public Game {
 public:
  static constexpr int MIN_ITEMS = 2;
  static constexpr int MAX_ITEMS = 9;
  static constexpr int MAX_STRIKES = 3;
  // Layout of the shelf: slots 85 apart, the holder's resting place, and the scales used.
  static constexpr double SLOT_SPACING = 85;
  static constexpr double SLOT_Y = 35;
  static constexpr double SLOT_HOLDER_X = -121;
  static constexpr double SLOT_SCALE = 0.48;
  static constexpr double LAID_OUT_SCALE = 0.26;
  static constexpr double PLACED_SCALE = 0.28;
  static constexpr double PLACE_TIME = 0.15;

  struct Item {
    platform::display::ClipPtr clip;
    std::string name;
    bool hasBeenPressed = false;
  };

  // Seconds each item stays in view, by difficulty; 13 plays as 10 to 12.
  static double getSpeed(int difficulty);
  // The first sequence's length: 2 below difficulty 7, 3 from 7 on.
  static int firstLengthFor(int difficulty);

  // The tap on a laid-out item (what its button does on release); index into stimulus().
  void onItemSelect(std::size_t index);

  // State, read by tests and the player bots.
  int numItemsInSequence() const { return _numItemsInSequence; }
  // The names of the present sequence, in the order they were shown.
  std::vector<std::string> sequence() const;
  const std::vector<Item>& stimulus() const { return _stimulus; }
  int placedCount() const { return _placed; }
  int slotCount() const { return _slotCount; }
  int attempt() const { return _attempt; }
  int strikes() const { return _strikes; }
  bool gameOver() const { return _gameOver; }
  bool isLocked() const { return _isLocked; }
  // True while items are laid out and taps are taken.
  bool answering() const { return _answering && !_isLocked && !_gameOver && !ended(); }
  int totalSequencesCorrect() const { return _totalSequencesCorrect; }
  int mostItemsCorrect() const { return _mostItemsCorrect; }
  int totalItemsCorrect() const { return _totalItemsCorrect; }
  platform::display::ClipPtr slotContainer() const { return _slotContainer; }
  platform::display::ClipPtr itemContainer() const { return _container; }
  // Seconds each item of a sequence stays in view.
  double speed() const { return _speed; }
  platform::display::TextFieldPtr status() const { return _status; }

  // Both stat lines: sequences done and the longest one.
  std::vector<data::StatRecord> getStats() override;

 protected:
  struct Setup {
    const char* sceneSymbol;  // the scene, with a text field "status" for the instructions
    const char* statHonour;   // the `honour` of the first stat line
    int pointsPerItem;        // won for a right tap and lost for a wrong one
    bool itemSounds;          // the laid-out items' buttons play the default button sounds
  };
  SequenceGame(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty,
               const Setup& setup);

  // An item drawn from `symbol`, showing the frame of its name.
  Item makeItem(const char* symbol, const std::string& name);
  // The answer phase begins: `items` laid out, the status text shown, the slots made anew and
  // taps taken.
  void showAnswers(const std::vector<Item>& items, const std::string& statusText);

  // Numbered slots "pos1" … for the present length, in the slot holder.
  void initEmptySlots();
  // Lays out `items` (the sequence's items, in sequence order) in shuffled places in the
  // item holder, each with its button.
  void loadItemsForStimulus(const std::vector<Item>& items);
  // Starts taking taps.
  void openAnswers();
  // Takes the laid-out items and the placed ones off the display.
  void clearItems();
  void clearSlots();
  void clampLength();
  void checkLevelUp();

  // What a game adds to a tap: before it is judged, after a right one (the placing has
  // started), after a placed one (`complete`: the sequence is done), and after a wrong one.
  virtual void itemTapped(Item&) {}
  virtual void rightItem(Item&) {}
  virtual void itemPlaced(bool complete) = 0;
  virtual void wrongItem() = 0;
  virtual void startNextRound() = 0;

  // A child of the scene; a missing one is reported and replaced by an empty clip.
  platform::display::ClipPtr part(const platform::display::ClipPtr& parent, const char* path);
  void setLocked(bool locked) { _isLocked = locked; }

  std::vector<std::string> _selectionArray;
  int _numItemsInSequence = MIN_ITEMS;
  bool _gameOver = false;
  platform::display::ClipPtr _container, _slotContainer;
  platform::display::TextFieldPtr _status;

 private:
  void answerCorrect(std::size_t index);
  void answerWrong(std::size_t index);

  const char* _statHonour;
  int _pointsPerItem;
  bool _itemSounds;
  double _speed = 2.5;
  std::vector<Item> _stimulus;
  std::vector<platform::display::ClipPtr> _placedClips;
  int _placed = 0;
  int _slotCount = 0;
  int _attempt = 0;
  int _strikes = 0;
  bool _isLocked = true;
  bool _answering = false;
  int _totalSequencesCorrect = 0;
  int _mostItemsCorrect = 0;
  int _totalItemsCorrect = 0;

 protected:
  void resetTotals() {
    _totalSequencesCorrect = 0;
    _mostItemsCorrect = 0;
    _totalItemsCorrect = 0;
  }
};

}  // namespace brightleaf::games
