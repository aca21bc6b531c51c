/*
 * Runs an arithmetic duel in which rivals queue up in _attackers and the front one asks a sum
 * whose possible answers are shown on the defenders. begin sets out the defenders, brings in
 * rivals and starts tick, which moves the walking ones and ends the game when one reaches the
 * line. onDefenderTapped locks further taps and passes on to correctThrow, which removes the front
 * rival and wakes the next, or to wrongThrow, which costs a life. _gameOver stops movement, taps
 * and new rivals; on the last life it is set while the ball is still flying, before end runs.
 */
#include "brightleaf/games/Game8.hpp"

#include <algorithm>
#include <cmath>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/ArrayUtils.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::DisplayObjectPtr;
using platform::display::TextField;
using quokka::animation::Ease;
using quokka::utils::MathUtils;

namespace {

// Where the rivals stand across the field: far enough apart that the speaker's bubble,
// centred over its head, stays off the faces of the rivals beside it.
constexpr double kAttackerX[] = {-96, 0, 96};
// The figures' touch areas reach 48 below their feet line; they keep this far off the bottom edge.
constexpr double kFigureBottom = 48;
// Used for the figures above the bottom edge and for the speech bubble at the sides.
constexpr double kEdgeMargin = 4;
// The question bubble, in the rival's units at scale 1: the tail's tip rests on the hat.
constexpr double kTailTipY = -50;
constexpr double kBubbleHalfWidth = 62 + 1.5;  // with its outline
constexpr double kBubbleCentreY = -74;
constexpr double kTailInset = 16;      // the tail keeps off the bubble's rounded ends
constexpr double kFaceHalfWidth = 22;  // a rival's head, at scale 1
// fitQuestion starts at the first size and does not go below the second.
constexpr double kQuestionSize = 17, kQuestionMinSize = 12.5;

// Passes a null clip on as a null result, so callers need to check only what they get back.
DisplayObjectPtr child(const ClipPtr& c, const char* path) {
  return c ? c->childByPath(path) : nullptr;
}

void show(const ClipPtr& c, const std::string& label) {
  if (c) c->gotoAndStop(label);
}

void showAndPlay(const ClipPtr& c, const std::string& label) {
  if (c) c->gotoAndPlay(label);
}

// Strict comparisons, so rectangles that merely touch do not count: one spanning 0 to 10 and one
// starting at 10 do not intersect.
bool intersects(const platform::display::Rect& a, const platform::display::Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

const data::GameDescriptor& game8Descriptor() {
  using data::ChallengeData;
  // Built on the first call and kept for later ones. The id of the 30-answers challenge must match
  // the challengeID in getStats.
  static const data::GameDescriptor d{
      .number = 8,
      .id = "game8",
      .title = "Radiridir",
      .instructions =
          trNoop("Tap the correct answer to knock down your opponents.\n\nIf you get three answers wrong or "
                 "you\u2019re too slow, they beat you!"),
      .forGrownUps = trNoop("Arithmetic: the child taps the right answer to each sum before time runs out."),
      .tablePlace = 0,
      .unlocked = true,
      .unlockXP = 0,
      .challenges =
          {
              {"radiridirHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best score in Radiridir")},
              {"radiridir30Correct", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("30 correct answers in Radiridir"), 30},
          },
      .statLabels = {trNoop("Correct answers")},
      .sceneSymbol = "Game8Clip",
      .instructionsSymbol = "Game8InstructionsClip",
      .sounds = {"KT_Radiridir_SFX_BallHitOpt1", "KT_Radiridir_SFX_BallHitOpt2",
                 "KT_Radiridir_SFX_BallHitOpt3", "KT_Radiridir_SFX_BallHitOpt4",
                 "KT_Radiridir_SFX_BallThrowSwish", "KT_Radiridir_SFX_MathsSpeechBubbleOpt1",
                 "KT_Radiridir_SFX_MathsSpeechBubbleOpt2"},
      .scenePrompts = {"speedo"},
      .make = data::makeGame<Game8>,
  };
  return d;
}

Game8::Game8(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene(game8Descriptor().sceneSymbol);
  _speedo = clipcontrollers::ClipController::childClip(clip.get(), "speedo");
  _defenderLayer = layer("defenderContainer");
  _attackerLayer = layer("attackerContainer");
  _activeLayer = layer("activeContainer");
  _ballLayer = layer("ballContainer");
  if (_speedo) _speedo->setAlpha(0);
  if (controller) controller->showStrikes();

  const int d = std::clamp(difficulty, 0, 13);
  // The number of defenders is also the number of answers offered, so the lowest difficulty has
  // one wrong answer and the others have two.
  _defenderCount = d == 0 ? 2 : 3;
  // Points added per answer in the current streak: 1 at difficulties 0 and 1, 2 at 2 and 3, then
  // 3, 4, and 5 from 6 upwards.
  _streakMultiplier = d <= 1 ? 1 : d <= 3 ? 2 : d == 4 ? 3 : d == 5 ? 4 : 5;
  _speed = 1;
  // Halved in makeAttacker to give a rival's wait before it walks by itself, so 5 at the start;
  // speedStep lowers it.
  _attackerFrequency = 10;
  _lives = 3;
  // Where rivals stand after sliding in, 90 below the top edge in whole units: a height of 400
  // gives -200 + 90 = -110.
  _restingY = std::trunc(-bounds.height / 2 + 90);
  // The figures stand on the court, lifted where the play area is short so that every
  // touch area is wholly on screen.
  _defenderY = std::min(DEFENDER_Y, std::floor(bounds.height / 2 - kFigureBottom - kEdgeMargin));
}

// Keeps tick from being called on an object that no longer exists.
Game8::~Game8() {
  stopTicking();
}

void Game8::begin() {
  Game::begin();
  _numCorrect = 0;
  _currentStreak = 0;
  const double w = bounds.width;
  // A coin toss picks the first figure; the loop then alternates between the two kinds.
  bool boy = platform::Platform::current().random().next() < 0.5;
  for (int i = 0; i < _defenderCount; ++i) {
    Defender d;
    d.clip = art().create("Defender");
    // Centres each defender in an equal share of the width: with three on a width of 600, they
    // stand at -200, 0 and 200.
    d.clip->setPosition((i + 0.5) * w / _defenderCount - w / 2, _defenderY);
    if (auto label = child(d.clip, "answerLabel")) {
      label->setAlpha(0);
      // The button belongs to the figure below, so the label drawn over it must not take the tap.
      label->setMouseEnabled(false);
    }
    d.figure = art().create(boy ? "DefenderBoy" : "DefenderGirl");
    d.figure->setName("frames");
    // Added at the bottom, so that the answer label stays in front of the figure.
    d.clip->addChildAt(d.figure, 0);
    show(d.figure, "idle");
    boy = !boy;
    _defenderLayer->addChild(d.clip);
    _defenders.push_back(d);
    // The tap handler keeps an index and not a pointer, because _defenders can move its elements
    // while this loop is still adding to it.
    const std::size_t index = _defenders.size() - 1;
    if (auto btn = createButton(d.figure, [this, index] { onDefenderTapped(index); })) {
      btn->setPlayDefaultSound(false);
      // The figure shows its own idle and throw frames.
      btn->autoSetStates = false;
    }
  }
  // The first rival slides in for 1 and is activated as it arrives. The one made at that same
  // moment joins behind it, so the front of the queue does not change.
  makeAttacker();
  delayedCall(1, [this] { makeAttacker(); });
  delayedCall(4, [this] { makeAttacker(); });
  delayedCall(1, [this] {
    // A hint already dismissed by an early tap is not brought back.
    if (_speedo && !_hintGone) {
      readPrompt(_speedo);
      tweenTo(_speedo, 0.5, TweenVars{}.to("alpha", 1));
    }
    activateFrontAttacker();
  });
  startTicking();
}

// Adds a rival to the back of the queue with its sum ready but hidden. It slides in from above and
// starts walking by itself after a wait, even if its turn to ask has not come.
void Game8::makeAttacker() {
  if (_gameOver) return;
  auto a = std::make_shared<Attacker>();
  const int k = _posIndex;
  a->clip = art().create("Attacker");
  a->clip->setPosition(kAttackerX[k], _restingY - 160);
  // The body's hit area is for the dodge test only: nothing to draw.
  if (auto hit = child(a->clip, "hit")) hit->setAlpha(0);
  a->direction = MathUtils::randomInt(0, 2) == 0 ? "right" : "left";
  _attackers.push_back(a);
  _attackerLayer->addChild(a->clip);
  // The timers hold a weak pointer, so a rival that is removed first is not kept alive by them and
  // the callback does nothing.
  std::weak_ptr<Attacker> weak = a;
  delayedCall(_attackerFrequency / 2, [weak] {
    auto at = weak.lock();
    // A rival activated before its wait is over is walking already and must not restart its
    // animation.
    if (!at || at->isWalking) return;
    at->isWalking = true;
    showAndPlay(at->clip, "walk");
  });
  giveQuestion(*a);
  if (auto speech = child(a->clip, "speech")) speech->setAlpha(0);
  if (clip) clip->bringToFront(_defenderLayer.get());
  // The delay depends on the place across the field: 0, 0.5 or 1.
  tweenTo(a->clip, 1, TweenVars{}.to("y", _restingY).withDelay(k / 2.0).withOnComplete([weak] {
    if (auto at = weak.lock()) showAndPlay(at->clip, "idle");
  }));
  _posIndex = (k + 1) % 3;
}

// Gives the rival its sum and one answer per defender: the right one first, then near misses,
// shuffled at the end so that the right one has no fixed place.
void Game8::giveQuestion(Attacker& a) {
  a.equation = utils::EquationUtils::getEquation(difficulty);
  if (auto q = std::dynamic_pointer_cast<TextField>(child(a.clip, "speech/questionLabel"))) {
    q->setText(a.equation.question);
    q->setAlpha(0);
  }
  fitQuestion(a);
  auto& rnd = platform::Platform::current().random();
  a.answers = {a.equation.answer};
  for (int i = 1; i < _defenderCount; ++i) {
    const bool up = rnd.next() < 0.5;
    const int distance = rnd.next() < 0.5 ? 1 : 2;
    // The absolute value keeps a low candidate from going negative. With an answer of 1 and a
    // distance of 2 it gives 1 again, a duplicate that the loop below moves upwards.
    int candidate = up ? a.equation.answer + distance : std::abs(a.equation.answer - distance);
    // Keep every shown answer distinct.
    while (std::find(a.answers.begin(), a.answers.end(), candidate) != a.answers.end()) {
      // Repeated until the value is new. onDefenderTapped compares values, so a duplicate would
      // make two defenders right.
      candidate += MathUtils::randomInt(1, 9);
    }
    a.answers.push_back(candidate);
  }
  quokka::utils::ArrayUtils::randomiseArray(a.answers);
}

// Hands the turn to the front rival: it starts walking, its bubble appears and its answers go onto
// the defenders. The queue must already be free of the previous rival.
void Game8::activateFrontAttacker() {
  if (_gameOver || _attackers.empty()) return;
  const AttackerPtr& a = _attackers.front();
  dropRightMark(0.15);
  _activeLayer->addChild(a->clip);
  showAndPlay(a->clip, "walk");
  a->isWalking = true;
  if (auto speech = child(a->clip, "speech")) {
    // makeAttacker hid the whole bubble group. It is shown at once here, while the question and
    // the bubble inside it fade in from zero.
    speech->setAlpha(1);
    speech->setVisible(true);
  }
  for (const char* part : {"speech/questionLabel", "speech/bubble"}) {
    if (auto p = child(a->clip, part)) {
      p->setAlpha(0);
      tweenTo(p, 0.3, TweenVars{}.to("alpha", 1));
    }
  }
  placeSpeech(*a);
  sounds().play("KT_Radiridir_SFX_MathsSpeechBubbleOpt1");
  for (std::size_t i = 0; i < _defenders.size() && i < a->answers.size(); ++i) {
    Defender& d = _defenders[i];
    // onDefenderTapped judges by this value, so it has to change together with the label.
    d.value = a->answers[i];
    if (auto label = std::dynamic_pointer_cast<TextField>(child(d.clip, "answerLabel"))) {
      label->setText(std::to_string(d.value));
      tweenTo(label, 0.3, TweenVars{}.to("alpha", 1));
    }
  }
  // The rival has just been put in the active layer; the defenders must still be drawn over it.
  if (clip) clip->bringToFront(_defenderLayer.get());
}

void Game8::tick() {
  if (_gameOver || paused()) return;
  // Walking attackers move together; any of them at the line ends the game.
  const std::deque<AttackerPtr> walking = _attackers;
  for (const AttackerPtr& a : walking) {
    if (!a->isWalking || !a->clip) continue;
    // Growing while moving down makes the rival seem to come closer. _speed is shared, so a speed
    // step affects rivals already walking too.
    a->clip->setY(a->clip->y() + _speed);
    a->clip->setScaleX(a->clip->scaleX() + GROWTH);
    a->clip->setScaleY(a->clip->scaleY() + GROWTH);
    // The slide-in callback can put the idle frames on a rival that has started walking meanwhile;
    // this sets it right.
    if (a->clip->currentLabel() == "idle") showAndPlay(a->clip, "walk");
    if (a->clip->y() >= ATTACKER_Y_THRESHOLD) {
      end();
      return;
    }
  }
  // The hint gives way before a rival walks into it.
  if (_speedo && !_hintGone && _speedo->alpha() > 0 && clip) {
    // Measured in the scene's coordinates, like the rivals' hit areas it is compared with.
    platform::display::Rect hint = _speedo->getBounds(clip.get());
    // Far enough ahead that it has faded (0.3 s) before the quickest rival gets there.
    const double ahead = 4 + 12 * _speed;
    // Grows the hint's rectangle on all four sides, hence twice the distance in width and height.
    // At speed 1 that is 16 a side, so 32 more each way.
    hint = {hint.x - ahead, hint.y - ahead, hint.width + 2 * ahead, hint.height + 2 * ahead};
    for (const AttackerPtr& a : _attackers) {
      auto hit = child(a->clip, "hit");
      if (a->isWalking && hit && intersects(hit->getBounds(clip.get()), hint)) {
        hideHint();
        break;
      }
    }
  }
  if (!_attackers.empty()) {
    const AttackerPtr& front = _attackers.front();
    // Repeated on each tick because the bubble depends on the rival's present scale and on where
    // its neighbours stand.
    placeSpeech(*front);
    // Dodging the wrong-answer ball.
    if (front->watching && _wrongBall && clip) {
      auto hit = child(front->clip, "hit");
      // Without a hit area the whole clip's bounds serve for the test.
      const auto hb = hit ? hit->getBounds(clip.get()) : front->clip->getBounds(clip.get());
      if (intersects(hb, _wrongBall->getBounds(clip.get()))) {
        // Cleared at the first contact, so one ball causes one dodge and not a new one on each
        // tick while they overlap.
        front->watching = false;
        // The direction flips with each dodge, so a rival that went left goes right next time.
        if (front->direction == "right") {
          showAndPlay(front->clip, "dodge_left");
          front->direction = "left";
        } else {
          showAndPlay(front->clip, "dodge_right");
          front->direction = "right";
        }
        std::weak_ptr<Attacker> weak = front;
        delayedCall(0.3, [weak] {
          if (auto at = weak.lock()) showAndPlay(at->clip, "walk");
        });
      }
    }
  }
}

// Ignores taps while a throw is being settled. correctThrow releases the lock once the next
// rival's answers are up, wrongThrow after half a second.
void Game8::onDefenderTapped(std::size_t index) {
  if (_selectionLocked || _gameOver || index >= _defenders.size() || _attackers.empty()) return;
  _selectionLocked = true;
  hideHint();
  if (_defenders[index].value == _attackers.front()->equation.answer) {
    correctThrow(index);
    speedStep();
  } else {
    wrongThrow(index);
  }
}

// The counter has to exceed the threshold, so the step comes one answer after it is reached. Speed
// goes 1, 1.4, 1.8 and so on without a limit, while the wait drops by 1 each time and stops at 2.
// The new wait applies to rivals made afterwards.
void Game8::speedStep() {
  if (++_speedSteps > NUM_CORRECT_SPEED_THRESHOLD) {
    _speed += 0.4;
    _attackerFrequency = std::max(2.0, _attackerFrequency - 1);
    _speedSteps = 0;
  }
}

void Game8::showFigureFrame(const Defender& d, const std::string& label) {
  show(d.figure, label);
  if (label == "throw") {
    // The throwing arm is a clip of its own and has to be restarted for each throw.
    if (auto thrower = clipcontrollers::ClipController::childClip(d.figure.get(), "thrower"))
      thrower->gotoAndPlay(1);
  }
}

ClipPtr Game8::makeBall(const Defender& d) {
  auto ball = art().create("Ball");
  ball->setPosition(d.clip->x() + 30, d.clip->y() - 10);
  _ballLayer->addChild(ball);
  showFigureFrame(d, "throw");
  return ball;
}

// Works as a chain of tweens: the ball flies, the rival is hit and fades, then it is removed,
// points are given and the next one takes its turn. The streak is raised first, so this answer
// counts in its own bonus.
void Game8::correctThrow(std::size_t index) {
  ++_numCorrect;
  ++_currentStreak;
  // A copy that shares the clips, so the callbacks do not depend on _defenders still holding this
  // entry.
  const Defender d = _defenders[index];
  AttackerPtr target = _attackers.front();
  ClipPtr ball = makeBall(d);
  sounds().play("KT_Radiridir_SFX_BallThrowSwish");
  const double tx = target->clip->x(), ty = target->clip->y() + 20;
  // A rival closer than 200 is reached in half the time.
  const double flight = std::abs(target->clip->y() - ball->y()) < 200 ? 0.2 : 0.4;
  tweenTo(ball, flight,
          TweenVars{}.to("x", tx).to("y", ty).withEase(Ease::sineOut).withOnComplete([this, d, target, ball] {
            showFigureFrame(d, "idle");
            // Stops tick from moving the rival down while it is fading upwards.
            target->isWalking = false;
            target->watching = false;
            showAndPlay(target->clip, "hit");
            sounds().playAny(data::AudioData::BALL_HIT);
            if (auto speech = child(target->clip, "speech")) tweenTo(speech, 0.3, TweenVars{}.to("alpha", 0));
            for (const Defender& each : _defenders) {
              if (auto label = child(each.clip, "answerLabel"))
                tweenTo(label, 0.3, TweenVars{}.to("alpha", 0));
            }
            // The ball bounces off to the side the rival stands on; one in the exact middle sends
            // it right.
            const double awayX = target->clip->x() < 0 ? -bounds.width - 50 : bounds.width + 50;
            std::weak_ptr<Clip> weakBall = ball;
            tweenTo(ball, 1,
                    TweenVars{}
                        .to("alpha", 0)
                        .to("y", -bounds.height / 2 - 50)
                        .to("x", awayX)
                        .withEase(Ease::sineOut)
                        .withOnComplete([weakBall] {
                          if (auto b = weakBall.lock(); b && b->parent()) b->parent()->removeChild(b.get());
                        }));
            tweenTo(target->clip, 0.3,
                    TweenVars{}.to("alpha", 0).to("y", target->clip->y() - 20).withOnComplete([this, target] {
                      // Must come before the next activation, which takes whatever is at the front
                      // of the queue.
                      removeAttacker(target);
                      delayedCall(2, [this] { makeAttacker(); });
                      // With a multiplier of 2, the third right answer in a row adds 3 * 2 = 6 to
                      // the base points.
                      addPoints(POINTS_PER_ANSWER + _currentStreak * _streakMultiplier);
                      if (!_attackers.empty()) {
                        activateFrontAttacker();
                      } else {
                        // With no one left in the queue a rival is made at once, since the
                        // replacement ordered above comes only after 2.
                        makeAttacker();
                        activateFrontAttacker();
                      }
                      // Released last: until the next answers are on the defenders, a tap would be
                      // judged by the old values.
                      _selectionLocked = false;
                    }));
          }));
}

void Game8::wrongThrow(std::size_t index) {
  --_lives;
  // Lives count down and strikes count up: two lives left show one strike.
  if (controller) controller->setStrikes(3 - _lives);
  _currentStreak = 0;
  const Defender d = _defenders[index];
  AttackerPtr target = _attackers.front();
  ClipPtr ball = makeBall(d);
  // tick compares this ball with the watching rival to start the dodge.
  _wrongBall = ball;
  target->watching = true;
  deductPoints(POINTS_PER_ANSWER);
  // Show which one was right, for a moment.
  dropRightMark(0);
  for (const Defender& each : _defenders) {
    // Answers are distinct, so one defender gets the mark. It stays until the next miss, the next
    // rival's turn or the end.
    if (each.value == target->equation.answer) _rightMark = showRightAnswer(each.clip);
  }

  // The ball flies past the attacker to the side of the play area.
  const double ax = target->clip->x(), ay = target->clip->y();
  const double dx = std::abs(ax - d.clip->x()), dy = std::abs(ay - d.clip->y());
  const double sideX = ax > d.clip->x() ? bounds.width / 2 + 100 : -bounds.width / 2 - 100;
  // The rise per unit sideways on the line from defender to rival. Going through atan2 avoids
  // dividing by zero when both stand at the same x.
  const double slope = std::tan(std::atan2(dy, dx));
  double targetX = sideX;
  double targetY = d.clip->y() - slope * std::abs(sideX - d.clip->x());
  // Cuts a steep flight off 50 above the top edge. With a defender at (-200, 100), a rival at (0,
  // -100) and an area of 600 by 400, the slope is 1 and the target (400, -500), which becomes
  // (300, -250).
  if (targetY < -bounds.height / 2 - 50) {
    targetY = -bounds.height / 2 - 50;
    targetX += targetX > 0 ? -100 : 100;
  }
  // Only the ball of the last life ends the game when it lands; an earlier ball still in
  // the air must not end it early.
  const bool lastLife = _lives <= 0;
  tweenTo(ball, 1,
          TweenVars{}
              .to("x", targetX)
              .to("y", targetY)
              .withEase(Ease::sineOut)
              .withOnComplete([this, d, ball, lastLife] {
                showFigureFrame(d, "idle");
                ball->setAlpha(0);
                if (lastLife) end();
              }));
  // Shorter than the ball's flight of 1, so the player can answer again while a wrong ball is in
  // the air.
  delayedCall(0.5, [this] { _selectionLocked = false; });
  if (lastLife) {
    // Set now although end runs only when the ball lands, so that no tap or arrival can change the
    // result meanwhile.
    _gameOver = true;
    // Nothing moves any more: attackers still coming in stop where they are.
    for (const AttackerPtr& a : _attackers) killTweensOf(a->clip);
    sounds().play("SillyHighPitchedLaugh");
  }
  sounds().play("KT_Radiridir_SFX_BallThrowSwish");
}

// The bubble stays its own size while the rival grows, centred over the speaker's head
// where the field allows, kept off the screen edges and off the faces of the rivals
// beside it; its tail points down at the speaker and the question sits in its middle.
void Game8::placeSpeech(const Attacker& speaker) {
  auto speech = clipcontrollers::ClipController::childClip(speaker.clip.get(), "speech");
  if (!speech) return;
  // A scale of zero or less is taken as 1, which keeps the divisions below valid.
  const double s = speaker.clip->scaleX() > 0 ? speaker.clip->scaleX() : 1;
  speech->setScaleX(1 / s);
  speech->setScaleY(1 / s);
  // Undoes the shift that rescaling causes, so the tail's tip stays at -50 in the rival's units.
  // At scale 2 the bubble group sits at -25 and its tip at -25 - 50 / 2 = -50.
  speech->setY(kTailTipY - kTailTipY / s);
  const double ax = speaker.clip->x();
  double left = bounds.x + kEdgeMargin, right = bounds.x + bounds.width - kEdgeMargin;
  for (const AttackerPtr& other : _attackers) {
    if (other.get() == &speaker || !other->clip || other->clip->alpha() <= 0) continue;
    const double ox = other->clip->x(), face = kFaceHalfWidth * other->clip->scaleX() + 2;
    // Each neighbour narrows the free span on its own side. With the speaker at 0 and faces at -96
    // and 96 at scale 1, the span is -72 to 72, which is 144 and enough for a bubble of 127.
    if (ox < ax) left = std::max(left, ox + face);
    if (ox > ax) right = std::min(right, ox - face);
  }
  // Stays as near to the speaker as the span allows; if the bubble does not fit, it takes the
  // middle of the span.
  const double cx = right - left >= 2 * kBubbleHalfWidth
                        ? std::clamp(ax, left + kBubbleHalfWidth, right - kBubbleHalfWidth)
                        : (left + right) / 2;
  const double bx = cx - ax;
  if (auto bubble = child(speaker.clip, "speech/bubble")) bubble->setX(bx);
  if (auto tail = child(speaker.clip, "speech/tail")) {
    const double reach = kBubbleHalfWidth - kTailInset;
    // The tail aims for 0, the speaker's own x, but stays within 47.5 of the bubble's centre so
    // that it does not leave the bubble.
    tail->setX(std::clamp(0.0, bx - reach, bx + reach));
  }
  if (auto q = std::dynamic_pointer_cast<TextField>(child(speaker.clip, "speech/questionLabel"))) {
    q->setX(bx - q->boxWidth() / 2);
    q->setY(kBubbleCentreY - q->boxHeight() / 2);
  }
}

// A long question shrinks to fit its bubble, no smaller than a size still easy to read.
void Game8::fitQuestion(Attacker& a) {
  auto q = std::dynamic_pointer_cast<TextField>(child(a.clip, "speech/questionLabel"));
  if (!q) return;
  auto f = q->defaultTextFormat();
  // Set back to full size first, because the width is measured at this size and the shrink is
  // worked out from it.
  f.size = kQuestionSize;
  q->setDefaultTextFormat(f);
  const double room = q->boxWidth() - 2 * TextField::kGutter - 2;
  if (q->textWidth() > room) {
    // Scales the size by the share of the text that fits: room for 100 and a width of 125 give 17
    // * 100 / 125 = 13.6. A width of 160 would give about 10.6, so 12.5 is used.
    f.size = std::max(kQuestionMinSize, kQuestionSize * room / q->textWidth());
    q->setDefaultTextFormat(f);
  }
  q->setHeight(q->textHeight() + 2 * TextField::kGutter);  // so that centring the box centres the line
}

void Game8::hideHint() {
  if (_hintGone || !_speedo) return;
  _hintGone = true;
  // A fade-in still running would otherwise work against the fade-out. The flag set above makes
  // later calls return at once.
  killTweensOf(_speedo);
  tweenTo(_speedo, 0.3, TweenVars{}.to("alpha", 0));
}

// Takes the right-answer mark away (faded over `fade` seconds, or at once).
void Game8::dropRightMark(double fade) {
  // Moved out first, so _rightMark is free for a new mark while the old one is still fading.
  ClipPtr mark = std::move(_rightMark);
  _rightMark.reset();
  if (!mark || !mark->parent()) return;
  killTweensOf(mark);
  if (fade <= 0) {
    mark->parent()->removeChild(mark.get());
    return;
  }
  std::weak_ptr<Clip> weak = mark;
  tweenTo(mark, fade, TweenVars{}.to("alpha", 0).withOnComplete([weak] {
    if (auto m = weak.lock(); m && m->parent()) m->parent()->removeChild(m.get());
  }));
}

// Takes the rival off the queue and off the screen; one that is no longer queued is only taken off
// the screen.
void Game8::removeAttacker(const AttackerPtr& a) {
  auto it = std::find(_attackers.begin(), _attackers.end(), a);
  if (it != _attackers.end()) _attackers.erase(it);
  if (a->clip && a->clip->parent()) a->clip->parent()->removeChild(a->clip.get());
}

// Reached from tick when a rival crosses the line, or when the last life's ball lands. The front
// rival celebrates with its own animation and the others with theirs.
void Game8::end() {
  if (ended()) return;
  Game::end();
  _gameOver = true;
  if (!_attackers.empty()) {
    const AttackerPtr& front = _attackers.front();
    showAndPlay(front->clip, "win");
    if (auto speech = child(front->clip, "speech")) speech->setAlpha(0);
  }
  sounds().playAny(data::AudioData::GENERAL_FAIL);
  // Must come before the two fades below, which it would otherwise stop as well.
  killAllTweens();
  if (_wrongBall) tweenTo(_wrongBall, 0.3, TweenVars{}.to("alpha", 0));
  dropRightMark(0.3);
  for (std::size_t i = 1; i < _attackers.size(); ++i) {
    const AttackerPtr& a = _attackers[i];
    showAndPlay(a->clip, "idleWin");
    a->isWalking = false;
    a->watching = false;
  }
}

std::vector<data::StatRecord> Game8::getStats() {
  data::StatRecord s;
  s.challengeID = "radiridir30Correct";
  s.name = trNoop("Correct answers");
  s.value = static_cast<double>(_numCorrect);
  return {s};
}

// Drops the references to the clips after the base class has finished. Emptying _attackers also
// lets the weak pointers held by timers expire.
void Game8::destroy() {
  Game::destroy();
  _defenders.clear();
  _attackers.clear();
  _wrongBall.reset();
  _rightMark.reset();
  _speedo.reset();
  _defenderLayer.reset();
  _attackerLayer.reset();
  _activeLayer.reset();
  _ballLayer.reset();
}

}  // namespace brightleaf::games
