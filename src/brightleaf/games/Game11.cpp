/*
 * Plays a number-sequence game in which three children wear the first terms of an arithmetic
 * sequence and pass a ball along their line, and the player taps the child wearing the fourth. One
 * question is a chain of delayed calls and tweens: nextQuestion sets the line, passBall throws
 * twice, showChoices starts the timer, and a tap leads through one more throw to showResult. The
 * result, or a time-out, ends in onQuestionComplete, which starts the next question or ends the
 * game. The _choosing flag is true only while an answer can be taken, so a tap and a time-out
 * cannot both settle one question. The sequence rules at the top work without the scene.
 */
#include "brightleaf/games/Game11.hpp"

#include <algorithm>
#include <string>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/ArrayUtils.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::Point;
using quokka::animation::Ease;
using quokka::utils::MathUtils;

namespace {

// Callers count on both bounds being possible results: the switch on r(0, 2) in GetChoiceValues
// has a branch for 2.
int r(int a, int b) {
  return MathUtils::randomInt(a, b);
}

// One of a list, uniformly.
int oneOf(std::initializer_list<int> items) {
  // An initializer_list has no index operator, hence the copy. The list must hold at least one
  // number.
  std::vector<int> v(items);
  return v[MathUtils::randomIndex(v.size())];
}

// Runs the child's animation on from the label, while show below holds it still on that frame.
// Both do nothing for an empty pointer.
void play(const Game11::PlayerPtr& child, const char* label) {
  if (child && child->clip()) child->clip()->gotoAndPlay(label);
}

void show(const Game11::PlayerPtr& child, const char* label) {
  if (child && child->clip()) child->clip()->gotoAndStop(label);
}

// Where the ball sits in a child's hands, in the child's own units.
constexpr double kHandsX = 38, kHandsY = -140;

}  // namespace

const data::GameDescriptor& game11Descriptor() {
  using data::ChallengeData;
  // Built once, on the first call, and shared from then on. The challenge ids here must stay equal
  // to those that getStats reports.
  static const data::GameDescriptor d{
      .number = 11,
      .id = "game11",
      .title = "Vuzeva Dezi",
      .instructions = trNoop(
          "The children\u2019s numbers go up or down in equal steps.\n\nTap the child with the number that "
          "comes next before the time runs out!"),
      .forGrownUps = trNoop(
          "Number patterns: the child finds the number that comes next in a sequence that goes up or down in "
          "equal steps."),
      .tablePlace = 8,
      .unlocked = false,
      .unlockXP = 1050,
      .challenges =
          {
              {"tunnelball30Correct", ChallengeData::TYPE_STAT_MINIMUM, trNoop("30 correct in Vuzeva Dezi"),
               30},
              {"tunnelball15Streak", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("15 correct in a row in Vuzeva Dezi "), 15},
          },
      .statLabels = {trNoop("Correct answers"), trNoop("Longest streak")},
      .sceneSymbol = "Game11Clip",
      .instructionsSymbol = "Game11InstructionsClip",
      .sounds = {},
      .scenePrompts = {Game::PROMPT_CLIP},
      .make = data::makeGame<Game11>,
  };
  return d;
}

// One arithmetic sequence of four terms; the fourth is the one to guess.
class Game11::Sequence {
 public:
  static constexpr int BLANK_POSITION = 3;
  static constexpr int LENGTH = 4;

  // The step must not be zero, because GetChoiceValues divides by it. Start 5 and step 5 give 5,
  // 10, 15, 20, so the answer is 20.
  Sequence(int startValue, int stepValue) : start(startValue), step(stepValue) {
    for (int i = 0; i < LENGTH; ++i) values.push_back(start + step * i);
  }

  int answer() const { return values[BLANK_POSITION]; }
  bool isTerm(int v) const { return std::find(values.begin(), values.end(), v) != values.end(); }

