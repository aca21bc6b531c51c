/*
 * Runs a timed spelling round: pick a word, scramble its letters into tiles, let the player fill
 * the slots, judge the full row and go on. nextWord builds each round, and the tap and drop
 * handlers only change which slot a tile holds before handing over to checkRow. A right row leads
 * back to nextWord after a pause, and a wrong one sends the same tiles home. The slot number in
 * each tile is the one record of the row, so the tweens are only for show. _locked holds off input
 * while a row is judged, and _over stops new rounds once the timer has ended the game.
 */
#include "brightleaf/games/Game5.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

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
using platform::display::TextField;
using quokka::animation::Ease;
using quokka::utils::ArrayUtils;
using quokka::utils::MathUtils;

namespace {

// Gentle sounds for a row that spells no word: a soft "not quite", never an alarm.
const std::vector<std::string> kTryAgain = {"KT_ScienceLab_SFX_IncorrectSelectionOpt1",
                                            "KT_ScienceLab_SFX_IncorrectSelectionOpt2"};
// Each phrase is both shown by say and listed in prompts5, so a phrase added here joins the spoken
// prompts too.
const std::vector<std::string> kPraise = {trNoop("Great!"),     trNoop("Well done!"), trNoop("Super!"),
                                          trNoop("Brilliant!"), trNoop("Yes!"),       trNoop("Fantastic!")};
constexpr const char* kTryAgainText = trNoop("Try again!");
constexpr const char* kTimesUp = trNoop("Time's up!");

// Every message the game shows, each read aloud.
std::vector<std::string> prompts5() {
  std::vector<std::string> all = kPraise;
  all.insert(all.end(), {kTryAgainText, kTimesUp});
  return all;
}

// The x of place i of n, centred.
double rowX(std::size_t i, std::size_t n) {
  // Places run evenly either side of zero. With a spacing of 60, four places fall at -90, -30, 30
  // and 90, and three at -60, 0 and 60.
  return (static_cast<double>(i) - (static_cast<double>(n) - 1) / 2) * Game5::TILE_SPACING;
}

// The size is counted in bytes and only plain a to z passes, so a word with an accent, a hyphen or
// an apostrophe is refused. Capitals fail too, which is why the caller lower-cases first.
bool validWord(const std::string& w) {
  if (w.size() < 3 || w.size() > 5) return false;
  return std::all_of(w.begin(), w.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

const data::GameDescriptor& game5Descriptor() {
  using data::ChallengeData;
  // Built on the first call and shared after that. The challenge id "redodedarado30Correct" must
  // stay the same as the one getStats reports, or the count of words made would no longer match
  // its challenge.
  static const data::GameDescriptor d{
      .number = 5,
      .id = "game5",
      .title = "Redodedarado",
      .instructions = trNoop(
          "Tap or drag the letters to\nmake a word.\n\nMake as many words as you\ncan before time runs out!"),
      .forGrownUps =
          trNoop("Spelling: the child makes a word from scrambled letters, as many words as time allows."),
      .tablePlace = 1,
      .unlocked = true,
      .unlockXP = 0,
      .challenges =
          {
              {"redodedaradoHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best Redodedarado score")},
              {"redodedarado30Correct", ChallengeData::TYPE_STAT_MINIMUM, trNoop("Solve 30 redodedarado"),
               30},
          },
      .statLabels = {trNoop("Words made")},
      .sceneSymbol = "Game5Clip",
      .instructionsSymbol = "Game5InstructionsClip",
      .sounds = {"BL_Rerorevodazuv_SFX_Birds_loop", "BL_Rerorevodazuv_SFX_Birds_Success",
                 "BL_Rerorevodazuv_SFX_Fish_loop", "BL_Rerorevodazuv_SFX_Fish_Success",
                 "BL_Rerorevodazuv_SFX_Sheep_loop", "BL_Rerorevodazuv_SFX_Sheep_Success"},
      .prompts = prompts5(),
      .scenePrompts = {"hint_mc"},
      .make = data::makeGame<Game5>,
  };
  return d;
}

// Holds words of three, four and five letters, so each range that wordLengths can return finds
// some here.
const std::vector<std::string>& Game5::builtInWords() {
  static const std::vector<std::string> words{"cat",   "dog",   "sun",   "hat",  "bus",  "cup",
                                              "fish",  "frog",  "star",  "cake", "ball", "tree",
                                              "apple", "happy", "smile", "train"};
  return words;
}

std::vector<std::string> Game5::loadWordList(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    platform::log::error("Redodedarado: no word list at {}; using the built-in words", path);
    return builtInWords();
  }
  std::vector<std::string> words;
  std::set<std::string> seen;
  std::string line;
  int lineNo = 0, skipped = 0;
  while (std::getline(in, line)) {
    // Blank lines and comments are counted as well, so the number in a warning is the line's real
    // place in the file.
    ++lineNo;
    // Trim spaces and a carriage return; blank lines and # comments are allowed.
    const auto b = line.find_first_not_of(" \t\r");
    // A # starts a comment only as the first visible character. In "cat # pet" it is part of the
    // line, which then fails validWord.
    if (b == std::string::npos || line[b] == '#') continue;
    const auto e = line.find_last_not_of(" \t\r");
    std::string w = line.substr(b, e - b + 1);
    std::transform(w.begin(), w.end(), w.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!validWord(w)) {
      // The count goes up for every bad line but only the first five are logged one by one. With
      // eight bad lines the log gets five warnings and then the total of eight.
      if (++skipped <= 5)
        platform::log::warn("Redodedarado: {} line {}: \"{}\" is not a word of 3 to 5 letters", path, lineNo,
                            w);
      continue;
    }
    // The set drops repeats while the vector keeps the order of the file. A word listed twice, or
    // as "Cat" and "cat", is therefore no likelier to be picked.
    if (seen.insert(w).second) words.push_back(w);
  }
  if (skipped > 5) platform::log::warn("Redodedarado: {} lines of {} skipped", skipped, path);
  // Also reached when the file opened but each line was blank, a comment or refused. Falling back
  // here means the result is never empty, which pickWord relies on.
  if (words.empty()) {
    platform::log::error("Redodedarado: the word list {} has no words; using the built-in words", path);
    return builtInWords();
  }
  return words;
}

std::pair<int, int> Game5::wordLengths(int difficulty) {
  // Values outside 0 to 13 act like the nearest end. Neighbouring bands share a length, so
  // difficulty 4 mixes three and four letters before difficulty 6 asks for four only.
  const int d = std::clamp(difficulty, 0, 13);
  if (d <= 2) return {3, 3};
  if (d <= 5) return {3, 4};
  if (d <= 8) return {4, 4};
  if (d <= 11) return {4, 5};
  return {5, 5};
}

Game5::Game5(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene(game5Descriptor().sceneSymbol);
  _slotLayer = layer("slotContainer");
  _tileLayer = layer("tileContainer");
  // The list of the player's language; English (said at the start) when it has none yet.
  const std::string words = platform::Platform::current().assetDir() + "/words/";
  const std::string own = words + std::string(platform::i18n::language()) + "/redodedarado.txt";
  // Opening the file is the test for whether the language has a list. A file that opens but holds
  // no usable word does not set this flag; loadWordList then gives the built-in words.
  _inEnglishInstead = platform::i18n::language() != "en" && !std::ifstream(own);
  _words = loadWordList(platform::i18n::language() == "en" || _inEnglishInstead ? words + "redodedarado.txt"
                                                                                : own);
  // The vector serves random picks and the set serves the lookup of each full row in checkRow.
  // Both must hold the same words.
  _wordSet = std::set<std::string>(_words.begin(), _words.end());
}

Game5::~Game5() = default;

void Game5::begin() {
  Game::begin();
  _wordsMade = 0;
  _currentStreak = 0;
  // Must be cleared before nextWord below, which returns at once while _over is set.
  _over = false;
  if (controller) {
    controller->setTimeLimit(TIME_LIMIT);
    controller->startTimer();
  }
  readPrompt(clip ? clip->childByName("hint_mc") : nullptr);
  if (_inEnglishInstead) showPlayingInEnglish();
  nextWord();
}

// Gathers the words of the right length, prefers those not yet used and picks one at random. The
// word is marked as used straight away, whether or not the player goes on to solve it.
std::string Game5::pickWord() {
  const auto [shortest, longest] = wordLengths(difficulty);
  std::vector<std::string> fresh, fitting;
  for (const auto& w : _words) {
    const int n = static_cast<int>(w.size());
    if (n < shortest || n > longest) continue;
    fitting.push_back(w);
    if (!_used.count(w)) fresh.push_back(w);
  }
  // A list without words of these lengths still plays, with whatever it has.
  if (fitting.empty()) fitting = _words;
  // Once all fitting words have been used, the memory is wiped and they all become available
  // again. The word just played may then come up next.
  if (fresh.empty()) {
    _used.clear();
    fresh = fitting;
  }
  std::string w = fresh[MathUtils::randomIndex(fresh.size())];
  _used.insert(w);
  return w;
}

// Tweens, buttons and drags are stopped while their clips still exist, and only then are the clips
// taken off the stage and the lists emptied. A tween left running would go on moving a removed
// tile.
void Game5::clearRound() {
  for (auto& t : _tiles) {
    killTweensOf(t.clip);
    destroyButton(t.face);
    if (t.drag) t.drag->destroy();
    if (t.clip && t.clip->parent()) t.clip->parent()->removeChild(t.clip.get());
  }
  _tiles.clear();
  for (auto& s : _slots) {
    if (s && s->parent()) s->parent()->removeChild(s.get());
  }
  _slots.clear();
}

void Game5::nextWord() {
  if (_over) return;
  clearRound();
  _word = pickWord();
  std::string letters = _word;
  // Scrambled, but never shown already spelled (unless every order spells it).
  for (int tries = 0; tries < 10 && letters == _word; ++tries) {
    // Each try shuffles the letters again and the loop stops at the first order that differs from
    // the word, or after ten tries.
    std::vector<char> v(letters.begin(), letters.end());
    ArrayUtils::randomiseArray(v);
    letters.assign(v.begin(), v.end());
  }
  // If ten shuffles all gave the word itself, turning it by one letter settles it: "cat" becomes
  // "atc". Only a word made of one repeated letter would stay the same.
  if (letters == _word) std::rotate(letters.begin(), letters.begin() + 1, letters.end());

  const std::size_t n = _word.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto s = art().create("Game5Slot");
    s->setPosition(rowX(i, n), SLOT_Y);
    _slotLayer->addChild(s);
    _slots.push_back(s);
  }
  for (std::size_t i = 0; i < n; ++i) {
    Tile t;
    t.letter = letters[i];
    t.clip = art().create("Game5Tile");
    t.face = clipcontrollers::ClipController::childClip(t.clip.get(), "face");
    // Without a face the tile clip takes both roles, so the round can still be played. The frames
    // and the letter field are then looked up on the tile itself.
    if (!t.face) {
      platform::log::error("Game5Tile has no face; the whole tile is tapped");
      t.face = t.clip;
    }
    showFace(t, "normal");
    if (auto txt = std::dynamic_pointer_cast<TextField>(t.face->childByPath("letter_txt"))) {
      txt->setText(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t.letter)))));
    }
    t.homeX = rowX(i, n);
    t.clip->setPosition(t.homeX, TILE_Y);
    _tileLayer->addChild(t.clip);
    // The callbacks hold the index and not a reference to t, because t is moved into _tiles below
    // and the vector may move its elements as it grows. Tiles are added in order, so i is also the
    // place in _tiles.
    auto btn = createButton(t.face, [this, i] { onTileTapped(i); });
    // The frames of the face belong to showFace, which sets "normal", "right" and "wrong". The
    // button must not change them by itself.
    if (btn) btn->autoSetStates = false;
    t.drag = createDragAndDrop(t.clip, [this, i] {
      if (i < _tiles.size()) _tileLayer->bringToFront(_tiles[i].clip.get());
    });
    if (t.drag) {
      t.drag->onUp = [this, i] { onTileDropped(i); };
      t.drag->setEnabled(true);
      // The tap button is the drag's child: a press that stays put taps, one that moves drags.
      if (btn) t.drag->addChild(btn.get());
    }
    // The tiles pop in one after another.
    t.clip->setScaleX(0.2);
    // Each tile starts 0.05 seconds after the one before it, so the fifth begins at 0.2 seconds
    // and is full size at 0.45.
    t.clip->setScaleY(0.2);
    tweenTo(t.clip, 0.25,
            TweenVars{}.to("scaleX", 1).to("scaleY", 1).withDelay(0.05 * i).withEase(Ease::backOut));
    _tiles.push_back(std::move(t));
  }
  // Input opens only when all tiles and slots are in place. Until the first round this flag keeps
  // its starting value of true.
  _locked = false;
}

