#pragma once
// The parental gate: a question a young child cannot answer and any adult can,
// a multiplication written in words ("What is seven times eight?"), answered on
// a number pad. A new question is drawn each time the gate opens, every answer
// as likely as another and never the same answer twice running. The right
// answer calls `onPass`; a wrong one, or "Back", closes the gate and calls
// `onLeave`, without a hint or the answer. After three wrong answers in a row
// the gate asks nothing for a minute and shows a friendly wait instead, over
// every gate of the run (closing and opening it again does not end the wait).
//
// The gate is an overlay over the screen it guards: a veil that takes every
// touch, and a panel centred on the base canvas.
#include <functional>
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "platform/core/Ticker.hpp"
#include "platform/display/TextField.hpp"
#include "platform/random/Random.hpp"

namespace brightleaf::clipcontrollers::corner {

class ParentalGate : public ClipController {
 public:
  static constexpr int MAX_DIGITS = 3;
  static constexpr int MIN_FACTOR = 3;
  static constexpr int MAX_FACTOR = 9;
  static constexpr int WRONG_BEFORE_WAIT = 3;
  static constexpr double WAIT_SECONDS = 60;

  ParentalGate(std::function<void()> onPass, std::function<void()> onLeave);

  // Shows a fresh question over `screen` (a screen clip in device pixels).
  void open(platform::display::Container& screen, const SizeRecord& size);
  void close();
  // What its Back button does: closes the gate and leaves the guarded step untaken.
  void leave();
  bool isOpen() const { return clip && clip->parent(); }

  // The question's two factors and text (tests and the automation driver read them).
  int first() const { return _a; }
  int second() const { return _b; }
  const std::string& question() const { return _question; }
  const std::string& entered() const { return _entered; }
  // Seconds the gate still waits before it asks again (0: it asks).
  static double waitLeft();

  // A question's factors, MIN_FACTOR to MAX_FACTOR: each possible answer as likely as another,
  // and never `previousAnswer` (so never the same question twice running either).
  static std::pair<int, int> drawQuestion(platform::Random& random, int previousAnswer);

  // A keyboard works as the pad does: digits are typed, Backspace erases, Enter answers.
  // Each returns false while the gate is closed (the key is then not the gate's).
  bool typeDigits(const std::string& text);
  bool eraseKey();
  bool enterKey();

  // The written name of 2..12.
  static std::string numberWord(int n);

 private:
  void build(const SizeRecord& size);
  void buildWait(platform::display::Clip& body, double w);
  void showWaitLeft();
  void stopWaitTick();
  void press(int digit);
  void erase();
  void submit();
  void showEntered();

  std::function<void()> _onPass;
  std::function<void()> _onLeave;
  int _a = 0;
  int _b = 0;
  std::string _question;
  std::string _entered;
  std::shared_ptr<platform::display::TextField> _answerText;
  std::shared_ptr<platform::display::TextField> _waitText;
  platform::display::Container* _screen = nullptr;
  SizeRecord _size;
  platform::Ticker::Id _waitTick = 0;  // while it waits: the count shown, once a second
  double _nextCountMs = 0;
};

}  // namespace brightleaf::clipcontrollers::corner
