/*
 * Runs a logic puzzle on a grid where no instrument repeats in a row or column. buildGrid lays out
 * a solved square with its answer buttons, and revealClues then uncovers part of it and marks one
 * cell as the question. A tap or a timeout locks the answers, scores, fades the grid and after two
 * seconds calls nextQuestion, which tears down and builds anew. What a cell shows is read back
 * from the visibility of its child clips, so that visibility is game state and not just looks.
 * Right answers drive levelUp, which sets the grid size and the number of blanks for the grids
 * that follow.
 */
#include "brightleaf/games/Game6.hpp"

#include <algorithm>
#include <cmath>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/ArrayUtils.hpp"
#include "quokka/utils/MathUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::DisplayObjectPtr;
using platform::display::TextField;
using quokka::utils::ArrayUtils;
using quokka::utils::MathUtils;
using quokka::utils::TextFieldUtils;

namespace {

double nowMs() {
  return platform::Platform::current().clock().millis();
}

// A null clip or an absent child gives null, and the helpers below build on that: setShown then
// does nothing and isShown says false.
DisplayObjectPtr part(const ClipPtr& c, const char* name) {
  return c ? c->childByName(name) : nullptr;
}

void setShown(const ClipPtr& c, const char* name, bool shown) {
  if (auto p = part(c, name)) p->setVisible(shown);
}

bool isShown(const ClipPtr& c, const char* name) {
  auto p = part(c, name);
  return p && p->visible();
}

// Where the shadow sits and how large it is, by grid size.
struct ShadowPlace {
  double x, y, scale;
};
// Gives the offsets and scale for grids of three and four. Larger sizes share the last entry, five
// being the largest that levelUp reaches.
ShadowPlace shadowFor(int n) {
  if (n <= 3) return {-95.5, 95, 0.97};
  if (n == 4) return {-123.5, 124, 1.255};
  return {-153, 152, 1.54};
}

}  // namespace

const data::GameDescriptor& game6Descriptor() {
  using data::ChallengeData;
  // The id "bandTogetherAllCorrect" and its minimum of 1 belong together with getStats, which
  // reports the right answers as a fraction under that same id.
  static const data::GameDescriptor d{
      .number = 6,
      .id = "game6",
      .title = "Dedi Zazudeve",
      .instructions = trNoop(
          "Tap the missing instrument to add it to the grid.\n\nMake a pattern so each instrument only "
          "appears "
          "once horizontally and vertically."),
      .forGrownUps =
          trNoop("Logic: the child fills a grid so that each instrument comes once in every row and column."),
      .tablePlace = 5,
      .unlocked = false,
      .unlockXP = 450,
      .challenges =
          {
              {"bandTogetherHighScore", ChallengeData::TYPE_HIGHSCORE,
               trNoop("Beat your best score in Dedi Zazudeve")},
              {"bandTogetherAllCorrect", ChallengeData::TYPE_STAT_MINIMUM,
               trNoop("100% correct in Dedi Zazudeve"), 1},
          },
      .statLabels = {trNoop("Patterns completed")},
      .sceneSymbol = "Game6Clip",
      .instructionsSymbol = "Game6InstructionsClip",
      .sounds = {},
      .prompts = {Game6::INSTRUCTION1},
      .make = data::makeGame<Game6>,
  };
  return d;
}

// The order matters: a cell's value runs from 1 to 6 and picks the name at value - 1, which is
// then used as a frame label in the cells and on the buttons.
const std::vector<std::string>& Game6::instrumentNames() {
  static const std::vector<std::string> names = {"drum",    "guitar",   "trumpet",
                                                 "maracas", "triangle", "xylophone"};
  return names;
}

double Game6::getTimePerQuestion(int difficulty) {
  // Keeps the formulas below within the levels they were made for: anything under 0 counts as 0
  // and anything over 13 as 13.
  const int d = std::clamp(difficulty, 0, 13);
  // From difficulty 8 the rule below reaches zero; those levels keep shortening
  // by a tenth of a second from the 2 seconds of difficulty 7.
  if (d >= 8) return 2.0 - 0.1 * (d - 7);
  // The cast drops the fraction. Difficulty 0 gives 6 * 4 - 0 = 24 seconds; difficulty 5 has 4.75,
  // cut to 4, and gives 16 - 10 = 6; difficulty 7 gives 16 - 14 = 2.
  const int m = static_cast<int>(6 - (d / 12.0) * 3);
  return m * 4 - 2 * d;
}

