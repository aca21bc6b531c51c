/*
 * Deals letter, number and bully cards one at a time from a shuffled-by-draw bank and scores
 * whether each is tapped correctly or left alone. A turn goes from nextStep to dealCard, through
 * the flip tween to reveal, which opens the buttons and starts a timed expiry. A tap or the
 * expiry, whichever comes first, clears _awaiting, so a card is settled once, and then leads back
 * to nextStep. There the lives and cards left decide between another deal and the end. The streak
 * is shared by both outcomes and sizes rewards as well as penalties.
 */
#include "brightleaf/games/Game4.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;
using quokka::utils::MathUtils;

namespace {

const std::vector<std::string> kCardTurn = {"KT_ShortFuse_SFX_CardTurn1", "KT_ShortFuse_SFX_CardTurn2",
                                            "KT_ShortFuse_SFX_CardTurn3"};
constexpr const char* kExplosion = "KT_ShortFuse_SFX_ExplosionOpt1";
constexpr const char* kEndSting = "KT_UI_SFX_GeneralGameEnd_StingOption";

double nowMs() {
  return platform::Platform::current().clock().millis();
}

// "0.3145s": the seconds rounded to 4 decimals in their shortest form.
std::string secondsText(double ms) {
  return platform::i18n::trf("{seconds}s", fmt::arg("seconds", platform::i18n::number(ms / 1000.0, 4)));
}

}  // namespace

// Seconds a card stays open, falling linearly with difficulty: 3 at 0, 1.95 at 6 and 0.9 at 12.
// The clamp admits 13, one step past the divisor, which gives 0.725.
double Game4::revealTimeFor(int d) {
  return 3 - (static_cast<double>(std::clamp(d, 0, 13)) / 12) * 2.1;
}

int Game4::largestNumberFor(int d) {
  return d <= 0 ? 9 : d == 1 ? 19 : 99;
}

const std::vector<std::string>& Game4::letters() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (c != 'I' && c != 'O') v.emplace_back(1, c);
    }
    return v;
  }();
  return all;
}

const data::GameDescriptor& game4Descriptor() {
  using data::ChallengeData;
  // Built once, on the first call, so the returned reference stays valid. The challenge ids must
  // match the challengeID strings in getStats, and statLabels follows the order of the records
  // returned there.
  static const data::GameDescriptor d{
      .number = 4,
      .id = "game4",
      .title = "Zoz Aruza Rore",
      .instructions = trNoop(
          "Quickly decide if the card shows a number or a letter before the next card flips.\n\nThink fast, "
          "but "
          "don\u2019t tap when the bully appears!"),
      .forGrownUps = trNoop(
          "Quick sorting: each card is a letter or a number, tapped before the next one flips; bullies are "
          "left alone."),
      .tablePlace = 3,
      .unlocked = false,
      .unlockXP = 120,
      .challenges =
          {
              {"shortFuseHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best score in Zoz Aruza Rore")},
              {"shortFuseAvoid5Bullies", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("Avoid 5 bullies in Zoz Aruza Rore"), 5},
              {"shortFuse30Correct", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("30 correct cards in Zoz Aruza Rore"), 30},
          },
      .statLabels = {trNoop("Correct answers"), trNoop("Average speed"), trNoop("Fastest tap"),
                     trNoop("Bullies avoided")},
      .sceneSymbol = "Game4Clip",
      .instructionsSymbol = "Game4InstructionsClip",
      .sounds = {"KT_ShortFuse_SFX_CardTurn1", "KT_ShortFuse_SFX_CardTurn2", "KT_ShortFuse_SFX_CardTurn3",
                 "KT_ShortFuse_SFX_CounterClimbing_LOOP", "KT_ShortFuse_SFX_CounterTicking_LOOP",
                 "KT_ShortFuse_SFX_ExplosionOpt1", "KT_ShortFuse_SFX_ExplosionOpt2withcardspin",
                 "KT_ShortFuse_SFX_TimesUpSchoolBellOpt1", "KT_ShortFuse_SFX_TimesUpSchoolBellOpt2"},
      .scenePrompts = {Game::PROMPT_CLIP},
      .make = data::makeGame<Game4>,
  };
  return d;
}

