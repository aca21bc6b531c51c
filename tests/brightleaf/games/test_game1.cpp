/*
 * Plays the real Game1 through its screen, with a seeded random source and a clock the tests move,
 * and checks timing, answers, stats and the stored result. A play goes from items passing by one
 * at a time to the same items laid out for tapping in order, and taps count only once the game is
 * answering. The tests therefore wait for that state before each answer and let a placed item land
 * before the next tap. Wrong taps are strikes, and the third ends the game. The last test plays on
 * two screen sizes and saves pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "brightleaf/games/Game1.hpp"
#include "brightleaf/games/SequenceGameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game1;

class Game1Test : public bltest::SequenceGameFixture<Game1> {
 protected:
  // Difficulty is reached by raising the profile's level that many times before the game opens,
  // and the seed fixes which items are drawn, so a run can be repeated.
  Game1* play1(int difficulty, std::uint64_t seed = 1) { return play("game1", difficulty, seed); }
  const std::vector<std::string> kSuccess = {"KT_UI_SFX_GeneralSuccessOpt1", "KT_UI_SFX_GeneralSuccessOpt2",
                                             "KT_UI_SFX_GeneralSuccessOpt3"};
};

// The rows sit on the edges of the bands: the length goes from 2 to 3 at difficulty 7, while the
// view time drops at 3, 5, 7 and 10 and then stays at 0.6 s.
TEST_F(Game1Test, DifficultyDecidesTheFirstLengthAndTheViewTime) {
  struct Case {
    int difficulty, length;
    double seconds;
  } cases[] = {{0, 2, 2.5}, {2, 2, 2.5}, {3, 2, 2},    {4, 2, 2},    {5, 2, 1.5}, {6, 2, 1.5},
               {7, 3, 1},   {9, 3, 1},   {10, 3, 0.6}, {12, 3, 0.6}, {13, 3, 0.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    EXPECT_EQ(Game1::getSpeed(c.difficulty), c.seconds);
    EXPECT_EQ(Game1::firstLengthFor(c.difficulty), c.length);
  }
  // At 0 two items pass, each 2.5 s in view; at 7 three, 1 s each: 1 s of status, then
  // per item 0.23 s in, the view time and 0.23 s out, then 0.3 s of fading.
  for (auto [difficulty, length, seconds] : {std::tuple{0, 2, 2.5}, std::tuple{7, 3, 1.0}}) {
    SCOPED_TRACE(difficulty);
    // Each round needs a fresh fixture, since the sound counts below are exact and the difficulty
    // is raised from its starting level.
    TearDown();
    SetUp();
    // The effects' own volumes: no prompt is read over them.
    UserData::instance().setReadAloudEnabled(false);
    Game1* g = play1(difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->numItemsInSequence(), length);
    ASSERT_EQ(g->itemsArray().size(), static_cast<std::size_t>(length));
    EXPECT_EQ(g->status()->text(), Game1::INSTRUCTION1);
    // For two items at 2.5 s this gives 1 + 2 * 2.96 + 0.3 = 7.22 s, and for three items at 1 s it
    // gives 1 + 3 * 1.46 + 0.3 = 5.68 s.
    const double passing = 1 + length * (0.46 + seconds) + 0.3;
    // This lands 0.1 s after the first item has settled. The next step stops 0.1 s before it
    // starts to leave, and the 0.4 s after that reach past its exit.
    rt->advance(1 + 0.23 + 0.1);
    EXPECT_EQ(g->passingItem(), 0);
    EXPECT_DOUBLE_EQ(g->itemsArray()[0].clip->x(), 0) << "the first item in view";
    rt->advance(seconds - 0.2);
    EXPECT_DOUBLE_EQ(g->itemsArray()[0].clip->x(), 0) << "still in view";
    rt->advance(0.4);
    EXPECT_LT(g->itemsArray()[0].clip->x(), 0) << "on its way out";
    // Within a few frames (each chained step of the tweens starts on a frame).
    rt->advance(passing - (1.33 + seconds + 0.2) - 0.4);
    // The clock is now 0.4 s short of the computed end, at 6.82 s for difficulty 0. The next 0.5 s
    // pass it by 0.1 s, which leaves room for steps that start on a frame.
    EXPECT_FALSE(g->answering());
    rt->advance(0.5);
    EXPECT_TRUE(g->answering());
    EXPECT_EQ(g->status()->text(), Game1::INSTRUCTION2);
    EXPECT_EQ(g->stimulus().size(), static_cast<std::size_t>(length));
    // One more than the number of items: 3 at difficulty 0 and 4 at difficulty 7.
    EXPECT_EQ(soundsNamed("KT_ScienceLab_SFX_ItemsAppearOpt1"), static_cast<std::size_t>(length + 1));
    EXPECT_EQ(soundsNamed("KT_ScienceLab_SFX_ItemsAppearOpt2"), 1u);
    for (const auto& s : recorder->started()) {
      if (s.name.rfind("KT_ScienceLab_SFX_ItemsAppear", 0) == 0) {
        EXPECT_DOUBLE_EQ(s.startVolume, 0.2);
      }
    }
  }
}

TEST_F(Game1Test, AWrongTapShowsTheItemThatWasDue) {
  // No step for reaching the items is passed, because this game has no card phase and waiting for
  // the answering state is enough.
  wrongTapShowsTheDueItem(play1(0));
}

// The cover over the shelf fades out as the answers begin: it carries no words that would fade
// over the numbered slots.
TEST_F(Game1Test, NoWordsFadeOverTheNumberedSlots) {
  Game1* g = play1(0);
  ASSERT_TRUE(g && g->solid());
  // A std::function is used because the lambda calls itself by name. It counts the object itself
  // if it is a text field, then goes down through its children, so nested text is found too.
  std::function<int(const platform::display::DisplayObject&)> texts = [&](const auto& o) {
    int n = dynamic_cast<const platform::display::TextField*>(&o) ? 1 : 0;
    if (auto* c = dynamic_cast<const platform::display::Container*>(&o))
      for (const auto& k : c->children()) n += texts(*k);
    return n;
  };
  EXPECT_EQ(texts(*g->solid()), 0);
}

TEST_F(Game1Test, TapsOnATappedItemOrDuringPlacingDoNothing) {
  Game1* g = play1(7);  // three items
  ASSERT_TRUE(g);
  ASSERT_TRUE(waitAnswering(g));
  const std::size_t first = rightIndex(g);
  tapRight(g);
  EXPECT_EQ(g->score, 25);
  // The item counts as placed as soon as it is tapped, while its clip is still flying and the game
  // is locked.
  EXPECT_EQ(g->placedCount(), 1);
  EXPECT_TRUE(g->isLocked());
  // The same item again, and the next right one while the first is still flying.
  g->onItemSelect(first);
  // The placed count is already 1, so this gives the second item. Calling the handler directly
  // leaves out the button, so the handler itself has to refuse while locked.
  const std::size_t second = rightIndex(g);
  g->onItemSelect(second);
  EXPECT_EQ(g->placedCount(), 1);
  EXPECT_EQ(g->strikes(), 0);
  rt->advance(0.35);
  EXPECT_FALSE(g->isLocked());
  EXPECT_FALSE(g->stimulus()[first].clip->parent() == g->itemContainer().get()) << "on the shelf";
  EXPECT_EQ(g->stimulus()[first].clip->parent(), g->slotContainer().get());
  // The lock is off by now, so the landed item has to be refused for another reason. Taken as a
  // wrong answer, it would have cost points, but the score stays at 25.
  g->onItemSelect(first);
  EXPECT_EQ(g->placedCount(), 1);
  EXPECT_EQ(g->score, 25);
  g->onItemSelect(second);
  EXPECT_EQ(g->placedCount(), 2);
  rt->advance(0.7);
  // The placed items sit on their slots, which are hidden; the next slot shows.
  EXPECT_FALSE(shown(g->slotContainer().get(), "pos1"));
  EXPECT_FALSE(shown(g->slotContainer().get(), "pos2"));
  EXPECT_DOUBLE_EQ(g->slotContainer()->childByName("pos3")->alpha(), 1);
  EXPECT_DOUBLE_EQ(g->stimulus()[second].clip->x(), g->slotContainer()->childByName("pos2")->x());
}

TEST_F(Game1Test, LongestSequenceCountsASequenceThatFailedLater) {
  Game1* g = play1(12);  // three items: one placed, then a wrong one
  ASSERT_TRUE(g);
  ASSERT_TRUE(waitAnswering(g));
  tapRight(g);
  // The placed item must land first: a tap during its flight is ignored and would bring no strike.
  rt->advance(0.35);
  tapWrong(g);
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(*stats[0].name, "Correct sequences");
  EXPECT_EQ(stats[0].honour, "game1_1");
  EXPECT_EQ(std::get<double>(stats[0].value), 0);
  EXPECT_EQ(*stats[1].name, "Longest sequence");
  // A single placed item counts as a length of 1, even though the sequence was never finished and
  // the count of correct ones stays 0.
  EXPECT_EQ(std::get<double>(stats[1].value), 1);
  EXPECT_EQ(g->score, 0);
}

TEST_F(Game1Test, PauseFreezesThePassingAndAPlayIsStored) {
  Game1* g = play1(0);
  ASSERT_TRUE(g);
  // The first item has arrived at 1.23 s and would leave at 3.73 s, so without the pause it would
  // be gone after the next 5 s.
  rt->advance(1.4);
  const double x = g->itemsArray()[0].clip->x();
  screen()->pauseGame();
  rt->advance(5);
  EXPECT_DOUBLE_EQ(g->itemsArray()[0].clip->x(), x);
  screen()->resumeGame();
  // Two items at 25 points each make the 50 that the wrong taps then take away.
  answerSequence(g);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(waitAnswering(g));
    tapWrong(g);
  }
  EXPECT_TRUE(g->ended());
  rt->advance(3);
  auto v = UserData::instance().getGame("game1");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->plays, 1);
  EXPECT_EQ(v->bestScore, 0) << "50 won, 50 lost";
  EXPECT_EQ(count("event", "game_completed"), 1u);
}

// Pictures of play for people to look at: build/<preset>/screenshots/zazariruro_*.png.
TEST_F(Game1Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    const std::string size = "_" + std::to_string(w) + "x" + std::to_string(h);
    auto shot = [&](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("zazariruro_" + name + size + ".png")).string()));
    };
    TearDown();
    // The size has to be set before SetUp, which builds the screen from it.
    width = w;
    height = h;
    SetUp();
    Game1* g = play("game1", 0, 3, false);
    auto* gs = screen();
    ASSERT_TRUE(gs);
    rt->advance(1.5);
    auto ins = gs->instructionsController();
    for (int page = 1; page <= 6; ++page) {
      shot("instructions" + std::to_string(page));
      // The sixth page has the play button, so the next button is tapped on the first five only.
      if (page < 6) {
        tap(ClipController::childClip(ins->clip.get(), "content_mc/next_btn"));
        rt->advance(0.2);
      }
    }
    tap(ClipController::childClip(ins->clip.get(), "content_mc/play_btn"));
    // Reads the game from the screen again after Play, since the earlier pointer was taken while
    // the instructions were still up.
    g = dynamic_cast<Game1*>(gs->game.get());
    ASSERT_TRUE(g);
    rt->advance(1.5);
    shot("start");
    ASSERT_TRUE(waitAnswering(g));
    rt->advance(0.9);
    shot("answer");
    answerSequence(g);
    ASSERT_TRUE(waitAnswering(g));
    answerSequence(g);
    ASSERT_TRUE(waitAnswering(g));
    rt->advance(0.9);
    shot("levelstep");
    tapRight(g);
    // Longer than the flight of the placed item, so the wrong tap that follows is not swallowed by
    // the lock.
    rt->advance(0.4);
    shot("right");
    tapWrong(g);
    rt->advance(0.1);
    shot("wrong");
    ASSERT_TRUE(waitAnswering(g));
    screen()->pauseGame();
    rt->advance(0.5);
    shot("pause");
    screen()->resumeGame();
    // One strike was spent on the picture of a wrong tap, so two more end the game.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(waitAnswering(g));
      tapWrong(g);
    }
    rt->advance(4);
    shot("end");
  }
}

}  // namespace
