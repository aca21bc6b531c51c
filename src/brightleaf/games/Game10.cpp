/*
 * Shows things one at a time and scores how fast the player names their kind, with a bully among
 * them who must not be tapped. nextGameStep() drives the loop: it slides the old thing out and
 * brings in a new one, and itemRevealed() then opens the buttons and starts a time limit. Either
 * checkSelection() or itemExpired() closes that turn, settles points or a strike and leads back to
 * nextGameStep(). The loop stops at the third strike or when no things remain. _currentItem is the
 * state they share, and hideCurrentItem() empties it, so a turn must be settled before the next
 * step.
 */
#include "brightleaf/games/Game10.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;
using quokka::animation::PropertyRecord;
using quokka::utils::MathUtils;

namespace {

// One name stands twice, which gives it two of the three places in the list.
const std::vector<std::string> kSlide = {"BL_Matter_SFX_Slide_opt2B", "BL_Matter_SFX_Slide_opt2B",
                                         "BL_Matter_SFX_Slide_opt2A"};
const std::vector<std::string> kGameEnd = {"KT_UI_SFX_GeneralGameEnd_StingOption"};
constexpr const char* kLaugh = "SillyHighPitchedLaugh";
// The two arrays run in parallel, and _buttons3 uses the same index: 0 is solid, 1 liquid and 2
// gas. A change of order here must also be made in the constructor's choice of callbacks.
constexpr const char* kButtonNames[3] = {"solid_btn", "liquid_btn", "gas_btn"};
constexpr const char* kButtonTypes[3] = {Game10::MATTER_SOLID, Game10::MATTER_LIQUID, Game10::MATTER_GAS};

bool among(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Takes the entry at a uniformly drawn index out of the list.
Game10::ItemPtr takeRandom(std::vector<Game10::ItemPtr>& list) {
  // The list must not be empty, or the upper bound would be -1 and the index meaningless.
  const auto i =
      static_cast<std::size_t>(MathUtils::randomInt(0, static_cast<std::int32_t>(list.size()) - 1));
  auto item = list[i];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  return item;
}

}  // namespace

const data::GameDescriptor& game10Descriptor() {
  using data::ChallengeData;
  static const data::GameDescriptor d{
      .number = 10,
      .id = "game10",
      .title = "Ruzo'z Iza Doroza",
      .instructions = trNoop("Tap the button corresponding to the kind of matter that appears."),
      .forGrownUps = trNoop(
          "Sorting: the child tells the kind of each thing shown (solid, liquid or gas) by its button."),
      .tablePlace = 7,
      .unlocked = false,
      .unlockXP = 850,
      .challenges = {},
      .statLabels = {trNoop("Average speed"), trNoop("Fastest tap")},
      .sceneSymbol = "Game10Clip",
      .instructionsSymbol = "Game10InstructionsClip",
      .sounds = {"BL_Matter_SFX_Diamond_opt2",
                 "BL_Matter_SFX_HairGel_opt1",
                 "BL_Matter_SFX_HotBalloon_opt1_LOOP",
                 "BL_Matter_SFX_HotBalloon_opt4_ShortPropaneBurst",
                 "BL_Matter_SFX_Kettle_opt1_LOOP",
                 "BL_Matter_SFX_KidsBalloon_opt1_Floating_LOOP",
                 "BL_Matter_SFX_KidsBalloon_opt3",
                 "BL_Matter_SFX_MilkGlass_opt3",
                 "BL_Matter_SFX_OxygenTank_opt4_LOOP",
                 "BL_Matter_SFX_OxygenTank_opt5_LOOP",
                 "BL_Matter_SFX_Rain_opt3_LOOP",
                 "BL_Matter_SFX_Rain_opt4_LOOP",
                 "BL_Matter_SFX_Slide_opt2A",
                 "BL_Matter_SFX_Slide_opt2B",
                 "BL_Matter_SFX_Slide_opt3A",
                 "BL_Matter_SFX_Slide_opt3B",
                 "BL_Matter_SFX_Tea_opt4",
                 "BL_Matter_SFX_Toothpaste_opt6",
                 "BL_Matter_SFX_Toothpaste_opt7",
                 "BL_Matter_SFX_WaterBottle_opt4",
                 "BL_Matter_SFX_WaterBottle_opt5"},
      .scenePrompts = {Game::PROMPT_CLIP},
      .make = data::makeGame<Game10>,
  };
  return d;
}

// The order within a tier matters: buildItemList() takes the last entry of each type first, so the
// later entries of the medium and hard tiers come into play at lower difficulties than the earlier
// ones.
const std::vector<Game10::Thing>& Game10::things() {
  static const std::vector<Thing> table = {
      {"WTMItemApple", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemCoal", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemDiamond", Tier::Easy, MATTER_SOLID, "BL_Matter_SFX_Diamond_opt2"},
      {"WTMitemMaraccas", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemRuler", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemScissors", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemXylophone", Tier::Easy, MATTER_SOLID, ""},
      {"WTMItemAppleJuice", Tier::Easy, MATTER_LIQUID, "BL_Matter_SFX_WaterBottle_opt5"},
      {"WTMItemWaterBottle", Tier::Easy, MATTER_LIQUID, "BL_Matter_SFX_WaterBottle_opt5"},
      {"WTMItemBalloon", Tier::Easy, MATTER_GAS, "BL_Matter_SFX_KidsBalloon_opt1_Floating_LOOP"},
      {"WTMItemHat", Tier::Medium, MATTER_SOLID, ""},
      {"WTMItemIceCube", Tier::Medium, MATTER_SOLID, ""},
      {"WTMItemPencil", Tier::Medium, MATTER_SOLID, ""},
      {"WTMItemFeather", Tier::Medium, MATTER_SOLID, ""},
      {"WTMItemHighlighter", Tier::Medium, MATTER_SOLID, ""},
      {"WTMItemCoffee", Tier::Medium, MATTER_LIQUID, "BL_Matter_SFX_Tea_opt4"},
      {"WTMItemMilk", Tier::Medium, MATTER_LIQUID, "BL_Matter_SFX_MilkGlass_opt3"},
      {"WTMItemOrangeJuice", Tier::Medium, MATTER_LIQUID, "BL_Matter_SFX_MilkGlass_opt3"},
      {"WTMItemRain", Tier::Medium, MATTER_LIQUID, "BL_Matter_SFX_Rain_opt3_LOOP"},
      {"WTMItemTea", Tier::Medium, MATTER_LIQUID, "BL_Matter_SFX_Tea_opt4"},
      {"WTMItemKettle", Tier::Medium, MATTER_GAS, "BL_Matter_SFX_Kettle_opt1_LOOP"},
      {"WTMItemSand", Tier::Hard, MATTER_SOLID, ""},
      {"WTMItemSugar", Tier::Hard, MATTER_SOLID, ""},
      {"WTMItemGel", Tier::Hard, MATTER_LIQUID, "BL_Matter_SFX_HairGel_opt1"},
      {"WTMItemHoney", Tier::Hard, MATTER_LIQUID, ""},
      {"WTMItemToothpaste", Tier::Hard, MATTER_LIQUID, "BL_Matter_SFX_Toothpaste_opt6"},
      {"WTMItemAir", Tier::Hard, MATTER_GAS, "BL_Matter_SFX_HotBalloon_opt1_LOOP"},
      {"WTMItemCarbonDioxide", Tier::Hard, MATTER_GAS, "BL_Matter_SFX_OxygenTank_opt5_LOOP"},
      {"WTMItemHydrogen", Tier::Hard, MATTER_GAS, "BL_Matter_SFX_OxygenTank_opt5_LOOP"},
      {"WTMItemOxygen", Tier::Hard, MATTER_GAS, "BL_Matter_SFX_OxygenTank_opt5_LOOP"},
  };
  return table;
}

// Falls in a straight line from 3.42 s at difficulty 0 to 0.94 s at 12; difficulty 6 gives 2.18 s.
// Values outside that range aren't clamped.
double Game10::revealTimeFor(int d) {
  return 3.42 - (3.42 - 0.94) * d / 12.0;
}

// The tests add up rather than exclude each other: 350 ms earns three bonuses, 650 ms two, 900 ms
// one and 1100 ms none, because the limits themselves don't count.
int Game10::speedBonus(std::int64_t ms) {
  int bonus = 0;
  if (ms < 400) bonus += POINTS_TIME_BONUS;
  if (ms < 700) bonus += POINTS_TIME_BONUS;
  if (ms < 1100) bonus += POINTS_TIME_BONUS;
  return bonus;
}

// Grows by one more multiplier with each step: streaks of 1, 2, 3 and 4 give 1, 3, 6 and 10 times
// the multiplier. Longer streaks stay at 10 times.
int Game10::streakBonus(int streak) {
  const int s = std::clamp(streak, 0, 4);
  return POINTS_STREAK_MULTIPLIER * s * (s + 1) / 2;
}

// A null clip counts as having no label, so callers needn't test for the bully or for a thing
// whose artwork couldn't be made.
bool Game10::clipHasLabel(const ClipPtr& c, const std::string& label) {
  return c && c->hasLabel(label);
}

std::int64_t Game10::nowMs() {
  return std::llround(platform::Platform::current().clock().millis());
}

Game10::Game10(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene(game10Descriptor().sceneSymbol);
  _itemsClip = ClipController::childClip(clip.get(), "items_clip");
  if (!_itemsClip) {
    platform::log::error("Game10Clip has no items_clip; things are shown in an empty holder");
    _itemsClip = std::make_shared<Clip>();
    _itemsClip->setName("items_clip");
    if (clip) clip->addChild(_itemsClip);
  }
  // Whatever the artwork holds here is removed, so the holder shows only what showNextItem() adds.
  _itemsClip->removeAllChildren();
  _bully = ClipController::childClip(clip.get(), "bully");
  if (!_bully) platform::log::error("Game10Clip has no bully");
  if (_bully) _bully->gotoAndStop(1);

  // A missing button is logged and its place stays null, which buttonClip() passes on and its
  // callers accept. The buttons start disabled and are opened by itemRevealed(), so no tap counts
  // before there is something to judge.
  for (int i = 0; i < 3; ++i) {
    _buttons3[static_cast<std::size_t>(i)] = ClipController::childClip(clip.get(), kButtonNames[i]);
    const ClipPtr& c = _buttons3[static_cast<std::size_t>(i)];
    if (!c) {
      platform::log::error("Game10Clip has no {}", kButtonNames[i]);
      continue;
    }
    Callback action = i == 0   ? Callback([this] { solidSelected(); })
                      : i == 1 ? Callback([this] { liquidSelected(); })
                               : Callback([this] { gasSelected(); });
    if (auto btn = createButton(c, std::move(action))) btn->setEnabled(false);
  }

  // Fixed for the whole play from the starting difficulty.
  _revealTime = revealTimeFor(difficulty);
  if (controller) {
    controller->showStrikes();
    controller->setTurns(ITEMS_PER_GAME);
  }
}

ClipPtr Game10::buttonClip(const std::string& type) const {
  for (int i = 0; i < 3; ++i) {
    if (type == kButtonTypes[i]) return _buttons3[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

// The first thing follows after 0.3 s, while the scene prompt is still showing.
void Game10::begin() {
  Game::begin();
  showScenePrompt();
  delayedCall(0.3, [this] { nextGameStep(); });
}

void Game10::setButtonsEnabled(bool enabled) {
  setAllButtonsEnabled(enabled);
}

void Game10::showButtonFrame(const std::string& type, const char* label) {
  if (auto c = buttonClip(type)) c->gotoAndStop(label);
}

void Game10::playBully(const char* label) {
  if (_bully) _bully->gotoAndPlay(label);
}

// The old thing is hidden and the new one shown in the same call, so the two slide across
// together.
void Game10::nextGameStep() {
  if (ended()) return;
  hideCurrentItem();
  if (_strikeCount > 2 || _itemsRemaining <= 0) {
    // The wait lets the last thing finish its slide, which takes SLIDE_DURATION; end() kills all
    // tweens and would otherwise stop it halfway.
    delayedCall(SLIDE_DURATION + 0.1, [this] { end(); });
  } else {
    showNextItem();
  }
}

void Game10::hideCurrentItem() {
  // The item is moved out at once, so _currentItem is free for the next thing. The callbacks below
  // hold their own pointer and keep the old one alive until its slide and sound have faded. The
  // bully has no clip in the holder, and whoever settled his turn has already played his exit.
  ItemPtr item = std::move(_currentItem);
  _currentItem.reset();
  _answerable = false;
  if (!item || item->isBully()) return;
  _hidingItem = true;
  if (item->clip) {
    tweenTo(item->clip, SLIDE_DURATION, TweenVars{}.to("x", ITEM_OUT_X).withOnComplete([this, item] {
      if (_itemsClip && item->clip) _itemsClip->removeChild(item->clip.get());
      _hidingItem = false;
    }));
  } else {
    _hidingItem = false;
  }
  if (!item->sound.empty()) {
    // The thing's sound fades out with it.
    auto level = std::make_shared<PropertyRecord>();
    // The tween changes a property record, and these two functions tie it to the item's volume
    // field. Each update then passes the new value on to the sound.
    level->add(
        "volume", [item] { return item->volume; }, [item](double v) { item->volume = v; });
    tweenTo(level, SLIDE_DURATION, TweenVars{}.to("volume", 0).withOnUpdate([item] {
      sounds().setVolume(item->sound, item->volume);
    }));
  }
}

// Things enter from -ITEM_OUT_X and later leave towards +ITEM_OUT_X, so they cross in one
// direction. The bully pops up in place instead. Each path reaches itemRevealed() after
// SLIDE_DURATION.
void Game10::showNextItem() {
  if (_itemsRemaining <= 0) return;
  ItemPtr item = getRandomItem();
  if (!item) return;
  _currentItem = item;
  if (item->isBully()) {
    playBully("PopUp");
    sounds().playAny(data::AudioData::JUMP);
    delayedCall(SLIDE_DURATION, [this] { itemRevealed(); });
  } else {
    item->clip = platform::art::ArtLibrary::shared().create(item->code);
    if (item->clip) {
      item->clip->setX(-ITEM_OUT_X);
      _itemsClip->addChild(item->clip);
      if (clipHasLabel(item->clip, "LoopAnim")) {
        item->clip->gotoAndPlay("LoopAnim");
      } else {
        item->clip->gotoAndStop(1);
      }
      tweenTo(item->clip, SLIDE_DURATION, TweenVars{}.to("x", 0).withOnComplete([this] { itemRevealed(); }));
    } else {
      // Without artwork the turn still runs with the same timing, so a missing symbol can't stall
      // the game.
      delayedCall(SLIDE_DURATION, [this] { itemRevealed(); });
    }
    sounds().playAny(kSlide);
  }
  _showingItem = true;
  // Counted when the thing appears, not when it is answered, and the bully uses up a place too.
  --_itemsRemaining;
}

// Opens the turn. The time is noted before the buttons are enabled, so every response is measured
// from this moment, and the glow of the previous answer is removed so it can't point at the wrong
// kind.
void Game10::itemRevealed() {
  if (ended() || !_currentItem) return;
  const ItemPtr& item = _currentItem;
  if (clipHasLabel(item->clip, "EntryAnim")) item->clip->gotoAndPlay("EntryAnim");
  if (!item->sound.empty()) sounds().play(item->sound, item->volume);
  _showingItem = false;
  _itemShownTime = nowMs();
  clearRightAnswer();
  _answerable = true;
  setButtonsEnabled(true);
  // The bully stays for 70 percent of the usual time: at difficulty 0 that is 2.394 s instead of
  // 3.42 s.
  const double wait = item->isBully() ? _revealTime * 0.7 : _revealTime;
  // The key lets checkSelection() cancel exactly this call while other delayed calls run on.
  delayedCall(wait, Callback::keyed(&_expiryKey, [this] { itemExpired(); }));
}

// Reached only when no button was tapped in time. For a thing this is a mistake, for the bully it
// is the right answer, and it lengthens the streak as well.
void Game10::itemExpired() {
  if (ended() || !_currentItem) return;
  _answerable = false;
  if (controller) controller->turnCompleted();
  setButtonsEnabled(false);
  if (_currentItem->isBully()) {
    // Rightly held back: the points of a right answer, without speed bonus.
    addCorrectPoints(0);
    playBully("PopDown");
    delayedCall(0.2, [this] { nextGameStep(); });
  } else {
    // Must come before nextGameStep(), which empties _currentItem; the mark on the right button
    // needs its type.
    noSelectionMade();
    nextGameStep();
  }
}

// Settles a tap in one of three ways: any tap on the bully is wrong, otherwise the type decides.
// The pause before the next step differs: 0.8 s in all for the bully's two animations, 0.1 s after
// a right answer and WRONG_TAP_PAUSE after a wrong one, which leaves time to see the right button.
void Game10::checkSelection(const std::string& type) {
  if (ended()) return;
  if (controller) controller->turnCompleted();
  // Without this the time limit would still run out and settle the same turn a second time.
  killDelayedCallsTo(&_expiryKey);
  if (!_currentItem) return;
  _answerable = false;
  const std::int64_t ms = nowMs() - _itemShownTime;
  // Wrong taps and taps on the bully count in the times too, so the statistics measure tapping
  // speed and not correctness.
  _totalResponseTime += ms;
  _fastestResponseTime = std::min(_fastestResponseTime, ms);
  ++_itemsAnsweredCount;
  setButtonsEnabled(false);
  if (_currentItem->isBully()) {
    showButtonFrame(type, "incorrect");
    responseIncorrect();
    sounds().play(kLaugh);
    playBully("Snicker");
    delayedCall(0.6, [this] {
      playBully("PopDownSnicker");
      delayedCall(0.2, [this] { nextGameStep(); });
    });
  } else if (type == _currentItem->type) {
    showButtonFrame(type, "correct");
    correctSelectionMade(ms);
    delayedCall(0.1, [this] { nextGameStep(); });
  } else {
    showButtonFrame(type, "incorrect");
    incorrectSelectionMade(type);
    delayedCall(WRONG_TAP_PAUSE, [this] { nextGameStep(); });
  }
}

void Game10::correctSelectionMade(std::int64_t responseMs) {
  addCorrectPoints(speedBonus(responseMs));
}

void Game10::incorrectSelectionMade(const std::string&) {
  if (_currentItem) showButtonFrame(_currentItem->type, "correct");
  // Covers the pause after the tap and the next thing's slide, which is the time until
  // itemRevealed() clears the mark. When no selection was made there is no pause, so
  // noSelectionMade() uses the slide alone.
  markRightButton(WRONG_TAP_PAUSE + SLIDE_DURATION);
  responseIncorrect();
}

void Game10::noSelectionMade() {
  markRightButton(SLIDE_DURATION);
  responseIncorrect();
}

// The button of the thing's type glows until the next thing takes answers (the time given),
// so the mark never lies on a button while another thing is asked.
void Game10::markRightButton(double seconds) {
  if (_currentItem && !_currentItem->isBully())
    _rightAnswerGlow = showRightAnswer(buttonClip(_currentItem->type), seconds);
}

// The tweens are killed without completing them, so the callback that removes the glow doesn't run
// and it is removed here instead. If it has already faded out and left its parent, only the
// pointer is dropped.
void Game10::clearRightAnswer() {
  if (!_rightAnswerGlow) return;
  killTweensOf(_rightAnswerGlow);
  if (_rightAnswerGlow->parent()) _rightAnswerGlow->parent()->removeChild(_rightAnswerGlow.get());
  _rightAnswerGlow.reset();
}

// The strike count only rises here. The end of the game is decided in nextGameStep(), so the third
// strike still gets its sound and its mark.
void Game10::responseIncorrect() {
  sounds().playAny(data::AudioData::FAIL_ALARM);
  _currentStreak = 0;
  ++_strikeCount;
  if (controller) controller->setStrikes(_strikeCount);
}

// The bonus is taken before the streak grows, so the first right answer after a mistake earns none
// and the second earns one multiplier.
void Game10::addCorrectPoints(int timeBonus) {
  const int bonus = streakBonus(_currentStreak);
  ++_currentStreak;
  addPoints(POINTS_PER_ANSWER + bonus + timeBonus);
}

void Game10::buildItemList() {
  _items.clear();
  const int d = std::max(0, difficulty);
  if (!_bulliesAdded) {
    // At difficulty 4 a draw from 1 to 3 is raised by 4 / 3 = 1. This happens once a play: later
    // lists hold no new bullies, and those lost with a dropped list aren't replaced.
    const int bullies = MathUtils::randomInt(1, d == 0 ? 2 : 3) + d / 3;
    for (int i = 0; i < bullies; ++i) {
      auto bully = std::make_shared<Item>();
      bully->type = MATTER_BULLY;
      _items.push_back(bully);
    }
    _bulliesAdded = true;
  }
  auto make = [](const Thing& t) {
    auto item = std::make_shared<Item>();
    item->code = t.code;
    item->type = t.type;
    item->sound = t.sound;
    return item;
  };
  for (const Thing& t : things()) {
    if (t.tier == Tier::Easy) _items.push_back(make(t));
  }
  // Each pass takes the last remaining thing of each type from the tier.
  auto addFromTier = [&](Tier tier, int passes) {
    std::vector<const Thing*> left;
    for (const Thing& t : things()) {
      if (t.tier == tier) left.push_back(&t);
    }
    // With difficulty 1 there are two medium passes: the first takes Highlighter, Tea and Kettle,
    // the second Feather and Rain, as no gas is left. A type that has run out is skipped, and a
    // count of zero or less adds nothing.
    for (int pass = 0; pass < passes; ++pass) {
      for (const char* type : {MATTER_SOLID, MATTER_LIQUID, MATTER_GAS}) {
        for (auto it = left.rbegin(); it != left.rend(); ++it) {
          if (std::string((*it)->type) == type) {
            _items.push_back(make(**it));
            // The base of the next reverse iterator points at the same element as `it`. Erasing
            // makes `it` invalid, so the loop must be left at once.
            left.erase(std::next(it).base());
            break;
          }
        }
      }
    }
  };
  addFromTier(Tier::Medium, 2 * d);
  addFromTier(Tier::Hard, d - 2);
}

// Draws at random under two rules: no symbol from the latest three draws and no fourth thing of
// one type in a row. Unsuitable draws are set aside and put back, so they stay available for later
// turns.
Game10::ItemPtr Game10::getRandomItem() {
  const bool runOfThree = _consecutiveCount >= 3;
  // 1. After three of one type, keep the list only if it can break the run.
  if (!_items.empty() && runOfThree) {
    // One item that differs in type and isn't recent is enough. After three solids, for example, a
    // list with only solids left is dropped; a new one has all three types, since the easy tier
    // alone contains them.
    const bool breakable = std::any_of(_items.begin(), _items.end(), [this](const ItemPtr& i) {
      return i->type != _consecutiveType && !among(_invalidItemCodes, i->code);
    });
    if (!breakable) _items.clear();
  }
  // A list holding only bullies while one was among the latest three would bring
  // him back too soon; it is dropped like a list that cannot break a run.
  if (!_items.empty() && among(_invalidItemCodes, "") &&
      std::all_of(_items.begin(), _items.end(), [](const ItemPtr& i) { return i->isBully(); })) {
    _items.clear();
  }
  // 2. A new list when it is empty or dropped.
  if (_items.empty()) buildItemList();
  if (_items.empty()) return nullptr;
  // 3.-5. Draw; set aside a symbol shown among the latest three, then a fourth of one type.
  ItemPtr item = takeRandom(_items);
  std::vector<ItemPtr> recentAside, runAside;
  // Both loops stop when the list runs out and keep the last draw, even if it breaks a rule, so a
  // turn always gets an item.
  while (among(_invalidItemCodes, item->code) && !_items.empty()) {
    recentAside.push_back(item);
    item = takeRandom(_items);
  }
  while (runOfThree && item->type == _consecutiveType && !_items.empty()) {
    runAside.push_back(item);
    item = takeRandom(_items);
  }
  // 6. The set-aside items go back at the end.
  _items.insert(_items.end(), runAside.begin(), runAside.end());
  _items.insert(_items.end(), recentAside.begin(), recentAside.end());
  // 7.-8. Remember its symbol and its type's run.
  if (_invalidItemCodes.size() >= 3) _invalidItemCodes.pop_back();
  // Newest first, at most three entries. The oldest was dropped just before, which makes its
  // symbol free to appear again.
  _invalidItemCodes.insert(_invalidItemCodes.begin(), item->code);
  if (item->type == _consecutiveType) {
    ++_consecutiveCount;
  } else {
    _consecutiveType = item->type;
    _consecutiveCount = 1;
  }
  return item;
}

// The base freezes the tweens and the time limit, but the thing's own animation and sound run
// outside the tween manager and are halted here. Whether the clip was playing is remembered, so
// resume() doesn't start one that stood still.
void Game10::pause() {
  Game::pause();
  if (_currentItem && !_currentItem->isBully() && _currentItem->clip) {
    _currentItem->resumeAnimation = _currentItem->clip->isPlaying();
    _currentItem->clip->stop();
    if (!_currentItem->sound.empty()) sounds().clearChannel(_currentItem->sound);
  }
}

void Game10::resume() {
  Game::resume();
  if (_currentItem && !_currentItem->isBully() && _currentItem->clip) {
    if (_currentItem->resumeAnimation) _currentItem->clip->play();
    // The sound starts again only for things with a looping animation. For the others it stays off
    // after the pause.
    if (!_currentItem->sound.empty() && clipHasLabel(_currentItem->clip, "LoopAnim"))
      sounds().play(_currentItem->sound, _currentItem->volume);
  }
}

// Does nothing while a thing is sliding in or out; the caller has to ask again once it has
// settled.
void Game10::endQuestion() {
  if (_showingItem || _hidingItem) return;
  end();
}

// The order matters: channels are cleared before the closing sound starts, or it would be cut off
// too. Killing the tweens drops a pending time limit or next step, so no further turn begins after
// the end.
void Game10::end() {
  if (ended()) return;
  Game::end();
  sounds().clearAllChannels();
  setButtonsEnabled(false);
  for (const ClipPtr& c : _buttons3) {
    if (c) c->gotoAndStop("up");
  }
  killAllTweens();
  _answerable = false;
  if (_strikeCount >= 3) {
    sounds().playAny(data::AudioData::GENERAL_FAIL);
  } else {
    sounds().playAny(kGameEnd);
  }
}

// Times are summed in milliseconds and shown in seconds: taps of 900 and 1500 ms give an average
// of 1.2 and a fastest of 0.9. With no taps there is nothing to divide by, so both show a dash.
std::vector<data::StatRecord> Game10::getStats() {
  data::StatRecord average, fastest;
  average.name = trNoop("Average speed");
  fastest.name = trNoop("Fastest tap");
  if (_itemsAnsweredCount == 0) {
    average.value = std::string("-");
    fastest.value = std::string("-");
  } else {
    const double avg = static_cast<double>(_totalResponseTime) / _itemsAnsweredCount / 1000.0;
    const double fast = static_cast<double>(_fastestResponseTime) / 1000.0;
    average.value = platform::i18n::trf("{seconds}s", fmt::arg("seconds", platform::i18n::number(avg, 4)));
    fastest.value = platform::i18n::trf("{seconds}s", fmt::arg("seconds", platform::i18n::number(fast, 4)));
  }
  return {average, fastest};
}

// Drops this game's own references to the scene's parts first, then lets the base release the
// buttons, the tweens and the scene itself.
void Game10::destroy() {
  _rightAnswerGlow.reset();
  _currentItem.reset();
  _items.clear();
  _itemsClip.reset();
  _bully.reset();
  for (ClipPtr& c : _buttons3) c.reset();
  Game::destroy();
}

}  // namespace brightleaf::games
