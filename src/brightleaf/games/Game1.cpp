/*
 * Runs the memory round: items slide past one by one, then appear together to be tapped in that
 * order. begin() and startNextRound() prepare the items and fade in the instruction, after which
 * showItem() calls itself through tween callbacks until the sequence is used up and viewStimulus()
 * opens the answer phase. SequenceGame runs that phase and calls back through itemTapped(),
 * itemPlaced(), wrongItem() and startNextRound(). Each step is started by the end of the one
 * before, so pausing the tweens halts the whole chain.
 */
#include "brightleaf/games/Game1.hpp"

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/i18n/Messages.hpp"
#include "quokka/utils/ArrayUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::ClipPtr;

namespace {

constexpr const char* kItemsAppear = "KT_ScienceLab_SFX_ItemsAppearOpt1";
constexpr const char* kAnswersAppear = "KT_ScienceLab_SFX_ItemsAppearOpt2";
constexpr const char* kIncorrect = "KT_ScienceLab_SFX_IncorrectSelectionOpt3";
// Seconds for one slide, in or out.
constexpr double kSlide = 0.23;

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The texts are stored in
// English and translated where they are shown, as the constructor does with tr(INSTRUCTION1).
const data::GameDescriptor& game1Descriptor() {
  static const data::GameDescriptor d{
      .number = 1,
      .id = "game1",
      .title = "Zazarir Uro",
      .instructions = trNoop(
          "Remember the sequence of the items in the lab and then add them to the shelf in the right order."),
      .forGrownUps =
          trNoop("Memory: the child remembers the lab items as they appear, then shelves them in order."),
      .tablePlace = data::GameDescriptor::NOT_LISTED,
      .unlocked = false,
      .unlockXP = 0,
      .challenges = {},
      .statLabels = {trNoop("Correct sequences"), trNoop("Longest sequence")},
      .sceneSymbol = "Game1Clip",
      .instructionsSymbol = "Game1InstructionsClip",
      .sounds = {"KT_ScienceLab_SFX_CorrectSelection_IconMovesUp",
                 "KT_ScienceLab_SFX_CorrectSelection_IconMovesUpOpt2",
                 "KT_ScienceLab_SFX_DeskSlidesUpandChoicesReappear",
                 "KT_ScienceLab_SFX_IncorrectSelectionOpt1", "KT_ScienceLab_SFX_IncorrectSelectionOpt2",
                 "KT_ScienceLab_SFX_IncorrectSelectionOpt3", "KT_ScienceLab_SFX_IncorrectSelectionOpt4",
                 "KT_ScienceLab_SFX_ItemsAppearOpt1", "KT_ScienceLab_SFX_ItemsAppearOpt2"},
      .prompts = {Game1::INSTRUCTION1, Game1::INSTRUCTION2},
      .make = data::makeGame<Game1>,
  };
  return d;
}

const std::vector<std::string>& Game1::itemNames() {
  static const std::vector<std::string> names = {"thermometer", "beaker",    "vials", "battery", "burner",
                                                 "rocket",      "butterfly", "frog",  "rat",     "bird"};
  return names;
}

Game1::Game1(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : SequenceGame(screen, b, diff, {"Game1Clip", "game1_1", POINTS_PER_ITEM, true}) {
  // These parts are looked up once here and used throughout play. The instruction starts invisible
  // and the answer container a full play width left of centre, out of view until viewStimulus()
  // slides it in.
  _container = part(clip, "container");
  _scienceLab = part(clip, "scienceLab");
  _slotContainer = part(_scienceLab, "slotContainer");
  _solid = part(_scienceLab, "solid");
  _status->setText(platform::i18n::tr(INSTRUCTION1));
  _status->setAlpha(0);
  _container->setX(-bounds.width);
}

// The items must exist before showItem(0) runs. The instruction is read at 0.5 s, just as its fade
// begins, and the first item comes when the fade ends at 1 s.
void Game1::begin() {
  SequenceGame::begin();
  resetTotals();
  initEmptySlots();
  initItems();
  delayedCall(0.5, [this] { readPrompt(_status); });
  tweenTo(_status, 0.5, TweenVars{}.to("alpha", 1).withDelay(0.5).withOnComplete([this] { showItem(0); }));
}

// Two lists come out of this: all names in shuffled order, and one item for each entry of
// sequence() in its given order. The items wait a full play width right of centre, and showItem()
// brings them in from there.
void Game1::initItems() {
  _selectionArray = itemNames();
  quokka::utils::ArrayUtils::randomiseArray(_selectionArray);
  _itemsArray.clear();
  for (const std::string& name : sequence()) {
    Item item = makeItem("Game1Item", name);
    item.clip->setPosition(bounds.width, 0);
    clip->addChild(item.clip);
    _itemsArray.push_back(item);
  }
}

// Each item slides in, rests for speed() seconds, slides out to the left and then calls this again
// with the next index. With three items the calls go from 0 to 3, and the call with 3 finds no
// item and moves on to the answers.
void Game1::showItem(int itemID) {
  sounds().play(kItemsAppear, 0.2);
  if (itemID < static_cast<int>(_itemsArray.size())) {
    _passing = itemID;
    ClipPtr c = _itemsArray[static_cast<std::size_t>(itemID)].clip;
    tweenTo(c, kSlide, TweenVars{}.to("x", 0).withOnComplete([this, c, itemID] {
      tweenTo(c, kSlide, TweenVars{}.to("x", -bounds.width).withDelay(speed()).withOnComplete([this, itemID] {
        showItem(itemID + 1);
      }));
    }));
    return;
  }
  // No item is passing any more, which passingItem() reports as -1. The answers wait for the old
  // instruction to fade, so its text isn't swapped while visible.
  _passing = -1;
  tweenTo(_status, 0.3, TweenVars{}.to("alpha", 0).withOnComplete([this] { viewStimulus(); }));
  sounds().play(kAnswersAppear, 0.2);
}

// The items are handed over in the order they passed, which is the order to tap them in. The
// second instruction fades in from 0.5 to 0.8 s, stays for 2 s and is gone at 3.1 s unless a tap
// removes it sooner.
void Game1::viewStimulus() {
  showAnswers(_itemsArray, INSTRUCTION2);
  tweenTo(_container, 0.3, TweenVars{}.to("x", 0));
  tweenTo(_solid, 0.5, TweenVars{}.to("alpha", 0));
  delayedCall(0.5, [this] { readPrompt(_status); });
  tweenTo(_status, 0.3, TweenVars{}.to("alpha", 1).withDelay(0.5).withOnComplete([this] {
    tweenTo(_status, 0.3, TweenVars{}.to("alpha", 0).withDelay(2));
  }));
}

// The running tweens of the instruction are killed first, or a fade-in still waiting could bring
// it back after this fade-out. Disabling the button keeps the same item from being tapped twice.
void Game1::itemTapped(Item& item) {
  killTweensOf(_status);
  tweenTo(_status, 0.3, TweenVars{}.to("alpha", 0));
  if (auto b = ClipController::buttonOf(item.clip.get())) b->setEnabled(false);
}

// After the last item the lock is left as it is, and startNextRound() lifts it. Otherwise it is
// lifted here for the next tap.
void Game1::itemPlaced(bool complete) {
  if (complete) {
    sounds().playAny(data::AudioData::GENERAL_SUCCESS);
  } else {
    setLocked(false);
  }
}

void Game1::wrongItem() {
  sounds().play(kIncorrect);
}

void Game1::startNextRound() {
  clampLength();
  // The reset waits until the container has slid a full width to the right. Only then are the
  // items replaced, the slots cleared and the container put back on the left, so the player
  // doesn't see the change.
  tweenTo(_container, 0.5, TweenVars{}.to("x", bounds.width).withDelay(0.5).withOnComplete([this] {
    _status->setText(platform::i18n::tr(INSTRUCTION1));
    setLocked(false);
    tweenTo(_solid, 0.3, TweenVars{}.to("alpha", 1));
    clearItems();
    initItems();
    tweenTo(_status, 0.5, TweenVars{}.to("alpha", 1).withDelay(0.5).withOnComplete([this] {
      // Tested when the fade ends, not when it starts, because the game may be over by then.
      if (!_gameOver) showItem(0);
    }));
    _container->setX(-bounds.width);
    clearSlots();
  }));
}

// The test comes before the base call, which sets the ended flag. Tweens are paused rather than
// killed, so the scene stays as it stood.
void Game1::end() {
  if (ended()) return;
  SequenceGame::end();
  pauseAllTweens();
}

// The tweens go first, because their callbacks use `this` and the item clips. The base call comes
// last, since it gives up the tween manager that killAllTweens() needs.
void Game1::destroy() {
  killAllTweens();
  _itemsArray.clear();
  clearItems();
  SequenceGame::destroy();
}

}  // namespace brightleaf::games
