/*
 * Plays a memory game on a wall of lockers as a loop of delayed calls. showPattern opens random
 * lockers, shuts them after the reveal time and then lets taps in; cellSelected judges each tap;
 * patternComplete or afterWrongTap then tears the wall down, builds a new one and calls
 * showPattern again, until the third strike. _patternIndexes holds the lockers still to be found
 * and shrinks with each hit, while _pattern keeps the whole set. Taps count only while
 * _cellsActive is true. A wall must go through destroyGrid before createGrid runs again, because
 * createGrid empties _cells but leaves old clips in the container.
 */
#include "brightleaf/games/Game7.hpp"

#include <algorithm>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/MathUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::TextField;
using quokka::utils::MathUtils;
using quokka::utils::TextFieldUtils;

namespace {

const std::vector<std::string> kLockerOpen = {"KT_LateForClass_SFX_LockerOpenOpt1",
                                              "KT_LateForClass_SFX_LockerOpenOpt2",
                                              "KT_LateForClass_SFX_LockerOpenOpt3"};
const std::vector<std::string> kLockerClose = {"KT_LateForClass_SFX_LockerCloseOpt3",
                                               "KT_LateForClass_SFX_LockerCloseOpt4"};
const std::vector<std::string> kRat = {"KT_LateForClass_SFX_RatSqueal", "KT_LateForClass_SFX_RatSqueak1",
                                       "KT_LateForClass_SFX_RatSqueak2"};
const std::vector<std::string> kSandwich = {"KT_LateForClass_SFX_OldSandwhichFart3",
                                            "KT_LateForClass_SFX_OldSquealch2"};

// The pattern covers more than half of a wall of that side.
bool crowded(int patternCells, int side) {
  // A side of zero or less counts as crowded, which also keeps the division from a zero divisor.
  // Exactly half is still allowed: on a side of 2, two cells give 2/4 = 0.5 and pass, three give
  // 0.75 and do not.
  return side <= 0 || static_cast<double>(patternCells) / (static_cast<double>(side) * side) > 0.5;
}

std::string progress(int found, int size) {
  return std::to_string(found) + "/" + std::to_string(size);
}

}  // namespace

const data::GameDescriptor& game7Descriptor() {
  using data::ChallengeData;
  // Built on the first call and kept, so the returned reference stays valid. The id of the
  // longest-pattern challenge must match the challengeID that getStats sets.
  static const data::GameDescriptor d{
      .number = 7,
      .id = "game7",
      .title = "Vuviro Varu",
      .instructions = trNoop("Remember the pattern of open lockers.\n\nWatch out for any nasty surprises!"),
      .forGrownUps =
          trNoop("Visual memory: the child remembers which lockers were open and taps them again."),
      .tablePlace = 2,
      .unlocked = false,
      .unlockXP = 30,
      .challenges =
          {
              {"lockerHuntHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best score in Vuviro Varu")},
              {"lockerHuntLongestPattern", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("10 lockers open at once in Vuviro Varu"), 10},
          },
      .statLabels = {trNoop("Patterns remembered"), trNoop("Longest pattern")},
      .sceneSymbol = "Game7Clip",
      .instructionsSymbol = "Game7InstructionsClip",
      .sounds = {"KT_LateForClass_SFX_GirlSqueal1",       "KT_LateForClass_SFX_GirlSqueal2",
                 "KT_LateForClass_SFX_IncorrectSignal1",  "KT_LateForClass_SFX_IncorrectSignal2",
                 "KT_LateForClass_SFX_LockerCloseOpt3",   "KT_LateForClass_SFX_LockerCloseOpt4",
                 "KT_LateForClass_SFX_LockerOpenOpt1",    "KT_LateForClass_SFX_LockerOpenOpt2",
                 "KT_LateForClass_SFX_LockerOpenOpt3",    "KT_LateForClass_SFX_LockerOpenOpt4",
                 "KT_LateForClass_SFX_OldSandwhichFart1", "KT_LateForClass_SFX_OldSandwhichFart2",
                 "KT_LateForClass_SFX_OldSandwhichFart3", "KT_LateForClass_SFX_OldSandwhichFart4",
                 "KT_LateForClass_SFX_OldSquealch1",      "KT_LateForClass_SFX_OldSquealch2",
                 "KT_LateForClass_SFX_RatHiss1",          "KT_LateForClass_SFX_RatHiss2",
                 "KT_LateForClass_SFX_RatSqueak1",        "KT_LateForClass_SFX_RatSqueak2",
                 "KT_LateForClass_SFX_RatSqueal"},
      .prompts = {Game7::INSTRUCTION1, Game7::INSTRUCTION2},
      .make = data::makeGame<Game7>,
  };
  return d;
}

