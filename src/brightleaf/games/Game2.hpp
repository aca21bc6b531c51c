#pragma once
// Vevi Dova Rez: two number cards slide in and the player taps the higher
// number; each right pick reveals one school item. When as many items have been
// revealed as the sequence is long, the school bag slides in and the player
// packs the items by tapping them in the order they were revealed (the shared
// answer phase of SequenceGame). A wrong card only costs points.
#include <array>
#include <string>
#include <vector>

#include "brightleaf/games/SequenceGame.hpp"
#include "platform/i18n/Messages.hpp"

namespace brightleaf::games {

class Game2 : public SequenceGame {
 public:
  static constexpr int POINTS_PER_ITEM = 15;
  static constexpr int POINTS_PER_CARD = 5;
  static constexpr const char* INSTRUCTION_TEXT = platform::i18n::trNoop("Which is the highest number?");
  static constexpr const char* INSTRUCTION_TEXT_BAG = platform::i18n::trNoop("Tap each item in order");
  static constexpr std::uint32_t CARD_COLOUR = 0x3FE7B5;
  static constexpr std::uint32_t CARD_PICKED_COLOUR = 0x251A35;
  static constexpr double CARD_Y[2] = {-80, 115};
  // After a wrong card: the higher card, glowing, leaves this much later than the other, and the
  // glow lasts until the next pair comes.
  static constexpr double RIGHT_CARD_LINGER = 0.15;
  static constexpr double WRONG_CARD_TIME = 0.5;
  static const std::vector<std::string>& ALL_ITEMS();

  struct Card {
    platform::display::ClipPtr clip;
    int value = 0;
    double startPos = 0;
    int index = 0;
  };

  Game2(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;

  // The tap on a card (what its button does on release).
  void onCardSelected(int index);
  // A new pair: both cards numbered anew and slid in.
  void resetCards();
  // The range card numbers are drawn from at a difficulty.
  static std::pair<int, int> cardRangeFor(int difficulty);

  // State, read by tests and the player bot.
  const std::array<Card, 2>& cards() const { return _cards; }
  int highestCard() const { return _highestCard; }
  bool cardSelectionLocked() const { return _cardSelectionLocked; }
  // True while a pair is on show and waits for a tap.
  bool cardsWaiting() const { return _cardsIn && !_cardSelectionLocked && !ended(); }
  int selectionCount() const { return _selectionCount; }
  platform::display::ClipPtr prize() const { return _prize; }
  platform::display::ClipPtr schoolBag() const { return _schoolBag; }

 private:
  void initCards();
  void newCards();
  void dealItems();
  void updateCardValues(int index);
  void sequenceCardsIn();
  void sequenceCardsOut(int lingering = -1);
  void answerCorrect(Card& card);
  void answerIncorrect(Card& card);
  void startBagPhase();
  void rightItem(Item& item) override;
  void itemPlaced(bool) override {}
  void wrongItem() override;
  void startNextRound() override;

  platform::display::ClipPtr _prize, _schoolBag;
  std::array<Card, 2> _cards;
  bool _cardsMade = false;
  bool _cardsIn = false;
  std::vector<Item> _prizeArray;
  int _selectionCount = 0;
  int _highestCard = 0;
  bool _cardSelectionLocked = false;
};

}  // namespace brightleaf::games