Game4::Game4(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene("Game4Clip");
  _deck = layer("deck_mc");
  _pileMark = layer("card_mc");
  // Stays hidden: the clip serves only to give the x at which dealt cards land.
  _pileMark->setVisible(false);
  _explosion = layer("explosion");
  _explosion->gotoAndStop(1);
  _fuse = ClipController::childClip(clip.get(), "fuse_mc");
  _fuseFill = ClipController::childClip(clip.get(), "fuse_mc/fill_mc");
  // Needs _fuse and _fuseFill already looked up, since it skips whichever is null.
  hideFuse();
  _letterBtn = layer("letter_btn");
  _numberBtn = layer("number_btn");
  createButton(_letterBtn, [this] { letterTapped(); });
  createButton(_numberBtn, [this] { numberTapped(); });
  // Taps stay closed until the first reveal; the deal and flip run with the buttons disabled.
  setButtonsEnabled(false);
  if (controller) controller->showStrikes();
  _cardsRemaining = CARDS_PER_GAME;
  _lives = LIVES;
  _revealTime = revealTimeFor(difficulty);
  _largestNumber = largestNumberFor(difficulty);
}

void Game4::begin() {
  Game::begin();
  showScenePrompt();
  delayedCall(BEGIN_DELAY, [this] { nextStep(); });
}

// The single place that chooses between another card and the end of the game. Each settled card
// leads here once; a delayed call that arrives after the game has ended does nothing.
void Game4::nextStep() {
  if (ended()) return;
  if (_lives > 0 && _cardsRemaining > 0) {
    dealCard();
  } else {
    delayedCall(END_DELAY, [this] { end(); });
  }
}

void Game4::makeCardBank() {
  _bankMade = true;
  // The second draw widens with difficulty through integer division: its upper argument is 0 at
  // difficulty 1, 3 at 7 and 6 at 13.
  const int bullies = MathUtils::randomInt(3, 6) + MathUtils::randomInt(0, std::clamp(difficulty, 0, 13) / 2);
  const int rest = CARDS_PER_GAME - bullies;
  // Splits the other cards evenly, with a random draw settling an odd one. With 25 left, 12.5 plus
  // 0.3 floors to 12 letters and 12.5 plus 0.7 to 13; with 24 left, a fraction below 1 cannot
  // change the 12.
  const auto letterCards =
      static_cast<int>(std::floor(rest / 2.0 + platform::Platform::current().random().next()));
  _cardBank.clear();
  _cardBank.insert(_cardBank.end(), static_cast<std::size_t>(bullies), BULLY_CARD);
  _cardBank.insert(_cardBank.end(), static_cast<std::size_t>(letterCards), LETTER_CARD);
  _cardBank.insert(_cardBank.end(), static_cast<std::size_t>(rest - letterCards), NUMBER_CARD);
}

// Draws without replacement and refills only when the bank is empty, so no letter repeats until
// all 24 have been dealt. The last letter of one round may still open the next.
std::string Game4::takeLetter() {
  if (_letterBank.empty()) _letterBank = letters();
  const auto k = MathUtils::randomIndex(_letterBank.size());
  std::string v = _letterBank[k];
  _letterBank.erase(_letterBank.begin() + static_cast<std::ptrdiff_t>(k));
  return v;
}

// Same draw without replacement as takeLetter, over 2 up to _largestNumber. With a largest number
// of 9, eight different values come up before one can repeat.
std::string Game4::takeNumber() {
  if (_numberBank.empty()) {
    for (int n = 2; n <= _largestNumber; ++n) _numberBank.push_back(n);
  }
  const auto k = MathUtils::randomIndex(_numberBank.size());
  const int v = _numberBank[k];
  _numberBank.erase(_numberBank.begin() + static_cast<std::ptrdiff_t>(k));
  return std::to_string(v);
}

