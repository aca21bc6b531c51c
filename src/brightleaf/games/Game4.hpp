#pragma once
// Zoz Aruza Rore: a reaction game of 30 cards. Cards turn over from a deck onto
// a pile one at a time; a letter wants the letter button, a number the number
// button, each before the card's time runs out, and a bully must be left alone.
// Quick right taps earn time bonuses and a streak raises the points; tapping a
// bully blows up the pile and costs one of three lives.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"

namespace brightleaf::games {

class Game4 : public Game {
 public:
  static constexpr int LETTER_CARD = 1;
  static constexpr int NUMBER_CARD = 2;
  static constexpr int BULLY_CARD = 3;
  static constexpr int POINTS_PER_ANSWER = 15;
  static constexpr int POINTS_STREAK_MULTIPLIER = 5;
  static constexpr int POINTS_TIME_BONUS = 5;
  static constexpr int CARDS_PER_GAME = 30;
  static constexpr int LIVES = 3;
  // The steps of one card, in seconds.
  static constexpr double BEGIN_DELAY = 0.3;
  static constexpr double FLIP_OUT_TIME = 0.15;
  static constexpr double FLIP_IN_TIME = 0.1;
  static constexpr double NEXT_AFTER_CORRECT = 0.05;
  static constexpr double NEXT_AFTER_WRONG = 0.1;
  static constexpr double END_DELAY = 0.35;
  // How long the tick or cross stays on the tapped button, while the next card comes.
  static constexpr double MARK_SHOWN = 0.8;
  // Cards of the pile kept on the display; those under them are hidden by them anyway.
  static constexpr std::size_t VISIBLE_PILE = 3;

  Game4(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void end() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // What a difficulty asks for: seconds a card waits for a tap, and the largest number shown.
  static double revealTimeFor(int difficulty);
  static int largestNumberFor(int difficulty);
  // The 24 letters a card shows: "A" to "Z" without "I" and "O".
  static const std::vector<std::string>& letters();

  // The taps of the two buttons (what their buttons do on release).
  void letterTapped() { buttonTapped(LETTER_CARD); }
  void numberTapped() { buttonTapped(NUMBER_CARD); }

  // State, read by tests and the player bot.
  int currentCardType() const { return _cardType; }
  const std::string& currentValue() const { return _value; }
  int cardsRemaining() const { return _cardsRemaining; }
  int lives() const { return _lives; }
  int currentStreak() const { return _currentStreak; }
  double revealTime() const { return _revealTime; }
  bool awaitingTap() const { return _awaiting; }
  const std::vector<int>& cardBank() const { return _cardBank; }
  const std::vector<platform::display::ClipPtr>& pile() const { return _pile; }
  int cardsCorrect() const { return _cardsCorrectCount; }
  int bulliesAvoided() const { return _bulliesCorrectCount; }
  int cardsTapped() const { return _tappedCount; }
  int bulliesDealt() const { return _bulliesDealt; }
  platform::display::ClipPtr letterButton() const { return _letterBtn; }
  platform::display::ClipPtr numberButton() const { return _numberBtn; }

 private:
  void nextStep();
  void makeCardBank();
  void dealCard();
  void reveal();
  void expire();
  void buttonTapped(int type);
  void scoreCorrect(int timeBonus);
  void penalty();
  void blowUpPile();
  void setButtonsEnabled(bool enabled);
  // The tick ("correct") or cross ("incorrect") on a tapped button, kept for MARK_SHOWN seconds.
  void showMark(const platform::display::ClipPtr& button, const char* label);
  void clearMark();
  void hideFuse();
  std::string takeLetter();
  std::string takeNumber();

  platform::display::ClipPtr _deck, _pileMark, _letterBtn, _numberBtn, _explosion, _fuse, _fuseFill;
  double _revealTime = 3;
  int _largestNumber = 9;
  int _cardsRemaining = CARDS_PER_GAME;
  int _lives = LIVES;
  int _cardType = 0;
  std::string _value;
  bool _awaiting = false;
  bool _bankMade = false;
  std::vector<int> _cardBank;
  std::vector<std::string> _letterBank;
  std::vector<int> _numberBank;
  std::vector<platform::display::ClipPtr> _pile;
  std::vector<platform::display::ClipPtr> _flying;
  double _revealedAt = 0;
  int _cardsCorrectCount = 0;
  int _bulliesCorrectCount = 0;
  int _bulliesDealt = 0;
  int _tappedCount = 0;
  std::int64_t _totalResponseMs = 0;
  std::int64_t _fastestResponseMs = std::numeric_limits<std::int32_t>::max();
  int _expiryKey = 0;  // its address names the pending expiry among the delayed calls
  platform::display::ClipPtr _markedBtn;
  std::string _mark;
  int _markKey = 0;
};

}  // namespace brightleaf::games