  // The answer and choiceCount - 1 distractors, shuffled. Distractors stay below 999
  // and are never a term; two of them may be equal.
  std::vector<int> GetChoiceValues(int choiceCount) const {
    std::vector<int> choices{answer()};
    // For start 40 and step 5 this gives 8, and high becomes 16, so the default branch below draws
    // multiples of 5 from 40 to 80. Of these 40, 45, 50 and 55 are terms and get turned down.
    const int low = start / step;  // cut towards zero
    const int high = low + 8;
    // Every kind of candidate below can be accepted for the steps the levels use; the
    // bound only guards against a sequence no level makes.
    for (int tries = 0; static_cast<int>(choices.size()) < choiceCount && tries < 10000; ++tries) {
      int candidate = 0;
      switch (r(0, 2)) {
        case 2:
          // Carries the pattern on too far: after 0, 2, 4 with the answer 6, it offers 8, 10 or
          // 12.
          candidate = answer() + step * r(1, 3);
          break;
        case 1: {
          const int sign = r(0, 1) == 0 ? -1 : 1;
          // A near miss within one step of the answer. For 0, 2, 4, 6 it can give 5, 7 or 8; a
          // draw of 4 or 6 is a term and is rejected below.
          candidate = answer() + sign * r(0, step);
          break;
        }
        default:
          candidate = r(low, high) * step;
          break;
      }
      // A rejected candidate uses up one try and adds nothing, so the loop simply draws again. The
      // limit applies to distractors, not to the answer, which is already in the list.
      if (candidate < 999 && !isTerm(candidate)) choices.push_back(candidate);
    }
    // Fills what is still lacking by counting down from the answer and stepping over terms. It
    // must end, since only four values can be skipped.
    for (int v = answer() - 1; static_cast<int>(choices.size()) < choiceCount; --v) {
      if (!isTerm(v)) choices.push_back(v);
    }
    // The answer went in first, so without the shuffle the right child would stand in the same
    // place in each question.
    quokka::utils::ArrayUtils::randomiseArray(choices);
    return choices;
  }

  int start = 0;
  int step = 1;
  int blankPosition = BLANK_POSITION;
  std::vector<int> values;
};