// Gives the index of the tile holding the slot, or -1 for a free slot. No slot is meant to hold
// two tiles, so the first match is enough.
int Game5::tileInSlot(int slot) const {
  for (std::size_t i = 0; i < _tiles.size(); ++i) {
    if (_tiles[i].slot == slot) return static_cast<int>(i);
  }
  return -1;
}

// The result is as long as the row of slots, with each letter put at its slot. With "c" in slot 0
// and "t" in slot 2 of three it reads "c t", and the space tells checkRow that the row is not
// full.
std::string Game5::spelled() const {
  std::string s(_slots.size(), ' ');
  for (const auto& t : _tiles) {
    if (t.slot >= 0 && t.slot < static_cast<int>(s.size())) s[static_cast<std::size_t>(t.slot)] = t.letter;
  }
  return s;
}

// Old tweens are killed so that two do not pull the tile to different places. The scale is sent to
// 1 as well, since the killed tween may have been the pop-in, which would leave the tile small.
void Game5::moveTile(Tile& t, double x, double y) {
  killTweensOf(t.clip);
  tweenTo(t.clip, 0.15,
          TweenVars{}.to("x", x).to("y", y).to("scaleX", 1).to("scaleY", 1).withEase(Ease::sineOut));
}

// The slot is recorded at once and the tile glides there afterwards, so checkRow can judge the row
// without waiting. The caller must have made sure that the slot is free.
void Game5::placeInSlot(std::size_t index, int slot) {
  Tile& t = _tiles[index];
  t.slot = slot;
  moveTile(t, _slots[static_cast<std::size_t>(slot)]->x(), SLOT_Y);
  sounds().play("KT_SFX_Zedozuv_Click_opt1");
}

