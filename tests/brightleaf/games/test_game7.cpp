/*
 * Plays the locker memory game through the test fixture and checks its walls, timing, scores,
 * strikes and stats. A round shows a pattern of open lockers, closes them, and only then takes
 * taps, so tests call waitActive() before tapping. Finding the whole pattern, or tapping a wrong
 * locker, leads to the next one after a delay that the test steps over by moving the clock.
 * Pattern and wall sizes carry on from round to round, and several tests follow them through long
 * runs or restart the fixture to begin afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "brightleaf/games/Game7.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game7;

// The helpers read the game's own pattern to choose lockers, so a test can find or miss them on
// purpose whatever the random choice was.
class Game7Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  Game7* play(int difficulty, std::uint64_t seed = 1) {
    // Seeded before the game is made, so that its first pattern is repeatable too.
    rt->platform().random().reseed(seed);
    start();
    // Raised one level per call, after start() and before showGame(), so the game begins at the
    // wanted level.
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game7");
    auto* gs = showGame("game7", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game7*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Vuviro Varu for number 7";
    return g;
  }

  // Runs frames until the lockers take taps.
  void waitActive(Game7* g) {
    // The limit of 400 frames makes a game that never takes taps fail at the ASSERT below, not
    // hang. That ASSERT leaves only this helper, not the test that called it.
    for (int i = 0; i < 400 && !g->cellsActive() && !g->ended(); ++i) rt->frame();
    ASSERT_TRUE(g->cellsActive());
  }

  void tapCell(Game7* g, int index) { tap(g->cells()[static_cast<std::size_t>(index)].clip); }

  // Returns the first locker, in wall order, that is not in the current pattern. This relies on
  // the pattern leaving at least one locker free.
  int wrongCell(Game7* g) const {
    for (const auto& c : g->cells()) {
      if (std::find(g->pattern().begin(), g->pattern().end(), c.index) == g->pattern().end()) return c.index;
    }
    ADD_FAILURE() << "every locker is in the pattern";
    return 0;
  }

  // Finds the whole pattern and waits for the next one to show.
  void completePattern(Game7* g) {
    waitActive(g);
    // A copy, because patternIndexes() holds the lockers still to be found and changes with the
    // taps, while pattern() keeps the whole pattern.
    const std::vector<int> indexes = g->patternIndexes();
    for (int i : indexes) tapCell(g, i);
    rt->advance(2.05);
  }

  std::string label(Game7* g, int index) const {
    return g->cells()[static_cast<std::size_t>(index)].clip->currentFrameLabel();
  }

  double alphaOf(Game7* g, const char* name) const {
    auto o = g->clip->childByName(name);
    // A missing clip gives -1, which matches none of the expected values and so makes the check
    // fail.
    return o ? o->alpha() : -1;
  }
};

TEST_F(Game7Test, DifficultyDecidesTheWallAndRevealTime) {
  struct Case {
    int difficulty, side;
    double reveal;
  } cases[] = {{0, 2, 3},   {1, 3, 2.5}, {2, 3, 2.5}, {3, 3, 2.2}, {4, 4, 2.2}, {5, 4, 2}, {6, 4, 1.8},
               {7, 5, 1.8}, {8, 5, 1.6}, {9, 5, 1.4}, {10, 6, 1},  {12, 6, 1},  {13, 6, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game7* g = play(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gridSize(), c.side);
    EXPECT_DOUBLE_EQ(g->patternRevealTime(), c.reveal);
    EXPECT_EQ(g->patternCellCount(), 1);
    ASSERT_EQ(g->cells().size(), static_cast<std::size_t>(c.side * c.side));
    // Row order, filling the 320 x 320 wall from (-160, -160).
    const double size = 320.0 / c.side;
    const auto& last = g->cells().back();
    EXPECT_EQ(last.index, c.side * c.side - 1);
    EXPECT_DOUBLE_EQ(last.clip->x(), (c.side - 1) * size);
    EXPECT_DOUBLE_EQ(last.clip->y(), (c.side - 1) * size);
    // The lockers' art has one fixed size, so the scale times that size must give the locker's
    // share of the wall.
    EXPECT_DOUBLE_EQ(last.clip->scaleX() * Game7::CELL_ART_SIZE, size);
    EXPECT_DOUBLE_EQ(g->gridContainer()->x(), -160);
  }
}

TEST_F(Game7Test, ThePatternOpensForTheRevealTimeThenTheLockersTakeTaps) {
  // The effects' own volumes: no prompt is read over them.
  UserData::instance().setReadAloudEnabled(false);
  Game7* g = play(0);
  EXPECT_DOUBLE_EQ(alphaOf(g, "speedo"), 0);
  EXPECT_DOUBLE_EQ(alphaOf(g, "total"), 0);
  // The pattern opens 0.5 s into the round, so it has just been shown here.
  rt->advance(0.6);
  ASSERT_EQ(g->pattern().size(), 1u);
  const int p = g->pattern()[0];
  EXPECT_EQ(label(g, p), "highlighted");
  EXPECT_EQ(label(g, wrongCell(g)), "disabled");
  EXPECT_EQ(textAt(g->clip.get(), "speedo"), Game7::INSTRUCTION1);
  // One opening sound for the one locker, whichever of the three variants was picked.
  EXPECT_EQ(soundsNamed("KT_LateForClass_SFX_LockerOpenOpt1") +
                soundsNamed("KT_LateForClass_SFX_LockerOpenOpt2") +
                soundsNamed("KT_LateForClass_SFX_LockerOpenOpt3"),
            1u);
  for (const auto& s : recorder->started()) {
    if (s.name.find("Locker") != std::string::npos) {
      EXPECT_DOUBLE_EQ(s.startVolume, 0.5);
    }
  }
  EXPECT_FALSE(g->cellsActive());
  rt->advance(2.95);  // 0.5 + 3 s of reveal, the hint still fading
  // The lockers are closing again but do not take taps yet; that waits until the second hint has
  // faded in.
  EXPECT_EQ(label(g, p), "close");
  EXPECT_FALSE(g->cellsActive());
  waitActive(g);
  EXPECT_EQ(textAt(g->clip.get(), "speedo"), Game7::INSTRUCTION2);
  EXPECT_DOUBLE_EQ(alphaOf(g, "speedo"), 1) << "the hint is whole when the lockers take taps";
  EXPECT_FALSE(g->firstRun());
  for (const auto& c : g->cells()) EXPECT_TRUE(ClipController::buttonOf(c.clip.get())->enabled());
}

TEST_F(Game7Test, HintsOnTheFirstPatternOnlyThenTheProgressLine) {
  Game7* g = play(0);
  completePattern(g);
  rt->advance(0.1);
  // The first run is over after one pattern, so the second goes without its hints.
  EXPECT_DOUBLE_EQ(alphaOf(g, "speedo"), 0) << "no hint on the second pattern";
  waitActive(g);
  EXPECT_DOUBLE_EQ(alphaOf(g, "total"), 1) << "the progress line is whole when the lockers take taps";
  rt->advance(0.4);
  // Found lockers out of the pattern's size: none yet of one.
  EXPECT_EQ(textAt(g->clip.get(), "total"), "0/1");
  EXPECT_DOUBLE_EQ(alphaOf(g, "total"), 1);
  EXPECT_DOUBLE_EQ(alphaOf(g, "speedo"), 0);
  EXPECT_EQ(textAt(g->clip.get(), "speedo"), Game7::INSTRUCTION2);
}

TEST_F(Game7Test, PatternsGrowEverySecondSuccessAndTheWallWhenCrowded) {
  Game7* g = play(0);
  // Expected by the rule: patterns 1, 1, 2, 2, 3, 3, ...; the side grows when the
  // pattern would cover more than half the wall (2 -> 3 at 3 lockers, 3 -> 4 at 5).
  int pattern = 1, side = 2, score = 0;
  for (int done = 0; done < 26; ++done) {
    SCOPED_TRACE(done);
    ASSERT_EQ(g->patternCellCount(), pattern);
    ASSERT_EQ(g->gridSize(), side);
    ASSERT_EQ(static_cast<int>(g->cells().size()), side * side);
    completePattern(g);
    // The first locker is worth 10 and each further one 5 more. A pattern of three gives 10 + 15 +
    // 20 = 45, the same as 10 * 3 + 5 * 3 * 2 / 2.
    score += 10 * pattern + 5 * pattern * (pattern - 1) / 2;
    EXPECT_EQ(g->score, score);
    EXPECT_EQ(g->completedPatternCount(), done + 1);
    if (done % 2 == 1) {
      ++pattern;
      // More than half the wall means twice the pattern exceeds its lockers: 5 lockers on 3 x 3
      // give 10 > 9, so the side becomes 4. Later steps come at 9 and at 13 lockers.
      if (pattern * 2 > side * side) ++side;
    }
  }
  // 26 successes are 13 steps up from 1. The longest pattern completed is 13, since the one of 14
  // has only been reached.
  EXPECT_EQ(g->patternCellCount(), 14);
  EXPECT_EQ(g->gridSize(), 6);
  EXPECT_EQ(g->mostCellsRememberedCount(), 13);
  // A wrong tap now: 14 -> 13 lockers; the wall would shrink to 5 but 13 of 25 is crowded.
  waitActive(g);
  tapCell(g, wrongCell(g));
  rt->advance(3.55);
  EXPECT_EQ(g->patternCellCount(), 13);
  // Twice 13 is 26, more than the 25 lockers of a 5 x 5 wall, so the side stays at 6.
  EXPECT_EQ(g->gridSize(), 6);
  EXPECT_EQ(g->attempt(), 0) << "wrong taps leave the attempts alone";
}

TEST_F(Game7Test, AWrongTapShrinksOnlyLargePatternsAndWalls) {
  struct Case {
    int difficulty, completions, patternBefore, sideBefore, patternAfter, sideAfter;
  } cases[] = {
      {0, 0, 1, 2, 1, 2},    // small pattern, small wall: nothing changes
      {10, 0, 1, 6, 1, 5},   // a wall of 6 shrinks
      {10, 10, 6, 6, 5, 5},  // a pattern of 6 shrinks too
      {7, 0, 1, 5, 1, 5},    // a wall of 5 stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.difficulty << "/" << c.completions);
    TearDown();
    SetUp();
    Game7* g = play(c.difficulty);
    // Ten successes raise the pattern from 1 to 6, and the wall of 36 lockers needs no growth for
    // that.
    for (int i = 0; i < c.completions; ++i) completePattern(g);
    ASSERT_EQ(g->patternCellCount(), c.patternBefore);
    ASSERT_EQ(g->gridSize(), c.sideBefore);
    waitActive(g);
    tapCell(g, wrongCell(g));
    // Stops 0.05 s short of the change, and the next 0.1 s steps over it, which pins the delay
    // from both sides.
    rt->advance(3.45);
    EXPECT_EQ(g->gridSize(), c.sideBefore) << "the wall stays until 3.5 s after the tap";
    rt->advance(0.1);
    EXPECT_EQ(g->patternCellCount(), c.patternAfter);
    EXPECT_EQ(g->gridSize(), c.sideAfter);
    EXPECT_EQ(static_cast<int>(g->cells().size()), c.sideAfter * c.sideAfter);
    EXPECT_FALSE(g->ended());
  }
}

TEST_F(Game7Test, AWrongLockerShowsItsSurpriseCostsAStrikeAndRevealsThePattern) {
  for (std::uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    Game7* g = play(1, seed);
    waitActive(g);
    // The surprise is already chosen before the tap, so it can be compared with what the opened
    // locker shows.
    const std::string surprise = g->incorrectCellType();
    ASSERT_TRUE(surprise == "rat" || surprise == "sandwich");
    // Both lockers are noted before the tap and stay the ones watched through the timed steps
    // below.
    const int wrong = wrongCell(g), right = g->pattern()[0];
    tapCell(g, wrong);
    // The game starts at 0, so the deduction has nothing to take from.
    EXPECT_EQ(g->score, 0) << "never below 0";
    EXPECT_EQ(g->strikeCount(), 1);
    EXPECT_FALSE(g->cellsActive());
    EXPECT_EQ(label(g, wrong), "open");
    auto contents =
        ClipController::childClip(g->cells()[static_cast<std::size_t>(wrong)].clip.get(), "contents");
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->currentFrameLabel(), surprise);
    // Adds up the sounds that belong to the chosen surprise, so the result does not depend on
    // which variant plays. The sound is due 0.5 s after the tap.
    const auto squeaks = [&] {
      return surprise == "rat" ? soundsNamed("KT_LateForClass_SFX_RatSqueal") +
                                     soundsNamed("KT_LateForClass_SFX_RatSqueak1") +
                                     soundsNamed("KT_LateForClass_SFX_RatSqueak2")
                               : soundsNamed("KT_LateForClass_SFX_OldSandwhichFart3") +
                                     soundsNamed("KT_LateForClass_SFX_OldSquealch2");
    };
    rt->advance(0.45);
    EXPECT_EQ(squeaks(), 0u);
    rt->advance(0.1);
    EXPECT_EQ(squeaks(), 1u);
    EXPECT_EQ(label(g, right), "disabled") << "lockers not taking taps show their disabled frame";
    rt->advance(1.0);  // 1.55 s
    EXPECT_EQ(label(g, right), "open") << "the missed locker is shown";
    rt->advance(1.0);  // 2.55 s
    // A second after the reveal both the missed locker and the wrong one are closing again.
    EXPECT_EQ(label(g, right), "close");
    EXPECT_EQ(label(g, wrong), "close");
  }
}

TEST_F(Game7Test, TheThirdStrikeEndsTheGameThreeAndAHalfSecondsLater) {
  Game7* g = play(0);
  for (int strike = 1; strike <= 3; ++strike) {
    waitActive(g);
    tapCell(g, wrongCell(g));
    EXPECT_EQ(g->strikeCount(), strike);
    rt->advance(3.45);
    // Even the third strike leaves the game running until 3.5 s have passed, so the reveal can
    // play out first.
    EXPECT_FALSE(g->ended());
    rt->advance(0.1);
    EXPECT_EQ(g->ended(), strike == 3);
  }
  EXPECT_FALSE(g->cellsActive());
  // The fail sound belongs to the end of the game, not to the strikes: one in total, not three.
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralFailOpt1") + soundsNamed("KT_UI_SFX_GeneralFailOpt2") +
                soundsNamed("KT_UI_SFX_GeneralFailOpt3"),
            1u);
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
  // The artwork has everything the game looks for, and the sounds are catalogued.
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game7Test, AFoundLockerCannotBeTappedAgainAlsoAfterPauseAndResume) {
  Game7* g = play(0);
  // Two successes bring the pattern to two lockers, so one can be found while the round stays
  // open.
  completePattern(g);
  completePattern(g);
  ASSERT_EQ(g->patternCellCount(), 2);
  waitActive(g);
  const int first = g->pattern()[0];
  tapCell(g, first);
  EXPECT_EQ(g->score, 10 + 10 + 10);
  // The button is kept to follow one and the same object through the pause and the resume.
  const auto* found = ClipController::buttonOf(g->cells()[static_cast<std::size_t>(first)].clip.get()).get();
  EXPECT_FALSE(found->enabled());
  g->pause();
  // A pause switches off all lockers, so the resume has to know which of them were already found.
  for (const auto& c : g->cells()) EXPECT_FALSE(ClipController::buttonOf(c.clip.get())->enabled());
  rt->advance(5);
  g->resume();
  EXPECT_FALSE(found->enabled());
  EXPECT_EQ(label(g, first), "open") << "keeps the frame the game gave it";
  for (const auto& c : g->cells()) {
    if (c.index != first) {
      EXPECT_TRUE(ClipController::buttonOf(c.clip.get())->enabled()) << c.index;
    }
  }
  // Calls the handler directly, past the disabled button: the found locker must not count or score
  // twice.
  g->cellSelected(first);
  EXPECT_EQ(g->numCorrect(), 1);
  EXPECT_EQ(g->score, 30);
  // With the first locker found, the front of patternIndexes() is the one still missing.
  tapCell(g, g->patternIndexes()[0]);
  EXPECT_EQ(g->score, 30 + 15) << "the second locker of a pattern is worth 15";
}

TEST_F(Game7Test, StatsCountCompletedPatternsAndLeaveOutTheLastOne) {
  Game7* g = play(0);
  completePattern(g);  // 1
  completePattern(g);  // 1
  // A pattern of two, failed at its last locker.
  waitActive(g);
  tapCell(g, g->pattern()[0]);
  EXPECT_EQ(g->score, 30);
  tapCell(g, wrongCell(g));
  // The second locker would have brought 15, so the wrong tap takes 15. The pattern is small, so
  // it stays at two for the next round.
  EXPECT_EQ(g->score, 30 - 15) << "the wrong locker costs what the next right one was worth";
  rt->advance(3.55);
  // Two more strikes; the one found before the end is not counted.
  waitActive(g);
  tapCell(g, g->pattern()[0]);
  tapCell(g, wrongCell(g));
  rt->advance(3.55);
  waitActive(g);
  tapCell(g, g->pattern()[0]);
  tapCell(g, wrongCell(g));
  rt->advance(3.55);
  ASSERT_TRUE(g->ended());
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[0].name, "Patterns remembered");
  EXPECT_FALSE(stats[0].challengeID);
  EXPECT_EQ(std::get<double>(stats[0].value), 2);
  EXPECT_EQ(stats[1].name, "Longest pattern");
  EXPECT_EQ(stats[1].challengeID, "lockerHuntLongestPattern");
  // Only completed patterns count here, and those had one locker each.
  EXPECT_EQ(std::get<double>(stats[1].value), 1) << "the failed pattern of two does not count";
  EXPECT_FALSE(stats[2].name);
  EXPECT_EQ(stats[2].honour, "game7_1");
  // Two lockers from the completed patterns and one from each of the first two failed ones. The
  // find in the last pattern is left out; with it the value would be 5.
  EXPECT_EQ(std::get<double>(stats[2].value), 1 + 1 + 1 + 1)
      << "two patterns of one, two failed patterns' finds";
}

TEST_F(Game7Test, EveryPatternPicksDistinctLockersOfTheWall) {
  Game7* g = play(3, 7);
  // Eight rounds take the pattern from one locker to four, so a repeated locker would show as a
  // smaller set.
  for (int i = 0; i < 8; ++i) {
    waitActive(g);
    const std::set<int> distinct(g->pattern().begin(), g->pattern().end());
    EXPECT_EQ(distinct.size(), g->pattern().size());
    EXPECT_EQ(static_cast<int>(distinct.size()), g->patternCellCount());
    for (int p : distinct) EXPECT_LT(p, static_cast<int>(g->cells().size()));
    completePattern(g);
  }
}

// Pictures of play for people to look at: build/<preset>/screenshots/vuvirovaru_*.png.
TEST_F(Game7Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  auto shot = [&](const std::string& name) {
    EXPECT_TRUE(rt->screenshot((out / ("vuvirovaru_" + name + ".png")).string()));
  };
  Game7* g = play(4, 5);
  ASSERT_TRUE(g);
  // Six successes bring the pattern to four lockers, so the two taps below leave it unfinished and
  // the round open for the wrong one.
  for (int i = 0; i < 6; ++i) completePattern(g);
  rt->advance(0.8);
  shot("pattern");
  waitActive(g);
  rt->advance(0.4);
  shot("answer");
  tapCell(g, g->pattern()[0]);
  tapCell(g, g->pattern()[1]);
  rt->advance(0.4);
  shot("found");
  tapCell(g, wrongCell(g));
  // Just after the surprise's sound at 0.5 s; the next picture, 1.7 s after the tap, falls while
  // the missed lockers are open.
  rt->advance(0.6);
  shot("surprise");
  rt->advance(1.1);
  shot("reveal");
  TearDown();
  SetUp();
  // The returned game is not needed, since this picture only waits for the first pattern to open.
  play(0, 2);
  rt->advance(0.9);
  shot("first");
  // The instructions before a first play.
  TearDown();
  SetUp();
  start();
  showGame("game7");
  rt->advance(1.5);
  shot("instructions");
  // A tablet screen: the scene reaches past the drawn canvas.
  TearDown();
  // Set while no fixture is up, so that SetUp() starts with the tablet's size.
  width = 768;
  height = 1024;
  SetUp();
  g = play(10, 3);
  rt->advance(0.6);
  shot("tablet");
}

}  // namespace