// Builds a pool of candidates for the level, then draws up to ANSWERS_PER_LEVEL of them without
// putting any back. Negative levels count as 0, and levels above 10 share the default pool.
std::vector<Game11::Sequence> Game11::getSequencesForLevel(int level) {
  std::vector<Sequence> c;
  auto add = [&c](int start, int step) { c.emplace_back(start, step); };
  // Each candidate draws its start first, then its step, as it is written.
  auto addDrawn = [&c](int start, auto step) { c.emplace_back(start, step()); };
  switch (std::max(level, 0)) {
    case 0:
      // The comma operator runs these calls from left to right, so in the levels below the random
      // draws also happen in a fixed order.
      add(0, 2), add(2, 2), add(4, 2), add(0, 5);
      break;
    case 1:
      // The first start is 6, 8 or 10 and the second 12 or 14, so these sequences stay on even
      // numbers.
      add(6 + 2 * r(0, 2), 2), add(12 + 2 * r(0, 1), 2), add(5, 5);
      break;
    case 2:
      add(10 + 5 * r(0, 2), 5), add(25 + 5 * r(0, 2), 5), add(10 * r(0, 2), 10), add(30 + 10 * r(0, 2), 10);
      break;
    case 3:
      add(40 + 5 * r(0, 8), 5), add(10 * r(0, 6), 10);
      addDrawn(r(0, 19), [] { return oneOf({2, 5, 10}); });
      break;
    case 4:
      addDrawn(r(20, 49), [] { return oneOf({2, 5, 10}); });
      add(100 * r(0, 6), 100), add(20 * r(0, 7), 20);
      break;
    case 5:
      addDrawn(r(50, 69), [] { return oneOf({2, 5, 10}); });
      add(100 + 20 * r(0, 17), 20);
      addDrawn(100 + 10 * r(0, 35), [] { return oneOf({30, 40, 50}); });
      break;
    case 6:
      addDrawn(100 + 10 * r(0, 31), [] { return oneOf({30, 40, 50, 60, 70, 80, 90}); });
      addDrawn(420 + 10 * r(0, 30), [] { return oneOf({30, 40, 50, 60, 70, 80, 90}); });
      // The added 1 to 9 keeps the start off a multiple of ten: 10 * 23 + 7 with step 5 gives 237,
      // 242, 247, 252.
      addDrawn(10 * r(10, 50) + r(1, 9), [] { return oneOf({2, 5, 10}); });
      break;
    case 7:
      addDrawn(100 + 10 * r(0, 62), [] { return oneOf({30, 40, 50, 60, 70, 80, 90}); });
      addDrawn(10 * r(10, 50) + r(1, 9), [] { return oneOf({2, 5, 10}); });
      addDrawn(10 * r(30, 70) + r(1, 9), [] { return oneOf({20, 30, 40, 50}); });
      break;
    case 8:
      addDrawn(100 + 10 * r(0, 62), [] { return oneOf({60, 70, 80, 90}); });
      addDrawn(10 * r(10, 96) + r(1, 9), [] { return oneOf({2, 9}); });
      // Starts run from -100 to -10, so a sequence can pass zero, as in -20, -10, 0, 10.
      add(-10 * r(1, 10), 10);
      break;
    case 9:
      addDrawn(-10 * r(1, 10), [] { return oneOf({2, 5}); });
      // Starts run from -200 to -105, and three steps of 5 reach at most -90, so these terms stay
      // below zero.
      add(-5 * r(21, 40), 5);
      addDrawn(r(-100, -5), [] { return oneOf({2, 5}); });
      break;
    case 10:
      addDrawn(r(-100, -1), [] { return oneOf({10, 20, 30}); });
      // Even the lowest start with the smallest step crosses zero: -100, -60, -20, 20.
      addDrawn(r(-100, -1), [] { return oneOf({40, 50, 60, 70, 80, 90}); });
      add(r(-999, -11), 10);
      break;
    default:
      // The upper bounds of the starts keep the fourth term within three digits: 972 + 3 * 9 and
      // 699 + 3 * 100 both come to 999. Raising a step range means lowering its start range.
      addDrawn(r(-999, 972), [] { return r(2, 9); });
      addDrawn(r(-999, 699), [] { return 10 * r(1, 10); });
      addDrawn(r(-999, 299), [] { return 10 * r(11, 19); });
      addDrawn(r(-999, 699), [] { return 10 * r(1, 9) + r(1, 9); });
      break;
  }
  std::vector<Sequence> picked;
  while (static_cast<int>(picked.size()) < ANSWERS_PER_LEVEL && !c.empty()) {
    const auto i = MathUtils::randomIndex(c.size());
    picked.push_back(c[i]);
    // Taking the candidate out of the pool prevents a second pick of it and lets the loop end when
    // the pool is smaller than the quota.
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return picked;
}

// Gives plain start and step pairs, since Sequence is defined only in this source file. Each call
// makes a new random draw.
std::vector<std::pair<int, int>> Game11::sequencesForLevel(int level) {
  std::vector<std::pair<int, int>> out;
  for (const Sequence& s : getSequencesForLevel(level)) out.emplace_back(s.start, s.step);
  return out;
}

std::vector<int> Game11::choiceValuesFor(int start, int step, int choiceCount) {
  return Sequence(start, step).GetChoiceValues(choiceCount);
}

// Prepares the squares, the layer and the hidden ball; the children themselves are made in begin.
// The layer is added after the squares, so it lies above them.
Game11::Game11(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff), _startDifficulty(diff) {
  createScene(game11Descriptor().sceneSymbol);
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "square_" + std::to_string(i);
    auto square = clipcontrollers::ClipController::childClip(clip.get(), name);
    if (!square) {
      platform::log::error("Game11Clip has no {}; using an empty square", name);
      square = std::make_shared<Clip>();
      square->setName(name);
      square->setPosition(75, -130 + 90 * (i - 1));
      clip->addChild(square);
    }
    square->gotoAndStop("Default");
    _sequenceSquares.push_back(square);
  }
  _charactersLayer = std::make_shared<Clip>();
  _charactersLayer->setName("charactersLayer");
  _charactersLayer->setScaleX(LAYER_SCALE);
  _charactersLayer->setScaleY(LAYER_SCALE);
  clip->addChild(_charactersLayer);
  _ball = art().create("Game11Ball");
  _ball->setName("ball");
  _ball->setVisible(false);
  // The ball is moved in front of the children, so it must not take the taps meant for them.
  _ball->setMouseEnabled(false);
  _charactersLayer->addChild(_ball);
}

