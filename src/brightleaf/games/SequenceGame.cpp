/*
 * Judges the player's taps against a sequence of names and turns them into placed items, points,
 * strikes and the next round. showAnswers lays out the items, opens the taps and builds the slots;
 * each tap then runs through onItemSelect into answerCorrect or answerWrong, which call the game's
 * hooks. A tap takes the lock, and after a right one nothing here releases it before the next
 * showAnswers, so the game has to call setLocked(false) for the following tap. The expected order
 * is the front part of _selectionArray, cut to the current length.
 */
#include "brightleaf/games/SequenceGame.hpp"

#include <algorithm>
#include <cmath>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/ArrayUtils.hpp"

namespace brightleaf::games {

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;

// The limits are inclusive: difficulty 4 gives 2 seconds, 5 gives 1.5.
double SequenceGame::getSpeed(int d) {
  if (d <= 2) return 2.5;
  if (d <= 4) return 2;
  if (d <= 6) return 1.5;
  if (d <= 9) return 1;
  return 0.6;  // 10 to 12, and 13, which plays like 12
}

int SequenceGame::firstLengthFor(int d) {
  return d >= 7 ? 3 : 2;
}

SequenceGame::SequenceGame(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff,
                           const Setup& setup)
    : Game(screen, b, diff),
      _statHonour(setup.statHonour),
      _pointsPerItem(setup.pointsPerItem),
      _itemSounds(setup.itemSounds),
      _speed(getSpeed(diff)) {
  _numItemsInSequence = firstLengthFor(difficulty);
  createScene(setup.sceneSymbol);
  if (controller) controller->showStrikes();
  _status = std::dynamic_pointer_cast<platform::display::TextField>(clip->childByName("status"));
  if (!_status) {
    platform::log::error("{} has no status field; using a hidden one", setup.sceneSymbol);
    _status = std::make_shared<platform::display::TextField>();
  }
}

// The name serves as clip name, as frame label and as the key a tap is judged by, so it must match
// the entry in _selectionArray.
SequenceGame::Item SequenceGame::makeItem(const char* symbol, const std::string& name) {
  Item item;
  item.name = name;
  item.clip = art().create(symbol);
  item.clip->setName(name);
  if (auto frames = ClipController::childClip(item.clip.get(), "frames")) frames->gotoAndStop(name);
  return item;
}

// The holder goes back to its resting place because answerCorrect slides it left during longer
// sequences. The slots are built from the length at this moment, so the length must be final
// before the call.
void SequenceGame::showAnswers(const std::vector<Item>& items, const std::string& statusText) {
  loadItemsForStimulus(items);
  _status->setText(platform::i18n::tr(statusText));
  openAnswers();
  _slotContainer->setX(SLOT_HOLDER_X);
  clearSlots();
  initEmptySlots();
}

std::vector<data::StatRecord> SequenceGame::getStats() {
  data::StatRecord sequences;
  sequences.honour = _statHonour;
  sequences.name = platform::i18n::trNoop("Correct sequences");
  sequences.value = static_cast<double>(totalSequencesCorrect());
  data::StatRecord longest;
  longest.name = platform::i18n::trNoop("Longest sequence");
  longest.value = static_cast<double>(mostItemsCorrect());
  return {sequences, longest};
}

// The result is never null. With a null parent the empty clip stays off the display.
ClipPtr SequenceGame::part(const ClipPtr& parent, const char* path) {
  auto c = ClipController::childClip(parent.get(), path);
  if (!c) {
    platform::log::error("{} has no {}; using an empty clip", parent ? parent->name() : "scene", path);
    c = std::make_shared<Clip>();
    c->setName(path);
    if (parent) parent->addChild(c);
  }
  return c;
}

// The length is held between 0 and the number of names, so a length of 4 with 9 names gives the
// first 4, and a length of 10 gives all 9.
std::vector<std::string> SequenceGame::sequence() const {
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(_numItemsInSequence, 0)),
                                       _selectionArray.size());
  return {_selectionArray.begin(), _selectionArray.begin() + static_cast<std::ptrdiff_t>(n)};
}