// The table has 14 entries, so the difficulty is clamped to 0 to 13: -3 gives a side of 2, 4 gives
// 4 and 20 gives 6.
int Game7::getStartGridSize(int d) {
  static constexpr int kSides[] = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6};
  return kSides[std::clamp(d, 0, 13)];
}

// How long a pattern stays open, so a smaller number is harder: 3 at difficulty 0, 2 at 5, and 1
// from 10 upwards.
double Game7::getSpeed(int d) {
  static constexpr double kTimes[] = {3, 2.5, 2.5, 2.2, 2.2, 2, 1.8, 1.8, 1.6, 1.4, 1, 1, 1, 1};
  return kTimes[std::clamp(d, 0, 13)];
}

// Sets up the scene and a first wall whose buttons are disabled; nothing is shown until begin. A
// missing text field is logged and the game goes on without it, which is why later code checks
// both pointers.
Game7::Game7(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene(game7Descriptor().sceneSymbol);
  if (controller) controller->showStrikes();
  _speedo = clip ? clip->childByName("speedo") : nullptr;
  _total = clip ? clip->childByName("total") : nullptr;
  if (!_speedo || !_total)
    platform::log::error("Game7Clip lacks its speedo or total field; hints are not shown");
  setText(_speedo, INSTRUCTION1);
  if (_speedo) _speedo->setAlpha(0);
  if (_total) _total->setAlpha(0);

  _patternRevealTime = getSpeed(difficulty);
  // Needed before createGrid, which divides the wall's width by it. Difficulty sets only the side
  // and the reveal time; the pattern starts at one locker regardless.
  _gridSize = getStartGridSize(difficulty);
  _patternCellCount = 1;
  _firstRun = true;
  _strikeCount = 0;
  _completedPatternCount = 0;

  _grid = std::make_shared<Clip>();
  _grid->setName("gridContainer");
  if (clip) clip->addChild(_grid);
  createGrid();
}

void Game7::begin() {
  Game::begin();
  _totalCorrect = 0;
  delayedCall(0.5, [this] { showPattern(); });
}

// Cells are added row by row, so a cell's index is also its place in _cells, and cellSelected and
// showCorrectCells rely on that. With a side of 3, row 1 and column 2 give 1 * 3 + 2 = 5.
void Game7::createGrid() {
  // Drawn once per wall, so the surprise is settled before the player taps.
  _incorrectCellType = MathUtils::randomInt(0, 1) == 1 ? "rat" : "sandwich";
  const double size = WALL_SIZE / _gridSize;
  // Half the wall's size to the left and up, so that the wall is centred on its parent's origin.
  // With a side of 4 each locker is 320 / 4 = 80 units wide and its art is scaled to 0.8.
  _grid->setPosition(-WALL_SIZE / 2, -WALL_SIZE / 2);
  auto& art = platform::art::ArtLibrary::shared();
  _cells.clear();
  for (int r = 0; r < _gridSize; ++r) {
    for (int c = 0; c < _gridSize; ++c) {
      Cell cell;
      cell.clip = art.create("Game7_CellClip");
      cell.index = r * _gridSize + c;
      if (auto contents = clipcontrollers::ClipController::childClip(cell.clip.get(), "contents"))
        contents->gotoAndStop(1);
      cell.clip->setPosition(c * size, r * size);
      cell.clip->setScaleX(size / CELL_ART_SIZE);
      cell.clip->setScaleY(size / CELL_ART_SIZE);
      _grid->addChild(cell.clip);
      // The button captures the index, not the cell: the local cell is copied into _cells, and
      // that vector may move its elements as it grows.
      const int index = cell.index;
      if (auto btn = createButton(cell.clip, [this, index] { cellSelected(index); })) {
        btn->setPlayDefaultSound(false);
        btn->setEnabled(false);
      }
      cell.clip->gotoAndStop("disabled");
      _cells.push_back(cell);
    }
  }
}

