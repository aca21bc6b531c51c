/*
 * Plays a follow-the-leader memory game in which the leader hops between shapes and the player
 * must tap them in the same order. _pathIndexes is the shared queue: its front is the next shape
 * to tap and its back is the leader's latest goal. leaderMove adds to the back, a right tap in
 * shapeSelected takes from the front, and the landing callbacks given to jump pass the turn on. A
 * wrong tap leaves the queue as it is, costs a strike and shows hints for two seconds.
 * _selectionLocked refuses further taps until handToPlayer or afterWrongTap clears it.
 */
#include "brightleaf/games/Game3.hpp"

#include <algorithm>
#include <string>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;
using quokka::utils::MathUtils;

namespace {

const std::vector<std::string> kLanding = {"KT_Playground_SFX_H23FootLand2", "KT_Playground_SFX_HerFootLand1",
                                           "KT_Playground_SFX_HisFootLand1", "KT_Playground_SFX_HisFootLand2",
                                           "KT_Playground_SFX_HisFootLand3"};

void show(const ClipPtr& c, const char* label) {
  if (c) c->gotoAndStop(label);
}

// A character's animation shows a pose; poses with motion of their own play on.
void pose(const ClipPtr& anim, const char* label) {
  if (anim) anim->gotoAndPlay(label);
}

// Never returns null, so the callers may use the animation and bubble clips without a check; a
// missing one becomes an empty clip that belongs to no parent.
ClipPtr needClip(const ClipPtr& parent, const char* path, const char* symbol) {
  auto c = ClipController::childClip(parent.get(), path);
  if (!c) {
    platform::log::error("{} has no {}; using an empty clip", symbol, path);
    c = std::make_shared<Clip>();
  }
  return c;
}

}  // namespace

const data::GameDescriptor& game3Descriptor() {
  using data::ChallengeData;
  static const data::GameDescriptor d{
      .number = 3,
      .id = "game3",
      .title = "Davevi Riz Arodiv",
      .instructions = trNoop(
          "Remember where the boy jumps, then tap on the same shapes to follow him.\n\nHe gets further "
          "ahead, so "
          "remember where he\u2019s been!"),
      .forGrownUps = trNoop(
          "Memory for places: the child follows a jumping boy by tapping the shapes he landed on, in order."),
      .tablePlace = 4,
      .unlocked = false,
      .unlockXP = 250,
      .challenges =
          {
              {"followLeaderHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best score in Davevi Riz Arodiv")},
              {"followLeader25Correct", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("Davevi Riz Arodiv for 25 steps"), 25},
          },
      .statLabels = {trNoop("Correct jumps")},
      .sceneSymbol = "Game3Clip",
      .instructionsSymbol = "Game3InstructionsClip",
      .sounds = {"KT_Playground_SFX_H23FootLand2", "KT_Playground_SFX_HerFootLand1",
                 "KT_Playground_SFX_HisFootLand1", "KT_Playground_SFX_HisFootLand2",
                 "KT_Playground_SFX_HisFootLand3", "KT_Playground_SFX_Jump1", "KT_Playground_SFX_Jump2",
                 "KT_Playground_SFX_QuietAtmos_LOOP", "KT_Playground_SFX_SpeechGoBubble",
                 "KT_Playground_SFX_StepsIncreaseChime_Opt1", "KT_Playground_SFX_StepsIncreaseChime_Opt2",
                 "KT_Playground_SFX_StepsIncreaseChime_Opt3"},
      .prompts = {Game3::INSTRUCTION},
      .make = data::makeGame<Game3>,
  };
  return d;
}