int Game6::getQuestionsPerGame(int difficulty) {
  if (difficulty <= 2) return 15;
  if (difficulty <= 6) return 20;
  return 25;
}

Game6::Game6(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene(game6Descriptor().sceneSymbol);
  _instructions = part(clip, "instructions");
  auto background = ClipController::childClip(clip.get(), "background");
  _book = part(background, "book");
  _room = part(background, "room");
  if (!_instructions || !background || !_book || !_room)
    platform::log::error("Game6Clip lacks instructions, background, book or room; the scene is incomplete");
  setInstructions(INSTRUCTION1);
  // The text starts invisible and begin fades it in.
  if (_instructions) _instructions->setAlpha(0);

  // From back to front: shadow, border, grid, instrument buttons, instructions.
  _shadow = art().create("ShelfShadow");
  _border = art().create("ShelfBorder");
  _shelf = std::make_shared<Clip>();
  _shelf->setName("shelf");
  for (const auto& part : {_shadow, _border}) {
    if (part) _shelf->addChild(part);
  }
  _grid = std::make_shared<Clip>();
  _grid->setName("grid");
  _buttons = std::make_shared<Clip>();
  _buttons->setName("answers");
  if (clip) {
    // Inserting at the place of the instructions pushes them forward, so they stay in front.
    // Raising the index after each insert keeps the three layers in the order listed. If the
    // instructions are not a direct child of clip, the layers go on top.
    int at = _instructions ? clip->indexOf(_instructions.get()) : clip->numChildren();
    if (at < 0) at = clip->numChildren();
    for (const auto& layer : {_shelf, _grid, _buttons}) clip->addChildAt(layer, at++);
  }

  _timePerQuestion = getTimePerQuestion(difficulty);
  if (controller) {
    controller->setTimeLimit(_timePerQuestion);
    controller->showStrikes();
  }
  // Only the starting size; levelUp raises it during the game and nothing lowers it again.
  _gridSize = difficulty >= 7 ? 4 : 3;
  _amountToSolve = 1;
  _numQuestionsMax = getQuestionsPerGame(difficulty);
  _locked = true;
  // While this is set, buildGrid leaves the instruction text up instead of the question count. The
  // first tapped answer clears it; a timeout does not.
  _firstRun = true;
}

void Game6::setInstructions(const std::string& text) {
  setText(_instructions, text);
}

void Game6::begin() {
  Game::begin();
  _totalCorrect = 0;
  // The grid comes before the clock, so the time spent building it is not counted against the
  // player's answer.
  buildGrid();
  startQuestionClock();
  readPrompt(_instructions);
  if (_instructions) tweenTo(_instructions, 0.3, TweenVars{}.to("alpha", 1));
}

void Game6::startQuestionClock() {
  _questionStartMs = nowMs();
}

// This and the two checks below ask the clip itself, as a cell keeps no separate flag for what it
// shows. Code that hides or shows these children therefore also changes the puzzle.
bool Game6::showsContents(const Cell& cell) {
  return isShown(cell.clip, "contents");
}

bool Game6::showsQuestion(const Cell& cell) {
  return isShown(cell.clip, "question");
}

bool Game6::showsRightAnswer(const Cell& cell) {
  return isShown(cell.clip, "right_answer_glow");
}

// Gives null when there is no grid: destroyGrid empties _cells and sets the index to 0, which is
// then out of range.
const Game6::Cell* Game6::questionCell() const {
  return _questionIndex < _cells.size() ? &_cells[_questionIndex] : nullptr;
}