// Also empties both pattern lists, whose indexes mean nothing on a wall of another size. It leaves
// _cellsActive alone, so callers must have locked the wall already.
void Game7::destroyGrid() {
  for (const Cell& cell : _cells) {
    destroyButton(cell.clip);
    _grid->removeChild(cell.clip.get());
  }
  _cells.clear();
  _patternIndexes.clear();
  _pattern.clear();
}

void Game7::showPattern() {
  if (ended()) return;
  if (_firstRun) {
    setText(_speedo, INSTRUCTION1);
    readPrompt(_speedo);
    if (_speedo) tweenTo(_speedo, 0.3, TweenVars{}.to("alpha", 1));
  }
  _totalCorrect += _numCorrect;
  _numCorrect = 0;
  for (Cell& cell : _cells) {
    cell.isSelected = false;
    cell.clip->gotoAndStop("disabled");
    if (auto btn = clipcontrollers::ClipController::buttonOf(cell.clip.get())) {
      btn->autoSetStates = true;
      btn->setEnabled(false);
    }
  }
  std::vector<int> remaining(_cells.size());
  for (std::size_t i = 0; i < remaining.size(); ++i) remaining[i] = static_cast<int>(i);
  _patternIndexes.clear();
  // Capped at the number of lockers, so the draw below cannot run out of candidates.
  const int count = std::min<int>(_patternCellCount, static_cast<int>(remaining.size()));
  for (int i = 0; i < count; ++i) {
    const auto k = MathUtils::randomIndex(remaining.size());
    const int index = remaining[k];
    // Taking the drawn index out of the list keeps a locker from being picked twice in one
    // pattern.
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(k));
    // This label is also how the delayed call below finds the lockers it has to shut.
    _cells[static_cast<std::size_t>(index)].clip->gotoAndStop("highlighted");
    _patternIndexes.push_back(index);
  }
  // A copy, because cellSelected erases hits from _patternIndexes.
  _pattern = _patternIndexes;
  sounds().playAny(kLockerOpen, _lockerVolume);

  delayedCall(_patternRevealTime, [this] {
    bool closed = false;
    for (Cell& cell : _cells) {
      if (cell.clip->currentFrameLabel() == "highlighted") {
        cell.clip->gotoAndStop("close");
        closed = true;
      }
    }
    if (closed) sounds().playAny(kLockerClose, _lockerVolume);
    // Hidden before its text changes, so the new count starting at 0 is not seen until the lockers
    // take taps.
    if (_total) _total->setAlpha(0);
    setText(_total, progress(0, _patternCellCount));
    // The lockers take taps from the moment the hint (or the progress line) is fully shown.
    auto afterFade = [this] {
      setCellsActive(true);
      // On the first pattern the second prompt takes over the hint field; later patterns show the
      // progress count instead. Clearing the flag here also stops showPattern from reading the
      // first prompt again.
      if (_firstRun) {
        setText(_speedo, INSTRUCTION2);
        readPrompt(_speedo);
        if (_speedo) _speedo->setAlpha(1);
        _firstRun = false;
      } else if (_total) {
        _total->setAlpha(1);
      }
    };
    // Both branches wait 0.2, so taps open at the same moment whether or not the hint field
    // exists.
    if (_speedo) {
      tweenTo(_speedo, 0.2, TweenVars{}.to("alpha", 0).withOnComplete(afterFade));
    } else {
      delayedCall(0.2, afterFade);
    }
  });
}