Game3::Game3(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene("Game3Clip");
  if (controller) controller->showStrikes();
  _instruction = clip ? clip->childByName("instruction_txt") : nullptr;
  _steps = layer("steps");
  _stepsText = _steps->childByName("leader_steps_ahead");
  if (!_instruction || !_stepsText)
    platform::log::error(
        "Game3Clip lacks instruction_txt or steps/leader_steps_ahead; those texts are not shown");
  setText(_instruction, INSTRUCTION);
  if (_instruction) _instruction->setAlpha(0);
  _steps->setAlpha(0);

  _shapeLayer = std::make_shared<Clip>();
  _shapeLayer->setName("shapeContainer");
  if (clip) clip->addChild(_shapeLayer);
  buildGrid();

  // The first shape is where the leader goes first; the path starts with it.
  _leaderIndex = static_cast<int>(MathUtils::randomIndex(_shapes.size()));
  // The path already holds the first shape before the leader has reached it, so begin jumps there
  // without adding it again.
  _pathIndexes = {_leaderIndex};

  _player = art().create("Game3_Player");
  _player->setName("player");
  _player->setPosition(PLAYER_X, CHARACTER_Y);
  _player->setScaleX(-1);
  _leader = art().create("Game3_Leader");
  _leader->setName("leader");
  _leader->setPosition(LEADER_X, CHARACTER_Y);
  for (const ClipPtr& c : {_player, _leader}) {
    c->setMouseEnabled(false);
    c->setMouseChildren(false);
    if (clip) clip->addChild(c);
  }
  _playerAnim = needClip(_player, "animation", "Game3_Player");
  _leaderAnim = needClip(_leader, "animation", "Game3_Leader");
  _bubble = needClip(_leader, "bubble", "Game3_Leader");
  _bubble->setVisible(false);
  pose(_playerAnim, "idle");
  pose(_leaderAnim, "idle");
}

// Scatters the shapes over the cells of a grid. Each chosen cell is removed from the list, so no
// two shapes share one, and the loop stops early if the cells run out.
void Game3::buildGrid() {
  const int rows = rowsFor(difficulty), cols = columnsFor(difficulty);
  const int count = shapeCountFor(difficulty);
  const double cellW = GRID_SIZE / cols, cellH = GRID_SIZE / rows;
  std::vector<int> cells(static_cast<std::size_t>(rows * cols));
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
  std::vector<int> pictures;
  for (int n = 0; n < count && !cells.empty(); ++n) {
    const auto k = MathUtils::randomIndex(cells.size());
    const int cell = cells[k];
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
    Shape s;
    // The index equals the shape's place in _shapes; the path, the button callbacks and shape()
    // rely on this.
    s.index = n;
    s.clip = art().create("Game3_ShapeClip");
    s.clip->setName("shape" + std::to_string(n));
    if (auto pic = ClipController::childClip(s.clip.get(), "shape_mc"); pic && pic->totalFrames() > 0) {
      // Each shape takes a picture at random from those not yet on the grid (all again once used up),
      // so the grid shows different pictures wherever the artwork has enough of them.
      if (pictures.empty()) {
        for (int frame = 1; frame <= pic->totalFrames(); ++frame) pictures.push_back(frame);
      }
      const auto k2 = MathUtils::randomIndex(pictures.size());
      pic->gotoAndStop(pictures[k2]);
      pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(k2));
    }
    if (auto hint = s.clip->childByName("hint_mc")) hint->setAlpha(0);
    if (auto num = s.clip->childByName("num_txt")) num->setVisible(false);
    // The cell number splits into column and row, and 0.5 centres the shape: with 4 columns, cell
    // 6 is column 2 of row 1, placed 2.5 cell widths and 1.5 cell heights from the corner.
    s.clip->setPosition(GRID_LEFT + (cell % cols + 0.5) * cellW, GRID_TOP + (cell / cols + 0.5) * cellH);
    _shapeLayer->addChild(s.clip);
    const int index = n;
    if (auto btn = createButton(s.clip, [this, index] { shapeSelected(index); })) {
      // A disabled shape looks like a free one; taken shapes show "occupied" themselves.
      btn->setFrames({"up", "down", "up"});
      btn->setEnabled(false);
    }
    s.clip->gotoAndStop("up");
    _shapes.push_back(s);
  }
}

// An index out of range gives null, which covers a negative _playerIndex. The pointer is good only
// while _shapes keeps its size.
Game3::Shape* Game3::shape(int index) {
  if (index < 0 || index >= static_cast<int>(_shapes.size())) return nullptr;
  return &_shapes[static_cast<std::size_t>(index)];
}

void Game3::showShape(int index, const char* label) {
  if (Shape* s = shape(index)) s->clip->gotoAndStop(label);
}

void Game3::setShapeEnabled(int index, bool enabled) {
  if (Shape* s = shape(index)) {
    if (auto btn = ClipController::buttonOf(s->clip.get())) btn->setEnabled(enabled);
  }
}

void Game3::setHint(int index, int place) {
  Shape* s = shape(index);
  if (!s) return;
  auto hint = ClipController::childClip(s->clip.get(), "hint_mc");
  if (!hint) return;
  if (place <= 0) {
    hint->setAlpha(0);
    return;
  }
  setText(hint->childByName("hint_txt"), std::to_string(place));
  hint->setAlpha(1);
}

