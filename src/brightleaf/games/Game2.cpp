/*
 * Runs a memory game in two phases: the player taps the higher of two number cards to reveal one
 * item at a time, then packs the revealed items in the same order. A tap passes through
 * onCardSelected to answerCorrect or answerIncorrect, whose tween callbacks bring the next pair
 * or, once enough items are shown, start the bag phase. The bag phase runs on the shared answer
 * code of SequenceGame, with rightItem, wrongItem and startNextRound as this game's part in it.
 * _highestCard must be 0 before a pair is numbered, and _cardsIn and _cardSelectionLocked together
 * decide whether a tap counts.
 */
#include "brightleaf/games/Game2.hpp"

#include <fmt/format.h>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "quokka/utils/ArrayUtils.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::ClipPtr;
using platform::display::TextField;

namespace {

const std::vector<std::string> kItemsAppear = {"KT_PackYourBag_SFX_ItemsAppearOpt1",
                                               "KT_PackYourBag_SFX_ItemsAppearOpt2"};
constexpr const char* kBagPack = "KT_PackYourBag_SFX_BagPack";

}  // namespace

const data::GameDescriptor& game2Descriptor() {
  static const data::GameDescriptor d{
      .number = 2,
      .id = "game2",
      .title = "Vevi Dova Rez",
      .instructions = trNoop(
          "Select the highest number and remember the item shown.\n\nThen, pack the items into your bag in "
          "the "
          "correct order."),
      .forGrownUps =
          trNoop("Numbers and memory: the child picks the higher number, then packs the items in order."),
      .tablePlace = data::GameDescriptor::NOT_LISTED,
      .unlocked = false,
      .unlockXP = 0,
      .challenges = {},
      .statLabels = {trNoop("Correct sequences"), trNoop("Longest sequence")},
      .sceneSymbol = "Game2Clip",
      .instructionsSymbol = "Game2InstructionsClip",
      .sounds = {"KT_PackYourBag_SFX_BagPack1", "KT_PackYourBag_SFX_BagPack2", "KT_PackYourBag_SFX_BagPack3",
                 "KT_PackYourBag_SFX_BagPack4", "KT_PackYourBag_SFX_BagPack5", "KT_PackYourBag_SFX_BagPack6",
                 "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB",
                 "KT_PackYourBag_SFX_FailAlarmC", "KT_PackYourBag_SFX_FailAlarmD",
                 "KT_PackYourBag_SFX_FailSound1", "KT_PackYourBag_SFX_FailSound2",
                 "KT_PackYourBag_SFX_FailSound3", "KT_PackYourBag_SFX_FailSound4",
                 "KT_PackYourBag_SFX_ItemsAppearOpt1", "KT_PackYourBag_SFX_ItemsAppearOpt2"},
      .prompts = {Game2::INSTRUCTION_TEXT, Game2::INSTRUCTION_TEXT_BAG},
      .make = data::makeGame<Game2>,
  };
  return d;
}

// Each name is both the item name given to makeItem and the frame label shown in the prize clip,
// so a spelling changed here has to change in the artwork as well.
const std::vector<std::string>& Game2::ALL_ITEMS() {
  static const std::vector<std::string> names = {"compass",    "highlighter", "ipad",      "hat",
                                                 "calculator", "scissors",    "juicebox",  "apple",
                                                 "pencils",    "kitten",      "slingshot", "sandwhich"};
  return names;
}

// Difficulty 0 or below gives 1 to 10, 1 to 6 gives 1 to 99, and 7 upwards gives three digits. The
// upper end can be passed by one, since updateCardValues raises a tied second card.
std::pair<int, int> Game2::cardRangeFor(int d) {
  if (d <= 0) return {1, 10};
  if (d <= 6) return {1, 99};
  return {100, 999};
}