void Game5::sendHome(std::size_t index) {
  Tile& t = _tiles[index];
  t.slot = -1;
  moveTile(t, t.homeX, TILE_Y);
}

void Game5::onTileTapped(std::size_t index) {
  if (_locked || _over || index >= _tiles.size()) return;
  if (_tiles[index].slot >= 0) {
    // A tapped letter in the row goes back to the tray, to fix a mistake.
    sendHome(index);
    return;
  }
  // Takes the first free slot from the left. There are as many slots as tiles, so a tile still in
  // the tray finds one.
  for (int s = 0; s < static_cast<int>(_slots.size()); ++s) {
    if (tileInSlot(s) < 0) {
      placeInSlot(index, s);
      break;
    }
  }
  checkRow();
}

void Game5::onTileDropped(std::size_t index) {
  if (index >= _tiles.size()) return;
  Tile& t = _tiles[index];
  // Being locked does not stop a drag already under way, so the tile may be let go anywhere. Its
  // slot is left as it was and only its position is put right.
  if (_locked || _over) {
    // Let go while the row is being judged: back to where it belongs.
    if (t.slot >= 0) {
      moveTile(t, _slots[static_cast<std::size_t>(t.slot)]->x(), SLOT_Y);
    } else {
      moveTile(t, t.homeX, TILE_Y);
    }
    return;
  }
  int nearest = -1;
  // Starting at the snap distance makes it the limit as well: 44 away still counts, 45 does not.
  // Slots are 60 apart, so a tile can be in reach of two. The closer wins, and on an exact tie the
  // one further right.
  double best = SNAP_DISTANCE;
  for (int s = 0; s < static_cast<int>(_slots.size()); ++s) {
    const auto& sc = _slots[static_cast<std::size_t>(s)];
    const double d = std::hypot(t.clip->x() - sc->x(), t.clip->y() - SLOT_Y);
    if (d <= best) {
      best = d;
      nearest = s;
    }
  }
  if (nearest < 0) {
    sendHome(index);
    return;
  }
  const int other = tileInSlot(nearest);
  if (other >= 0 && other != static_cast<int>(index)) {
    // The letter already there swaps places with the dropped one.
    const int from = t.slot;
    // A tile dragged from slot 2 onto a filled slot 0 sends the other one to slot 2. A tile from
    // the tray has no slot to offer, so the other goes to the tray. This must happen before
    // placeInSlot overwrites t.slot.
    if (from >= 0) {
      _tiles[static_cast<std::size_t>(other)].slot = from;
      moveTile(_tiles[static_cast<std::size_t>(other)], _slots[static_cast<std::size_t>(from)]->x(), SLOT_Y);
    } else {
      sendHome(static_cast<std::size_t>(other));
    }
  }
  placeInSlot(index, nearest);
  checkRow();
}