void Game3::begin() {
  Game::begin();
  _totalCorrectJumps = 0;
  // Arriving on the first shape leads straight into leaderMove, so the player's first turn starts
  // with two shapes in the path and a counter of +1 STEP.
  delayedCall(0.5, [this] { jump(_leader, _leaderIndex, true, [this] { leaderMove(); }); });
  startTicking();
}

void Game3::onTick(double) {
  if (_gameOver || !clip || !_player || !_leader) return;
  // The character standing lower is nearer to us; on a tie the leader is in front.
  const bool playerInFront = _player->y() > _leader->y();
  const int p = clip->indexOf(_player.get()), l = clip->indexOf(_leader.get());
  if (playerInFront && p < l) {
    clip->setChildIndex(_player.get(), l);
  } else if (!playerInFront && l < p) {
    clip->setChildIndex(_leader.get(), p);
  }
}

// Turns the character, waits out the crouch and flies it at a steady speed, so a jump twice as far
// takes twice as long. onArrive runs when the flight ends, and not at all if the shape or the
// character is missing.
void Game3::jump(const ClipPtr& character, int shapeIndex, bool isLeader, std::function<void()> onArrive) {
  Shape* target = shape(shapeIndex);
  if (!target || !character) return;
  if (clip) clip->bringToFront(character.get());
  const double tx = target->clip->x(), ty = target->clip->y();
  const double duration = MathUtils::hypotenuse(*character, *target->clip) / JUMP_SPEED;
  const bool toLeft = tx < character->x();
  auto fly = [this, character, tx, ty, duration, onArrive = std::move(onArrive)] {
    tweenTo(character, duration, TweenVars{}.to("x", tx).to("y", ty).withOnComplete(onArrive));
  };
  if (isLeader) {
    // The leader's drawing faces left; it turns, crouches, then springs.
    _leaderAnim->setScaleX(toLeft ? 1 : -1);
    delayedCall(0.5, [this] {
      pose(_leaderAnim, "jump");
      sounds().playAny(data::AudioData::JUMP);
    });
    // The crouch starts at 0.5 and the flight at 0.7 seconds; the player's own jump has the same
    // 0.2 of crouch but no wait before it.
    delayedCall(0.7, fly);
  } else {
    // The player's drawing faces right; the whole figure turns.
    pose(_playerAnim, "jump");
    sounds().playAny(data::AudioData::JUMP);
    character->setScaleX(toLeft ? -1 : 1);
    delayedCall(0.2, fly);
  }
}

void Game3::leaderMove() {
  if (_gameOver) return;
  for (const Shape& s : _shapes) setHint(s.index, 0);
  // Never the next shapes to tap, where the player stands, or where the leader is.
  std::vector<bool> excluded(_shapes.size(), false);
  // A shape further along a long path is not barred, so the same shape can stand in the queue
  // twice.
  const std::size_t firstFew = std::min<std::size_t>(_pathIndexes.size(), HINT_COUNT);
  for (std::size_t i = 0; i < firstFew; ++i) excluded[static_cast<std::size_t>(_pathIndexes[i])] = true;
  if (_playerIndex >= 0) excluded[static_cast<std::size_t>(_playerIndex)] = true;
  if (!_pathIndexes.empty()) excluded[static_cast<std::size_t>(_pathIndexes.back())] = true;
  std::vector<int> candidates;
  for (const Shape& s : _shapes) {
    if (!excluded[static_cast<std::size_t>(s.index)]) candidates.push_back(s.index);
  }
  if (onLeaderChoice) onLeaderChoice(candidates);
  if (candidates.empty()) {
    platform::log::error("Game3: the leader has no shape to go to");
    return;
  }
  const int next = candidates[MathUtils::randomIndex(candidates.size())];
  _pathIndexes.push_back(next);
  pose(_leaderAnim, "idle");
  _bubble->setVisible(false);
  ++_bubbleShow;
  jump(_leader, next, true, [this] { leaderLanded(); });
}

void Game3::leaderLanded() {
  if (_gameOver) return;
  if (_incrementPath) {
    // Seven in a row: the leader hops on once more before the player's turn.
    _incrementPath = false;
    // leaderMove sets the idle pose, so the landing pose has to follow it below. That pose ends at
    // 0.3 seconds, before the next crouch at 0.5.
    leaderMove();
  } else {
    handToPlayer();
  }
  pose(_leaderAnim, "land");
  playLanding();
  delayedCall(0.3, [this] { pose(_leaderAnim, "idle"); });
}