// Handles one tap. A hit scores and crosses the locker off; the hit that empties _patternIndexes
// completes the pattern. A miss locks the wall and starts a timed sequence that ends in
// afterWrongTap.
void Game7::cellSelected(int index) {
  if (ended() || !_cellsActive || index < 0 || index >= static_cast<int>(_cells.size())) return;
  Cell& cell = _cells[static_cast<std::size_t>(index)];
  if (cell.isSelected) return;
  if (auto btn = clipcontrollers::ClipController::buttonOf(cell.clip.get())) {
    // Stops the button from setting its own frames, so the locker keeps the open frame set below.
    btn->autoSetStates = false;
    btn->setEnabled(false);
  }
  // Makes a second tap on this locker return early, and makes resume leave its button disabled.
  cell.isSelected = true;
  // Worth more with each hit in the pattern: the first hit gives 10, the third 10 + 5 * 2 = 20. A
  // miss costs the same amount, so a wrong tap after two hits takes 20.
  const int points = POINTS_PER_CELL + POINTS_INCREMENT_PER_CELL * _numCorrect;
  auto found = std::find(_patternIndexes.begin(), _patternIndexes.end(), index);
  if (found != _patternIndexes.end()) {
    addPoints(points);
    if (_speedo) tweenTo(_speedo, 0.3, TweenVars{}.to("alpha", 0));
    cell.clip->gotoAndStop("open");
    _patternIndexes.erase(found);
    ++_numCorrect;
    setText(_total, progress(_numCorrect, _patternCellCount));
    if (_patternIndexes.empty()) {
      sounds().playAny(data::AudioData::GENERAL_SUCCESS);
      patternComplete();
    }
    return;
  }
  // A wrong locker: its surprise, a strike, the rest of the pattern, then a new wall.
  setCellsActive(false);
  if (_speedo) tweenTo(_speedo, 0.3, TweenVars{}.to("alpha", 0));
  if (_total) tweenTo(_total, 0.3, TweenVars{}.to("alpha", 0));
  cell.clip->gotoAndStop("open");
  if (auto contents = clipcontrollers::ClipController::childClip(cell.clip.get(), "contents")) {
    contents->gotoAndStop(_incorrectCellType);
  }
  const bool rat = _incorrectCellType == "rat";
  delayedCall(0.5, [rat] { sounds().playAny(rat ? kRat : kSandwich); });
  deductPoints(points);
  ++_strikeCount;
  if (controller) controller->setStrikes(_strikeCount);
  // The order matters: at 1.5 the lockers not yet found open, at 2.5 everything open shuts, and at
  // 3.5 the wall is replaced. showCorrectCells needs _patternIndexes, which the replacement
  // clears.
  delayedCall(1.5, [this] { showCorrectCells(); });
  delayedCall(2.5, [this] { closeOpenCells("open"); });
  delayedCall(3.5, [this] { afterWrongTap(); });
}

// Picks lockers by the frame they show, so one call shuts the found ones, the wrong one and those
// opened by showCorrectCells.
void Game7::closeOpenCells(const std::string& shownLabel) {
  for (Cell& cell : _cells) {
    if (cell.clip->currentFrameLabel() == shownLabel) cell.clip->gotoAndStop("close");
  }
  sounds().playAny(kLockerClose, _lockerVolume);
}

// Opens only what is left in _patternIndexes; lockers already found are open by then.
void Game7::showCorrectCells() {
  bool any = false;
  for (int index : _patternIndexes) {
    _cells[static_cast<std::size_t>(index)].clip->gotoAndStop("open");
    any = true;
  }
  if (any) sounds().playAny(kLockerOpen, _lockerVolume);
}