// Defaulted here, where Sequence is a complete type, because destroying the owned sequence needs
// its full definition.
Game11::~Game11() = default;

// Turns a square's position into the scaled layer's own units; at a scale of 0.5, x 75 would
// become 150 before the offset. Numbers outside 0 to 3 use the nearest square.
Point Game11::standingPlace(int square) const {
  const auto& sq = _sequenceSquares[static_cast<std::size_t>(std::clamp(square, 0, 3))];
  return {sq->x() / LAYER_SCALE + CHAR_SQUARE_OFFSET_X, sq->y() / LAYER_SCALE + CHAR_SQUARE_OFFSET_Y};
}

int Game11::getNumberOfChoicesForLevel() const {
  return difficulty < 4 ? 2 : 3;
}

int Game11::getStreakMultiplier() const {
  if (difficulty <= 1) return 1;
  if (difficulty <= 3) return 2;
  if (difficulty == 4) return 3;
  if (difficulty == 5) return 4;
  return 5;
}

// The base follows the difficulty the game started at, not the present one, and loses a tenth of a
// second for every three right answers. Starting at 5 with ten right answers gives 30 - 3 = 27
// tenths, or 2.7 seconds. The limit never drops below one second.
double Game11::getTimeLimit() const {
  if (difficulty == 0) return 4;
  // In tenths of a second, so 3.2 less three tenths is exactly 2.9.
  const int base = _startDifficulty <= 3 ? 32 : _startDifficulty <= 7 ? 30 : 28;
  return std::max(10, base - _correctAnswers / 3) / 10.0;
}

std::vector<int> Game11::currentTerms() const {
  return _currentSequence ? _currentSequence->values : std::vector<int>{};
}

// Zero stands for no sequence but can also be a real answer, as in -30, -20, -10, 0.
int Game11::currentAnswer() const {
  return _currentSequence ? _currentSequence->answer() : 0;
}

std::vector<std::pair<int, int>> Game11::sequencesLeft() const {
  std::vector<std::pair<int, int>> out;
  for (const Sequence& s : _sequencesForLevel) out.emplace_back(s.start, s.step);
  return out;
}

void Game11::begin() {
  Game::begin();
  showScenePrompt();
  for (const ClipPtr& sq : _sequenceSquares) sq->gotoAndStop("Default");
  for (int i = 0; i < 3; ++i) {
    auto child = std::make_shared<Player>();
    _charactersLayer->addChild(child->clip());
    _sequenceChars.push_back(child);
  }
  if (controller) controller->showStrikes();
  // Must come before nextQuestion, which takes an empty list as a finished level and would raise
  // the difficulty before the first question.
  refillSequences();
  nextQuestion();
}

void Game11::refillSequences() {
  _sequencesForLevel = getSequencesForLevel(difficulty);
}

void Game11::levelUp() {
  if (difficulty < MAX_LEVEL) ++difficulty;
}

void Game11::nextQuestion() {
  if (ended()) return;
  // A miss refills the list at the same level, so it runs empty only after the whole set has been
  // answered without one. At MAX_LEVEL the level stays and a new set is drawn.
  if (_sequencesForLevel.empty()) {
    levelUp();
    refillSequences();
  }
  _currentSequence = std::make_unique<Sequence>(_sequencesForLevel.front());
  _sequencesForLevel.erase(_sequencesForLevel.begin());
  // The timer bar shows full while the ball goes down the line.
  if (controller) {
    if (auto timer = clipcontrollers::ClipController::childClip(controller->hud().get(), "timer_mc"))
      timer->setVisible(true);
    if (auto fill = controller->timerFill()) fill->setScaleX(1);
  }
  _ballIndex = 0;
  _selectedCharacter.reset();
  for (int i = 0; i < 3; ++i) {
    const PlayerPtr& child = _sequenceChars[static_cast<std::size_t>(i)];
    const Point p = standingPlace(i);
    child->clip()->setPosition(p.x, p.y);
    child->clip()->setAlpha(1);
    play(child, i == 0 ? "CatchIdle" : "WaitIdle");
    child->setValue(_currentSequence->values[static_cast<std::size_t>(i)]);
    // Each child in turn goes to index 0 and pushes the earlier ones up, so the first child ends
    // above the second and the second above the third.
    _charactersLayer->setChildIndex(child->clip().get(), 0);
  }
  _sequenceSquares[3]->gotoAndStop("Question");
  passBall(true);
}