void Game4::dealCard() {
  if (!_bankMade) makeCardBank();
  if (_cardBank.empty()) {
    // Cannot happen with a bank of 30 for 30 cards; ending is the safe way out.
    platform::log::error("Zoz Aruza Rore ran out of cards with {} to deal", _cardsRemaining);
    _cardsRemaining = 0;
    // With the count now zero, nextStep takes its ending branch instead of dealing again, so this
    // does not recurse further.
    nextStep();
    return;
  }
  // The bank is in blocks by type, so the random index is what mixes the cards.
  const auto k = MathUtils::randomIndex(_cardBank.size());
  _cardType = _cardBank[k];
  _cardBank.erase(_cardBank.begin() + static_cast<std::ptrdiff_t>(k));
  if (_cardType == BULLY_CARD) ++_bulliesDealt;

  ClipPtr card = art().create("CardClip");
  _value = _cardType == LETTER_CARD ? takeLetter() : _cardType == NUMBER_CARD ? takeNumber() : "";
  setText(card->childByName("value_txt"), _value);
  if (auto bully = card->childByName("teacher_mc")) bully->setVisible(_cardType == BULLY_CARD);
  auto back = card->childByName("back_mc");
  if (back) back->setVisible(true);
  card->setPosition(_deck->x(), _deck->y());
  clip->addChild(card);
  _pile.push_back(card);

  // The card turns over onto the pile: it narrows to its edge on the way, loses its
  // back, and widens again face up.
  tweenTo(card, FLIP_OUT_TIME,
          TweenVars{}.to("x", _pileMark->x()).to("scaleX", 0).withOnComplete([this, card, back] {
            if (back) back->setVisible(false);
            tweenTo(card, FLIP_IN_TIME, TweenVars{}.to("scaleX", 1).withOnComplete([this] { reveal(); }));
          }));

  // Counted at the deal, not at the answer, so the deck disappears as the last card leaves it
  // while that card is still to be played.
  if (--_cardsRemaining <= 0) _deck->setVisible(false);
  sounds().playAny(kCardTurn);
}

void Game4::reveal() {
  if (ended()) return;
  // Cards buried under the top few cannot be seen (each lies exactly on the one below):
  // they leave the display, so that drawing and a blow-up stay cheap however high the pile.
  for (std::size_t i = 0; i + VISIBLE_PILE < _pile.size(); ++i) {
    // Written as i + VISIBLE_PILE so that a small pile cannot wrap the unsigned subtraction.
    // Removed cards stay listed in _pile, hence the parent check on later passes.
    if (_pile[i]->parent()) _pile[i]->parent()->removeChild(_pile[i].get());
  }
  // Response time starts here, once the card is fully face up, so the flip does not count against
  // the player.
  _revealedAt = nowMs();
  _awaiting = true;
  setButtonsEnabled(true);
  if (_fuse && _fuseFill) {
    _fuse->setVisible(true);
    _fuseFill->setScaleX(1);
    tweenTo(_fuseFill, _revealTime, TweenVars{}.to("scaleX", 0).withEase(quokka::animation::Ease::linear));
  }
  // The timer, not the fuse tween, settles the card; the fuse only shows the same span. The key
  // lets a tap cancel the expiry.
  delayedCall(_revealTime, Callback::keyed(&_expiryKey, [this] { expire(); }));
}

void Game4::expire() {
  if (!_awaiting) return;
  _awaiting = false;
  setButtonsEnabled(false);
  hideFuse();
  // Leaving a bully alone is the right answer and extends the streak, without a time bonus. A
  // letter or number left alone costs points and the streak but no life.
  if (_cardType == BULLY_CARD) {
    ++_bulliesCorrectCount;
    ++_cardsCorrectCount;
    scoreCorrect(0);
  } else {
    penalty();
  }
  nextStep();
}