void Game6::layoutForGrid() {
  const int n = _gridSize;
  const double side = CELL_SIZE * n;
  // Moves the grid's corner up and left by half a side, which centres it on the origin.
  _grid->setPosition(-side / 2, -side / 2);
  // The book is seen only beside the smallest grid. The room has heights for sizes three and four,
  // and a grid of five leaves it where it was.
  if (_book) _book->setVisible(n == 3);
  if (_room && n == 3) _room->setY(50);
  if (_room && n == 4) _room->setY(40);
  const ShadowPlace s = shadowFor(n);
  if (_shadow) {
    _shadow->setPosition(s.x, s.y);
    _shadow->setScaleX(s.scale);
    _shadow->setScaleY(s.scale);
  }
  // The frame is drawn for each size, a square of side 57 n + 20 around the origin.
  if (_border) {
    const std::string label = "grid" + std::to_string(n);
    if (_border->hasLabel(label)) {
      _border->gotoAndStop(label);
    } else {
      platform::log::error("ShelfBorder has no frame {}", label);
    }
  }
}

void Game6::buildGrid() {
  // Counts the question now being built, so the number is already right for the text below and for
  // the tests in revealClues.
  ++_numQuestions;
  if (!_firstRun) setInstructions(std::to_string(_numQuestions) + "/" + std::to_string(_numQuestionsMax));
  layoutForGrid();
  const int n = _gridSize;

  // n of the six instruments, in shuffled order; row g is that list turned left g times.
  std::vector<int> list = {1, 2, 3, 4, 5, 6};
  ArrayUtils::randomiseArray(list);
  // Taking the last n of a shuffled list gives n different instruments at random.
  const std::vector<int> a(list.end() - n, list.end());
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
  for (int g = 0; g < n; ++g) {
    for (int j = 0; j < n; ++j)
      rows[static_cast<std::size_t>(g)].push_back(a[static_cast<std::size_t>((j + g) % n)]);
  }
  // Whole rows change places, so no column gains a repeat and the square stays valid.
  ArrayUtils::randomiseArray(rows);

  const auto& names = instrumentNames();
  _cells.clear();
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      Cell cell;
      cell.clip = art().create("Game6_Cell");
      cell.value = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      cell.row = r;
      cell.column = c;
      cell.clip->setPosition(c * CELL_SIZE, r * CELL_SIZE);
      if (auto contents = ClipController::childClip(cell.clip.get(), "contents")) {
        contents->gotoAndStop(names[static_cast<std::size_t>(cell.value - 1)]);
      }
      // Every cell starts blank and covered. revealClues then shows only what it chooses, and it
      // relies on this starting state to tell which cells are free.
      for (const char* hidden : {"question", "contents", "answer", "blank", "right_answer_glow"})
        setShown(cell.clip, hidden, false);
      if (auto fade = part(cell.clip, "blankFade")) fade->setAlpha(1);
      cell.clip->setMouseChildren(false);
      // Cells only display; the player answers through the buttons below the grid.
      cell.clip->setMouseEnabled(false);
      _grid->addChild(cell.clip);
      _cells.push_back(cell);
    }
  }

  // The width of n buttons and the n - 1 gaps between them, used to centre the row.
  const double rowWidth = n * CELL_SIZE + (n - 1) * BUTTON_SPACING;
  _buttons->setPosition(-rowWidth / 2, bounds.bottom() - 20 - CELL_SIZE);
  _answers.clear();
  // There is one button for each instrument in the grid, so exactly one of them matches the
  // question whichever cell is chosen.
  for (std::size_t i = 0; i < a.size(); ++i) {
    Answer answer;
    answer.clip = art().create("Game6_Answer");
    answer.value = a[i];
    answer.clip->setPosition(static_cast<double>(i) * (CELL_SIZE + BUTTON_SPACING), 0);
    if (auto pic = ClipController::childClip(answer.clip.get(), "answer")) {
      pic->gotoAndStop(names[static_cast<std::size_t>(answer.value - 1)]);
    }
    if (auto fade = part(answer.clip, "blankFade")) fade->setAlpha(1);
    _buttons->addChild(answer.clip);
    _answers.push_back(answer);
    createButton(answer.clip, [this, i] { answerSelected(i); });
  }
  // Must come last, since it reads the finished cells and answers and opens the input.
  revealClues();
}

