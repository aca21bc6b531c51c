#pragma once
// Ruzo'z Iza Doroza: twenty things ride in one after another (an apple, a
// kettle, honey, oxygen ...) and the player taps solid, liquid or gas before
// each goes away. Now and then a bully pops up instead: tapping while he is up
// is a strike, letting him go by scores. Fast taps and unbroken runs earn
// extra points; a wrong tap, a tap on the bully or a thing left unanswered is
// a strike, and the third strike or the twentieth item ends the game.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"
#include "quokka/animation/TweenTarget.hpp"

namespace brightleaf::games {

class Game10 : public Game {
 public:
  static constexpr const char* MATTER_SOLID = "Solid";
  static constexpr const char* MATTER_LIQUID = "Liquid";
  static constexpr const char* MATTER_GAS = "Gas";
  static constexpr const char* MATTER_BULLY = "Bully";
  static constexpr double SLIDE_DURATION = 0.3;
  static constexpr int POINTS_PER_ANSWER = 20;
  static constexpr int POINTS_STREAK_MULTIPLIER = 5;
  static constexpr int POINTS_TIME_BONUS = 5;
  static constexpr int ITEMS_PER_GAME = 20;
  // The pause after a wrong tap before the next game step.
  static constexpr double WRONG_TAP_PAUSE = 0.2;
  // Where a thing rests, and where it waits out of sight on either side.
  static constexpr double ITEM_OUT_X = 400;

  enum class Tier { Easy, Medium, Hard };

  // One row of the table of things.
  struct Thing {
    const char* code;
    Tier tier;
    const char* type;
    const char* sound;  // empty: none
  };
  static const std::vector<Thing>& things();

  // One thing or one bully turn.
  struct Item {
    std::string code;  // the thing's symbol; empty for a bully
    std::string type;
    std::string sound;  // empty: none
    double volume = 1;
    platform::display::ClipPtr clip;
    bool resumeAnimation = false;
    bool isBully() const { return type == MATTER_BULLY; }
  };
  using ItemPtr = std::shared_ptr<Item>;

  Game10(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void pause() override;
  void resume() override;
  void end() override;
  void endQuestion() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // The three button actions.
  void solidSelected() { checkSelection(MATTER_SOLID); }
  void liquidSelected() { checkSelection(MATTER_LIQUID); }
  void gasSelected() { checkSelection(MATTER_GAS); }
  void checkSelection(const std::string& type);

  // The seconds an item waits for an answer at a difficulty.
  static double revealTimeFor(int difficulty);
  // The speed bonus of a right answer given after that many milliseconds.
  static int speedBonus(std::int64_t responseMs);
  // The streak bonus of a right answer after a run of that many.
  static int streakBonus(int streak);
  static bool clipHasLabel(const platform::display::ClipPtr& clip, const std::string& label);

  // Draws the next item (exposed for tests of the draw rules).
  ItemPtr getRandomItem();

  // State, read by tests.
  const ItemPtr& currentItem() const { return _currentItem; }
  int strikeCount() const { return _strikeCount; }
  double revealTime() const { return _revealTime; }
  int itemsRemaining() const { return _itemsRemaining; }
  int itemsAnsweredCount() const { return _itemsAnsweredCount; }
  std::int64_t totalResponseTime() const { return _totalResponseTime; }
  std::int64_t fastestResponseTime() const { return _fastestResponseTime; }
  bool showingItem() const { return _showingItem; }
  bool hidingItem() const { return _hidingItem; }
  bool answerable() const { return _answerable; }
  int streak() const { return _currentStreak; }
  const std::vector<ItemPtr>& items() const { return _items; }
  const std::vector<std::string>& invalidItemCodes() const { return _invalidItemCodes; }
  const std::string& consecutiveType() const { return _consecutiveType; }
  int consecutiveCount() const { return _consecutiveCount; }
  platform::display::ClipPtr itemsClip() const { return _itemsClip; }
  platform::display::ClipPtr bully() const { return _bully; }
  // The button clip of a matter type, or null.
  platform::display::ClipPtr buttonClip(const std::string& type) const;

 private:
  void correctSelectionMade(std::int64_t responseMs);
  void incorrectSelectionMade(const std::string& type);
  void noSelectionMade();
  void markRightButton(double seconds);
  void clearRightAnswer();
  void responseIncorrect();
  void addCorrectPoints(int timeBonus);
  void nextGameStep();
  void hideCurrentItem();
  void showNextItem();
  void itemRevealed();
  void itemExpired();
  void setButtonsEnabled(bool enabled);
  void buildItemList();
  void showButtonFrame(const std::string& type, const char* label);
  void playBully(const char* label);
  static std::int64_t nowMs();

  platform::display::ClipPtr _itemsClip;
  platform::display::ClipPtr _bully;
  std::array<platform::display::ClipPtr, 3> _buttons3;  // solid, liquid, gas

  ItemPtr _currentItem;
  int _strikeCount = 0;
  double _revealTime = 3.42;
  int _itemsRemaining = ITEMS_PER_GAME;
  int _itemsAnsweredCount = 0;
  std::int64_t _itemShownTime = 0;
  std::int64_t _totalResponseTime = 0;
  std::int64_t _fastestResponseTime = 2147483647;
  bool _showingItem = false;
  bool _hidingItem = false;
  bool _answerable = false;
  std::string _consecutiveType = MATTER_BULLY;
  int _consecutiveCount = 100;
  bool _bulliesAdded = false;
  std::vector<ItemPtr> _items;
  std::vector<std::string> _invalidItemCodes;  // newest first, at most three
  platform::display::ClipPtr _rightAnswerGlow;
  // The identity of the pending expiry, so a tap can cancel it.
  const char _expiryKey = 0;
};

}  // namespace brightleaf::games