void Game5::showFace(const Tile& t, const std::string& label) {
  if (t.face && t.face->hasLabel(label)) t.face->gotoAndStop(label);
}

// Called after each placement and does nothing until the row is full. It then locks the input,
// which opens again through nextWord after a right row or in the delayed call after a wrong one.
void Game5::checkRow() {
  const std::string row = spelled();
  if (row.find(' ') != std::string::npos) return;
  _locked = true;
  // Another real word from the same letters counts too ("eat" for "tea").
  if (row == _word || _wordSet.count(row)) {
    ++_wordsMade;
    ++_currentStreak;
    if (controller) controller->addBonusTime(BONUS_SECONDS_PER_WORD);
    for (const auto& t : _tiles) showFace(t, "right");
    // A four-letter word at difficulty 6 gives 25 * 4 + 5 * 6 = 130 points.
    addPoints(POINTS_PER_LETTER * static_cast<int>(row.size()) +
              POINTS_PER_DIFFICULTY * std::clamp(difficulty, 0, 13));
    sounds().playAny(data::AudioData::GENERAL_SUCCESS);
    say(kPraise[MathUtils::randomIndex(kPraise.size())]);
    // The row stays locked during this pause, so the green tiles cannot be moved or judged twice.
    // If the time runs out meanwhile, nextWord sees _over and builds nothing.
    delayedCall(0.9, [this] {
      if (controller) controller->hideMessage();
      nextWord();
    });
  } else {
    // A wrong row costs the streak but no points, and the same word stays in play.
    _currentStreak = 0;
    for (const auto& t : _tiles) showFace(t, "wrong");
    sounds().playAny(kTryAgain);
    say(kTryAgainText);
    delayedCall(0.6, [this] {
      if (controller) controller->hideMessage();
      for (std::size_t i = 0; i < _tiles.size(); ++i) {
        showFace(_tiles[i], "normal");
        sendHome(i);
      }
      _locked = false;
    });
  }
}