void Game4::buttonTapped(int type) {
  if (!_awaiting || ended()) return;
  _awaiting = false;
  setButtonsEnabled(false);
  // Without this, the old expiry could fire during a later card and settle it early.
  killDelayedCallsTo(&_expiryKey);
  hideFuse();
  const auto responseMs = static_cast<std::int64_t>(std::llround(nowMs() - _revealedAt));
  // Recorded before the answer is judged, so wrong taps and taps on bullies also count in the
  // average and fastest times.
  _totalResponseMs += responseMs;
  _fastestResponseMs = std::min(_fastestResponseMs, responseMs);
  ++_tappedCount;
  const ClipPtr& tapped = type == LETTER_CARD ? _letterBtn : _numberBtn;

  if (_cardType == BULLY_CARD) {
    showMark(tapped, "incorrect");
    penalty();
    _cardType = 0;
    clip->bringToFront(_explosion.get());
    _explosion->gotoAndPlay("explode");
    sounds().play(kExplosion);
    blowUpPile();
    // Only a tapped bully costs a life. The count drops before the delayed nextStep reads it, so
    // losing the last life ends the game there.
    --_lives;
    if (controller) controller->setStrikes(LIVES - _lives);
    delayedCall(NEXT_AFTER_WRONG, [this] { nextStep(); });
    return;
  }
  if (type == _cardType) {
    ++_cardsCorrectCount;
    showMark(tapped, "correct");
    const double revealMs = _revealTime * 1000;
    const auto rt = static_cast<double>(responseMs);
    int bonus = 0;
    // The bonuses add up, and each limit is strict. With a reveal time of 3 seconds the limits are
    // 1500, 750 and 375 ms: a tap at 500 ms earns two bonuses, one at exactly 1500 ms none.
    if (rt < revealMs / 2) bonus += POINTS_TIME_BONUS;
    if (rt < revealMs / 4) bonus += POINTS_TIME_BONUS;
    if (rt < revealMs / 8) bonus += POINTS_TIME_BONUS;
    scoreCorrect(bonus);
    delayedCall(NEXT_AFTER_CORRECT, [this] { nextStep(); });
    return;
  }
  showMark(tapped, "incorrect");
  penalty();
  sounds().playAny(data::AudioData::FAIL_ALARM);
  delayedCall(NEXT_AFTER_WRONG, [this] { nextStep(); });
}

// The streak grows before it is used, so even the first correct card earns one streak step.
void Game4::scoreCorrect(int timeBonus) {
  ++_currentStreak;
  addPoints(POINTS_PER_ANSWER + POINTS_STREAK_MULTIPLIER * _currentStreak + timeBonus);
}

// Takes back what the last correct card of the streak earned, apart from its time bonus: after
// four in a row, the base plus four streak steps. The reset must follow the deduction, or the
// streak part would be lost.
void Game4::penalty() {
  deductPoints(POINTS_PER_ANSWER + POINTS_STREAK_MULTIPLIER * _currentStreak);
  _currentStreak = 0;
}

void Game4::blowUpPile() {
  auto& rnd = platform::Platform::current().random();
  for (const ClipPtr& card : _pile) {
    const double x = rnd.next() * -350;
    // Targets with x above -300 all get y -410; those farther left get a random height. A draw of
    // 0.5 gives x -175 and y -410, while 0.9 gives x -315 and a second draw for y.
    const double y = x > -300 ? -410 : rnd.next() * -450;
    const double rotation = rnd.next() * 720 - 360;
    const double duration = 0.3 + rnd.next() * 0.2;
    if (!card->parent()) continue;  // buried, already off the display
    _flying.push_back(card);
    // The callback holds the card weakly, so the tween's callback does not keep it alive; _flying
    // owns it during the flight.
    std::weak_ptr<Clip> weak = card;
    tweenTo(card, duration,
            TweenVars{}.to("x", x).to("y", y).to("rotation", rotation).withOnComplete([this, weak] {
              auto c = weak.lock();
              if (!c) return;
              if (c->parent()) c->parent()->removeChild(c.get());
              std::erase(_flying, c);
            }));
  }
  _pile.clear();
}