// _ballIndex is the thrower until the throw lands. Throws from 0 and 1 follow one another; when it
// reaches 2 the chain stops at showChoices. After a tap, choiceSelected calls this again, the
// third child throws to the chosen one, and index 3 leads to showResult.
void Game11::passBall(bool delayStart) {
  delayedCall(delayStart ? 0.8 : 0, [this] {
    // The game may have ended during the wait, so both delayed steps check again before they touch
    // the scene.
    if (ended()) return;
    const PlayerPtr thrower = _sequenceChars[static_cast<std::size_t>(std::clamp(_ballIndex, 0, 2))];
    const PlayerPtr catcher =
        _ballIndex >= 2 ? _selectedCharacter : _sequenceChars[static_cast<std::size_t>(_ballIndex + 1)];
    play(thrower, "throw");
    sounds().play("KT_Radiridir_SFX_BallThrowSwish");
    flyBall(thrower, catcher);
    // Equal to the flight time in flyBall, so the catch begins as the ball arrives. Change the two
    // together.
    delayedCall(0.4, [this] {
      if (ended()) return;
      ++_ballIndex;
      if (_ballIndex >= 3) {
        showResult();
        return;
      }
      sounds().playAny(data::AudioData::BALL_HIT);
      play(_sequenceChars[static_cast<std::size_t>(_ballIndex)], "Catch");
      if (_ballIndex == 2) {
        showChoices();
      } else {
        passBall(true);
      }
    });
  });
}

// The ball in flight from one child's hands to the other's; the catcher's own
// drawing holds it from then on.
void Game11::flyBall(const PlayerPtr& from, const PlayerPtr& to) {
  if (!_ball || !from || !to) return;
  killTweensOf(_ball);
  const double fx = from->clip()->x() + kHandsX, fy = from->clip()->y() + kHandsY;
  const Point target{to->clip()->x(), to->clip()->y()};
  _ball->setPosition(fx, fy);
  // A dropped ball has faded to alpha 0 and would stay unseen in the next throw without this.
  _ball->setAlpha(1);
  _ball->setVisible(true);
  _charactersLayer->bringToFront(_ball.get());
  tweenTo(_ball, 0.4,
          TweenVars{}
              .to("x", target.x + kHandsX)
              .to("y", target.y + kHandsY)
              .to("rotation", 360)
              .withEase(Ease::sineInOut)
              .withOnComplete([this] {
                _ball->setVisible(false);
                // The tween turns the ball to an absolute 360, so it has to start from 0 again for
                // the next throw to spin.
                _ball->setRotation(0);
              }));
}

// The ball bounces off a child's hands onto the ground and rolls away.
void Game11::dropBall(const PlayerPtr& from) {
  if (!_ball || !from) return;
  killTweensOf(_ball);
  _ball->setPosition(from->clip()->x() + kHandsX, from->clip()->y() + kHandsY);
  _ball->setVisible(true);
  _ball->setAlpha(1);
  _charactersLayer->bringToFront(_ball.get());
  // The first leg falls to the ground 90 to the right, speeding up; its completion starts the
  // second, which rolls 60 further while fading out.
  tweenTo(_ball, 0.5,
          TweenVars{}
              .to("x", from->clip()->x() + kHandsX + 90)
              .to("y", from->clip()->y() + 30)
              .to("rotation", 200)
              .withEase(Ease::quadIn)
              .withOnComplete([this] {
                tweenTo(_ball, 0.6,
                        TweenVars{}
                            .to("x", _ball->x() + 60)
                            .to("alpha", 0)
                            .to("rotation", 400)
                            .withEase(Ease::sineOut)
                            .withOnComplete([this] { _ball->setVisible(false); }));
              }));
}