void Game5::say(const std::string& message) {
  if (!controller) return;
  if (auto hint = clip ? clip->childByName("hint_mc") : nullptr) controller->placeMessageOver(*hint);
  controller->showMessage(message);
  readMessage(message);
}

void Game5::endQuestion() {
  // The timer ran out.
  end();
}

// The ended check makes a second call harmless. The two flags stop the handlers and any later
// nextWord, and then the drags and buttons are switched off too.
void Game5::end() {
  if (ended()) return;
  Game::end();
  _over = true;
  _locked = true;
  if (controller) {
    controller->stopTimer();
    say(kTimesUp);
  }
  killAllTweens();
  for (auto& t : _tiles) {
    if (t.drag) t.drag->setEnabled(false);
  }
  setAllButtonsEnabled(false);
}

std::vector<data::StatRecord> Game5::getStats() {
  data::StatRecord s;
  s.challengeID = "redodedarado30Correct";
  s.name = trNoop("Words made");
  s.value = static_cast<double>(_wordsMade);
  return {s};
}

// The drags are ended while the tiles that own them are still listed. The tiles, slots and layers
// are let go after the base class has cleaned up.
void Game5::destroy() {
  for (auto& t : _tiles) {
    if (t.drag) t.drag->destroy();
  }
  Game::destroy();
  _tiles.clear();
  _slots.clear();
  _slotLayer.reset();
  _tileLayer.reset();
}

}  // namespace brightleaf::games