void SequenceGame::initEmptySlots() {
  // The count is copied because checkLevelUp changes _numItemsInSequence while this round's slots
  // are still in use.
  _slotCount = _numItemsInSequence;
  // Two slots start further right than a longer row: they stand at 77 and 118 + 44 = 162, three at
  // 33, 118 and 203.
  const double x0 = _slotCount == 2 ? 77 : 33;
  for (int i = 0; i < _slotCount; ++i) {
    ClipPtr slot = art().create("EmptySlot");
    slot->setName("pos" + std::to_string(i + 1));
    if (auto t = std::dynamic_pointer_cast<platform::display::TextField>(slot->childByName("slotNum")))
      t->setText(std::to_string(i + 1));
    slot->setPosition(x0 + SLOT_SPACING * i, SLOT_Y);
    slot->setScale(SLOT_SCALE);
    // Slots after the first stay faint until answerCorrect brings up the next one due.
    if (i > 0) slot->setAlpha(0.1);
    _slotContainer->addChild(slot);
  }
}

// Items fill rows of three, 90 apart across and 80 down, so index 4 lands in the second column of
// the second row. Up to three items start at height 0, up to six at -5, and more at -70, which
// puts three rows at -70, 10 and 90.
void SequenceGame::loadItemsForStimulus(const std::vector<Item>& items) {
  _placed = 0;
  _stimulus = items;
  quokka::utils::ArrayUtils::randomiseArray(_stimulus);
  const auto n = _stimulus.size();
  const double x1 = std::trunc(-bounds.width / 2 + 69);
  const double y1 = n <= 3 ? 0 : n <= 6 ? -5 : -70;
  for (std::size_t k = 0; k < n; ++k) {
    Item& item = _stimulus[k];
    item.hasBeenPressed = false;
    if (item.clip->parent()) item.clip->parent()->removeChild(item.clip.get());
    // The copied items share their clips with the caller, and a clip placed in an earlier round
    // still has its slot scale, so the look is reset here.
    item.clip->setScale(LAID_OUT_SCALE);
    item.clip->setAlpha(1);
    item.clip->setPosition(x1 + 90.0 * static_cast<double>(k % 3), y1 + 80.0 * static_cast<double>(k / 3));
    _container->addChild(item.clip);
    // The button keeps the index, so _stimulus must not be reordered while the items are laid out.
    auto button = createButton(item.clip, [this, k] { onItemSelect(k); });
    if (button) button->setPlayDefaultSound(_itemSounds);
  }
}

void SequenceGame::openAnswers() {
  _isLocked = false;
  _answering = true;
}

// Each clip is removed through its own parent, because a placed one has already moved from the
// item holder to the slot holder.
void SequenceGame::clearItems() {
  for (const Item& item : _stimulus) {
    destroyButton(item.clip);
    killTweensOf(item.clip);
    if (item.clip->parent()) item.clip->parent()->removeChild(item.clip.get());
  }
  _stimulus.clear();
  if (_container) _container->removeAllChildren();
}

void SequenceGame::clearSlots() {
  for (const ClipPtr& c : _placedClips) killTweensOf(c);
  _placedClips.clear();
  if (_slotContainer) _slotContainer->removeAllChildren();
}

// checkLevelUp and answerWrong move the length by one without a limit, for example from 9 to 10 or
// from 2 to 1. This brings it back into range and has to run before the next sequence is built.
void SequenceGame::clampLength() {
  _numItemsInSequence = std::clamp(_numItemsInSequence, MIN_ITEMS, MAX_ITEMS);
}

// _attempt counts sequences finished since the length last changed. A wrong tap sets it to 0, so
// the two needed for a longer sequence must come without a mistake between them.
void SequenceGame::checkLevelUp() {
  if (++_attempt >= 2) {
    ++_numItemsInSequence;
    _attempt = 0;
  }
}