void Game3::playLanding() {
  sounds().playAny(kLanding);
}

void Game3::handToPlayer() {
  if (_firstTurn && _instruction) {
    readPrompt(_instruction);
    tweenTo(_instruction, 0.5, TweenVars{}.to("alpha", 1));
  }
  // All buttons go on first, then those of the taken shapes go off; the other order would switch
  // them on again. The occupied frame is set after the button, because a disabled button shows the
  // look of a free shape.
  setAllButtonsEnabled(true);
  updateCounter();
  showBubble();
  _leaderIndex = _pathIndexes.empty() ? _leaderIndex : _pathIndexes.back();
  setShapeEnabled(_leaderIndex, false);
  showShape(_leaderIndex, "occupied");
  if (_playerIndex >= 0) {
    setShapeEnabled(_playerIndex, false);
    showShape(_playerIndex, "occupied");
  }
  _selectionLocked = false;
}

void Game3::updateCounter() {
  // The lead is the path length less one: three shapes waiting read +2 STEPS, two read +1 STEP.
  const int ahead = static_cast<int>(_pathIndexes.size()) - 1;
  // Two entries rather than a plural: "+0 STEP" is the English wording before the leader moves.
  setText(_stepsText, ahead > 1 ? platform::i18n::trf("+{steps} STEPS", fmt::arg("steps", ahead))
                                : platform::i18n::trf("+{steps} STEP", fmt::arg("steps", ahead)));
  if (_steps->alpha() <= 0 && !_firstTurn) tweenTo(_steps, 0.5, TweenVars{}.to("alpha", 1));
}

void Game3::showBubble() {
  _leaderAnim->setScaleX(_leader->x() > _player->x() ? 1 : -1);
  show(_bubble, _leader->x() > 5 ? "right" : "left");
  // Each showing takes its own number. The bubble appears at 0.2 and hides at 1.7 seconds, but
  // only if no later change of _bubbleShow has replaced that number, so an old call cannot hide a
  // newer bubble.
  const int showing = ++_bubbleShow;
  delayedCall(0.2, [this, showing] {
    if (showing != _bubbleShow) return;
    _bubble->setVisible(true);
    sounds().play("KT_Playground_SFX_SpeechGoBubble");
    delayedCall(1.5, [this, showing] {
      if (showing == _bubbleShow) _bubble->setVisible(false);
    });
  });
}

// Only the front of the path is right; a shape that comes later in it counts as a miss.
void Game3::shapeSelected(int index) {
  // The shapes the two stand on take no taps (their buttons are off too).
  if (_selectionLocked || _gameOver || !shape(index) || index == _leaderIndex || index == _playerIndex)
    return;
  _selectionLocked = true;
  setAllButtonsEnabled(false);
  if (_playerIndex >= 0) showShape(_playerIndex, "up");
  if (_firstTurn) {
    _firstTurn = false;
    if (_instruction) {
      killTweensOf(_instruction);
      tweenTo(_instruction, 0.5, TweenVars{}.to("alpha", 0).withOnComplete([this] {
        _instruction->setVisible(false);
        tweenTo(_steps, 0.5, TweenVars{}.to("alpha", 1));
      }));
    } else {
      tweenTo(_steps, 0.5, TweenVars{}.to("alpha", 1));
    }
  }
  // At multiplier 1 the bonus is 0, at 3 it is twice the increment. It raises the loss for a wrong
  // tap as much as the gain for a right one.
  const int bonus = POINTS_MULTIPLIER_INCREMENT * (_multiplier - 1);
  if (!_pathIndexes.empty() && index == _pathIndexes.front()) {
    ++_totalCorrectJumps;
    addPoints(POINTS_PER_ANSWER + bonus);
    _pathIndexes.pop_front();
    _playerIndex = index;
    if (++_selectionCount >= SELECTION_THRESHOLD) {
      _selectionCount = 0;
      // A normal turn takes one shape off and adds one, so the length stays the same. With this
      // flag the leader hops twice: a path of 2 drops to 1 and grows to 3.
      _incrementPath = true;
      ++_multiplier;
    }
    jump(_player, index, false, [this] { playerLanded(_skipUpdateLeader); });
    return;
  }
  deductPoints(POINTS_PER_ANSWER + bonus);
  wrongTap(index);
}

