#pragma once
// Zazarir Uro: lab items pass across the scene one after another; then all of
// them appear together in shuffled places and the player taps them in the order
// they passed, each flying onto the next numbered slot of the lab shelf. The
// answer phase is the shared one of SequenceGame.
#include <string>
#include <vector>

#include "brightleaf/games/SequenceGame.hpp"
#include "platform/i18n/Messages.hpp"

namespace brightleaf::games {

class Game1 : public SequenceGame {
 public:
  static constexpr const char* INSTRUCTION1 = platform::i18n::trNoop("Remember the order");
  static constexpr const char* INSTRUCTION2 = platform::i18n::trNoop("Tap each item in order");
  static constexpr int POINTS_PER_ITEM = 25;
  static const std::vector<std::string>& itemNames();

  Game1(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void end() override;
  void destroy() override;

  // State, read by tests and the player bot.
  // The items of the present sequence, in sequence order, as they pass.
  const std::vector<Item>& itemsArray() const { return _itemsArray; }
  // The item passing now (-1: none).
  int passingItem() const { return _passing; }
  platform::display::ClipPtr solid() const { return _solid; }

 private:
  void initItems();
  void showItem(int itemID);
  void viewStimulus();
  void itemTapped(Item& item) override;
  void itemPlaced(bool complete) override;
  void wrongItem() override;
  void startNextRound() override;

  platform::display::ClipPtr _scienceLab, _solid;
  std::vector<Item> _itemsArray;
  int _passing = -1;
};

}  // namespace brightleaf::games