void Game11::showChoices() {
  if (ended() || !_currentSequence) return;
  const std::vector<int> values = _currentSequence->GetChoiceValues(getNumberOfChoicesForLevel());
  // Set before the children are shown, because showChoiceCharacter enables a button only while
  // this flag is up.
  _choosing = true;
  for (std::size_t j = 0; j < values.size(); ++j) {
    auto child = std::make_shared<Player>();
    child->setValue(values[j]);
    child->clip()->setPosition(-360, -180 + CHOICE_SPACING * static_cast<double>(j));
    _charactersLayer->addChildAt(child->clip(), static_cast<int>(j));
    show(child, "Enter");
    _choiceChars.push_back(child);
    if (auto btn = createButton(child->clip(), {})) {
      btn->setPlayDefaultSound(false);
      btn->autoSetStates = false;
      btn->setEnabled(false);
      // The handler holds a weak pointer so that the button does not keep the child alive after
      // the game has dropped it.
      std::weak_ptr<Player> weak = child;
      btn->onDown = [this, weak] {
        if (auto c = weak.lock()) onCharacterTap(c);
      };
    }
    showChoiceCharacter(child, 0.05 * static_cast<double>(j));
  }
  if (controller) {
    controller->setTimeLimit(getTimeLimit());
    // The clock starts at once, so the children's slide into view uses up part of the time limit.
    controller->startTimer();
  }
  startTickingLoop();
  if (controller && !_timerCallbackInstalled) {
    _timerCallbackInstalled = true;
    controller->onTimerUpdate = [this](double remaining) { onTimerUpdate(remaining); };
  }
}

void Game11::showChoiceCharacter(const PlayerPtr& child, double delay) {
  std::weak_ptr<Player> weak = child;
  delayedCall(delay, [this, weak] {
    auto c = weak.lock();
    if (!c) return;
    play(c, "Enter");
    tweenTo(c->clip(), 0.3, TweenVars{}.to("x", -180).withEase(Ease::sineOut));
    // The question may be settled before this delayed call runs; the flag keeps it from enabling a
    // button that disableChoiceTouch has just shut.
    if (auto btn = clipcontrollers::ClipController::buttonOf(c->clip().get()); btn && _choosing)
      btn->setEnabled(true);
  });
}

void Game11::onCharacterTap(const PlayerPtr& child) {
  if (paused() || ended() || !_choosing || !child) return;
  // A chosen child has already left the list, so a second tap on it stops here. The check also
  // guarantees choiceSelected a valid element to erase.
  if (std::find(_choiceChars.begin(), _choiceChars.end(), child) == _choiceChars.end()) return;
  choiceSelected(child);
}

void Game11::disableChoiceTouch() {
  _choosing = false;
  for (const PlayerPtr& c : _choiceChars) {
    if (auto btn = clipcontrollers::ClipController::buttonOf(c->clip().get())) btn->setEnabled(false);
  }
}

// The child must be in _choiceChars, since erasing the end iterator is undefined. Locks the
// answer, walks the child to the fourth square and then lets the last throw start.
void Game11::choiceSelected(const PlayerPtr& child) {
  if (controller) controller->stopTimer();
  stopTickingLoop();
  disableChoiceTouch();
  for (const PlayerPtr& c : _choiceChars) c->clip()->stop();
  _selectedCharacter = child;
  show(child, "Drag");
  // Once out of the list, the chosen child is spared by hideIncorrectChoices and by the clean-up
  // in onQuestionComplete; showCorrect or showIncorrect decides what becomes of it.
  _choiceChars.erase(std::find(_choiceChars.begin(), _choiceChars.end(), child));
  _sequenceSquares[3]->gotoAndStop("Answer");
  sounds().playAny(data::AudioData::JUMP);
  _charactersLayer->bringToFront(child->clip().get());
  const Point p = standingPlace(3);
  tweenTo(child->clip(), 0.6, TweenVars{}.to("x", p.x).to("y", p.y).withOnComplete([this, child] {
    show(child, "WaitIdle");
    passBall(false);
  }));
}