// Picks one row or column as the target line and shows it, turns one of its cells into the
// question, hides further ones if the level asks for it, and adds some decoys elsewhere. At the
// end only the cells that show something are uncovered.
void Game6::revealClues() {
  const int n = _gridSize;
  const int r = MathUtils::randomInt(0, n - 1);
  const int c = MathUtils::randomInt(0, n - 1);
  const bool isRow = MathUtils::randomInt(0, 1) == 1;
  // Cells were stored row by row, so in a grid of four, row 2 and column 1 give index 9.
  const auto at = [n](int row, int column) { return static_cast<std::size_t>(row * n + column); };

  std::vector<std::size_t> clues;
  for (int k = 0; k < n; ++k) clues.push_back(isRow ? at(r, k) : at(k, c));
  for (std::size_t i : clues) setShown(_cells[i].clip, "contents", true);
  ArrayUtils::randomiseArray(clues);

  // The clues were just shuffled, so the first is a random cell of the target line. The ones after
  // it are used for the extra blanks.
  _questionIndex = clues.front();
  Cell& question = _cells[_questionIndex];
  setShown(question.clip, "contents", false);
  setShown(question.clip, "question", true);
  question.active = true;
  _correctValue = question.value;

  // Between one blank and the whole line: a level asking for three in a grid of four hides the
  // question and two more.
  const std::size_t blanks =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(_amountToSolve, 1)), clues.size());
  for (std::size_t i = 1; i < blanks; ++i) {
    Cell& clue = _cells[clues[i]];
    // The whole line crossing the target line here shows, so this clue can be worked out.
    for (int k = 0; k < n; ++k) {
      // If the target line is a row this shows the clue's column, otherwise its row. That line
      // meets the target only at the clue itself, so the question is not given away.
      setShown(_cells[isRow ? at(k, clue.column) : at(clue.row, k)].clip, "contents", true);
    }
    // The loop above has just shown this clue again, so it must be hidden after it. No question
    // mark is set either, which leaves the cell covered and the player with one marked cell to
    // solve.
    setShown(clue.clip, "contents", false);
    setShown(clue.clip, "question", false);
    clue.active = true;
  }

  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    // An active cell is one to be solved, so it must never be filled in as a decoy.
    if (!_cells[i].active && !showsContents(_cells[i])) free.push_back(i);
  }
  const int k = static_cast<int>(free.size());
  int decoys = 0;
  if (difficulty <= 2) {
    // The easiest levels show no decoys in the first five questions and then one to three.
    decoys = _numQuestions <= 5 ? 0 : MathUtils::randomInt(1, 3);
  } else {
    // At most a third of the free cells, rounded down. A grid of three with one blank has 9 - 3 =
    // 6 free cells, so up to two decoys.
    decoys = MathUtils::randomInt(0, k / 3);
  }
  _decoys = std::min(decoys, k);
  ArrayUtils::randomiseArray(free);
  for (int i = 0; i < _decoys; ++i)
    setShown(_cells[free[static_cast<std::size_t>(i)]].clip, "contents", true);

  // Cells with nothing to show keep their cover. Extra blanks and unused cells therefore look
  // alike.
  for (const Cell& cell : _cells) {
    if (showsContents(cell) || showsQuestion(cell)) {
      if (auto fade = part(cell.clip, "blankFade")) tweenTo(fade, 0.5, TweenVars{}.to("alpha", 0));
    }
  }
  for (const Answer& answer : _answers) {
    if (auto fade = part(answer.clip, "blankFade")) tweenTo(fade, 0.5, TweenVars{}.to("alpha", 0));
  }
  _locked = false;
}

void Game6::lockAnswers() {
  _locked = true;
  setAllButtonsEnabled(false);
}

// Marks the button with the right value, whichever was tapped, so it serves right answers, wrong
// answers and timeouts alike. The button's automatic states are turned off first to leave the
// frames to the animation.
void Game6::playCorrect() {
  for (const Answer& answer : _answers) {
    if (answer.value != _correctValue) continue;
    if (auto btn = ClipController::buttonOf(answer.clip.get())) btn->autoSetStates = false;
    if (answer.clip->hasLabel("correct")) answer.clip->gotoAndPlay("correct");
  }
}

