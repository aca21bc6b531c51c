#pragma once
// The parental gate: a question a young child cannot answer and any adult can,
// a multiplication written in words ("What is seven times eight?"), answered on
// a number pad. A new question is drawn each time the gate opens. The right
// answer calls `onPass`; a wrong one, or "Back", closes the gate and calls
// `onLeave`, without a hint or the answer.
//
// The gate is an overlay over the screen it guards: a veil that takes every
// touch, and a panel centred on the base canvas.
#include <functional>
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "platform/display/TextField.hpp"

namespace brightleaf::clipcontrollers::corner {

class ParentalGate : public ClipController {
 public:
  static constexpr int MAX_DIGITS = 3;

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

  // A keyboard works as the pad does: digits are typed, Backspace erases, Enter answers.
  // Each returns false while the gate is closed (the key is then not the gate's).
  bool typeDigits(const std::string& text);
  bool eraseKey();
  bool enterKey();

  // The written name of 2..12.
  static std::string numberWord(int n);

 private:
  void build(const SizeRecord& size);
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
};

}  // namespace brightleaf::clipcontrollers::corner