void SequenceGame::onItemSelect(std::size_t index) {
  if (_gameOver || ended() || _isLocked || !_answering || index >= _stimulus.size()) return;
  Item& item = _stimulus[index];
  if (item.hasBeenPressed) return;
  killTweensOf(item.clip);
  itemTapped(item);
  item.hasBeenPressed = true;
  // The lock is taken before judging, so a tap on another item during the flight is ignored.
  _isLocked = true;
  const auto order = sequence();
  if (_placed < static_cast<int>(order.size()) && item.name == order[static_cast<std::size_t>(_placed)]) {
    answerCorrect(index);
  } else {
    answerWrong(index);
  }
}

// The item shrinks away where it lies, changes parent and position while its scale is 0, and grows
// again in its slot. The place number is captured by value so that the end of the tween refers to
// this item's slot.
void SequenceGame::answerCorrect(std::size_t index) {
  const int p = ++_placed;
  ++_totalItemsCorrect;
  _mostItemsCorrect = std::max(_mostItemsCorrect, _placed);
  if (p >= _slotCount) _answering = false;  // the last item: no more taps in this sequence
  ClipPtr c = _stimulus[index].clip;
  _placedClips.push_back(c);
  addPoints(_pointsPerItem);
  rightItem(_stimulus[index]);
  tweenTo(c, PLACE_TIME, TweenVars{}.to("scaleX", 0).to("scaleY", 0).withOnComplete([this, c, p] {
    destroyButton(c);
    const std::string slotName = "pos" + std::to_string(p);
    auto slot = _slotContainer->childByName(slotName);
    if (slot) slot->setVisible(false);
    if (c->parent()) c->parent()->removeChild(c.get());
    if (slot) c->setPosition(slot->x(), slot->y());
    _slotContainer->addChild(c);
    tweenTo(c, PLACE_TIME, TweenVars{}.to("scaleX", PLACED_SCALE).to("scaleY", PLACED_SCALE));
    if (p >= _slotCount) {
      // The new length is set before the hooks run, so itemPlaced and startNextRound already see
      // it.
      checkLevelUp();
      ++_totalSequencesCorrect;
      itemPlaced(true);
      startNextRound();
      return;
    }
    killTweensOf(_slotContainer);
    if (auto next = _slotContainer->childByName("pos" + std::to_string(p + 1)))
      tweenTo(next, 0.5, TweenVars{}.to("alpha", 1));
    // The shelf moves one slot per item from the second on and stops before the last ones. With
    // five slots, the second item moves it to -206 and the third to -291, while the first and
    // fourth leave it alone.
    if (p > 1 && p < _slotCount - 1)
      tweenTo(_slotContainer, 0.3, TweenVars{}.to("x", SLOT_HOLDER_X - SLOT_SPACING * (p - 1)));
    itemPlaced(false);
  }));
}

// The due item is looked up before the length drops. With length 3 and two items placed, the
// shortened sequence would no longer contain the third name.
void SequenceGame::answerWrong(std::size_t index) {
  deductPoints(_pointsPerItem);
  for (const Item& item : _stimulus)
    if (auto b = ClipController::buttonOf(item.clip.get())) b->setEnabled(false);
  ++_strikes;
  if (controller) controller->setStrikes(_strikes);
  if (auto frames = ClipController::childClip(_stimulus[index].clip.get(), "frames"))
    frames->gotoAndStop("incorrect");
  // The item that was due glows until the items are cleared away.
  const auto order = sequence();
  ClipPtr due;
  for (const Item& item : _stimulus)
    if (_placed < static_cast<int>(order.size()) && item.name == order[static_cast<std::size_t>(_placed)])
      due = item.clip;
  const ClipPtr glow = showRightAnswer(due);
  _answering = false;
  // The third strike leaves the length alone, as no further round follows.
  if (_strikes < MAX_STRIKES) {
    --_numItemsInSequence;
    _attempt = 0;
  } else {
    _gameOver = true;
  }
  wrongItem();
  if (_gameOver) {
    end();
    // The game's tweens may stop with the game: the mark shows at once and stays for the result.
    if (glow) {
      killTweensOf(glow);
      glow->setAlpha(1);
    }
  } else {
    startNextRound();
  }
}

}  // namespace brightleaf::games