void Game11::showResult() {
  sounds().playAny(data::AudioData::BALL_HIT);
  if (!_selectedCharacter || !_currentSequence) return;
  if (_selectedCharacter->value() == _currentSequence->answer()) {
    showCorrect();
  } else {
    play(_selectedCharacter, "fail");
    dropBall(_selectedCharacter);
    showIncorrect();
  }
}

void Game11::showCorrect() {
  const PlayerPtr chosen = _selectedCharacter;
  // Uses the streak before this answer is added. The first right answer earns just the base
  // points; the third in a row at difficulty 4 adds 2 * 3 = 6.
  addPoints(POINTS_PER_ANSWER + _currentStreak * getStreakMultiplier());
  ++_correctAnswers;
  play(chosen, "Catch");
  delayedCall(0.8, [this, chosen] {
    hideIncorrectChoices();
    for (const PlayerPtr& c : _sequenceChars) play(c, "Celebrate");
    sounds().playAny(data::AudioData::JUMP);
    play(chosen, "JumpLeft");
    delayedCall(0.5, [chosen] { play(chosen, "LandLeft"); });
    tweenTo(
        chosen->clip(), 0.6, TweenVars{}.to("x", chosen->clip()->x() - 100).withOnComplete([this, chosen] {
          // The chosen child has hopped out to the left, and the line now moves one place along to
          // free the first square for it.
          for (int i = 0; i < 3; ++i) {
            tweenTo(_sequenceChars[static_cast<std::size_t>(i)]->clip(), 0.8,
                    TweenVars{}.to("y", standingPlace(i + 1).y));
          }
          play(chosen, "run");
          sounds().playAny(data::AudioData::GENERAL_SUCCESS);
          tweenTo(chosen->clip(), 1.2, TweenVars{}.to("y", standingPlace(0).y).withOnComplete([this, chosen] {
            tweenTo(_sequenceChars[2]->clip(), 0.25, TweenVars{}.to("alpha", 0));
            play(chosen, "JumpRight");
            delayedCall(0.5, [chosen] { play(chosen, "LandRight"); });
            _charactersLayer->bringToFront(chosen->clip().get());
            sounds().playAny(data::AudioData::JUMP);
            tweenTo(chosen->clip(), 0.6,
                    TweenVars{}.to("x", standingPlace(1).x).withOnComplete([this, chosen] {
                      play(chosen, "CatchIdle");
                      removeChild(_sequenceChars[2]);
                      // The chosen child becomes first and the old first and second move back one.
                      // The old third must be removed before this line, which drops it from the
                      // list. nextQuestion then sets exact places and new numbers.
                      _sequenceChars = {chosen, _sequenceChars[0], _sequenceChars[1]};
                      _selectedCharacter.reset();
                      ++_currentStreak;
                      _longestStreak = std::max(_longestStreak, _currentStreak);
                      onQuestionComplete();
                    }));
          }));
        }));
  });
}

// Serves both a wrong tap and a time-out; after a time-out no child is selected.
void Game11::showIncorrect() {
  --_livesRemaining;
  _currentStreak = 0;
  // Throws away the rest of the set, so the level has to be done again in full. _currentSequence
  // is left alone, and the right choice can still be found by its answer below.
  refillSequences();
  sounds().playAny(data::AudioData::FAIL_ALARM);
  // Turns lives into strikes: with two lives left it shows 3 - 2 = 1.
  if (controller) controller->setStrikes(3 - _livesRemaining);
  delayedCall(0.5, [this] {
    hideIncorrectChoices();
    markRightChoice();
    sounds().play("SillyHighPitchedLaugh");
    for (const PlayerPtr& c : _sequenceChars) play(c, "Giggle");
    delayedCall(2, [this] {
      if (_selectedCharacter) {
        removeChild(_selectedCharacter);
        _selectedCharacter.reset();
      }
      onQuestionComplete();
    });
  });
}

