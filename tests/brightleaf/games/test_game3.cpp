/*
 * Plays a game in which a leader jumps ahead over a grid of shapes and the player must tap the
 * same shapes in the same order. The path is a queue shared by both: its front is the shape the
 * player must tap next and its back is the shape the leader stands on. The fixture's helpers read
 * that queue to make a right or a wrong tap, and they wait on the selection lock, which is held
 * while characters jump or hints show. The tests then check points, steps ahead, animations,
 * sounds and timing against simulated time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/games/Game3.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game3;

// Starts the game at a chosen difficulty and seed and turns its state into taps. Helpers take a
// shape's index, which is also its position in shapes().
class Game3Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // The random source is seeded before the game exists, so the grid and the leader's choices
  // repeat from run to run. Difficulty is raised after start() and before showGame, because the
  // game is built from the stored value. Returns null when the screen or the game could not be
  // made.
  Game3* play(int difficulty, std::uint64_t seed = 1) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game3");
    auto* gs = showGame("game3", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game3*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Davevi Riz Arodiv for number 3";
    return g;
  }

  // Runs frames until the player may choose.
  void waitTurn(Game3* g) {
    // The limit of 300 frames keeps a game that never unlocks from hanging the run, and an ended
    // game leaves the loop at once. Either way the assertion below reports it.
    for (int i = 0; i < 300 && g->selectionLocked() && !g->ended(); ++i) rt->frame();
    ASSERT_FALSE(g->selectionLocked());
  }

  const platform::display::ClipPtr& shapeClip(Game3* g, int index) const {
    return g->shapes()[static_cast<std::size_t>(index)].clip;
  }
  void tapShape(Game3* g, int index) { tap(shapeClip(g, index)); }
  bool enabled(Game3* g, int index) const {
    return ClipController::buttonOf(shapeClip(g, index).get())->enabled();
  }
  std::string label(Game3* g, int index) const { return shapeClip(g, index)->currentFrameLabel(); }
  double hintAlpha(Game3* g, int index) const { return shapeClip(g, index)->childByName("hint_mc")->alpha(); }

  // Waits on both sides of the tap: before it for the player's turn, after it until the jumps are
  // over and the next tap is allowed. When it returns, the path's front is already the next shape
  // to tap.
  void right(Game3* g) {
    waitTurn(g);
    tapShape(g, g->pathIndexes().front());
    waitTurn(g);
  }
  // Takes the first shape that is neither due now nor occupied. A shape due later on the path also
  // counts as wrong and may be returned.
  int wrongShape(Game3* g) const {
    for (const auto& s : g->shapes()) {
      if (s.index != g->pathIndexes().front() && s.index != g->leaderIndex() && s.index != g->playerIndex())
        return s.index;
    }
    ADD_FAILURE() << "no wrong shape";
    return 0;
  }
  // Returns straight after the tap, while the game is still locked and the hints are showing, so a
  // test can look at that state. A following right or wrong waits the lock out first.
  void wrong(Game3* g) {
    waitTurn(g);
    tapShape(g, wrongShape(g));
  }
  std::string counter(Game3* g) const { return textAt(g->clip.get(), "steps/leader_steps_ahead"); }
  double alphaOf(Game3* g, const char* path) const { return g->clip->childByPath(path)->alpha(); }
};

TEST_F(Game3Test, DifficultyDecidesTheGrid) {
  // Seven shapes lie on 3 x 3 cells and ten on 4 x 3, so two cells stay empty in both grids.
  // Difficulties 7 and 8 are the two sides of the change.
  struct Case {
    int difficulty, columns, shapes;
  } cases[] = {{0, 3, 7}, {7, 3, 7}, {8, 4, 10}, {13, 4, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game3* g = play(c.difficulty, 3 + c.difficulty);
    ASSERT_TRUE(g);
    ASSERT_EQ(static_cast<int>(g->shapes().size()), c.shapes);
    // The grid is 300 by 300 around a shifted origin, so cells are 100 wide with three columns and
    // 75 with four, and always 100 high.
    const double cellW = 300.0 / c.columns, cellH = 100;
    std::set<std::pair<int, int>> cells;
    for (const auto& s : g->shapes()) {
      // Turns a position back into a cell number. With four columns, x = -112.5 gives (-112.5 +
      // 150) / 75 - 0.5 = 0, the first column; y = -80 gives row 0. A shape off its cell's centre
      // gives a fraction.
      const double col = (s.clip->x() + 150) / cellW - 0.5, row = (s.clip->y() + 130) / cellH - 0.5;
      EXPECT_NEAR(col, std::round(col), 1e-9) << "at a cell's centre";
      EXPECT_NEAR(row, std::round(row), 1e-9);
      EXPECT_GE(col, 0);
      EXPECT_LT(col, c.columns);
      EXPECT_GE(row, 0);
      EXPECT_LT(row, 3);
      // Rounding removes floating-point noise, so two shapes in the same cell fall together in the
      // set and make it smaller than the number of shapes.
      cells.insert({static_cast<int>(std::round(col)), static_cast<int>(std::round(row))});
      EXPECT_EQ(label(g, s.index), "up");
      EXPECT_FALSE(enabled(g, s.index)) << "no taps before the leader has moved";
      EXPECT_EQ(s.clip->childByName("hint_mc")->alpha(), 0);
      EXPECT_FALSE(s.clip->childByName("num_txt")->visible());
    }
    EXPECT_EQ(static_cast<int>(cells.size()), c.shapes) << "one shape per cell";
    std::set<int> pictures;
    // The current frame of shape_mc is the picture shown, so equal pictures would shrink this set
    // in the same way.
    for (const auto& s : g->shapes())
      pictures.insert(ClipController::childClip(s.clip.get(), "shape_mc")->currentFrame());
    EXPECT_EQ(static_cast<int>(pictures.size()), c.shapes) << "every shape its own picture";
    EXPECT_EQ(g->player()->x(), Game3::PLAYER_X);
    EXPECT_EQ(g->player()->scaleX(), -1) << "the player starts facing the leader";
    EXPECT_EQ(g->leader()->x(), Game3::LEADER_X);
  }
}

TEST_F(Game3Test, TheFirstTurnShowsTheInstructionThenTheStepCounter) {
  Game3* g = play(0);
  EXPECT_EQ(textAt(g->clip.get(), "instruction_txt"), Game3::INSTRUCTION);
  EXPECT_EQ(alphaOf(g, "instruction_txt"), 0);
  rt->advance(0.45);
  EXPECT_TRUE(g->selectionLocked());
  // The path holds only the leader's first shape while it is on its way there.
  EXPECT_EQ(g->pathIndexes().size(), 1u);
  waitTurn(g);
  EXPECT_EQ(g->pathIndexes().size(), 2u) << "the leader went to its first shape and on at once";
  EXPECT_EQ(g->leaderIndex(), g->pathIndexes().back());
  // The counter is the path's length less one: two entries, the shape to tap and the leader's own,
  // are one step.
  EXPECT_EQ(counter(g), "+1 STEP");
  rt->advance(0.55);
  EXPECT_EQ(alphaOf(g, "instruction_txt"), 1);
  EXPECT_EQ(alphaOf(g, "steps"), 0) << "the counter waits for the first tap";
  tapShape(g, g->pathIndexes().front());
  // By now the instruction has given way to the counter, a change set off by the tap and not by
  // time alone.
  rt->advance(1.1);
  EXPECT_FALSE(g->clip->childByName("instruction_txt")->visible());
  EXPECT_EQ(alphaOf(g, "steps"), 1);
  waitTurn(g);
  EXPECT_EQ(counter(g), "+1 STEP");
  EXPECT_EQ(g->totalCorrectJumps(), 1);
}

TEST_F(Game3Test, SevenInARowPutTheLeaderAStepAheadAndRaiseThePoints) {
  Game3* g = play(0);
  // The seventh tap still pays 30; the multiplier rises only after it, so the total is 7 x 30 =
  // 210 when the counter changes to two steps.
  for (int i = 1; i <= 7; ++i) {
    right(g);
    EXPECT_EQ(g->score, 30 * i);
    EXPECT_EQ(counter(g), i < 7 ? "+1 STEP" : "+2 STEPS") << i;
  }
  EXPECT_EQ(g->multiplier(), 2);
  EXPECT_EQ(g->selectionCount(), 0);
  // The leader made an extra jump when the multiplier rose, so the path grew from two entries to
  // three.
  EXPECT_EQ(g->pathIndexes().size(), 3u);
  right(g);
  EXPECT_EQ(g->score, 210 + 40);
  EXPECT_EQ(counter(g), "+2 STEPS");
  // Together with the tap above, these complete the second row of seven. A tap at multiplier 2
  // pays 40, so the score ends at 210 + 280 = 490.
  for (int i = 0; i < 6; ++i) right(g);
  EXPECT_EQ(g->multiplier(), 3);
  EXPECT_EQ(counter(g), "+3 STEPS");
  EXPECT_EQ(g->score, 210 + 7 * 40);
}

TEST_F(Game3Test, AWrongTapCostsTheTapsWorthAndLowersTheMultiplier) {
  // A tap is worth 20 + 10 x multiplier, and a miss takes that same amount at the multiplier held
  // before it. After 8 right taps the score is 210 + 40 = 250 and a miss leaves 210; after 15 it
  // is 540 and falls to 490.
  struct Case {
    int rightTaps, multiplierBefore, taken;
  } cases[] = {{8, 2, 40}, {1, 1, 30}, {15, 3, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rightTaps);
    TearDown();
    SetUp();
    Game3* g = play(0);
    for (int i = 0; i < c.rightTaps; ++i) right(g);
    ASSERT_EQ(g->multiplier(), c.multiplierBefore);
    const int before = g->score;
    wrong(g);
    EXPECT_EQ(g->score, std::max(0, before - c.taken));
    // The multiplier drops by one but never below 1, and the row of right taps starts again from
    // zero.
    EXPECT_EQ(g->multiplier(), std::max(1, c.multiplierBefore - 1));
    EXPECT_EQ(g->selectionCount(), 0);
    EXPECT_EQ(g->strikes(), 1);
    EXPECT_EQ(soundsNamed("SillyHighPitchedLaugh"), 1u);
  }
  // At no points the score stays at 0.
  TearDown();
  SetUp();
  // A fresh game misses with no points to take, which checks the floor separately from the cases
  // above.
  Game3* g = play(0);
  wrong(g);
  EXPECT_EQ(g->score, 0);
}

TEST_F(Game3Test, TheLeaderWaitsAfterAMissOnlyWhenTwoOrMoreStepsAhead) {
  // No or three right taps leave the leader one step ahead, seven put it two ahead and fourteen
  // three. Skipping a move at one step would leave only the leader's own shape on the path and
  // nothing to tap.
  struct Case {
    int rightTaps;
    bool catchUp;
  } cases[] = {{0, false}, {3, false}, {7, true}, {14, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rightTaps);
    TearDown();
    SetUp();
    Game3* g = play(0, 7);
    waitTurn(g);
    for (int i = 0; i < c.rightTaps; ++i) right(g);
    // Measured after the right taps and before the miss, since the miss itself leaves the path as
    // it is; the change comes with the next right tap.
    const std::size_t pathBefore = g->pathIndexes().size();
    wrong(g);
    EXPECT_EQ(g->skipUpdateLeader(), c.catchUp);
    const int leaderBefore = g->leaderIndex();
    right(g);
    EXPECT_FALSE(g->skipUpdateLeader());
    if (c.catchUp) {
      EXPECT_EQ(g->leaderIndex(), leaderBefore) << "the leader stays";
      // The right tap takes the front off the path and the waiting leader adds nothing, so it is
      // one shorter.
      EXPECT_EQ(g->pathIndexes().size(), pathBefore - 1) << "one step closer";
    } else {
      EXPECT_NE(g->leaderIndex(), leaderBefore) << "the leader moves as usual";
      // One shape leaves the front and one joins the back, so the length is unchanged.
      EXPECT_EQ(g->pathIndexes().size(), pathBefore);
    }
    EXPECT_EQ(label(g, g->leaderIndex()), "occupied");
  }
}

TEST_F(Game3Test, TheShapesOfBothCharactersCannotBeTapped) {
  Game3* g = play(0, 4);
  for (int turn = 0; turn < 4; ++turn) {
    waitTurn(g);
    for (const auto& s : g->shapes()) {
      const bool taken = s.index == g->leaderIndex() || s.index == g->playerIndex();
      EXPECT_EQ(enabled(g, s.index), !taken) << s.index;
      EXPECT_EQ(label(g, s.index), taken ? "occupied" : "up") << s.index;
    }
    // The game itself ignores them too.
    g->shapeSelected(g->leaderIndex());
    // The player's index is negative until its first jump, as it starts beside the grid and not on
    // a shape.
    if (g->playerIndex() >= 0) g->shapeSelected(g->playerIndex());
    // An ignored tap must not start a jump or cost a strike, so the turn is still open for the
    // right tap below.
    EXPECT_FALSE(g->selectionLocked());
    EXPECT_EQ(g->strikes(), 0);
    right(g);
  }
  EXPECT_GE(g->playerIndex(), 0);
}

TEST_F(Game3Test, AMissNumbersAtMostThreeNextShapesForTwoSeconds) {
  Game3* g = play(0, 5);
  // Three rows of seven raise the multiplier to 4, which gives a path longer than the three shapes
  // a miss may number.
  for (int i = 0; i < 21; ++i) right(g);
  ASSERT_EQ(g->pathIndexes().size(), 5u) << "four steps ahead";
  // A copy of the path, so the hints are compared with the order as it was before the tap.
  const auto path = g->pathIndexes();
  // The checks below expect this shape to be marked incorrect and the three hinted ones down, so
  // it must not be one of the next three. The fixed seed provides that.
  const int tapped = wrongShape(g);
  tapShape(g, tapped);
  int hinted = 0;
  for (const auto& s : g->shapes()) hinted += hintAlpha(g, s.index) > 0 ? 1 : 0;
  EXPECT_EQ(hinted, 3);
  for (int i = 0; i < 3; ++i) {
    const int p = path[static_cast<std::size_t>(i)];
    EXPECT_EQ(hintAlpha(g, p), 1);
    EXPECT_EQ(textAt(shapeClip(g, p).get(), "hint_mc/hint_txt"), std::to_string(i + 1));
    EXPECT_EQ(label(g, p), "down");
  }
  EXPECT_EQ(label(g, tapped), "incorrect");
  // The lock is tested on both sides of two seconds: still held at 1.9 s, gone at 2.05 s.
  rt->advance(1.9);
  EXPECT_TRUE(g->selectionLocked()) << "no taps while the hints show";
  // This is the shape that is due, so only the lock can keep the count at 21.
  g->shapeSelected(path.front());
  EXPECT_EQ(g->totalCorrectJumps(), 21);
  rt->advance(0.15);
  EXPECT_FALSE(g->selectionLocked());
  for (const auto& s : g->shapes()) {
    EXPECT_EQ(hintAlpha(g, s.index), 0);
    const bool taken = s.index == g->leaderIndex() || s.index == g->playerIndex();
    EXPECT_EQ(label(g, s.index), taken ? "occupied" : "up");
    EXPECT_EQ(enabled(g, s.index), !taken);
  }
}

TEST_F(Game3Test, TheLeaderNeverPicksTheNextShapesItsOwnOrThePlayers) {
  int checked = 0;
  for (int difficulty : {0, 8}) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      TearDown();
      SetUp();
      Game3* g = play(difficulty, seed);
      ASSERT_TRUE(g);
      // The game calls this with the shapes the leader may choose from, at the moment it chooses,
      // so each choice is checked against the state it was made in.
      g->onLeaderChoice = [&, g](const std::vector<int>& candidates) {
        const auto& path = g->pathIndexes();
        // Collects what must be left out: up to three shapes from the path's front, the leader's
        // own at its back and the player's. The set merges overlaps. On a grid of 7, a path of two
        // and the player on another shape leave 4 candidates.
        std::set<int> excluded(path.begin(), path.begin() + std::min<std::ptrdiff_t>(path.size(), 3));
        excluded.insert(path.back());
        if (g->playerIndex() >= 0) excluded.insert(g->playerIndex());
        EXPECT_EQ(candidates.size(), g->shapes().size() - excluded.size());
        for (int c : candidates) EXPECT_FALSE(excluded.count(c)) << c;
        ++checked;
      };
      for (int turn = 0; turn < 18 && !g->ended(); ++turn) {
        // Misses on turns 5 and 12 of the 18 bring in the waiting leader and the lowered
        // multiplier, yet stay at two strikes, so the game does not end early.
        if (turn % 7 == 5) {
          wrong(g);
        } else {
          right(g);
        }
        const auto& path = g->pathIndexes();
        // These hold after every turn, right or wrong: the next shape is free to tap, and the path
        // ends where the leader stands.
        EXPECT_NE(path.front(), g->leaderIndex());
        EXPECT_NE(path.front(), g->playerIndex());
        EXPECT_EQ(path.back(), g->leaderIndex());
      }
    }
  }
  // Shows that the callback really ran many times; without it the test would pass even if no
  // choice had been checked.
  EXPECT_GT(checked, 500);
}

TEST_F(Game3Test, TapsAreIgnoredWhileLockedAndAfterTheEnd) {
  Game3* g = play(0, 2);
  g->shapeSelected(g->pathIndexes().front());
  EXPECT_EQ(g->score, 0) << "before the leader has moved";
  waitTurn(g);
  // Read before the tap changes the path, for use as a second tap while the player is still
  // jumping.
  const int next = g->pathIndexes()[1];
  tapShape(g, g->pathIndexes().front());
  for (const auto& s : g->shapes()) EXPECT_FALSE(enabled(g, s.index));
  rt->advance(0.3);
  g->shapeSelected(next);  // mid-jump
  EXPECT_EQ(g->score, 30);
  EXPECT_EQ(g->strikes(), 0);
  waitTurn(g);
  for (int i = 0; i < 3; ++i) {
    wrong(g);
  }
  // The third miss ends the game only after its two seconds, so the end is waited for before the
  // last stray tap.
  rt->advance(2.1);
  ASSERT_TRUE(g->ended());
  g->shapeSelected(g->pathIndexes().front());
  // Only the single right jump made earlier is counted.
  EXPECT_EQ(g->totalCorrectJumps(), 1);
}

TEST_F(Game3Test, TheThirdStrikeEndsTheGameTwoSecondsLater) {
  Game3* g = play(0, 6);
  right(g);
  right(g);
  wrong(g);
  EXPECT_EQ(ClipController::childClip(g->leader().get(), "animation")->currentLabel(), "laugh");
  // Outlasts the two-second hint, so the next miss is made in an open turn.
  rt->advance(2.1);
  wrong(g);
  rt->advance(2.1);
  wrong(g);
  auto leaderAnim = ClipController::childClip(g->leader().get(), "animation");
  auto playerAnim = ClipController::childClip(g->player().get(), "animation");
  // The last miss plays other animations than the laugh of an ordinary one, and both characters
  // change.
  EXPECT_EQ(leaderAnim->currentLabel(), "cpu_win");
  EXPECT_EQ(playerAnim->currentLabel(), "fail");
  rt->advance(1.9);
  EXPECT_FALSE(g->ended());
  // The fail sound is one of several, so the counts of all of them are added. None may play at the
  // strike itself; exactly one plays when the game ends two seconds later.
  std::size_t fails = 0;
  for (const auto& n : brightleaf::data::AudioData::GENERAL_FAIL) fails += soundsNamed(n);
  EXPECT_EQ(fails, 0u);
  rt->advance(0.15);
  EXPECT_TRUE(g->ended());
  EXPECT_TRUE(g->gameOver());
  fails = 0;
  for (const auto& n : brightleaf::data::AudioData::GENERAL_FAIL) fails += soundsNamed(n);
  EXPECT_EQ(fails, 1u);
  EXPECT_EQ(leaderAnim->currentLabel(), "cpu_win");
  EXPECT_EQ(count("timed_stop", "duration_DaveviRizArodiv"), 1u);
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].challengeID, "followLeader25Correct");
  EXPECT_EQ(stats[0].honour, "game3_1");
  EXPECT_EQ(stats[0].name, "Correct jumps");
  // Two right jumps came before the three misses, and the misses do not lower this figure.
  EXPECT_EQ(std::get<double>(stats[0].value), 2);
}

TEST_F(Game3Test, PauseFreezesAJumpAndResumeFinishesIt) {
  Game3* g = play(0, 8);
  waitTurn(g);
  const int target = g->pathIndexes().front();
  tapShape(g, target);
  rt->advance(0.3);  // in the air
  const double x = g->player()->x(), y = g->player()->y();
  // Makes sure the player has not landed yet. Otherwise the unchanged position after the pause
  // would prove nothing.
  ASSERT_TRUE(x != shapeClip(g, target)->x() || y != shapeClip(g, target)->y());
  screen()->pauseGame();
  EXPECT_TRUE(g->paused());
  rt->advance(3);
  EXPECT_EQ(g->player()->x(), x);
  EXPECT_EQ(g->player()->y(), y);
  // The tapped shape has left the path and the leader has not yet added its next one, so only the
  // leader's own shape remains.
  EXPECT_EQ(g->pathIndexes().size(), 1u) << "the leader waits too";
  screen()->resumeGame();
  EXPECT_FALSE(g->paused());
  waitTurn(g);
  // After resuming, the jump must end exactly on the shape, and the leader then brings the path
  // back to two.
  EXPECT_EQ(g->player()->x(), shapeClip(g, target)->x());
  EXPECT_EQ(g->player()->y(), shapeClip(g, target)->y());
  EXPECT_EQ(g->pathIndexes().size(), 2u);
  EXPECT_EQ(count("event", "pause_menu_viewed"), 1u);
  EXPECT_EQ(count("event", "pause_menu_resume_game"), 1u);
}

TEST_F(Game3Test, JumpsTakeTheirTimeFaceTheWayAndSound) {
  Game3* g = play(0, 9);
  waitTurn(g);
  // Jump sounds: the leader's two so far; landings: only its second.
  std::size_t jumps = 0, landings = 0;
  // Counts again from zero over everything recorded so far, so it can be called at any moment and
  // its totals include the earlier jumps.
  const auto countSounds = [&] {
    jumps = 0;
    landings = 0;
    for (const auto& s : recorder->started()) {
      jumps += s.name.starts_with("KT_Playground_SFX_Jump") ? 1 : 0;
      landings += s.name.find("FootLand") != std::string::npos ? 1 : 0;
    }
  };
  countSounds();
  EXPECT_EQ(jumps, 2u);
  EXPECT_EQ(landings, 1u);
  rt->advance(0.25);
  EXPECT_EQ(soundsNamed("KT_Playground_SFX_SpeechGoBubble"), 1u);
  auto bubble = ClipController::childClip(g->leader().get(), "bubble");
  EXPECT_TRUE(bubble->visible());
  // The bubble opens to one side or the other depending on whether the leader stands right of x =
  // 5.
  EXPECT_EQ(bubble->currentLabel(), g->leader()->x() > 5 ? "right" : "left");
  auto leaderAnim = ClipController::childClip(g->leader().get(), "animation");
  EXPECT_EQ(leaderAnim->scaleX(), g->leader()->x() > g->player()->x() ? 1 : -1) << "turned to the player";
  rt->advance(1.6);
  EXPECT_FALSE(bubble->visible());

  const int target = g->pathIndexes().front();
  const auto& t = shapeClip(g, target);
  const double distance = std::hypot(t->x() - g->player()->x(), t->y() - g->player()->y());
  tapShape(g, target);
  // The two drawings face opposite ways: the player looks left at scale -1, while the leader's
  // animation looks left at scale 1.
  EXPECT_EQ(g->player()->scaleX(), t->x() < g->player()->x() ? -1 : 1);
  EXPECT_EQ(ClipController::childClip(g->player().get(), "animation")->currentLabel(), "jump");
  // A jump takes 0.2 s before take-off plus its distance divided by JUMP_SPEED. Stopping 0.05 s
  // short finds the player in the air, and 0.1 s more puts it 0.05 s past the landing.
  rt->advance(0.2 + distance / Game3::JUMP_SPEED - 0.05);
  EXPECT_NE(g->player()->y() == t->y() && g->player()->x() == t->x(), true) << "still in the air";
  rt->advance(0.1);
  EXPECT_EQ(g->player()->x(), t->x());
  EXPECT_EQ(ClipController::childClip(g->player().get(), "animation")->currentLabel(), "land");
  countSounds();
  // Only the player has jumped and landed since the last count; the leader's answer comes later.
  EXPECT_EQ(jumps, 3u);
  EXPECT_EQ(landings, 2u);
  rt->advance(0.35);
  EXPECT_EQ(ClipController::childClip(g->player().get(), "animation")->currentLabel(), "idle");
  // The leader turns to its next shape before it jumps.
  const int next = g->pathIndexes().back();
  EXPECT_EQ(leaderAnim->scaleX(), shapeClip(g, next)->x() < g->leader()->x() ? 1 : -1);
}

TEST_F(Game3Test, TheLowerCharacterIsDrawnInFront) {
  Game3* g = play(0, 10);
  waitTurn(g);
  for (int i = 0; i < 6; ++i) {
    right(g);
    // One more frame lets the drawing order follow the final positions.
    rt->frame();
    // A higher child index is drawn later and so in front. At equal heights the leader is expected
    // in front, as the second branch covers that case too.
    const int p = g->clip->indexOf(g->player().get()), l = g->clip->indexOf(g->leader().get());
    if (g->player()->y() > g->leader()->y()) {
      EXPECT_GT(p, l);
    } else {
      EXPECT_GT(l, p);
    }
  }
}

}  // namespace

namespace {

// Pictures of play for people to look at: build/<preset>/screenshots/daveviriz_*.png, on a phone and a
// tablet.
TEST_F(Game3Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h, suffix] : {std::tuple{640, 1136, ""}, std::tuple{768, 1024, "_tablet"}}) {
    TearDown();
    width = w;
    height = h;
    SetUp();
    auto shot = [&, suffix = std::string(suffix)](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("daveviriz_" + name + suffix + ".png")).string()));
    };
    // The instruction pages before a first play.
    start();
    // Without the second argument the screen opens on its instruction pages, which the pictures
    // need first.
    auto* gs = showGame("game3");
    auto* ins = gs->instructionsController();
    rt->advance(1.5);
    for (int page = 1; page <= ins->pageCount(); ++page) {
      shot("instructions" + std::to_string(page));
      // The last page is not turned, so the tap is left out there.
      if (page < ins->pageCount()) tap(clipAt(ins->clip.get(), "content_mc/next_btn"));
      rt->advance(0.2);
    }
    // Starts over with a game that skips the pages and uses its own seed.
    TearDown();
    SetUp();
    Game3* g = play(0, 12);
    rt->advance(0.55);
    shot("start");
    waitTurn(g);
    rt->advance(0.6);
    shot("first_turn");
    tapShape(g, g->pathIndexes().front());
    rt->advance(0.35);
    shot("right_jump");
    // With the jump already under way these make seven, so the next picture shows the leader going
    // two steps ahead.
    for (int i = 0; i < 6; ++i) right(g);
    rt->advance(0.3);
    shot("level_step");
    // The first of three misses. The two after the pause end the game.
    tapShape(g, wrongShape(g));
    rt->advance(0.3);
    shot("wrong");
    rt->advance(2);
    right(g);
    tapShape(g, g->pathIndexes().front());
    rt->advance(0.3);
    screen()->pauseGame();
    rt->advance(0.3);
    shot("pause");
    screen()->resumeGame();
    waitTurn(g);
    wrong(g);
    rt->advance(2.1);
    wrong(g);
    // Past the two seconds to the end but before the result appears, so the end and the result get
    // separate pictures.
    rt->advance(2.3);
    shot("end");
    rt->advance(2.5);
    shot("result");
    // The bigger grid of the higher difficulties.
    TearDown();
    SetUp();
    // Difficulty 9 lies above the change at 8, so the grid has four columns.
    g = play(9, 13);
    waitTurn(g);
    rt->advance(0.3);
    shot("grid4");
  }
}

}  // namespace