void Game6::answerSelected(std::size_t index) {
  // The lock makes sure that one question is answered only once, even if a second tap comes during
  // the feedback.
  if (_locked || ended() || index >= _answers.size()) return;
  if (controller) controller->stopTimer();
  _firstRun = false;
  lockAnswers();
  // Worked out before the streak is raised, so the first right answer of a streak earns no streak
  // bonus and the second earns one step.
  const int streakBonus = POINTS_STREAK_MULTIPLIER * _currentStreak;
  const Answer& tapped = _answers[index];
  if (tapped.value != _correctValue) {
    if (auto pic = ClipController::childClip(tapped.clip.get(), "answer")) pic->gotoAndStop("incorrect");
    wrongOrTimeout(&tapped);
    return;
  }
  ++_totalCorrect;
  ++_currentStreak;
  // Whole milliseconds on the clock, then whole seconds with the fraction dropped.
  const auto elapsedMs = static_cast<long long>(std::llround(nowMs() - _questionStartMs));
  const double seconds = static_cast<double>(elapsedMs / 1000);
  int timeBonus = 0;
  // The bonuses add up. With 14 seconds the limits are 7, 3.5 and 1.75: a tap at 1.9 seconds
  // counts as 1 and earns all three, one at 3.9 counts as 3 and earns two, and one at 4.2 earns
  // one.
  if (seconds < _timePerQuestion / 2) timeBonus += POINTS_TIME_BONUS;
  if (seconds < _timePerQuestion / 4) timeBonus += POINTS_TIME_BONUS;
  if (seconds < _timePerQuestion / 8) timeBonus += POINTS_TIME_BONUS;
  addPoints(POINTS_PER_ANSWER + streakBonus + timeBonus);
  sounds().playAny(data::AudioData::GENERAL_SUCCESS);
  if (const Cell* q = questionCell()) {
    setShown(q->clip, "question", false);
    setShown(q->clip, "answer", false);
    setShown(q->clip, "contents", true);
    setShown(q->clip, "blank", true);
  }
  playCorrect();
  // The cover takes half a second to close from here, so the old grid is out of sight before
  // nextQuestion replaces it at two seconds.
  delayedCall(1, [this] { fadeOut(); });
  if (_numQuestions >= _numQuestionsMax) {
    end();
    return;
  }
  delayedCall(2, [this] { nextQuestion(true); });
}

void Game6::endQuestion() {
  // During the feedback the answers are locked, so a timeout arriving then does not count the same
  // question again.
  if (_locked || ended()) return;
  wrongOrTimeout(nullptr);
}

void Game6::showRightAnswer() {
  const Cell* q = questionCell();
  if (!q) return;
  // The right instrument stands in the question cell, marked, until the grid fades out.
  setShown(q->clip, "question", false);
  setShown(q->clip, "contents", true);
  auto glow = ClipController::childClip(q->clip.get(), "right_answer_glow");
  if (!glow) return;
  glow->setVisible(true);
  if (glow->hasLabel("show")) glow->gotoAndPlay("show");
}

// A wrong tap and a timeout share this path, and the tapped answer makes no difference to the
// result. The lock is repeated here because a timeout has not gone through answerSelected.
void Game6::wrongOrTimeout(const Answer*) {
  lockAnswers();
  sounds().playAny(data::AudioData::FAIL_ALARM);
  playCorrect();
  showRightAnswer();
  // A miss makes the next puzzle easier by one blank, but never fewer than one. The grid keeps its
  // size.
  if (_amountToSolve > 1) --_amountToSolve;
  delayedCall(1, [this] { fadeOut(); });
  // The last question ends the game before the strike and the deduction, so a miss there costs
  // neither.
  if (_numQuestions >= _numQuestionsMax) {
    end();
    return;
  }
  ++_strikes;
  if (controller) controller->setStrikes(_strikes);
  _currentStreak = 0;
  deductPoints(POINTS_PER_ANSWER);
  if (_strikes >= MAX_STRIKES) {
    end();
    return;
  }
  delayedCall(2, [this] { nextQuestion(false); });
}

