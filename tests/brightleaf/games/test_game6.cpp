/*
 * Plays whole games of the grid puzzle through the test fixture and checks scoring, strikes,
 * timing, grid growth and the end of the game. A test starts a game at a chosen difficulty, taps
 * answer buttons, moves the runtime's clock forward by hand, then reads the game's state, its
 * clips and the sounds. The seconds matter: the next grid comes 2 s after an answer or timeout,
 * and many waits stop just before or just after such a moment. Tests that need several games tear
 * the fixture down and set it up again between them. Two free functions judge the grids on their
 * own, one by checking rows and columns, the other by searching for solutions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "brightleaf/games/Game6.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game6;

// Acts as a player who knows the solution: the helpers read the game's answer data to pick a
// button, then tap its clip. Helpers that return a value report problems with EXPECT or
// ADD_FAILURE, because gtest's ASSERT macros need a function returning void.
class Game6Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  Game6* play(int difficulty, std::uint64_t seed = 1) {
    // Reseeding comes before the game exists, so its first grid is already drawn from the given
    // seed and a failing case can be repeated.
    rt->platform().random().reseed(seed);
    start(450);
    // The level goes up one step per call. This has to happen between start() and showGame(), so
    // that the game is made with the final level in place.
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game6");
    auto* gs = showGame("game6", true);
    EXPECT_TRUE(gs);
    // A missing screen or a game of another type gives null here; the EXPECT below records the
    // failure and the null goes on to the caller.
    auto* g = gs ? dynamic_cast<Game6*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Dedi Zazudeve for number 6";
    return g;
  }

  // Finds the first button whose "is correct" state equals the wish. With right false, the
  // comparison picks the first button whose value differs from the correct one.
  std::size_t buttonFor(Game6* g, bool right) const {
    for (std::size_t i = 0; i < g->answers().size(); ++i) {
      if ((g->answers()[i].value == g->correctValue()) == right) return i;
    }
    ADD_FAILURE() << "no " << (right ? "right" : "wrong") << " button";
    // Index 0 only gives the function something to return; the failure is already recorded.
    return 0;
  }
  // The button is looked up at the moment of the tap, since the correct value changes from grid to
  // grid.
  void answer(Game6* g, bool right) { tap(g->answers()[buttonFor(g, right)].clip); }
  // Answers and waits for the next grid.
  void answerAndWait(Game6* g, bool right) {
    answer(g, right);
    // The next grid comes after 2 s. The extra 0.05 s gets past that moment and is also time
    // already used from the new question.
    rt->advance(2.05);
  }

  // The button plays its "correct" animation (from that frame on).
  static bool playsCorrect(const platform::display::ClipPtr& c) {
    // Comparing with the label's start frame, not with the current label, keeps this true after
    // the animation has moved on to later frames. A clip without such a label counts as not
    // playing.
    for (const auto& l : c->currentLabels()) {
      if (l.name == "correct") return c->currentFrame() >= l.frame;
    }
    return false;
  }

  std::string instructions(Game6* g) const { return textAt(g->clip.get(), "instructions"); }

  // Counts the given instruments, which are the question's line and the decoys. The question cell
  // itself is not among them until it is answered or missed.
  int shownCount(Game6* g) const {
    return static_cast<int>(std::count_if(g->cells().begin(), g->cells().end(),
                                          [](const Game6::Cell& c) { return Game6::showsContents(c); }));
  }
};

TEST_F(Game6Test, DifficultyDecidesGridQuestionsAndTimePerQuestion) {
  // One row per level. The side goes from 3 to 4 at level 7, and the number of questions steps
  // from 15 to 20 to 25 at levels 3 and 7.
  struct Case {
    int difficulty, grid, questions;
    double seconds;
  } cases[] = {{0, 3, 15, 24},   {1, 3, 15, 18},   {2, 3, 15, 16},   {3, 3, 20, 14},  {4, 3, 20, 12},
               {5, 3, 20, 6},    {6, 3, 20, 4},    {7, 4, 25, 2},    {8, 4, 25, 1.9}, {9, 4, 25, 1.8},
               {10, 4, 25, 1.7}, {11, 4, 25, 1.6}, {12, 4, 25, 1.5}, {13, 4, 25, 1.4}};
  // Larger than the times in the table, so the first comparison with "previous" holds.
  double previous = 1e9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    EXPECT_DOUBLE_EQ(Game6::getTimePerQuestion(c.difficulty), c.seconds);
    EXPECT_LT(Game6::getTimePerQuestion(c.difficulty), previous) << "every level is quicker";
    previous = Game6::getTimePerQuestion(c.difficulty);
    // gtest sets the fixture up once per test, so a loop over cases has to restart it by hand.
    // Otherwise the level raised for one case would add to the next.
    TearDown();
    SetUp();
    Game6* g = play(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gridSize(), c.grid);
    EXPECT_EQ(g->numQuestionsMax(), c.questions);
    EXPECT_EQ(g->numQuestions(), 1);
    EXPECT_EQ(g->amountToSolve(), 1);
    EXPECT_EQ(g->cells().size(), static_cast<std::size_t>(c.grid * c.grid));
    EXPECT_EQ(g->answers().size(), static_cast<std::size_t>(c.grid));
    // The tolerance covers the small amount of time that may have run since the question began.
    EXPECT_NEAR(screen()->getTimeRemaining(), c.seconds, 0.05) << "the HUD timer runs the question's time";
    // Cells 57 apart around the origin; the buttons' row 20 above the bottom of the play area.
    const auto& last = g->cells().back();
    EXPECT_DOUBLE_EQ(last.clip->x(), (c.grid - 1) * 57.0);
    // The grid is centred by moving its container left by half its width: three cells of 57 are
    // 171 wide, so x is -85.5.
    EXPECT_DOUBLE_EQ(last.clip->parent()->x(), -57.0 * c.grid / 2);
    const auto& button = g->answers().back();
    // Buttons sit 62 apart, which is 57 for the button and 5 for the gap. Three of them are 3 * 57
    // + 2 * 5 = 181 wide, so their container starts at -90.5.
    EXPECT_DOUBLE_EQ(button.clip->x(), (c.grid - 1) * 62.0);
    EXPECT_DOUBLE_EQ(button.clip->parent()->y() + 57, g->bounds.bottom() - 20);
    EXPECT_DOUBLE_EQ(button.clip->parent()->x(), -(c.grid * 57.0 + (c.grid - 1) * 5) / 2);
  }
}

TEST_F(Game6Test, AStreakOfRightAnswersScoresMoreEachTimeWithTheQuickBonus) {
  Game6* g = play(0);
  // An answer at once earns all three bonuses (15); the streak adds 10 per earlier right answer.
  int expected = 0;
  for (int k = 0; k < 4; ++k) {
    answerAndWait(g, true);
    // The base is 30, the streak adds 10 * k and the quick bonus 15, giving 45, 55, 65 and 75, or
    // 240 in total.
    expected += 30 + 10 * k + 15;
    EXPECT_EQ(g->score, expected) << k;
    EXPECT_EQ(g->currentStreak(), k + 1);
  }
  EXPECT_EQ(expected, 45 + 55 + 65 + 75);
  // A miss takes 30 and clears the streak: 240 becomes 210, and the next right answer brings it to
  // 255.
  answerAndWait(g, false);
  EXPECT_EQ(g->currentStreak(), 0);
  EXPECT_EQ(g->score, expected - 30);
  answerAndWait(g, true);
  EXPECT_EQ(g->score, expected - 30 + 45) << "a new streak starts at 30 plus the bonus";
}

TEST_F(Game6Test, TheTimeBonusCountsWholeSeconds) {
  // The pairs sit on both sides of each limit. After 2.9 s only 2 whole seconds count, so all
  // three bonuses of 5 apply and the answer is worth 45. At 3.0 s one is lost and it is worth 40.
  struct Case {
    double after;
    int points;
  } cases[] = {{0, 45}, {2.9, 45}, {3.0, 40}, {5.9, 40}, {6.0, 35}, {11.9, 35}, {12.0, 30}, {23.5, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    TearDown();
    SetUp();
    Game6* g = play(0);  // 24 s: bonuses below 12, 6 and 3 whole seconds
    // The wait comes straight after the game is shown, so the elapsed time is the case's own value
    // without the 0.05 s that answerAndWait() leaves over.
    rt->advance(c.after);
    answer(g, true);
    EXPECT_EQ(g->score, c.points);
  }
}

TEST_F(Game6Test, AWrongAnswerOrATimeoutCostsAStrikeAndTheThirdEndsTheGame) {
  // Both kinds of miss run through the same checks and differ only in whether the tapped button
  // shows its "incorrect" picture.
  struct Case {
    const char* what;
    bool timeout;
  } cases[] = {{"wrong taps", false}, {"timeouts", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Game6* g = play(1);
    // Two right answers first give 100 points, enough for three deductions of 30 without the score
    // reaching 0.
    answerAndWait(g, true);
    answerAndWait(g, true);
    ASSERT_EQ(g->score, 45 + 55);
    for (int strike = 1; strike <= 3; ++strike) {
      // Both buttons are picked before the miss, so the checks after it look at the same pair
      // whichever way the miss came about.
      const std::size_t wrong = buttonFor(g, false), right = buttonFor(g, true);
      if (c.timeout) {
        // Just past the question's time, but well inside the 2 s before the next grid, so the
        // locked state can still be seen.
        rt->advance(g->timePerQuestion() + 0.05);
      } else {
        tap(g->answers()[wrong].clip);
      }
      EXPECT_TRUE(g->locked());
      EXPECT_EQ(g->strikes(), strike);
      EXPECT_TRUE(playsCorrect(g->answers()[right].clip)) << "the right one is shown";
      // The wrong button's picture turns to "incorrect" only when it was tapped; a timeout has no
      // button to blame.
      auto pic = ClipController::childClip(g->answers()[wrong].clip.get(), "answer");
      EXPECT_EQ(pic->currentFrameLabel() == "incorrect", !c.timeout);
      for (const auto& b : g->buttons()) EXPECT_FALSE(b->enabled());
      // The first two strikes lead to a new grid that takes taps again. The third has no next grid
      // to wait for.
      if (strike < 3) {
        rt->advance(2.05);
        EXPECT_FALSE(g->ended());
        EXPECT_FALSE(g->locked());
      }
    }
    EXPECT_TRUE(g->ended()) << "the third strike ends the game at once";
    EXPECT_EQ(g->score, 10) << "100 less three times 30";
    // Which of the sounds plays may vary, so the counts are added up: three alarms for three
    // strikes, and below that two success sounds for two right answers.
    EXPECT_EQ(soundsNamed("KT_PackYourBag_SFX_FailAlarmA") + soundsNamed("KT_PackYourBag_SFX_FailAlarmB") +
                  soundsNamed("KT_PackYourBag_SFX_FailAlarmC") + soundsNamed("KT_PackYourBag_SFX_FailAlarmD"),
              3u);
    EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralSuccessOpt1") + soundsNamed("KT_UI_SFX_GeneralSuccessOpt2") +
                  soundsNamed("KT_UI_SFX_GeneralSuccessOpt3"),
              2u);
    rt->advance(2.1);
    EXPECT_TRUE(screen()->resultShown());
    // Warnings or errors logged during play make the test fail, even if the game carried on after
    // them.
    for (const auto& l : platform::log::recent()) EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game6Test, AMissShowsTheRightInstrumentInItsCellUntilTheGridFadesOut) {
  struct Case {
    const char* what;
    bool timeout;
  } cases[] = {{"a wrong tap", false}, {"a timeout", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Game6* g = play(1);
    answerAndWait(g, true);
    ASSERT_EQ(g->score, 45);
    for (const auto& cell : g->cells())
      EXPECT_FALSE(Game6::showsRightAnswer(cell)) << "no mark before a miss";
    // A copy of the cell, not a pointer into the game's list, so the later checks do not depend on
    // that list staying as it is.
    const Game6::Cell q = *g->questionCell();
    if (c.timeout) {
      // Goes close to the end of the time, then frame by frame until the game locks. The miss is
      // then at most about a frame old, which the exact waits further down rely on.
      rt->advance(g->timePerQuestion() - 0.1);
      while (!g->locked()) rt->advance(1.0 / 60);
    } else {
      answer(g, false);
    }
    // The right instrument stands in the question cell, marked, in front of its glow.
    EXPECT_TRUE(Game6::showsRightAnswer(q));
    EXPECT_TRUE(Game6::showsContents(q));
    EXPECT_FALSE(Game6::showsQuestion(q));
    // Instrument values start at 1 while the list of names starts at 0, hence the - 1.
    EXPECT_EQ(clipAt(q.clip.get(), "contents")->currentFrameLabel(),
              Game6::instrumentNames()[static_cast<std::size_t>(g->correctValue() - 1)]);
    // A lower child index is drawn further back, so the glow has to come before the contents.
    EXPECT_LT(q.clip->indexOf(q.clip->childByName("right_answer_glow").get()),
              q.clip->indexOf(q.clip->childByName("contents").get()));
    EXPECT_EQ(std::count_if(g->cells().begin(), g->cells().end(), Game6::showsRightAnswer), 1);
    EXPECT_TRUE(playsCorrect(g->answers()[buttonFor(g, true)].clip)) << "and the right button too";
    // Scoring and timing as without the mark: 30 taken, a strike, the next grid 2 seconds on.
    EXPECT_EQ(g->score, 15);
    EXPECT_EQ(g->strikes(), 1);
    // The waits add up from the miss: the fade is complete at 1.55 s, the old question is still
    // there at 1.95 s, and the next one has begun at 2.05 s.
    rt->advance(1.55);
    EXPECT_DOUBLE_EQ(q.clip->childByName("blankFade")->alpha(), 1) << "the grid has faded over the mark";
    rt->advance(0.4);
    EXPECT_EQ(g->numQuestions(), 2);
    EXPECT_TRUE(g->locked());
    rt->advance(0.1);
    EXPECT_EQ(g->numQuestions(), 3);
    EXPECT_FALSE(g->locked());
    EXPECT_EQ(g->score, 15);
    // The new question starts with its full time again; the tolerance allows for the part of the
    // last wait that ran after it began.
    EXPECT_NEAR(screen()->getTimeRemaining(), g->timePerQuestion(), 0.15);
    for (const auto& cell : g->cells()) EXPECT_FALSE(Game6::showsRightAnswer(cell)) << "gone with the grid";
  }
}

TEST_F(Game6Test, TheLastQuestionEndsTheGameWithoutAStrikeOrLostPoints) {
  // The first answer is always wrong and the next 13 are right. The total is therefore 14 if the
  // last is right and 13 if not, and the single strike is the early one in all three cases.
  struct Case {
    const char* what;
    int last;  // 0 right, 1 wrong, 2 timeout
    int strikes, correct;
  } cases[] = {{"right", 0, 1, 14}, {"wrong", 1, 1, 13}, {"timeout", 2, 1, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Game6* g = play(2);
    answerAndWait(g, false);  // one strike early on
    // Answers questions 2 to 14 and leaves the game waiting at number 15.
    for (int q = 2; q < 15; ++q) answerAndWait(g, true);
    ASSERT_EQ(g->numQuestions(), 15);
    ASSERT_FALSE(g->ended());
    const int before = g->score;
    if (c.last == 2) {
      rt->advance(g->timePerQuestion() + 0.05);
    } else {
      answer(g, c.last == 0);
    }
    // The last question ends the game at once, without the usual 2 s wait.
    EXPECT_TRUE(g->ended());
    EXPECT_EQ(g->strikes(), c.strikes);
    EXPECT_EQ(g->totalCorrect(), c.correct);
    if (c.last == 0) {
      EXPECT_GT(g->score, before);
    } else {
      // A miss on the last question costs nothing, unlike earlier ones, which take 30 points.
      EXPECT_EQ(g->score, before);
    }
    rt->advance(2.1);
    EXPECT_TRUE(screen()->resultShown());
  }
}

// Every row and every column holds each of the grid's instruments once.
void expectLatinSquare(const Game6* g) {
  const int n = g->gridSize();
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_EQ(g->cells().size(), static_cast<std::size_t>(n * n));
  std::set<int> symbols;
  for (const auto& a : g->answers()) symbols.insert(a.value);
  ASSERT_EQ(symbols.size(), static_cast<std::size_t>(n)) << "one button per instrument of the grid";
  for (int line = 0; line < n; ++line) {
    // With n cells to a line, a set of n different values means that none repeats. For side 3, the
    // values 2, 5, 2 would leave a set of only two.
    std::set<int> row, column;
    for (const auto& c : g->cells()) {
      if (c.row == line) row.insert(c.value);
      if (c.column == line) column.insert(c.value);
      EXPECT_TRUE(symbols.count(c.value));
      EXPECT_GE(c.value, 1);
      EXPECT_LE(c.value, Game6::NUM_INSTRUMENTS);
    }
    EXPECT_EQ(row.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(column.size(), static_cast<std::size_t>(n));
  }
}

// The instruments the question cell can hold in any Latin square over the grid's instruments
// that agrees with every cell the player sees, found by trying every filling.
std::set<int> possibleAnswers(const Game6* g) {
  const int n = g->gridSize();
  std::vector<int> symbols;
  for (const auto& a : g->answers()) symbols.push_back(a.value);
  // 0 stands for an empty cell. It cannot be mistaken for an instrument, since their values start
  // at 1.
  std::vector<int> grid(static_cast<std::size_t>(n * n), 0);
  std::vector<std::size_t> order;
  const auto* q = g->questionCell();
  // Cells are numbered row by row: with n = 4, row 2 and column 1 give index 9.
  const auto qi = static_cast<std::size_t>(q->row * n + q->column);
  // The question cell takes place 0 in the search order, so the search proper can begin at place 1
  // once a candidate is put in. Other cells to solve come next, then the remaining hidden ones.
  order.push_back(qi);
  for (std::size_t i = 0; i < g->cells().size(); ++i) {
    const auto& c = g->cells()[i];
    if (Game6::showsContents(c)) grid[i] = c.value;
  }
  for (std::size_t i = 0; i < g->cells().size(); ++i) {
    if (i != qi && g->cells()[i].active) order.push_back(i);
  }
  for (std::size_t i = 0; i < g->cells().size(); ++i) {
    if (i != qi && !g->cells()[i].active && !grid[i]) order.push_back(i);
  }
  // Tells whether v is still free in the row and column of cell i. The cell itself is skipped, so
  // an old value in it does not count against v.
  const auto fits = [&](std::size_t i, int v) {
    const int r = static_cast<int>(i) / n, col = static_cast<int>(i) % n;
    for (int k = 0; k < n; ++k) {
      if (k != col && grid[static_cast<std::size_t>(r * n + k)] == v) return false;
      if (k != r && grid[static_cast<std::size_t>(k * n + col)] == v) return false;
    }
    return true;
  };
  // Backtracking over the search order: tries the instruments in turn and clears the cell again
  // when the rest cannot be filled. It is a std::function because the lambda has to call itself by
  // name.
  std::function<bool(std::size_t)> fill = [&](std::size_t k) {
    if (k == order.size()) return true;
    const std::size_t i = order[k];
    for (int v : symbols) {
      if (!fits(i, v)) continue;
      grid[i] = v;
      if (fill(k + 1)) return true;
      grid[i] = 0;
    }
    return false;
  };
  std::set<int> found;
  // Each instrument is tried in the question cell and kept if the rest of the grid can be
  // completed around it. With 1, 2 and 3 shown in a row of four and the symbols 1 to 4, only 4
  // passes fits().
  for (int v : symbols) {
    if (!fits(qi, v)) continue;
    grid[qi] = v;
    if (fill(1)) found.insert(v);
    // A successful search leaves its whole filling behind, so the grid goes back to just the
    // visible cells before the next candidate.
    std::fill(grid.begin(), grid.end(), 0);
    for (std::size_t i = 0; i < g->cells().size(); ++i) {
      if (Game6::showsContents(g->cells()[i])) grid[i] = g->cells()[i].value;
    }
  }
  return found;
}

TEST_F(Game6Test, EveryGridIsALatinSquareAndEveryPuzzleHasExactlyOneAnswer) {
  // Difficulty 7 and up reach 5 x 5 with up to five cells to solve; 3 brings decoys.
  int puzzles = 0, maxToSolve = 0;
  std::set<int> sizes;
  for (int difficulty : {0, 3, 7, 12}) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " seed " << seed);
      TearDown();
      SetUp();
      Game6* g = play(difficulty, seed);
      // The wrong answers fall on questions 10 and 20, at most two strikes, so each game runs to
      // its last question. Six seeds of 15, 20, 25 and 25 questions make 510 puzzles.
      while (!g->ended()) {
        expectLatinSquare(g);
        const auto* q = g->questionCell();
        ASSERT_TRUE(q);
        EXPECT_TRUE(Game6::showsQuestion(*q));
        EXPECT_FALSE(Game6::showsContents(*q));
        EXPECT_EQ(g->correctValue(), q->value);
        // Comparing whole sets catches both faults at once: a second possible answer, and a puzzle
        // whose stored answer does not fit.
        EXPECT_EQ(possibleAnswers(g), std::set<int>{q->value}) << "question " << g->numQuestions();
        const int active = static_cast<int>(std::count_if(g->cells().begin(), g->cells().end(),
                                                          [](const Game6::Cell& c) { return c.active; }));
        // A line has only as many cells as the grid's side, so the amount to solve is capped
        // there: asking for 5 on a 4 x 4 grid gives 4.
        EXPECT_EQ(active, std::min(g->amountToSolve(), g->gridSize()));
        maxToSolve = std::max(maxToSolve, active);
        sizes.insert(g->gridSize());
        ++puzzles;
        // Mostly right, with one wrong now and then, so cells to solve also shrink.
        const bool right = g->numQuestions() % 10 != 0;
        answer(g, right);
        rt->advance(2.05);
      }
    }
  }
  EXPECT_EQ(sizes, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(maxToSolve, 5);
  EXPECT_GT(puzzles, 300);
}

TEST_F(Game6Test, TheGridsGrowEveryThirdRightAnswer) {
  struct Step {
    int grid, toSolve;
  };
  // The longest rows need 12, 18 and 21 right answers, below the 15, 20 and 25 questions of their
  // levels, so no game ends during its steps. The amount to solve can also fall, as from 3 to 2 at
  // difficulty 3.
  struct Case {
    int difficulty;
    std::vector<Step> afterEachThree;  // after 3, 6, 9, ... right answers in a row
  } cases[] = {
      {0, {{4, 1}, {5, 1}, {5, 1}, {5, 1}}},
      {3, {{4, 1}, {5, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 2}}},
      {7, {{4, 2}, {4, 3}, {5, 3}, {5, 4}, {5, 5}, {5, 5}, {5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game6* g = play(c.difficulty);
    for (const auto& step : c.afterEachThree) {
      answerAndWait(g, true);
      answerAndWait(g, true);
      // attempt() counts right answers towards the next step, and goes back to 0 on the third,
      // when the grid or the amount to solve may change.
      EXPECT_EQ(g->attempt(), 2);
      answerAndWait(g, true);
      EXPECT_EQ(g->attempt(), 0);
      EXPECT_EQ(g->gridSize(), step.grid) << "question " << g->numQuestions();
      EXPECT_EQ(g->amountToSolve(), step.toSolve) << "question " << g->numQuestions();
    }
  }
}

TEST_F(Game6Test, AMissOrTimeoutLeavesOneCellFewerToSolveAndNoLevelStep) {
  Game6* g = play(7);
  // Six right answers are two steps, which bring difficulty 7 to a 4 x 4 grid with three cells to
  // solve.
  for (int i = 0; i < 6; ++i) answerAndWait(g, true);
  ASSERT_EQ(g->amountToSolve(), 3);
  answerAndWait(g, false);
  EXPECT_EQ(g->amountToSolve(), 2);
  // Long enough for the 2 s question to run out and the next grid to come, but too short for that
  // one to time out as well.
  rt->advance(g->timePerQuestion() + 2.1);
  EXPECT_EQ(g->strikes(), 2);
  EXPECT_EQ(g->amountToSolve(), 1);
  EXPECT_EQ(g->attempt(), 0);
  EXPECT_EQ(g->gridSize(), 4);
}

TEST_F(Game6Test, NoDecoysInTheFirstFiveQuestionsAtTheEasiestLevels) {
  for (int difficulty : {0, 1, 2}) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(testing::Message() << difficulty << "/" << seed);
      TearDown();
      SetUp();
      Game6* g = play(difficulty, seed);
      // Eight right answers pass the change after question 5. The grid grows on the way, so the
      // counts use its current side: with side 5 and two decoys, 4 + 2 = 6 cells show.
      for (int q = 1; q <= 8; ++q) {
        ASSERT_EQ(g->numQuestions(), q);
        ASSERT_EQ(g->amountToSolve(), 1);
        if (q <= 5) {
          EXPECT_EQ(g->decoys(), 0);
          EXPECT_EQ(shownCount(g), g->gridSize() - 1) << "only the question's line shows";
        } else {
          EXPECT_GE(g->decoys(), 1);
          EXPECT_LE(g->decoys(), 3);
          EXPECT_EQ(shownCount(g), g->gridSize() - 1 + g->decoys());
        }
        answerAndWait(g, true);
      }
    }
  }
}

TEST_F(Game6Test, DecoysFromDifficultyThreeAreAtMostAThirdOfTheHiddenCells) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    TearDown();
    SetUp();
    Game6* g = play(3, seed);
    // All cells outside the question's line: 9 - 3 = 6 on the first grid, so at most two decoys.
    const int hidden = g->gridSize() * g->gridSize() - g->gridSize();
    EXPECT_LE(g->decoys(), hidden / 3);
    EXPECT_EQ(shownCount(g), g->gridSize() - 1 + g->decoys());
    seen.insert(g->decoys());
  }
  // The seeds are fixed, so the same twenty grids are drawn in each run and seeing all three
  // amounts does not depend on luck.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "from none to a third";
}

TEST_F(Game6Test, TheInstructionStaysUntilTheFirstTapThenTheQuestionNumberShows) {
  Game6* g = play(0);
  EXPECT_EQ(instructions(g), Game6::INSTRUCTION1);
  rt->advance(0.35);
  EXPECT_DOUBLE_EQ(g->clip->childByName("instructions")->alpha(), 1) << "faded in at the start";
  // Only two timeouts, because a third would be the third strike and end the game.
  for (int q = 1; q <= 2; ++q) {
    rt->advance(24.05 + 2.0);  // a timeout, then the next grid
    EXPECT_EQ(g->strikes(), q);
    EXPECT_TRUE(g->firstRun());
    EXPECT_EQ(instructions(g), Game6::INSTRUCTION1);
  }
  ASSERT_EQ(g->numQuestions(), 3);
  // The first tap ends the first run; the text then shows the new question's number out of 15.
  answerAndWait(g, true);
  EXPECT_FALSE(g->firstRun());
  EXPECT_EQ(instructions(g), "4/15");
}

TEST_F(Game6Test, TheQuestionTimerAndTheGameStandStillWhilePaused) {
  Game6* g = play(0);
  rt->advance(5);
  EXPECT_NEAR(screen()->getTimeRemaining(), 19, 0.05);
  screen()->pauseGame();
  // Much longer than the 19 s left, so a timer that kept running would surely cost a strike.
  rt->advance(60);
  EXPECT_NEAR(screen()->getTimeRemaining(), 19, 0.05);
  EXPECT_EQ(g->strikes(), 0);
  EXPECT_FALSE(g->locked());
  screen()->resumeGame();
  // Leaves about 0.1 s of the question, and the next 0.2 s step over its end.
  rt->advance(18.9);
  EXPECT_EQ(g->strikes(), 0);
  rt->advance(0.2);
  EXPECT_EQ(g->strikes(), 1);
  // After an answer the next grid waits for the resume too.
  rt->advance(2.05);
  answer(g, true);
  screen()->pauseGame();
  // Five times the usual 2 s wait, yet question 2 must still be on screen.
  rt->advance(10);
  EXPECT_TRUE(g->locked()) << "no new grid while paused";
  EXPECT_EQ(g->numQuestions(), 2);
  screen()->resumeGame();
  rt->advance(2.05);
  EXPECT_EQ(g->numQuestions(), 3);
  EXPECT_FALSE(g->locked());
}

TEST_F(Game6Test, ARightAnswerShowsTheInstrumentAndTheGridFadesBeforeTheNext) {
  Game6* g = play(0);
  rt->advance(0.55);
  for (const auto& c : g->cells()) {
    const bool shown = Game6::showsContents(c) || Game6::showsQuestion(c);
    // The cover is clear over cells that show an instrument or the question mark, and solid over
    // the others.
    EXPECT_DOUBLE_EQ(c.clip->childByName("blankFade")->alpha(), shown ? 0 : 1);
  }
  const auto* q = g->questionCell();
  answer(g, true);
  EXPECT_TRUE(shown(q->clip.get(), "contents"));
  EXPECT_TRUE(shown(q->clip.get(), "blank"));
  EXPECT_FALSE(shown(q->clip.get(), "question"));
  EXPECT_FALSE(shown(q->clip.get(), "answer"));
  EXPECT_EQ(clipAt(q->clip.get(), "contents")->currentFrameLabel(),
            Game6::instrumentNames()[static_cast<std::size_t>(g->correctValue() - 1)]);
  EXPECT_TRUE(playsCorrect(g->answers()[buttonFor(g, true)].clip));
  // Calls the handler directly, past the disabled buttons, to show that the lock itself turns the
  // second answer away.
  g->answerSelected(buttonFor(g, true));
  EXPECT_EQ(g->totalCorrect(), 1) << "taps while locked are ignored";
  rt->advance(1.55);
  EXPECT_DOUBLE_EQ(q->clip->childByName("blankFade")->alpha(), 1) << "faded out after a second";
  rt->advance(0.5);
  EXPECT_EQ(g->numQuestions(), 2);
}

TEST_F(Game6Test, StatsAndTheAllCorrectChallengeEndToEnd) {
  struct Case {
    const char* what;
    int wrongAt;  // question answered wrong, 0 for none
    bool completes;
    const char* shown;
  } cases[] = {{"a perfect game", 0, true, "15/15"},
               {"one wrong in the middle", 7, false, "14/15"},
               {"the last one wrong", 15, false, "14/15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Done by hand instead of through play(), because the challenge has to be set after the
    // profile exists and before the game is made.
    start(450);
    UserData::instance().getActiveUserProfile()->activeChallenge = {
        "20260101", "bandTogetherAllCorrect", false, {}};
    auto* g = dynamic_cast<Game6*>(showGame("game6", true)->game.get());
    ASSERT_TRUE(g);
    // No question has number 0, so the perfect game never meets its wrong one.
    for (int q = 1; q <= 15; ++q) answerAndWait(g, q != c.wrongAt);
    ASSERT_TRUE(g->ended());
    const auto stats = g->getStats();
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].challengeID, "bandTogetherAllCorrect");
    EXPECT_EQ(stats[0].name, "Patterns completed");
    EXPECT_TRUE(stats[0].honour.empty());
    EXPECT_EQ(std::get<std::string>(stats[0].value), c.shown);
    EXPECT_FALSE(stats[1].name);
    EXPECT_EQ(stats[1].honour, "game6_1");
    // The honour's value is the plain number of right answers, while the stat above it is text
    // such as "14/15".
    EXPECT_EQ(std::get<double>(stats[1].value), c.completes ? 15 : 14);
    rt->advance(0.1);
    ASSERT_TRUE(screen()->resultShown());
    EXPECT_EQ(UserData::instance().getActiveUserProfile()->activeChallenge->completed, c.completes);
    EXPECT_EQ(textAt(screen()->resultController()->clip.get(), "game_summary_mc/stats_value_txt"), c.shown);
  }
}

// Pictures of play for people to look at: build/<preset>/screenshots/dedizazudeve_*.png.
TEST_F(Game6Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (const auto& [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    const std::string size = w == 640 ? "" : "_tablet";
    auto shot = [&](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("dedizazudeve_" + name + size + ".png")).string()));
    };
    // The screen size is changed between TearDown() and SetUp(), so the new fixture starts with
    // it.
    TearDown();
    width = w;
    height = h;
    SetUp();
    // The instruction pages before a first play.
    start(450);
    // Without the second argument the instruction pages come up first, instead of the game
    // starting straight away.
    showGame("game6");
    rt->advance(1.0);
    auto* ic = screen()->instructionsController();
    ASSERT_TRUE(ic);
    // The two-paragraph text stays inside its drawn box, still at a readable size.
    auto text = std::dynamic_pointer_cast<platform::display::TextField>(
        ic->clip->childByPath("content_mc/instructions_txt"));
    ASSERT_TRUE(text);
    // Measured on a fresh copy from the art library, since the text field on screen may have been
    // resized to fit its text.
    const double drawnBox = platform::art::ArtLibrary::shared()
                                .create("InstructionsScreen")
                                ->childByPath("content_mc/instructions_txt")
                                ->height();
    EXPECT_LE(text->height(), drawnBox);
    EXPECT_GE(text->defaultTextFormat().size, 14);
    for (int page = 1; page <= 3; ++page) {
      shot("instructions" + std::to_string(page));
      if (page < 3) tap(clipAt(ic->clip.get(), "content_mc/next_btn"));
      rt->advance(0.3);
    }
    tap(clipAt(ic->clip.get(), "content_mc/play_btn"));
    auto* g = dynamic_cast<Game6*>(screen()->game.get());
    ASSERT_TRUE(g);
    rt->advance(0.7);
    shot("start");
    answer(g, true);
    rt->advance(0.4);
    shot("right");
    rt->advance(1.7);
    answer(g, false);
    rt->advance(0.4);
    shot("wrong");
    rt->advance(1.7);
    answerAndWait(g, true);
    answerAndWait(g, true);
    answer(g, true);  // the third in a row: the next grid is bigger
    // 2 s until the new grid plus time for it to fade in, so the picture shows the larger grid
    // whole.
    rt->advance(2.7);
    shot("levelstep");
    screen()->pauseGame();
    rt->advance(0.5);
    shot("pause");
    screen()->resumeGame();
    // A later, harder grid with blanks to work out.
    TearDown();
    SetUp();
    // The earlier game went away with its fixture, so g has to point to the new one before it is
    // used again.
    g = play(7, 4);
    for (int i = 0; i < 12; ++i) answerAndWait(g, true);
    rt->advance(0.6);
    shot("blanks");
    // The third miss ends the game, and the long wait after it lets the result screen come up for
    // the last picture.
    answerAndWait(g, false);
    answerAndWait(g, false);
    answer(g, false);
    rt->advance(3.5);
    shot("end");
  }
}

}  // namespace
