#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "brightleaf/clipcontrollers/corner/Widgets.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers::corner {

using platform::display::Clip;
using platform::i18n::tr;
using platform::i18n::trcNoop;
using platform::i18n::trf;
using platform::i18n::trnf;

namespace {

// What every gate of the run shares: the wrong answers in a row and the end of a wait.
struct GateState {
  int wrongInARow = 0;
  double waitUntilMs = 0;
  int lastAnswer = 0;
};

GateState& gateState() {
  return platform::Platform::current().state<GateState>();
}

double nowMs() {
  return platform::Platform::current().clock().millis();
}

}  // namespace

double ParentalGate::waitLeft() {
  return std::max(0.0, (gateState().waitUntilMs - nowMs()) / 1000.0);
}

std::pair<int, int> ParentalGate::drawQuestion(platform::Random& random, int previousAnswer) {
  // The answers first, each once, then one of the ways to make the drawn one: 24 (3 x 8, 4 x 6,
  // and the other way round) is no likelier than 25 (5 x 5).
  std::vector<int> answers;
  for (int a = MIN_FACTOR; a <= MAX_FACTOR; ++a)
    for (int b = MIN_FACTOR; b <= MAX_FACTOR; ++b)
      if (a * b != previousAnswer && std::find(answers.begin(), answers.end(), a * b) == answers.end())
        answers.push_back(a * b);
  const int answer = answers[static_cast<std::size_t>(random.nextInt(static_cast<int>(answers.size())))];
  std::vector<std::pair<int, int>> ways;
  for (int a = MIN_FACTOR; a <= MAX_FACTOR; ++a)
    if (answer % a == 0 && answer / a >= MIN_FACTOR && answer / a <= MAX_FACTOR)
      ways.emplace_back(a, answer / a);
  return ways[static_cast<std::size_t>(random.nextInt(static_cast<int>(ways.size())))];
}

ParentalGate::ParentalGate(std::function<void()> onPass, std::function<void()> onLeave)
    : ClipController(std::make_shared<Clip>()), _onPass(std::move(onPass)), _onLeave(std::move(onLeave)) {
  clip->setName("gate_mc");
}

std::string ParentalGate::numberWord(int n) {
  static const char* const words[] = {
      trcNoop("number", "zero"),  trcNoop("number", "one"),   trcNoop("number", "two"),
      trcNoop("number", "three"), trcNoop("number", "four"),  trcNoop("number", "five"),
      trcNoop("number", "six"),   trcNoop("number", "seven"), trcNoop("number", "eight"),
      trcNoop("number", "nine"),  trcNoop("number", "ten"),   trcNoop("number", "eleven"),
      trcNoop("number", "twelve")};
  return n >= 0 && n <= 12 ? platform::i18n::trc("number", words[n]) : platform::i18n::number(n);
}

void ParentalGate::open(platform::display::Container& screen, const SizeRecord& size) {
  close();
  _screen = &screen;
  _size = size;
  _entered.clear();
  _question.clear();
  _a = _b = 0;
  if (waitLeft() <= 0) {
    // Factors from three to nine: no answer a small child knows by heart, none an adult must work at.
    GateState& state = gateState();
    std::tie(_a, _b) = drawQuestion(platform::Platform::current().random(), state.lastAnswer);
    state.lastAnswer = _a * _b;
    _question = trf("What is {a} times {b}?", fmt::arg("a", numberWord(_a)), fmt::arg("b", numberWord(_b)));
  }
  build(size);
  screen.addChild(clip);
  platform::log::debug("parental gate: opened{}", _question.empty() ? " (waiting)" : "");
}

void ParentalGate::close() {
  if (!clip) return;
  stopWaitTick();
  destroyAllButtons();
  while (clip->numChildren() > 0) clip->removeChildAt(0);
  _answerText.reset();
  _waitText.reset();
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
  body->addChild(label(tr("For grown-ups"), 10, 14, w - 20, 24, true));
  auto back = pill("back_btn", tr("Back"), (w - 160) / 2, h - 60, 160, 48, BLUE, 18);
  body->addChild(back);
  createButton(back, [this] { leave(); });
  if (_question.empty()) {
    buildWait(*body, w);
    return;
  }
  auto q = label(_question, 14, 52, w - 28, 20, true);
  double answerY = 84;
  if (q->text() != _question) {
    // Too long for one line even at its smallest (a longer language): it wraps, never cut, and
    // the prompt under it moves down as far as it needs.
    q->setMultiline(true);
    q->setWordWrap(true);
    q->setText(_question);
    q->setHeight(q->textHeight() + 2 * platform::display::TextField::kGutter);
    answerY = std::max(answerY, q->y() + q->height());
  }
  q->setName("question_txt");
  body->addChild(q);
  body->addChild(label(tr("Type the answer:"), 10, answerY, w - 20, 15));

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
      key = pill("erase_btn", tr("Erase"), x, y, kw, kh, PINK, 16);
      body->addChild(key);
      createButton(key, [this] { erase(); });
    } else {
      key = pill("ok_btn", tr("OK"), x, y, kw, kh, GREEN, 22);
      body->addChild(key);
      createButton(key, [this] { submit(); });
    }
  }
}

// After three wrong answers: no question, no keys, only a kind word and the time left.
void ParentalGate::buildWait(Clip& body, double w) {
  auto note = label(tr("Time for a little break!"), 14, 190, w - 28, 20, true);
  note->setName("wait_title_txt");
  body.addChild(note);
  _waitText = label("", 24, 240, w - 48, 16);
  _waitText->setName("wait_txt");
  _waitText->setMultiline(true);
  _waitText->setWordWrap(true);
  _waitText->setHeight(80);
  body.addChild(_waitText);
  auto& ticker = platform::Platform::current().ticker();
  _waitTick = ticker.add([this](double now) {
    if (now >= _nextCountMs) showWaitLeft();
  });
  ticker.setDue(_waitTick, [this] { return _nextCountMs; });
  showWaitLeft();
}

void ParentalGate::stopWaitTick() {
  if (_waitTick) platform::Platform::current().ticker().remove(_waitTick);
  _waitTick = 0;
}

void ParentalGate::showWaitLeft() {
  const double left = waitLeft();
  if (left <= 0) {
    // The wait is over while the gate is up: it asks at once.
    if (_screen) open(*_screen, _size);
    return;
  }
  const int seconds = static_cast<int>(std::ceil(left));
  if (_waitText)
    _waitText->setText(trnf("A grown-up can try again in {count} second.",
                            "A grown-up can try again in {count} seconds.", seconds,
                            fmt::arg("count", seconds)));
  // The next change of the count, on the second.
  _nextCountMs = gateState().waitUntilMs - (seconds - 1) * 1000.0;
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
  if (_question.empty() || static_cast<int>(_entered.size()) >= MAX_DIGITS) return;  // waiting: no answers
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
  if (_entered.empty() || _question.empty()) return;
  const bool right = std::stoi(_entered) == _a * _b;
  platform::log::debug("parental gate: {} answer", right ? "right" : "wrong");
  GateState& state = gateState();
  state.wrongInARow = right ? 0 : state.wrongInARow + 1;
  if (state.wrongInARow >= WRONG_BEFORE_WAIT) {
    state.wrongInARow = 0;
    state.waitUntilMs = nowMs() + WAIT_SECONDS * 1000;
    platform::log::info("parental gate: {} wrong answers in a row; waiting {} s", WRONG_BEFORE_WAIT,
                        WAIT_SECONDS);
  }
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