Game2::Game2(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : SequenceGame(screen, b, diff, {"Game2Clip", "game2_1", POINTS_PER_ITEM, false}) {
  _prize = part(clip, "prize");
  _schoolBag = part(clip, "schoolBag");
  _slotContainer = part(_schoolBag, "slotContainer");
  _container = part(clip, "container");
  _status->setAlpha(0);
  _prize->setAlpha(0);
  _prize->setScale(0);
  _schoolBag->setX(bounds.width + 100);
  _container->setX(-bounds.width);
}

void Game2::begin() {
  SequenceGame::begin();
  resetTotals();
  initCards();
  initEmptySlots();
}

// Shuffles the names and builds the items in that same order, so index i means the same item in
// _selectionArray and _prizeArray. The order of revealing is therefore also the order of packing.
void Game2::dealItems() {
  _selectionArray = ALL_ITEMS();
  quokka::utils::ArrayUtils::randomiseArray(_selectionArray);
  _prizeArray.clear();
  for (const std::string& name : _selectionArray) {
    _prizeArray.push_back(makeItem("Game2Item", name));
  }
  _selectionCount = 0;
  _highestCard = 0;
  _cardSelectionLocked = false;
}

void Game2::initCards() {
  dealItems();
  // The clips and their buttons are made once; a second call only parks and renumbers the same two
  // cards.
  if (!_cardsMade) {
    _cardsMade = true;
    for (int i = 0; i < 2; ++i) {
      Card& card = _cards[static_cast<std::size_t>(i)];
      card.index = i;
      card.clip = art().create("Game2Card");
      card.clip->setName("card" + std::to_string(i));
      clip->addChild(card.clip);
      createButton(card.clip, [this, i] { onCardSelected(i); });
    }
  }
  for (Card& card : _cards) {
    card.startPos = -bounds.width;
    card.clip->setPosition(-bounds.width, CARD_Y[card.index]);
    updateCardValues(card.index);
  }
  delayedCall(0.5, [this] { sequenceCardsIn(); });
}

// Unlike resetCards, this deals a fresh shuffle and starts the count of revealed items from 0.
void Game2::newCards() {
  dealItems();
  for (Card& card : _cards) {
    card.clip->setPosition(-bounds.width, CARD_Y[card.index]);
    updateCardValues(card.index);
  }
  sequenceCardsIn();
}

// Needs _highestCard at 0 before the first card of a pair. A draw of 7 then 4 leaves the highest
// at 7; 7 then 7 makes the second card 8; 10 then 10 at difficulty 0 makes it 11.
void Game2::updateCardValues(int index) {
  Card& card = _cards[static_cast<std::size_t>(index)];
  const auto [lo, hi] = cardRangeFor(difficulty);
  int n = quokka::utils::MathUtils::randomInt(lo, hi);
  if (n > _highestCard) {
    _highestCard = n;
  } else if (n == _highestCard) {
    // The second card wins a tie: the two never show the same number.
    ++n;
    _highestCard = n;
  }
  card.value = n;
  if (auto label = std::dynamic_pointer_cast<TextField>(card.clip->childByName("valueLabel"))) {
    label->setText(std::to_string(n));
    label->setTextColor(CARD_COLOUR);
  }
  if (auto frames = ClipController::childClip(card.clip.get(), "frames")) frames->gotoAndStop(1);
}

void Game2::sequenceCardsIn() {
  // Set before the slide ends, so a tap during the 0.15 seconds of movement already counts.
  _cardsIn = true;
  for (Card& card : _cards) tweenTo(card.clip, 0.15, TweenVars{}.to("x", 0));
  readPrompt(_status);
  tweenTo(_status, 0.25, TweenVars{}.to("alpha", 1));
}

// The default of -1 matches no card index, so both cards leave together; another value holds that
// card back for RIGHT_CARD_LINGER. Clearing _cardsIn first refuses taps on cards that are leaving.
void Game2::sequenceCardsOut(int lingering) {
  _cardsIn = false;
  for (Card& card : _cards) {
    ClipPtr c = card.clip;
    tweenTo(c, 0.3,
            TweenVars{}
                .to("x", bounds.width)
                .withDelay(card.index == lingering ? RIGHT_CARD_LINGER : 0)
                .withOnComplete([this, c] { c->setX(-bounds.width); }));
  }
}

void Game2::onCardSelected(int index) {
  if (index < 0 || index > 1 || _cardSelectionLocked || !_cardsIn || ended()) return;
  _cardSelectionLocked = true;
  Card& card = _cards[static_cast<std::size_t>(index)];
  if (card.value == _highestCard) {
    answerCorrect(card);
  } else {
    answerIncorrect(card);
  }
}

void Game2::answerCorrect(Card& card) {
  addPoints(POINTS_PER_CARD);
  if (auto label = std::dynamic_pointer_cast<TextField>(card.clip->childByName("valueLabel")))
    label->setTextColor(CARD_PICKED_COLOUR);
  _status->setText("");
  if (auto frames = ClipController::childClip(card.clip.get(), "frames")) frames->gotoAndStop("correct");
  sequenceCardsOut();
  if (auto frames = ClipController::childClip(_prize.get(), "frames"))
    frames->gotoAndStop(_selectionArray[static_cast<std::size_t>(_selectionCount)]);
  sounds().playAny(kItemsAppear, 0.2);
  ++_selectionCount;
  // The prize grows after 0.25 seconds, stays for speed(), then shrinks, and only then is the next
  // step chosen. The count is already raised by that time, so with a sequence of three the third
  // right card leads to the bag.
  tweenTo(_prize, 0.2,
          TweenVars{}.to("scaleX", 1).to("scaleY", 1).to("alpha", 1).withDelay(0.25).withOnComplete([this] {
            tweenTo(_status, 0.3, TweenVars{}.to("alpha", 0).withDelay(0.4));
            tweenTo(_prize, 0.2,
                    TweenVars{}
                        .to("scaleX", 0.1)
                        .to("scaleY", 0.1)
                        .to("alpha", 0)
                        .withDelay(speed())
                        .withOnComplete([this] {
                          if (_selectionCount >= _numItemsInSequence) {
                            startBagPhase();
                          } else {
                            resetCards();
                          }
                        }));
          }));
}

// The count of revealed items is left alone, so the same item is still the next one to be won.
void Game2::answerIncorrect(Card& card) {
  deductPoints(POINTS_PER_CARD);
  _status->setText("");
  if (auto frames = ClipController::childClip(card.clip.get(), "frames")) frames->gotoAndStop("incorrect");
  // The higher card glows (inside the card, so the mark leaves with it) until the next pair.
  int higher = -1;
  for (const Card& other : _cards) {
    if (other.value != _highestCard) continue;
    higher = other.index;
    showRightAnswer(other.clip->childByName("frames"), WRONG_CARD_TIME);
  }
  sequenceCardsOut(higher);
  // The fade also times the next pair: 0.25 of delay and 0.25 of fading end at 0.5 seconds, after
  // the lingering card has left at 0.15 + 0.3 = 0.45.
  tweenTo(_status, 0.25, TweenVars{}.to("alpha", 0).withDelay(0.25).withOnComplete([this] { resetCards(); }));
}

void Game2::resetCards() {
  _status->setText(platform::i18n::tr(INSTRUCTION_TEXT));
  // Without this the old maximum could stay above both new numbers, and then neither card would be
  // the right one.
  _highestCard = 0;
  _cardSelectionLocked = false;
  for (Card& card : _cards) updateCardValues(card.index);
  sequenceCardsIn();
}

// Takes the first _numItemsInSequence prizes, which are those just revealed, in order; the minimum
// keeps the end iterator inside _prizeArray if the sequence is longer than the list.
void Game2::startBagPhase() {
  std::vector<Item> items(
      _prizeArray.begin(),
      _prizeArray.begin() +
          std::min<std::ptrdiff_t>(_numItemsInSequence, static_cast<std::ptrdiff_t>(_prizeArray.size())));
  showAnswers(items, INSTRUCTION_TEXT_BAG);
  tweenTo(_schoolBag, 0.3, TweenVars{}.to("x", 0));
  tweenTo(_container, 0.3, TweenVars{}.to("x", 0));
  readPrompt(_status);
  tweenTo(_status, 0.3, TweenVars{}.to("alpha", 1));
}

void Game2::rightItem(Item&) {
  setLocked(false);  // the next item may be tapped while this one is still flying
  sounds().playAnyOf(kBagPack, 6);
}

void Game2::wrongItem() {
  sounds().playAny(_gameOver ? data::AudioData::GENERAL_FAIL : data::AudioData::FAIL_ALARM);
}

void Game2::startNextRound() {
  clampLength();
  tweenTo(_status, 0.3, TweenVars{}.to("alpha", 0).withDelay(0.5));
  tweenTo(_schoolBag, 0.3, TweenVars{}.to("x", bounds.width + 100).withDelay(0.5));
  tweenTo(_container, 0.3, TweenVars{}.to("x", -bounds.width).withDelay(0.5).withOnComplete([this] {
    _status->setText(platform::i18n::tr(INSTRUCTION_TEXT));
    setLocked(false);
    _container->setX(-bounds.width);
    // Items and slots go only when the container is off the screen, so the player does not see
    // them vanish.
    clearItems();
    clearSlots();
    delayedCall(0.5, [this] {
      // The game may end during the half second of waiting, and then no new pair is dealt.
      if (!_gameOver) newCards();
    });
  }));
}

}  // namespace brightleaf::games