// Offered children with a wrong number fade; one wearing the right number stays in view.
void Game11::hideIncorrectChoices() {
  for (const PlayerPtr& c : _choiceChars) {
    if (_currentSequence && c->value() == _currentSequence->answer()) continue;
    c->clip()->stop();
    tweenTo(c->clip(), 0.25, TweenVars{}.to("alpha", 0));
  }
}

// The offered child wearing the right number glows while the others fade and the line
// giggles; the glow has gone before the sequence is complete.
void Game11::markRightChoice() {
  for (const PlayerPtr& c : _choiceChars) {
    if (_currentSequence && c->value() == _currentSequence->answer()) {
      // One match is enough, because distractors are never terms and so cannot equal the answer.
      showRightAnswer(c->clip(), RIGHT_ANSWER_SHOWN);
      return;
    }
  }
}

// Stops the child's tweens and destroys its button before taking the clip off its parent. The
// lists are not touched, so callers must drop their own pointers.
void Game11::removeChild(const PlayerPtr& child) {
  if (!child || !child->clip()) return;
  killTweensOf(child->clip());
  destroyButton(child->clip());
  if (child->clip()->parent()) child->clip()->parent()->removeChild(child->clip().get());
}

void Game11::onQuestionComplete() {
  if (_livesRemaining <= 0) {
    end();
    return;
  }
  disableChoiceTouch();
  for (const PlayerPtr& c : _choiceChars) removeChild(c);
  _choiceChars.clear();
  nextQuestion();
}

// The time-out path. Once a child is tapped _choosing is false and this does nothing, so the
// question cannot also cost a life here.
void Game11::endQuestion() {
  if (ended() || !_choosing) return;
  if (controller) controller->stopTimer();
  disableChoiceTouch();
  stopTickingLoop();
  showIncorrect();
}

void Game11::onTimerUpdate(double /*remaining*/) {
  // pause silences the ticking, and the first timer update after the game resumes finds the flag
  // down and starts it again.
  if (!_tickSFXPlaying && _choosing && !paused() && !ended()) startTickingLoop();
}

void Game11::startTickingLoop() {
  _tickSFXPlaying = true;
  // The loop's name is also passed as its channel, which is how stopTickingLoop can clear it.
  sounds().playSound(std::string(TICK_LOOP), std::string(TICK_LOOP), 0.5, true);
}

void Game11::stopTickingLoop() {
  _tickSFXPlaying = false;
  sounds().clearChannel(TICK_LOOP);
}

// The base marks the game paused (and clears the mark on resume).
void Game11::pause() {
  Game::pause();
  stopTickingLoop();
}

void Game11::end() {
  if (ended()) return;
  Game::end();
  // The timer would otherwise go on and end a question during the wait for the result.
  if (controller) controller->stopTimer();
  disableChoiceTouch();
  stopTickingLoop();
  sounds().playAny(data::AudioData::GENERAL_FAIL);
  // The completion callbacks of running tweens would otherwise carry the question on, for instance
  // to the last throw.
  killAllTweens();
}

// The right answers count at once, but the streak grows at the end of the success animation, so an
// answer cut short there is in the first figure and not in the second.
std::vector<data::StatRecord> Game11::getStats() {
  data::StatRecord correct;
  correct.challengeID = "tunnelball30Correct";
  correct.name = trNoop("Correct answers");
  correct.value = static_cast<double>(_correctAnswers);
  data::StatRecord streak;
  streak.challengeID = "tunnelball15Streak";
  streak.name = trNoop("Longest streak");
  streak.value = static_cast<double>(_longestStreak);
  return {correct, streak};
}

void Game11::destroy() {
  stopTickingLoop();
  // The callback captures this game, so the controller must let go of it before the game is gone.
  if (controller) controller->onTimerUpdate = nullptr;
  Game::destroy();
  _sequenceChars.clear();
  _choiceChars.clear();
  _selectedCharacter.reset();
  _sequenceSquares.clear();
  _charactersLayer.reset();
  _ball.reset();
}

}  // namespace brightleaf::games