// Closes the covers that revealClues opened. It runs after the feedback, when the question cell
// shows its contents, so that cell is covered as well.
void Game6::fadeOut() {
  for (const Cell& cell : _cells) {
    if (showsContents(cell) || showsQuestion(cell)) {
      if (auto fade = part(cell.clip, "blankFade")) tweenTo(fade, 0.5, TweenVars{}.to("alpha", 1));
    }
  }
  for (const Answer& answer : _answers) {
    if (auto fade = part(answer.clip, "blankFade")) tweenTo(fade, 0.5, TweenVars{}.to("alpha", 1));
  }
}

// The order matters: the old grid goes first, levelUp then sets the size and blanks, and buildGrid
// uses them. Only a right answer passes true, so a miss never raises the level. The check at the
// top covers a delayed call that comes after the end.
void Game6::nextQuestion(bool isLevelUp) {
  if (ended()) return;
  destroyGrid();
  if (isLevelUp) levelUp();
  buildGrid();
  if (controller) controller->setTimeLimit(_timePerQuestion);
  startQuestionClock();
  if (controller) controller->startTimer();
}

// Acts on every third right answer; misses in between do not reset the count. From difficulty 7 a
// grid of four goes to two and three blanks, then becomes five wide, then goes to four and five
// blanks. Up to difficulty 2 only the grid grows.
void Game6::levelUp() {
  if (++_attempt < 3) return;
  _attempt = 0;
  const int d = difficulty;
  // _numQuestions is still the question just answered, as buildGrid has not yet counted the next
  // one. So the eleventh is the first to count as late.
  const bool lateQuestion = _numQuestions > 10;
  if (_gridSize <= 3) {
    _gridSize = 4;
  } else if (_gridSize == 4) {
    if (d <= 2 || (d <= 6 && !lateQuestion)) {
      _gridSize = 5;
    } else if (_amountToSolve <= 2) {
      ++_amountToSolve;
    } else {
      _gridSize = 5;
      if (d <= 6) _amountToSolve = 2;
    }
  } else {
    if (d <= 2 || (d <= 6 && !lateQuestion)) return;
    if (d <= 6) {
      // Once the late questions begin, difficulties 3 to 6 reach three blanks and then swing
      // between two and three.
      _amountToSolve = _amountToSolve <= 2 ? _amountToSolve + 1 : 2;
    } else if (_amountToSolve < 5) {
      ++_amountToSolve;
    }
  }
}

// Buttons and fades are stopped before their clips leave the layers. The layers themselves stay
// and are filled again by the next buildGrid.
void Game6::destroyGrid() {
  for (const Answer& answer : _answers) {
    destroyButton(answer.clip);
    killTweensOf(part(answer.clip, "blankFade"));
    _buttons->removeChild(answer.clip.get());
  }
  for (const Cell& cell : _cells) {
    killTweensOf(part(cell.clip, "blankFade"));
    _grid->removeChild(cell.clip.get());
  }
  _answers.clear();
  _cells.clear();
  _questionIndex = 0;
}

// Reached from the last question and from the last strike. The check at the top lets only the
// first call through.
void Game6::end() {
  if (ended()) return;
  Game::end();
  killAllTweens();
  if (controller) controller->stopTimer();
  _locked = true;
  setAllButtonsEnabled(false);
}

std::vector<data::StatRecord> Game6::getStats() {
  data::StatRecord completed;
  completed.challengeID = "bandTogetherAllCorrect";
  completed.name = trNoop("Patterns completed");
  // Read by the challenge check as a fraction: all questions right is 1.
  completed.value = std::to_string(_totalCorrect) + "/" + std::to_string(_numQuestionsMax);
  data::StatRecord total;
  total.honour = "game6_1";
  total.value = static_cast<double>(_totalCorrect);
  return {completed, total};
}

void Game6::destroy() {
  _cells.clear();
  _answers.clear();
  // The layers were added to clip by hand in the constructor, so they are taken out here while
  // clip is still at hand. The base class is therefore called last.
  if (clip) {
    for (const auto& layer : {_shelf, _grid, _buttons}) {
      if (layer) clip->removeChild(layer.get());
    }
  }
  _shelf.reset();
  _shadow.reset();
  _border.reset();
  _grid.reset();
  _buttons.reset();
  _instructions.reset();
  _book.reset();
  _room.reset();
  Game::destroy();
}

}  // namespace brightleaf::games