void Game3::playerLanded(bool catchUp) {
  if (_gameOver) return;
  if (catchUp) {
    // After a miss the leader waits: the player is one step closer.
    _skipUpdateLeader = false;
    // With no leader move the path stays one shorter, and handToPlayer marks the player's new
    // shape itself.
    handToPlayer();
  } else {
    showShape(_playerIndex, "occupied");
    leaderMove();
  }
  pose(_playerAnim, "land");
  playLanding();
  delayedCall(0.3, [this] { pose(_playerAnim, "idle"); });
}

// The two drawings face opposite ways, so the signs differ: a leader to the right of the player
// gets 1 and looks left, while the player gets 1 and looks right.
void Game3::faceEachOther() {
  _leaderAnim->setScaleX(_leader->x() > _player->x() ? 1 : -1);
  _player->setScaleX(_player->x() > _leader->x() ? -1 : 1);
}

void Game3::wrongTap(int index) {
  // The leader laughs instead of talking; the bubble would hide the hints.
  _bubble->setVisible(false);
  ++_bubbleShow;
  faceEachOther();
  pose(_playerAnim, "fail");
  // The strike is counted on the next line, hence the + 1: the leader shows the winning pose on
  // the miss that ends the game.
  pose(_leaderAnim, _strikes + 1 >= MAX_STRIKES ? "cpu_win" : "laugh");
  ++_strikes;
  if (controller) controller->setStrikes(_strikes);
  _multiplier = std::max(1, _multiplier - 1);
  _selectionCount = 0;
  // With three shapes waiting, the next right tap leaves two and the leader may skip a move. With
  // two, it would leave only the leader's own shape, which takes no taps, so the leader has to
  // move on.
  _skipUpdateLeader = _pathIndexes.size() > 2;
  showShape(index, "incorrect");
  sounds().play("SillyHighPitchedLaugh");
  if (_playerIndex >= 0) showShape(_playerIndex, "occupied");
  // The next shapes light up with their places; a shape met twice keeps its first place.
  const std::size_t firstFew = std::min<std::size_t>(_pathIndexes.size(), HINT_COUNT);
  // Backwards, so the lowest place is written last: if 4, 7 and 4 were hinted, shape 4 would get 3
  // and then 1. Testing before the decrement ends the loop cleanly at 0, since the index is
  // unsigned.
  for (std::size_t i = firstFew; i-- > 0;) {
    setHint(_pathIndexes[i], static_cast<int>(i) + 1);
    showShape(_pathIndexes[i], "down");
  }
  delayedCall(2, [this, index] { afterWrongTap(index); });
}

void Game3::afterWrongTap(int index) {
  for (int p : _pathIndexes) {
    setHint(p, 0);
    showShape(p, p == _leaderIndex || p == _playerIndex ? "occupied" : "up");
  }
  showShape(index, "up");
  if (_strikes >= MAX_STRIKES) {
    lose();
    return;
  }
  pose(_playerAnim, "idle");
  pose(_leaderAnim, "idle");
  // The path is unchanged, so the same shape is still asked for, and the counter needs no update.
  enableShapes();
  _selectionLocked = false;
}

void Game3::enableShapes() {
  setAllButtonsEnabled(true);
  for (int taken : {_leaderIndex, _playerIndex}) {
    if (taken < 0) continue;
    setShapeEnabled(taken, false);
    showShape(taken, "occupied");
  }
}

void Game3::lose() {
  _gameOver = true;
  pose(_leaderAnim, "cpu_win");
  pose(_playerAnim, "fail");
  sounds().playAny(data::AudioData::GENERAL_FAIL);
  end();
}

void Game3::end() {
  if (ended()) return;
  Game::end();
  // Set here too, for an end that does not come through lose; the landing callbacks, leaderMove
  // and onTick return early once it is set.
  _gameOver = true;
  _selectionLocked = true;
  killAllTweens();
  stopTicking();
}

std::vector<data::StatRecord> Game3::getStats() {
  data::StatRecord s;
  // The same identifier as the 25 step challenge in the descriptor, so the two have to change
  // together.
  s.challengeID = "followLeader25Correct";
  s.honour = "game3_1";
  s.name = trNoop("Correct jumps");
  s.value = static_cast<double>(_totalCorrectJumps);
  return {s};
}

void Game3::destroy() {
  Game::destroy();
  _shapes.clear();
  _shapeLayer.reset();
  _steps.reset();
  _player.reset();
  _leader.reset();
  _playerAnim.reset();
  _leaderAnim.reset();
  _bubble.reset();
  _instruction.reset();
  _stepsText.reset();
}

}  // namespace brightleaf::games