void Game4::setButtonsEnabled(bool enabled) {
  for (const ClipPtr& c : {_letterBtn, _numberBtn}) {
    if (auto b = ClipController::buttonOf(c.get())) b->setEnabled(enabled);
  }
  // Enabling shows the buttons' "up" look; a mark still due stays over it.
  if (_markedBtn) _markedBtn->gotoAndStop(_mark);
}

// Call it after setButtonsEnabled(false), as buttonTapped does, so the mark replaces the disabled
// look. Clearing first restores a button still marked from the previous card and cancels its
// timer.
void Game4::showMark(const ClipPtr& button, const char* label) {
  clearMark();
  _markedBtn = button;
  _mark = label;
  button->gotoAndStop(label);
  delayedCall(MARK_SHOWN, Callback::keyed(&_markKey, [this] { clearMark(); }));
}

void Game4::clearMark() {
  killDelayedCallsTo(&_markKey);
  if (!_markedBtn) return;
  // The member is emptied before the early return below, so setButtonsEnabled stops repainting the
  // mark in either case.
  const ClipPtr button = std::move(_markedBtn);
  _markedBtn.reset();
  // A press since has shown the button's own look: that one stays.
  if (button->currentFrameLabel() != _mark) return;
  auto b = ClipController::buttonOf(button.get());
  // The next card may already be open when the mark expires, so the look follows the button's
  // present state.
  button->gotoAndStop(b && b->enabled() ? "up" : "disabled");
}

// Stops the shrinking as well as hiding the fuse, so an old tween cannot pull down the fill that
// reveal resets to full. It leaves the expiry call alone.
void Game4::hideFuse() {
  if (_fuseFill) killTweensOf(_fuseFill);
  if (_fuse) _fuse->setVisible(false);
}

void Game4::end() {
  if (ended()) return;
  Game::end();
  _awaiting = false;
  setButtonsEnabled(false);
  if (_lives <= 0) {
    sounds().playAny(data::AudioData::GENERAL_FAIL);
  } else {
    sounds().play(kEndSting);
  }
  // Cards still flying off the pile land out of sight rather than freeze mid-air.
  const std::vector<ClipPtr> flying = _flying;
  // Loops over a copy because finishing a flight runs the callback that erases the card from
  // _flying.
  for (const ClipPtr& card : flying) killTweensOf(card, true);
  killAllTweens();
  hideFuse();
}

std::vector<data::StatRecord> Game4::getStats() {
  data::StatRecord correct;
  correct.challengeID = "shortFuse30Correct";
  correct.name = trNoop("Correct answers");
  correct.value = static_cast<double>(_cardsCorrectCount);
  data::StatRecord average;
  average.name = trNoop("Average speed");
  data::StatRecord fastest;
  fastest.name = trNoop("Fastest tap");
  // With no taps there is nothing to divide by, so both times show a dash. Otherwise 943 ms over 3
  // taps averages 314.33 ms and reads "0.3143s".
  if (_tappedCount > 0) {
    average.value = secondsText(static_cast<double>(_totalResponseMs) / _tappedCount);
    fastest.value = secondsText(static_cast<double>(_fastestResponseMs));
  } else {
    average.value = std::string("-");
    fastest.value = std::string("-");
  }
  data::StatRecord bullies;
  bullies.challengeID = "shortFuseAvoid5Bullies";
  bullies.name = trNoop("Bullies avoided");
  bullies.value = std::to_string(_bulliesCorrectCount);
  return {correct, average, fastest, bullies};
}

void Game4::destroy() {
  // Both lists hold shared pointers, which would keep cards alive after they leave the display.
  _pile.clear();
  _flying.clear();
  Game::destroy();
  _deck.reset();
  _pileMark.reset();
  _letterBtn.reset();
  _numberBtn.reset();
  _explosion.reset();
  _fuse.reset();
  _fuseFill.reset();
}

}  // namespace brightleaf::games