// Ends the game at the third strike, otherwise makes the next wall easier. _attempt is left as it
// is, so a success before the miss still counts towards the next level.
void Game7::afterWrongTap() {
  if (_strikeCount >= 3) {
    end();
    return;
  }
  destroyGrid();
  // Patterns of five or fewer are not shortened.
  if (_patternCellCount > 5) --_patternCellCount;
  if (_gridSize > 5) {
    --_gridSize;
    // Takes the smaller side back if the pattern would crowd it. From a side of 6, 13 cells on 5
    // give 13/25 = 0.52, so the side returns to 6; 12 cells give 0.48 and it stays at 5.
    if (crowded(_patternCellCount, _gridSize)) ++_gridSize;
  }
  createGrid();
  showPattern();
}

// Locks the wall at once, shuts the lockers after 1 and replaces the wall after 2, so no tap can
// land on a finished pattern.
void Game7::patternComplete() {
  ++_completedPatternCount;
  _mostCellsRememberedCount = std::max(_mostCellsRememberedCount, _patternCellCount);
  setCellsActive(false);
  if (_total) tweenTo(_total, 0.3, TweenVars{}.to("alpha", 0));
  delayedCall(1, [this] { closeOpenCells("open"); });
  delayedCall(2, [this] {
    destroyGrid();
    // Between the two grid calls because it may change the side that createGrid builds with.
    checkLevelUp();
    createGrid();
    showPattern();
  });
}

// Every second success adds one locker, and the side grows only when that crowds the wall. On a
// side of 2, a second locker gives 2/4 and fits; a third gives 3/4, so the side becomes 3.
void Game7::checkLevelUp() {
  if (++_attempt < 2) return;
  ++_patternCellCount;
  if (crowded(_patternCellCount, _gridSize)) ++_gridSize;
  _attempt = 0;
}

// Changes the flag and the buttons together. setCellsEnabled changes the buttons alone, which
// pause and resume depend on.
void Game7::setCellsActive(bool active) {
  if (active == _cellsActive) return;
  _cellsActive = active;
  setCellsEnabled(active);
}

void Game7::setCellsEnabled(bool enabled, bool skipSelected) {
  for (const Cell& cell : _cells) {
    if (skipSelected && cell.isSelected) continue;
    if (auto btn = clipcontrollers::ClipController::buttonOf(cell.clip.get())) btn->setEnabled(enabled);
  }
}

// _cellsActive keeps its value during a pause, so resume knows whether the wall was taking taps.
void Game7::pause() {
  Game::pause();
  if (_cellsActive) setCellsEnabled(false);
}

void Game7::resume() {
  Game::resume();
  // Lockers already found in this pattern stay closed to taps.
  if (_cellsActive) setCellsEnabled(true, true);
}

// Returns if the game has already ended, so the fail sound is not repeated.
void Game7::end() {
  if (ended()) return;
  Game::end();
  killAllTweens();
  setCellsActive(false);
  sounds().playAny(data::AudioData::GENERAL_FAIL);
}

// The first two records follow the order of statLabels in the descriptor; the last has an honour
// key and no name.
std::vector<data::StatRecord> Game7::getStats() {
  data::StatRecord patterns;
  patterns.name = trNoop("Patterns remembered");
  patterns.value = static_cast<double>(_completedPatternCount);
  data::StatRecord longest;
  longest.challengeID = "lockerHuntLongestPattern";
  longest.name = trNoop("Longest pattern");
  longest.value = static_cast<double>(_mostCellsRememberedCount);
  data::StatRecord total;
  total.honour = "game7_1";
  total.value = static_cast<double>(_totalCorrect);
  return {patterns, longest, total};
}

// The wall is taken out of the scene and the references are dropped before the base class runs its
// own clean-up.
void Game7::destroy() {
  if (_grid && clip) clip->removeChild(_grid.get());
  _cells.clear();
  _grid.reset();
  _speedo.reset();
  _total.reset();
  Game::destroy();
}

}  // namespace brightleaf::games
