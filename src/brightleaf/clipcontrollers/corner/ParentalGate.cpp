#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"

#include <fmt/format.h>

#include "brightleaf/clipcontrollers/corner/Widgets.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers::corner {

using platform::display::Clip;

ParentalGate::ParentalGate(std::function<void()> onPass, std::function<void()> onLeave)
    : ClipController(std::make_shared<Clip>()), _onPass(std::move(onPass)), _onLeave(std::move(onLeave)) {
  clip->setName("gate_mc");
}

std::string ParentalGate::numberWord(int n) {
  static const char* const words[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                      "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  return n >= 0 && n <= 12 ? words[n] : std::to_string(n);
}

void ParentalGate::open(platform::display::Container& screen, const SizeRecord& size) {
  close();
  // Factors from three to nine: no answer a small child knows by heart, none an adult must work at.
  auto& random = platform::Platform::current().random();
  const int a = 3 + random.nextInt(7);
  int b = 3 + random.nextInt(7);
  // Never the same question twice in a row.
  if (a == _a && b == _b) b = b == 9 ? 3 : b + 1;
  _a = a;
  _b = b;
  _question = fmt::format("What is {} times {}?", numberWord(_a), numberWord(_b));
  _entered.clear();
  build(size);
  screen.addChild(clip);
  platform::log::debug("parental gate: opened");
}

void ParentalGate::close() {
  if (!clip) return;
  destroyAllButtons();
  while (clip->numChildren() > 0) clip->removeChildAt(0);
  _answerText.reset();
  remove();
}

void ParentalGate::build(const SizeRecord& size) {
  const double k = size.scale;
  // The veil covers the whole screen and takes every touch, so nothing behind the gate can be reached.
  auto veilClip = std::make_shared<Clip>();
  veilClip->setName("veil_mc");
  auto veil = std::make_shared<platform::display::Shape>();
  veil->editGraphics().beginFill(NAVY, 0.55);
  veil->editGraphics().drawRect(0, 0, size.screenWidth, size.screenHeight);
  veil->editGraphics().endFill();
  veilClip->addChild(veil);
  clip->addChild(veilClip);
  if (ButtonPtr b = createButton(veilClip, [] {})) b->setPlayDefaultSound(false);

  auto body = std::make_shared<Clip>();
  body->setName("panel_mc");
  body->setScaleX(k);
  body->setScaleY(k);
  const double w = 300, h = 540;
  body->setPosition((size.screenWidth - w * k) / 2, (size.screenHeight - h * k) / 2);
  clip->addChild(body);
  auto card = panel(0, 0, w, h, CREAM, 30);
  card->setName("panel");  // what the keys are drawn on
  body->addChild(card);
  body->addChild(label("For grown-ups", 10, 14, w - 20, 24, true));
  auto q = label(_question, 14, 52, w - 28, 20, true);
  q->setName("question_txt");
  body->addChild(q);
  body->addChild(label("Type the answer:", 10, 84, w - 20, 15));

  auto answerBox = panel(80, 110, 140, 50, WHITE, 14);
  body->addChild(answerBox);
  _answerText = label("", 80, 118, 140, 26, true);
  _answerText->setName("answer_txt");
  body->addChild(_answerText);

  // 1 2 3 / 4 5 6 / 7 8 9 / erase 0 OK; keys 76 x 56, far enough apart for a finger.
  const double kw = 76, kh = 56, gap = 18, x0 = (w - 3 * kw - 2 * gap) / 2, y0 = 176;
  for (int i = 0; i < 12; ++i) {
    const double x = x0 + (i % 3) * (kw + gap), y = y0 + (i / 3) * (kh + gap);
    platform::display::ClipPtr key;
    if (i < 9 || i == 10) {
      const int digit = i < 9 ? i + 1 : 0;
      key = pill(fmt::format("key{}_btn", digit), std::to_string(digit), x, y, kw, kh, YELLOW, 26);
      body->addChild(key);
      createButton(key, [this, digit] { press(digit); });
    } else if (i == 9) {
      key = pill("erase_btn", "Erase", x, y, kw, kh, PINK, 16);
      body->addChild(key);
      createButton(key, [this] { erase(); });
    } else {
      key = pill("ok_btn", "OK", x, y, kw, kh, GREEN, 22);
      body->addChild(key);
      createButton(key, [this] { submit(); });
    }
  }
  auto back = pill("back_btn", "Back", (w - 160) / 2, h - 60, 160, 48, BLUE, 18);
  body->addChild(back);
  createButton(back, [this] { leave(); });
}

void ParentalGate::leave() {
  auto onLeave = _onLeave;  // the callback may end the screen that holds the gate
  close();
  if (onLeave) onLeave();
}

bool ParentalGate::typeDigits(const std::string& text) {
  if (!isOpen()) return false;
  for (char c : text)
    if (c >= '0' && c <= '9') press(c - '0');
  return true;
}

bool ParentalGate::eraseKey() {
  if (!isOpen()) return false;
  erase();
  return true;
}

bool ParentalGate::enterKey() {
  if (!isOpen()) return false;
  submit();
  return true;
}

void ParentalGate::press(int digit) {
  if (static_cast<int>(_entered.size()) >= MAX_DIGITS) return;
  if (_entered == "0") _entered.clear();
  _entered += static_cast<char>('0' + digit);
  showEntered();
}

void ParentalGate::erase() {
  if (!_entered.empty()) _entered.pop_back();
  showEntered();
}

void ParentalGate::showEntered() {
  if (_answerText) _answerText->setText(_entered);
}

void ParentalGate::submit() {
  if (_entered.empty()) return;
  const bool right = std::stoi(_entered) == _a * _b;
  platform::log::debug("parental gate: {} answer", right ? "right" : "wrong");
  // The callbacks may destroy the screen that holds the gate; the gate is closed first.
  auto pass = _onPass, leave = _onLeave;
  close();
  if (right) {
    if (pass) pass();
  } else if (leave) {
    leave();
  }
}

}  // namespace brightleaf::clipcontrollers::corner
