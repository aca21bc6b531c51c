/*
 * Plays Game11 with simulated taps and a clock that the tests advance, and checks the sequences it
 * sets, its scoring, levels and time limits, what a lost life does and how the game ends. A
 * typical test gets a running game from play(), lets waitChoosing() run frames until children can
 * be picked, then taps one or lets the timer run out. It then advances the clock by amounts that
 * follow the game's phases and reads the state back. Those phases are 0.6 s of walking and 0.4 s
 * for the throw, then 3.2 s after a right answer or 2.5 s after a wrong one. Changing one of these
 * lengths in the game therefore upsets expectations in several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/games/Game11.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game11;
using PlayerPtr = Game11::PlayerPtr;

class Game11Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // play() casts the shown game to Game11, so an override left in place for this number would
    // make that cast fail.
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // Starts a game at the given level by raising the stored difficulty that many times before the
  // game is shown. The generator is reseeded first, so a seed stands for one fixed run. The checks
  // are EXPECT, since ASSERT cannot be used in a function that returns a value; on failure the
  // result is null.
  Game11* play(int difficulty, std::uint64_t seed = 1) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game11");
    auto* gs = showGame("game11", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game11*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Vuzeva Dezi for number 11";
    return g;
  }

  // Runs frames until the offered children take touches and have slid in.
  void waitChoosing(Game11* g) {
    // The bound of 200 frames keeps a game that never offers choices from hanging the test, and an
    // ended game stops the wait at once. The ASSERT below leaves only this helper, not the test
    // that called it.
    for (int i = 0; i < 200 && !g->choosing() && !g->ended(); ++i) rt->frame();
    ASSERT_TRUE(g->choosing());
    rt->advance(0.4);
  }

  // Finds a child by comparing "its value is the answer" with the wanted outcome, so one loop
  // serves both cases. With three choices and right == false it returns the first wrong child in
  // list order. If none fits, the failure is recorded and the first child is returned so that the
  // caller has something to tap.
  PlayerPtr choice(Game11* g, bool right) const {
    for (const PlayerPtr& c : g->choiceChars()) {
      if ((c->value() == g->currentAnswer()) == right) return c;
    }
    ADD_FAILURE() << "no " << (right ? "right" : "wrong") << " choice";
    return g->choiceChars().front();
  }

  void tapChild(const PlayerPtr& c) { tap(c->clip()); }

  // Picks a child; the next sequence has begun when this returns (or the game has ended).
  void answer(Game11* g, bool right) {
    waitChoosing(g);
    tapChild(choice(g, right));
    // Walk, throw, then the celebration or the failure, plus 0.05 s to land just past the
    // boundary: 4.25 s for a right answer, 3.55 s for a wrong one. Tests that tap by themselves
    // advance the same 4.25 s.
    rt->advance(right ? 0.6 + 0.4 + 3.2 + 0.05 : 0.6 + 0.4 + 2.5 + 0.05);
  }

  static std::vector<int> terms(int start, int step) {
    return {start, start + step, start + 2 * step, start + 3 * step};
  }

  // Adds up the plays of all names in a list of sounds, so a test can expect one play without
  // knowing which of them was chosen.
  std::size_t soundsOf(const std::vector<std::string>& names) const {
    std::size_t n = 0;
    for (const auto& s : names) n += soundsNamed(s);
    return n;
  }
};

TEST_F(Game11Test, LevelZeroPlaysThreeOfItsFourSequencesWithTwoChoicesAndFourSeconds) {
  const std::set<std::vector<int>> level0 = {{0, 2, 4, 6}, {2, 4, 6, 8}, {4, 6, 8, 10}, {0, 5, 10, 15}};
  for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(seed);
    // The framework has already called SetUp() once, so each pass tears down first and sets up
    // again. The last pass is left standing for the framework's own TearDown(). Other tests with
    // several passes do the same.
    TearDown();
    SetUp();
    Game11* g = play(0, seed);
    std::set<std::vector<int>> seen;
    for (int q = 0; q < 3; ++q) {
      SCOPED_TRACE(q);
      EXPECT_EQ(g->level(), 0);
      EXPECT_TRUE(level0.count(g->currentTerms())) << g->currentTerms()[0] << "," << g->currentTerms()[1];
      seen.insert(g->currentTerms());
      waitChoosing(g);
      EXPECT_EQ(g->choiceChars().size(), 2u);
      EXPECT_DOUBLE_EQ(*screen()->timeLimit(), 4);
      // Only the first three terms have a child in the line; the fourth is the answer and is found
      // among the choices.
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->sequenceChars()[static_cast<std::size_t>(i)]->value(),
                  g->currentTerms()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(textAt(g->sequenceChars()[static_cast<std::size_t>(i)]->clip().get(), "valueField/field"),
                  std::to_string(g->currentTerms()[static_cast<std::size_t>(i)]));
      }
      tapChild(choice(g, true));
      rt->advance(4.25);
    }
    // A set drops duplicates, so three entries after three questions prove that no sequence was
    // repeated within the level.
    EXPECT_EQ(seen.size(), 3u) << "three different sequences";
    EXPECT_EQ(g->level(), 1);
  }
}

TEST_F(Game11Test, ThreeRightAnswersClimbALevelAndEveryThreeTakeATenthOffTheLimit) {
  Game11* g = play(0);
  // Each right answer earns 40 + streak before it x the level's multiplier (1 at levels 0 and 1,
  // 2 at 2 and 3, 3 at 4); the limit is 4 s at level 0, else 3.2 s less 0.1 s per three right.
  struct Step {
    int level;
    double limit;
    std::size_t choices;
    // Worked rows: the seventh answer has six before it and is at level 2, so it earns 40 + 6 x 2
    // = 52. The thirteenth has twelve before it at level 4, so 40 + 12 x 3 = 76, and its limit is
    // 3.2 - 4 x 0.1 = 2.8 s. Each row describes the state before its answer is given.
    int points;
  } steps[] = {
      {0, 4, 2, 40},   {0, 4, 2, 41},   {0, 4, 2, 42},   {1, 3.1, 2, 43}, {1, 3.1, 2, 44},
      {1, 3.1, 2, 45}, {2, 3.0, 2, 52}, {2, 3.0, 2, 54}, {2, 3.0, 2, 56}, {3, 2.9, 2, 58},
      {3, 2.9, 2, 60}, {3, 2.9, 2, 62}, {4, 2.8, 3, 76}, {4, 2.8, 3, 79},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(g->correctAnswers());
    EXPECT_EQ(g->level(), s.level);
    waitChoosing(g);
    EXPECT_DOUBLE_EQ(*screen()->timeLimit(), s.limit);
    EXPECT_EQ(g->choiceChars().size(), s.choices);
    const int before = g->score;
    tapChild(choice(g, true));
    rt->advance(4.25);
    EXPECT_EQ(g->score - before, s.points);
  }
  EXPECT_EQ(g->longestStreak(), 14);
  EXPECT_EQ(g->currentStreak(), 14);
}

TEST_F(Game11Test, ALostLifeAtTheSecondSequenceMeansThreeNewOnesAtTheSameLevel) {
  Game11* g = play(2, 3);
  answer(g, true);
  // Three sequences make a level and the current one is already off the list: after one right
  // answer the second is being played and one is left.
  EXPECT_EQ(g->sequencesLeft().size(), 1u);
  waitChoosing(g);
  tapChild(choice(g, false));
  rt->advance(1.0);  // the chosen child reaches the square, the ball is thrown
  rt->advance(0.05);
  EXPECT_EQ(g->livesRemaining(), 2);
  EXPECT_EQ(g->currentStreak(), 0);
  EXPECT_EQ(g->sequencesLeft().size(), 3u) << "the list is refilled for the level";
  rt->advance(2.5);
  // The right answer given before the lost life must not count towards the climb. If it did, the
  // level would already be 3 when the last pass of this loop checks it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g->level(), 2) << i;
    answer(g, true);
  }
  EXPECT_EQ(g->level(), 3);
}

TEST_F(Game11Test, TheStreakBonusHasNoCap) {
  Game11* g = play(6, 4);
  for (int i = 0; i < 20; ++i) answer(g, true);
  ASSERT_EQ(g->currentStreak(), 20);
  EXPECT_GE(g->level(), 6);
  EXPECT_EQ(g->getStreakMultiplier(), 5);
  const int before = g->score;
  // Twenty right answers are six full threes, taking level 6 to 12. The 21st completes a seventh
  // three, which would give 13 without the ceiling checked below.
  answer(g, true);
  EXPECT_EQ(g->score - before, 40 + 20 * 5) << "the 21st right answer in a row";
  EXPECT_EQ(g->level(), 12) << "levels stop rising at 12";
}

// A wrong choice and a timeout cost a life the same way; the right child stays in view.
TEST_F(Game11Test, AWrongChoiceAndATimeoutCostALifeAndLeaveTheRightChildInView) {
  for (const bool timeout : {false, true}) {
    SCOPED_TRACE(timeout ? "timeout" : "wrong choice");
    TearDown();
    SetUp();
    Game11* g = play(4, 6);
    // One right answer first, so that the later checks mean something: the streak has a 1 to lose,
    // and the score has 40 points that a lost life must leave alone.
    answer(g, true);
    const std::vector<int> before = g->currentTerms();
    waitChoosing(g);
    ASSERT_EQ(g->choiceChars().size(), 3u);
    // Taken before the life is lost, because the children's looks are compared with it afterwards.
    // Holding the pointer also lets the test examine a child after the game has dropped it.
    const PlayerPtr right = choice(g, true);
    PlayerPtr picked;
    if (timeout) {
      rt->advance(screen()->getTimeRemaining() + 0.05);
      EXPECT_FALSE(g->choosing());
      EXPECT_FALSE(g->selectedCharacter());
    } else {
      picked = choice(g, false);
      tapChild(picked);
      EXPECT_EQ(g->selectedCharacter(), picked);
      // The picked child leaves the list of choices at the tap itself, before any frame runs, so
      // the loop over the choices below covers the children that were not picked.
      EXPECT_EQ(g->choiceChars().size(), 2u);
      EXPECT_EQ(g->sequenceSquares()[3]->currentFrameLabel(), "Answer");
      rt->advance(1.05);
      EXPECT_EQ(picked->clip()->currentLabel(), "fail");
    }
    EXPECT_FALSE(g->tickSFXPlaying());
    EXPECT_EQ(g->livesRemaining(), 2);
    EXPECT_EQ(g->currentStreak(), 0);
    EXPECT_EQ(soundsOf(brightleaf::data::AudioData::FAIL_ALARM), 1u);
    EXPECT_EQ(clipAt(screen()->hud().get(), "strikes_mc/strike1_mc")->currentFrameLabel(), "on");
    EXPECT_EQ(clipAt(screen()->hud().get(), "strikes_mc/strike2_mc")->currentFrameLabel(), "off");
    rt->advance(0.85);  // 0.5 s, then the fade of 0.25 s
    EXPECT_EQ(soundsNamed("SillyHighPitchedLaugh"), 1u);
    for (const PlayerPtr& c : g->choiceChars()) {
      EXPECT_DOUBLE_EQ(c->clip()->alpha(), c == right ? 1 : 0) << c->value();
    }
    for (const PlayerPtr& c : g->sequenceChars()) EXPECT_EQ(c->clip()->currentLabel(), "Giggle");
    // This brings the clock to about 2.9 s after the lost life, past the 2.5 s at which the next
    // sequence begins but well before that sequence offers its choices. That is why the list of
    // choices must be empty here.
    rt->advance(2.0);
    EXPECT_NE(g->currentTerms(), before) << "the next sequence has begun";
    EXPECT_EQ(g->level(), 4);
    EXPECT_FALSE(g->selectedCharacter());
    EXPECT_TRUE(g->choiceChars().empty());
    if (picked) {
      EXPECT_FALSE(picked->clip()->parent()) << "the chosen child is removed";
    }
    EXPECT_EQ(g->charactersLayer()->numChildren(), 4) << "three children and the ball";
    EXPECT_EQ(g->score, 40);
  }
}

// The glow laid in the children's layer, or null.
platform::display::ClipPtr glowIn(const platform::display::ClipPtr& layer) {
  // Walks the layer from back to front and returns the first match. A child that is not a Clip
  // casts to null and is passed over.
  for (int i = 0; i < layer->numChildren(); ++i) {
    auto c = std::dynamic_pointer_cast<platform::display::Clip>(layer->childAt(i));
    if (c && c->symbol() == "right_answer_glow") return c;
  }
  return nullptr;
}

TEST_F(Game11Test, AfterALostLifeTheRightChildGlowsForAMomentAndTheTimingStaysTheSame) {
  for (const bool timeout : {false, true}) {
    SCOPED_TRACE(timeout ? "timeout" : "wrong choice");
    TearDown();
    SetUp();
    Game11* g = play(4, 6);
    answer(g, true);
    const std::vector<int> before = g->currentTerms();
    waitChoosing(g);
    const PlayerPtr right = choice(g, true);
    if (timeout) {
      rt->advance(screen()->getTimeRemaining() + 0.02);  // the life is lost now
    } else {
      tapChild(choice(g, false));
      rt->advance(1.02);  // the walk and the throw: the life is lost now
    }
    ASSERT_EQ(g->livesRemaining(), 2);
    EXPECT_FALSE(glowIn(g->charactersLayer())) << "not before the others fade";
    // About 0.82 s after the lost life: the glow starts at 0.5 s, so it has been up for some 0.3
    // s, and the next advance subtracts that 0.3 s again.
    rt->advance(0.5 + 0.3);
    auto glow = glowIn(g->charactersLayer());
    ASSERT_TRUE(glow);
    EXPECT_DOUBLE_EQ(glow->alpha(), 1);
    // A lower index is drawn earlier, so an index one below the child's puts the glow directly
    // behind it with nothing in between.
    EXPECT_EQ(g->charactersLayer()->indexOf(glow.get()) + 1,
              g->charactersLayer()->indexOf(right->clip().get()))
        << "just behind the right child";
    const auto rb = right->clip()->getBounds(g->charactersLayer().get());
    const auto gb = glow->getBounds(g->charactersLayer().get());
    EXPECT_NEAR(gb.x + gb.width / 2, rb.x + rb.width / 2, 2);
    EXPECT_NEAR(gb.y + gb.height / 2, rb.y + rb.height / 2, 2);
    EXPECT_GE(gb.width, rb.width);
    // Now 0.5 s + RIGHT_ANSWER_SHOWN + 0.07 s after the lost life. The constant has to stay
    // clearly under 2 s, or the next sequence would have begun before the check that the terms are
    // unchanged.
    rt->advance(Game11::RIGHT_ANSWER_SHOWN - 0.3 + 0.05);
    EXPECT_FALSE(glowIn(g->charactersLayer())) << "gone before the next sequence";
    EXPECT_EQ(g->currentTerms(), before)
        << "the sequence ends 2.5 s after the lost life, as without the glow";
    // Removes the constant from the sum again: the total is 2.57 s after the lost life whatever
    // its value, just past the 2.5 s at which the sequence ends.
    rt->advance(2.5 - 0.5 - Game11::RIGHT_ANSWER_SHOWN);
    EXPECT_NE(g->currentTerms(), before);
    EXPECT_EQ(g->score, 40);
    EXPECT_EQ(g->livesRemaining(), 2);
    EXPECT_EQ(g->charactersLayer()->numChildren(), 4) << "three children and the ball";
  }
}

TEST_F(Game11Test, GeneratedSequencesAreArithmeticWithTheirAnswerAmongTheChoicesOnce) {
  for (int level = 0; level <= 13; ++level) {
    SCOPED_TRACE(level);
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
      // Levels stay far below 977, so every pair of seed and level gives a different number and no
      // two rounds share a random stream.
      rt->platform().random().reseed(seed * 977 + static_cast<std::uint64_t>(level));
      const auto seqs = Game11::sequencesForLevel(level);
      ASSERT_EQ(seqs.size(), 3u);
      for (const auto& [start, step] : seqs) {
        const auto t = terms(start, step);
        // With a positive step the terms rise, so t[3] is the largest and checking it alone keeps
        // the whole sequence at or below 999.
        EXPECT_GT(step, 0);
        EXPECT_LE(t[3], 999) << start << " + 3 x " << step;
        const int count = level < 4 ? 2 : 3;
        const auto choices = Game11::choiceValuesFor(start, step, count);
        ASSERT_EQ(static_cast<int>(choices.size()), count);
        // Exactly one choice may be the answer. The wrong ones must also differ from the three
        // terms already in view: for 2, 4, 6 the choices may hold 8 once, but not 2, 4 or 6.
        EXPECT_EQ(std::count(choices.begin(), choices.end(), t[3]), 1);
        for (int c : choices) {
          if (c == t[3]) continue;
          EXPECT_LT(c, 999);
          EXPECT_EQ(std::count(t.begin(), t.end(), c), 0) << c << " is a term of " << start << "/" << step;
        }
      }
    }
  }
}

TEST_F(Game11Test, DifficultyThirteenPlaysTheLastRowWithThreeChoicesAndNeverChangesLevel) {
  Game11* g = play(13, 8);
  EXPECT_EQ(g->getStreakMultiplier(), 5);
  // Four right answers, one more than a climb takes at lower levels, so a level that could still
  // rise would show by the last pass.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->level(), 13);
    const auto t = g->currentTerms();
    const int step = t[1] - t[0];
    // Three families of steps are allowed: 2 to 9, whole tens from 10 to 190, and 11 to 99 without
    // the tens. So 7, 120 and 37 pass, while 1 and 105 do not.
    const bool lastRow = (step >= 2 && step <= 9) || (step % 10 == 0 && step >= 10 && step <= 190) ||
                         (step >= 11 && step <= 99 && step % 10 != 0);
    EXPECT_TRUE(lastRow) << step;
    EXPECT_GE(t[0], -999);
    waitChoosing(g);
    EXPECT_EQ(g->choiceChars().size(), 3u);
    // The level stands still but the limit does not: it drops by 0.1 s after three right answers.
    // A game begun at level 13 starts from 2.8 s, unlike the run from level 0, which reaches that
    // value only after twelve right answers.
    EXPECT_DOUBLE_EQ(*screen()->timeLimit(), i < 3 ? 2.8 : 2.7);
    tapChild(choice(g, true));
    rt->advance(4.25);
  }
  EXPECT_EQ(g->level(), 13);
}

TEST_F(Game11Test, TheThreeChildrenOfferedStandApartAndEachTakesItsOwnTaps) {
  Game11* g = play(13, 8);
  waitChoosing(g);
  ASSERT_EQ(g->choiceChars().size(), 3u);
  std::vector<platform::display::Rect> drawn;
  for (const PlayerPtr& c : g->choiceChars()) drawn.push_back(c->clip()->getBounds(&rt->stage()));
  for (std::size_t a = 0; a < drawn.size(); ++a) {
    for (std::size_t b = a + 1; b < drawn.size(); ++b) {
      const auto &ra = drawn[a], &rb = drawn[b];
      // Two rectangles overlap only if they do so on both axes. The comparisons are strict, so
      // children whose edges merely touch pass.
      const bool meet = ra.x < rb.right() && rb.x < ra.right() && ra.y < rb.bottom() && rb.y < ra.bottom();
      EXPECT_FALSE(meet) << "children " << a << " and " << b << " overlap: " << ra.y << ".." << ra.bottom()
                         << " and " << rb.y << ".." << rb.bottom();
    }
  }
  // A tap on the feet of the child above (just over its lower edge) picks that child.
  const PlayerPtr upper = g->choiceChars()[0];
  const auto r = drawn[0];
  // The hit may be the child's clip itself or something inside it, and either counts. This fails
  // if the child below reaches up over these feet and takes the tap.
  const auto hit = rt->stage().hitTarget({r.x + r.width / 2, r.bottom() - 4});
  EXPECT_TRUE(hit.get() == upper->clip().get() || upper->clip()->contains(hit.get()));
}

TEST_F(Game11Test, TouchesOnTheChoicesAreIgnoredWhilePaused) {
  Game11* g = play(0);
  waitChoosing(g);
  EXPECT_TRUE(g->tickSFXPlaying());
  screen()->pauseGame();
  EXPECT_TRUE(g->paused());
  EXPECT_FALSE(g->tickSFXPlaying()) << "the ticking stops while paused";
  const PlayerPtr right = choice(g, true);
  // Both calls bypass the stage's hit testing, one straight into the game and one through the
  // button's handler, so it is the game's own handling that must refuse the pick while paused.
  g->onCharacterTap(right);
  auto b = ClipController::buttonOf(right->clip().get());
  ASSERT_TRUE(b);
  if (b->onDown) b->onDown();
  EXPECT_FALSE(g->selectedCharacter());
  EXPECT_TRUE(g->choosing());
  // Far longer than the 4 s limit of level 0, so a timer still running would have cost a life.
  rt->advance(10);
  EXPECT_EQ(g->livesRemaining(), 3) << "the timer waits too";
  screen()->resumeGame();
  rt->advance(0.1);
  EXPECT_TRUE(g->tickSFXPlaying()) << "the ticking starts again with the timer";
  tapChild(right);
  EXPECT_EQ(g->selectedCharacter(), right);
}

TEST_F(Game11Test, OneSequenceFromBallToResultAndTheGameToItsEnd) {
  // The effects' own volumes: no prompt is read over them.
  UserData::instance().setReadAloudEnabled(false);
  Game11* g = play(1, 2);
  const auto& squares = g->sequenceSquares();
  ASSERT_EQ(squares.size(), 4u);
  EXPECT_EQ(squares[3]->currentFrameLabel(), "Question");
  EXPECT_EQ(squares[0]->currentFrameLabel(), "Default");
  EXPECT_EQ(g->sequenceChars()[0]->clip()->currentLabel(), "CatchIdle");
  EXPECT_EQ(g->sequenceChars()[1]->clip()->currentLabel(), "WaitIdle");
  // Children stand on their squares: the square's place in half points, less (38, 24).
  for (int i = 0; i < 3; ++i) {
    const auto& c = g->sequenceChars()[static_cast<std::size_t>(i)]->clip();
    EXPECT_DOUBLE_EQ(c->x(), squares[static_cast<std::size_t>(i)]->x() * 2 - 38);
    EXPECT_DOUBLE_EQ(c->y(), squares[static_cast<std::size_t>(i)]->y() * 2 - 24);
  }
  const std::string swish = "KT_Radiridir_SFX_BallThrowSwish";
  // Checkpoints on one timeline: no throw by 0.75 s, the first by 0.85 s, the second by 2.05 s,
  // and the choices open by 2.45 s. Two throws carry the ball from child 0 to child 2, hence a
  // ball index of 2 and two hits.
  rt->advance(0.75);
  EXPECT_EQ(soundsNamed(swish), 0u);
  rt->advance(0.1);
  EXPECT_EQ(soundsNamed(swish), 1u);
  EXPECT_EQ(g->sequenceChars()[0]->clip()->currentLabel(), "throw");
  rt->advance(1.2);  // 2.05 s
  EXPECT_EQ(soundsNamed(swish), 2u);
  EXPECT_FALSE(g->choosing());
  rt->advance(0.4);  // 2.45 s
  EXPECT_TRUE(g->choosing());
  EXPECT_EQ(g->ballIndex(), 2);
  EXPECT_EQ(soundsOf(brightleaf::data::AudioData::BALL_HIT), 2u);
  ASSERT_EQ(g->choiceChars().size(), 2u);
  // The choices slide in, so their resting places can be compared exactly only after this wait.
  rt->advance(0.4);
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_DOUBLE_EQ(g->choiceChars()[j]->clip()->x(), -180);
    EXPECT_DOUBLE_EQ(g->choiceChars()[j]->clip()->y(),
                     -180 + Game11::CHOICE_SPACING * static_cast<double>(j));
  }
  bool looped = false;
  for (const auto& s : recorder->started()) {
    if (s.name == Game11::TICK_LOOP) {
      looped = true;
      EXPECT_DOUBLE_EQ(s.startVolume, 0.5);
      // A repeat count of 0 would play the ticking once; any other value passes as a loop.
      EXPECT_NE(s.repeat, 0);
    }
  }
  EXPECT_TRUE(looped);
  // A right answer: the child walks to the fourth square, catches, joins the line.
  const PlayerPtr right = choice(g, true);
  tapChild(right);
  EXPECT_EQ(right->clip()->currentLabel(), "Drag");
  // The walk takes 0.6 s, so the child now stands on the fourth square, at the same offset as the
  // others. The next 0.4 s is the throw, and the points are checked once it is over.
  rt->advance(0.65);
  EXPECT_DOUBLE_EQ(right->clip()->x(), squares[3]->x() * 2 - 38);
  rt->advance(0.4);
  EXPECT_EQ(g->score, 40);
  EXPECT_EQ(right->clip()->currentLabel(), "Catch");
  rt->advance(3.2);
  // The same object carries over: the child who caught the ball becomes the first of the next
  // sequence instead of being replaced by a new one.
  EXPECT_EQ(g->sequenceChars()[0], right) << "the new child heads the line";
  EXPECT_EQ(g->longestStreak(), 1);
  // Three lives lost end the game: the last after 2.5 s of failing.
  for (int life = 0; life < 3; ++life) {
    waitChoosing(g);
    rt->advance(screen()->getTimeRemaining() + 0.05);
    EXPECT_EQ(g->livesRemaining(), 2 - life);
    // Brackets the 2.5 s of failing: 2.45 s after the lost life the game must still be on, and at
    // 2.55 s it must have ended if that was the third life.
    rt->advance(2.4);
    EXPECT_FALSE(g->ended());
    rt->advance(0.1);
    EXPECT_EQ(g->ended(), life == 2);
  }
  EXPECT_EQ(soundsOf(brightleaf::data::AudioData::GENERAL_FAIL), 1u);
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].name, "Correct answers");
  EXPECT_EQ(stats[0].challengeID, "tunnelball30Correct");
  // std::get throws if the value holds another type, so this also fixes the statistic as a double.
  EXPECT_EQ(std::get<double>(stats[0].value), 1);
  EXPECT_EQ(stats[1].name, "Longest streak");
  EXPECT_EQ(stats[1].challengeID, "tunnelball15Streak");
  EXPECT_EQ(std::get<double>(stats[1].value), 1);
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
  // The whole game must have left nothing at warning level or above in the recent log.
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game11Test, EveryChildShowsItsNumberLargeOnEveryLook) {
  start();
  for (int look = 0; look < 4; ++look) {
    SCOPED_TRACE(look);
    Game11::Player p(look);
    EXPECT_EQ(p.clip()->symbol(), "TunnelBallChar" + std::to_string(look + 1));
    EXPECT_TRUE(p.clip()->drawAsLayer());
    EXPECT_FALSE(p.clip()->mouseChildren());
    // The order matters: the wide -999 comes between two single digits, so the last value shows
    // whether a font size reduced to fit the box is restored. The check for 54 after the loop
    // relies on 6 being set last.
    for (int v : {8, -999, 6}) {
      p.setValue(v);
      auto f =
          std::dynamic_pointer_cast<platform::display::TextField>(p.clip()->childByPath("valueField/field"));
      ASSERT_TRUE(f);
      EXPECT_EQ(f->text(), std::to_string(v));
      EXPECT_LE(f->textWidth(), f->boxWidth());
      // Half-point units: 28 is 14 points.
      EXPECT_GE(f->defaultTextFormat().size, 28);
    }
    auto f =
        std::dynamic_pointer_cast<platform::display::TextField>(p.clip()->childByPath("valueField/field"));
    EXPECT_DOUBLE_EQ(f->defaultTextFormat().size, 54) << "a short number is back at full size";
  }
}

// Pictures of play for people to look at: build/<preset>/screenshots/vuzevadezi_*.png.
TEST_F(Game11Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (const auto& [w, h, tag] : {std::tuple{640, 1136, ""}, std::tuple{768, 1024, "tablet_"}}) {
    // The tag is copied into t because a C++17 lambda cannot capture a structured binding. The
    // EXPECT checks only that the picture was taken; what it shows is not compared with anything.
    auto shot = [&, t = std::string(tag)](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("vuzevadezi_" + t + name + ".png")).string()));
    };
    TearDown();
    width = w;
    height = h;
    SetUp();
    start();
    // Without the second argument that play() passes, the game opens on its instructions. They
    // have four pages, so "next" is tapped three times.
    showGame("game11");
    rt->advance(1.0);
    for (int page = 1; page <= 4; ++page) {
      shot("instructions" + std::to_string(page));
      if (page < 4) tap(clipAt(screen()->instructionsController()->clip.get(), "content_mc/next_btn"));
      rt->advance(0.3);
    }
    TearDown();
    SetUp();
    Game11* g = play(0, 5);
    rt->advance(0.5);
    shot("start");
    rt->advance(0.5);
    shot("pass");
    waitChoosing(g);
    shot("choices");
    tapChild(choice(g, true));
    rt->advance(1.1);
    shot("right");
    rt->advance(1.6);
    shot("right_run");
    // 1.1 + 1.6 + 1.6 = 4.3 s since the tap, just past the 4.2 s of a right answer. The two
    // answers that follow complete the three that raise the level.
    rt->advance(1.6);
    answer(g, true);
    answer(g, true);
    rt->advance(0.2);
    shot("level_step");
    waitChoosing(g);
    tapChild(choice(g, false));
    // The life is lost 1.0 s after the tap, so this picture is 0.2 s into the failure and the next
    // one 0.8 s in, when the others have faded and the line giggles.
    rt->advance(1.2);
    shot("wrong");
    rt->advance(0.6);
    shot("giggle");
    rt->advance(2.0);
    waitChoosing(g);
    screen()->pauseGame();
    rt->advance(0.3);
    shot("pause");
    screen()->resumeGame();
    rt->advance(*screen()->timeLimit() + 0.9);
    shot("timeout");
    rt->advance(2.0);
    waitChoosing(g);
    // The wrong pick and the first timeout took two lives and this timeout takes the third. The
    // limit plus 2.6 s covers the 2.5 s of failing, and the next 2.5 s brings up the result.
    rt->advance(*screen()->timeLimit() + 2.6);
    rt->advance(2.5);
    shot("end");
    TearDown();
    SetUp();
    g = play(13, 9);
    waitChoosing(g);
    shot("hard");
  }
}

}  // namespace
