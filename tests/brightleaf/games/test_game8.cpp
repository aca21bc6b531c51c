/*
 * Plays real rounds of Game8 with a fixed random seed and checks scoring, lives, pacing, layout
 * and the end of the game. A test opens the game through play(), waits until the front attacker
 * has put its equation, then answers by tapping a defender's figure, so input takes the same path
 * as a finger. Time moves only when a test steps frames or advances the clock, which makes the
 * delays exact enough to assert. Since a throw locks selection until it is resolved, the helpers
 * wait for the lock to open before the next tap counts. Some tests also move attackers by hand to
 * reach rare positions quickly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "brightleaf/games/Game8.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::data::UserData;
using brightleaf::games::Game8;

class Game8Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // Opens the game at the given difficulty. The seed is set before anything starts so that the
  // equations and places drawn afterwards repeat from run to run, and the difficulty is raised one
  // step at a time before the game is shown, because the game is expected to reflect it from its
  // first frame. Returns null after a recorded failure, so callers that go on to use the pointer
  // assert it first.
  Game8* play(int difficulty, std::uint64_t seed = 1) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game8");
    auto* gs = showGame("game8", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game8*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Radiridir for number 8";
    return g;
  }

  // Waits until the front attacker asks its question and the defenders show their answers.
  void waitForQuestion(Game8* g) {
    // The empty check comes first because front() on an empty list is undefined. The wait gives up
    // after 90 frames without failing, so a missing question shows up in the caller's later
    // expectations.
    for (int i = 0; i < 90 && (g->attackers().empty() || !g->attackers().front()->isWalking); ++i)
      rt->frame();
    rt->advance(0.4);
  }

  // Finds the defender whose value equals the front attacker's answer. The index is good only for
  // the current question: once another attacker is in front it has to be looked up again. Without
  // a match it records a failure and returns 0.
  std::size_t rightDefender(Game8* g) const {
    const int answer = g->attackers().front()->equation.answer;
    for (std::size_t i = 0; i < g->defenders().size(); ++i) {
      if (g->defenders()[i].value == answer) return i;
    }
    ADD_FAILURE() << "no defender shows " << answer;
    return 0;
  }
  // Takes the neighbour to the right, wrapping round: with two defenders and the right one at 1,
  // (1 + 1) % 2 gives 0. It is wrong for certain only because the answers differ and there are at
  // least two defenders.
  std::size_t wrongDefender(Game8* g) const { return (rightDefender(g) + 1) % g->defenders().size(); }

  // Taps a defender's figure through its button, as a finger would.
  void tapDefender(Game8* g, std::size_t i) { tap(g->defenders()[i].figure); }

  // Answers right and waits for the points to arrive.
  void answerRight(Game8* g) {
    // A tap made while selection is locked is ignored, so the lock must open before the tap. The
    // second wait lets the caller read the score straight away.
    waitUnlocked(g);
    tapDefender(g, rightDefender(g));
    waitUnlocked(g);
  }
  void waitUnlocked(Game8* g) {
    for (int i = 0; i < 90 && g->selectionLocked(); ++i) rt->frame();
  }
};

TEST_F(Game8Test, DifficultyDecidesDefendersAndStreakMultiplier) {
  struct Case {
    int difficulty, defenders, multiplier;
  } cases[] = {{0, 2, 1}, {1, 3, 1}, {2, 3, 2}, {3, 3, 2}, {4, 3, 3}, {5, 3, 4}, {6, 3, 5}, {13, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    // Each case needs a fresh fixture, since play() raises the difficulty from wherever it stands
    // and the steps would otherwise add up across cases.
    TearDown();
    SetUp();
    Game8* g = play(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(static_cast<int>(g->defenders().size()), c.defenders);
    EXPECT_EQ(g->streakMultiplier(), c.multiplier);
    // Figures alternate boy and girl from the left.
    for (std::size_t i = 1; i < g->defenders().size(); ++i) {
      EXPECT_NE(g->defenders()[i].figure->symbol(), g->defenders()[i - 1].figure->symbol());
    }
  }
}

TEST_F(Game8Test, AnswersAreDistinctWithExactlyOneRight) {
  for (int difficulty : {0, 3, 6, 13}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      TearDown();
      SetUp();
      Game8* g = play(difficulty, seed);
      ASSERT_TRUE(g);
      rt->advance(4.5);
      ASSERT_EQ(g->attackers().size(), 3u);
      for (const auto& a : g->attackers()) {
        // A set drops repeats, so equal sizes prove that no answer occurs twice. The count then
        // shows that the right one is present, and the last check that every defender has an
        // answer to show.
        const std::set<int> distinct(a->answers.begin(), a->answers.end());
        EXPECT_EQ(distinct.size(), a->answers.size());
        EXPECT_EQ(std::count(a->answers.begin(), a->answers.end(), a->equation.answer), 1);
        EXPECT_EQ(a->answers.size(), g->defenders().size());
      }
    }
  }
}

TEST_F(Game8Test, ScoringFollowsTheStreak) {
  Game8* g = play(0);
  ASSERT_TRUE(g);
  waitForQuestion(g);
  answerRight(g);
  EXPECT_EQ(g->score, 31) << "30 + 1 x 1 at difficulty 0";

  TearDown();
  SetUp();
  g = play(6);
  waitForQuestion(g);
  answerRight(g);
  answerRight(g);
  // Taken after two right answers, so the difference measures the third alone, the first whose
  // streak factor is 3.
  const int before = g->score;
  answerRight(g);
  EXPECT_EQ(g->score - before, 45) << "the third in a row at difficulty 6: 30 + 3 x 5";
  // A wrong answer resets the streak; the next right one scores 30 + multiplier.
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(g->currentStreak(), 0);
  const int afterWrong = g->score;
  // The wrong answer costs 30, which leaves the score 15 above where it stood before the third
  // right answer.
  EXPECT_EQ(afterWrong, before + 45 - 30);
  answerRight(g);
  // With the streak back at zero this answer counts as the first again: 30 + 1 x 5 = 35.
  EXPECT_EQ(g->score - afterWrong, 35);
}

TEST_F(Game8Test, AWrongAnswerAtZeroPointsLeavesZeroAndLightsAStrike) {
  Game8* g = play(0);
  waitForQuestion(g);
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->lives(), 2);
  // Taps while the throw is resolved are ignored.
  tapDefender(g, rightDefender(g));
  EXPECT_EQ(g->numCorrect(), 0);
}

TEST_F(Game8Test, SpeedStepsEverySixthCorrectAnswerDownToTheFloor) {
  Game8* g = play(0);
  waitForQuestion(g);
  // 48 answers make eight steps of six. The gameOver() test stops the loop early if an attacker
  // gets through, and the assertion after it reports that.
  for (int i = 1; i <= 48 && !g->gameOver(); ++i) {
    answerRight(g);
    if (i == 6) {
      EXPECT_DOUBLE_EQ(g->speed(), 1.4);
      EXPECT_DOUBLE_EQ(g->attackerFrequency(), 9);
    }
    // Keep the field clear so no attacker reaches the line while the test answers.
    for (const auto& a : g->attackers()) {
      if (a->clip->y() > 0) a->clip->setY(g->restingY());
    }
  }
  ASSERT_FALSE(g->gameOver());
  EXPECT_EQ(g->numCorrect(), 48);
  EXPECT_DOUBLE_EQ(g->attackerFrequency(), 2) << "a new attacker walks after 1 s";
  // Eight steps of 0.4 on top of 1 give 4.2. Adding 0.4 repeatedly gathers rounding error, hence
  // the tolerance here and not at the first step.
  EXPECT_NEAR(g->speed(), 1 + 8 * 0.4, 1e-9);
  ASSERT_EQ(g->getStats().size(), 1u);
  EXPECT_EQ(g->getStats()[0].challengeID, "radiridir30Correct");
  EXPECT_EQ(g->getStats()[0].name, "Correct answers");
  EXPECT_EQ(std::get<double>(g->getStats()[0].value), 48);
}

TEST_F(Game8Test, TheThirdWrongAnswerLaughsFreezesAndEndsWhenTheBallLands) {
  Game8* g = play(0);
  waitForQuestion(g);
  for (int i = 0; i < 2; ++i) {
    tapDefender(g, wrongDefender(g));
    waitUnlocked(g);
  }
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(soundsNamed("SillyHighPitchedLaugh"), 1u);
  EXPECT_TRUE(g->gameOver());
  // The game is over from the moment of the tap but has not ended: the two states are apart while
  // the last ball flies. The checks at 0.9 s and 1.1 s put its landing between them.
  EXPECT_FALSE(g->ended());
  std::vector<double> ys;
  for (const auto& a : g->attackers()) ys.push_back(a->clip->y());
  rt->advance(0.9);
  for (std::size_t i = 0; i < ys.size(); ++i)
    EXPECT_DOUBLE_EQ(g->attackers()[i]->clip->y(), ys[i]) << "nothing moves";
  EXPECT_FALSE(g->ended());
  rt->advance(0.2);
  EXPECT_TRUE(g->ended()) << "the game ends when the last ball lands";
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
}

TEST_F(Game8Test, TheFrontAttackerDodgesToAlternateSides) {
  Game8* g = play(1);
  waitForQuestion(g);
  // The same attacker is followed through both throws, since a wrong answer leaves it in front and
  // its successive directions can be compared.
  auto front = g->attackers().front();
  std::vector<std::string> directions{front->direction};
  for (int i = 0; i < 2; ++i) {
    // Close to the line, a wrong ball from the farthest defender flies through the attacker.
    front->clip->setY(40);
    // The search starts from defender 0 without asking whether that one is right. If nobody
    // farther away replaces it and it is the right one, the fallback after the loop picks a wrong
    // defender instead.
    std::size_t far = 0;
    for (std::size_t k = 0; k < g->defenders().size(); ++k) {
      const double dk = std::abs(g->defenders()[k].clip->x() - front->clip->x());
      if (k != rightDefender(g) && dk > std::abs(g->defenders()[far].clip->x() - front->clip->x())) far = k;
    }
    if (far == rightDefender(g)) far = wrongDefender(g);
    tapDefender(g, far);
    rt->advance(1.1);
    directions.push_back(front->direction);
  }
  EXPECT_NE(directions[1], directions[0]);
  EXPECT_NE(directions[2], directions[1]);
}

TEST_F(Game8Test, AnyAttackerReachingTheLineEndsTheGame) {
  Game8* g = play(0);
  rt->advance(6.5);  // every attacker has come in
  ASSERT_GE(g->attackers().size(), 2u);
  auto back = g->attackers().back();
  // The last attacker is made to walk and put half a unit short of the threshold, so a single
  // frame carries it across. Using the back one shows that the line is watched for all of them,
  // not just for the front.
  back->isWalking = true;
  back->clip->setY(Game8::ATTACKER_Y_THRESHOLD - 0.5);
  rt->frame();
  EXPECT_TRUE(g->ended());
  EXPECT_EQ(back->clip->currentLabel(), "idleWin") << "those behind the front cheer";
  EXPECT_EQ(g->attackers().front()->clip->currentLabel(), "win");
}

// Bounds of a piece in the field's units.
platform::display::Rect fieldBounds(Game8* g, const platform::display::DisplayObjectPtr& o) {
  // Measuring everything against the game's own clip gives pieces nested at different depths and
  // scales one common space, without which their edges could not be compared.
  return o->getBounds(g->clip.get());
}

TEST_F(Game8Test, TheQuestionBubblePointsAtItsSpeakerAndKeepsOffTheFacesBeside) {
  Game8* g = play(1, 4);
  ASSERT_TRUE(g);
  rt->advance(4.5);  // all three rivals in
  // Positions go into a set, so a place that speaks in several rounds counts once and the size
  // gives the number of different places.
  std::set<double> speakers;
  for (int round = 0; round < 4 && !g->gameOver(); ++round) {
    waitForQuestion(g);
    // While the speaker walks and grows, the bubble keeps to the rules.
    for (double t : {0.0, 1.5}) {
      // The two times add up: the first pass measures at once, the second 1.5 s later, when the
      // speaker has walked closer and grown.
      rt->advance(t);
      const auto& front = g->attackers().front();
      SCOPED_TRACE("speaker at x " + std::to_string(front->clip->x()) + ", after " + std::to_string(t) +
                   " s");
      speakers.insert(front->clip->x());
      const auto bubble = fieldBounds(g, front->clip->childByPath("speech/bubble"));
      const auto tail = fieldBounds(g, front->clip->childByPath("speech/tail"));
      const auto label = fieldBounds(g, front->clip->childByPath("speech/questionLabel"));
      const auto body = fieldBounds(g, front->clip->childByPath("hit"));
      EXPECT_NEAR(tail.x + tail.width / 2, front->clip->x(), 0.5) << "the tail points at the speaker";
      EXPECT_GT(tail.bottom(), bubble.bottom());
      EXPECT_NEAR(tail.bottom(), body.y + 8, 4) << "its tip rests on the speaker's hat";
      EXPECT_GE(bubble.x, g->bounds.x);
      EXPECT_LE(bubble.right(), g->bounds.right());
      EXPECT_GE(bubble.y, g->bounds.y);
      EXPECT_NEAR(label.x + label.width / 2, bubble.x + bubble.width / 2, 0.5) << "the question is centred";
      EXPECT_NEAR(label.y + label.height / 2, bubble.y + bubble.height / 2, 1.5);
      EXPECT_NEAR(bubble.width, 127, 1) << "the bubble keeps its size while the speaker grows";
      for (const auto& other : g->attackers()) {
        if (other == front) continue;
        const double s = other->clip->scaleX(), ox = other->clip->x(), oy = other->clip->y();
        // The face is taken as a square of 44 units centred on the rival, from 52 to 8 units above
        // its origin, all times its scale. At scale 0.5 that is 22 units wide, from 26 to 4 above
        // the origin.
        const platform::display::Rect face{ox - 22 * s, oy - 52 * s, 44 * s, 44 * s};
        // Two rectangles overlap only if they do so on both axes. The comparisons are strict, so
        // edges that merely touch do not count as covering.
        const bool covers = bubble.x < face.right() && face.x < bubble.right() && bubble.y < face.bottom() &&
                            face.y < bubble.bottom();
        EXPECT_FALSE(covers) << "the bubble covers the face of the rival at x " << ox;
      }
    }
    answerRight(g);
    for (const auto& a : g->attackers()) {
      if (a->clip->y() > 0) a->clip->setY(g->restingY());
    }
  }
  EXPECT_EQ(speakers.size(), 3u) << "every place across the field has spoken";
}

TEST_F(Game8Test, TheHintGivesWayToAWalkingRival) {
  Game8* g = play(0);
  ASSERT_TRUE(g);
  auto hint = g->clip->childByName("speedo");
  ASSERT_TRUE(hint);
  rt->advance(2);
  EXPECT_DOUBLE_EQ(hint->alpha(), 1) << "shown while the first question is asked";
  bool overlapped = false;
  for (int i = 0; i < 30 * 9 && !g->gameOver(); ++i) {
    rt->frame();
    const auto hb = fieldBounds(g, hint);
    for (const auto& a : g->attackers()) {
      const auto body = fieldBounds(g, a->clip->childByName("hit"));
      if (body.x < hb.right() && hb.x < body.right() && body.y < hb.bottom() && hb.y < body.bottom()) {
        // Remembers that the paths crossed at all. Without it the test would pass when no rival
        // ever came near the hint and the alpha was never checked.
        overlapped = true;
        EXPECT_DOUBLE_EQ(hint->alpha(), 0) << "the hint hides a rival " << i << " frames in";
      }
    }
  }
  EXPECT_TRUE(overlapped) << "a rival walked where the hint was";
}

TEST_F(Game8Test, AWrongAnswerMarksTheRightOneForAMomentWithoutChangingTimingOrScore) {
  Game8* g = play(3);
  ASSERT_TRUE(g);
  waitForQuestion(g);
  answerRight(g);
  answerRight(g);
  waitForQuestion(g);
  // Two right answers come first so that there is a streak to lose and more than 30 points to take
  // from; near zero the deduction would be cut short.
  const int score = g->score, lives = g->lives();
  const std::size_t right = rightDefender(g);
  const auto front = g->attackers().front();
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(g->score, score - 30);
  EXPECT_EQ(g->lives(), lives - 1);
  EXPECT_EQ(g->currentStreak(), 0);
  auto mark = g->rightAnswerMark();
  ASSERT_TRUE(mark);
  const auto& d = g->defenders()[right];
  ASSERT_EQ(mark->parent(), d.clip->parent()) << "the mark is laid behind the right defender";
  // Children are drawn in index order, so the lower index puts the mark behind the defender.
  // Indexes compare only within one parent, which is why the parents are matched first.
  EXPECT_LT(mark->parent()->indexOf(mark.get()), mark->parent()->indexOf(d.clip.get()));
  // The mark is wider than the defender, so if it took input it could catch taps meant for the
  // figures around it.
  EXPECT_FALSE(mark->mouseEnabled());
  const auto mb = fieldBounds(g, mark), db = fieldBounds(g, d.clip);
  EXPECT_NEAR(mb.x + mb.width / 2, db.x + db.width / 2, 1);
  EXPECT_NEAR(mb.y + mb.height / 2, db.y + db.height / 2, 1);
  EXPECT_GT(mb.width, db.width);
  // It fades in while the game goes on exactly as before: taps unlock after half a second.
  rt->advance(0.3);
  EXPECT_GT(mark->alpha(), 0.9);
  EXPECT_TRUE(g->selectionLocked());
  // This brings the time since the tap to 0.55 s, just past the half second for which a throw
  // holds the lock.
  rt->advance(0.25);
  EXPECT_FALSE(g->selectionLocked());
  EXPECT_EQ(g->score, score - 30);
  EXPECT_TRUE(front->isWalking) << "the rival walks on";
  rt->advance(0.8);
  EXPECT_FALSE(mark->parent()) << "the mark has gone";
  EXPECT_EQ(g->score, score - 30);

  // Answered right while it shows, it goes with the question.
  tapDefender(g, wrongDefender(g));
  mark = g->rightAnswerMark();
  ASSERT_TRUE(mark);
  rt->advance(0.55);
  answerRight(g);
  // Only 0.2 s are allowed here, where an unanswered question's mark was given 1.35 s, so the mark
  // must go because of the answer and not through its own timing.
  rt->advance(0.2);
  EXPECT_FALSE(mark->parent()) << "the mark of an answered question stays no longer";
}

}  // namespace

namespace {

// Pictures of play for people to look at: build/<preset>/screenshots/radiridir_*.png.
TEST_F(Game8Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  auto shot = [&](const std::string& name) {
    EXPECT_TRUE(rt->screenshot((out / ("radiridir_" + name + ".png")).string()));
  };
  // The fixed seed keeps the pictures comparable from one run to the next.
  Game8* g = play(1, 3);
  ASSERT_TRUE(g);
  rt->advance(0.5);
  shot("coming_in");
  waitForQuestion(g);
  shot("question");
  tapDefender(g, rightDefender(g));
  rt->advance(0.15);
  shot("throw");
  waitUnlocked(g);
  waitForQuestion(g);
  auto front = g->attackers().front();
  front->clip->setY(40);
  std::size_t far = 0;
  for (std::size_t k = 0; k < g->defenders().size(); ++k) {
    if (k != rightDefender(g) && std::abs(g->defenders()[k].clip->x() - front->clip->x()) >
                                     std::abs(g->defenders()[far].clip->x() - front->clip->x()))
      far = k;
  }
  if (far == rightDefender(g)) far = wrongDefender(g);
  tapDefender(g, far);
  // Steps frame by frame until the attacker stops watching, so the picture catches the dodge
  // itself wherever the ball started. The limit of 30 frames keeps the loop finite.
  for (int i = 0; i < 30 && front->watching; ++i) rt->frame();
  rt->advance(0.1);
  shot("dodge");
  waitUnlocked(g);
  // The dodge was the first wrong answer, so these two make the third and end the game. Between
  // them the lock must open or the second tap would be lost.
  tapDefender(g, wrongDefender(g));
  waitUnlocked(g);
  tapDefender(g, wrongDefender(g));
  rt->advance(1.2);
  shot("end");
}

}  // namespace
