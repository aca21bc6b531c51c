// The game base: points, its own tweens, the analytics frame of a play, buttons and the factory.
#include <gtest/gtest.h>

#include "GameFixture.hpp"

namespace bltest {
namespace {

using brightleaf::games::Game;

class GameBase : public GameFixture {};

// The fraction is cut from the amount, not from the result: 10 less 2.7 gives 8, whereas cutting
// 7.3 would give 7, and 3 less 0.5 stays 3. A deduction larger than the score stops at 0, as with
// 15 less 20.
TEST_F(GameBase, PointsNeverGoBelowZeroAndTakeTheIntegerPart) {
  struct Case {
    int start;
    double add;
    double deduct;
    int expected;
  } cases[] = {{15, 0, 20, 0}, {10, 0, 2.7, 8}, {0, 25, 0, 25}, {0, 2.9, 0, 2}, {3, 0, 0.5, 3}};
  auto* gs = showGame("game8", true);
  ASSERT_TRUE(gs && game);
  for (const auto& c : cases) {
    // Setting the score directly skips the HUD. Each case has exactly one non-zero amount, so one
    // call per case brings the text up to date.
    game->score = c.start;
    if (c.add != 0) game->addPoints(c.add, false);
    if (c.deduct != 0) game->deductPoints(c.deduct, false);
    EXPECT_EQ(game->score, c.expected) << c.start << " +" << c.add << " -" << c.deduct;
    // Not animated: the HUD shows it at once.
    EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), std::to_string(c.expected));
  }
}

TEST_F(GameBase, AnimatedPointsCountUpOnTheHud) {
  auto* gs = showGame("game8", true);
  // Without the second argument the points are animated, so the HUD text still reads 0 right after
  // the call and has reached 30 by 0.35 s.
  game->addPoints(30);
  EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), "0");
  rt->advance(0.35);
  EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), "30");
}

TEST_F(GameBase, DelayedCallWaitsWhilePausedAndRunsAfterResumeWithItsRemainingTime) {
  showGame("game8", true);
  int runs = 0;
  game->delayedCall(1.0, [&] { ++runs; });
  // Half of the 1 s delay is used up here and the 3 s of pause count for nothing. After resuming,
  // 0.4 s brings the total to 0.9 s, too early, and 0.2 s more brings it to 1.1 s.
  rt->advance(0.5);
  game->pause();
  rt->advance(3);
  EXPECT_EQ(runs, 0);
  game->resume();
  rt->advance(0.4);
  EXPECT_EQ(runs, 0);
  rt->advance(0.2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(count("event", "pause_menu_viewed"), 1u);
  EXPECT_EQ(count("event", "pause_menu_resume_game"), 1u);
}

TEST_F(GameBase, TimedEventsAreNamedFromTheTitleAndTheStartingDifficulty) {
  start();
  // Two raises before the game opens give it a starting difficulty of 2, which is the number that
  // goes into the event name.
  UserData::instance().increaseDifficulty("game4");
  UserData::instance().increaseDifficulty("game4");
  showGame("game4", true);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->difficulty, 2);
  EXPECT_EQ(game->readableGameID(), "ZozAruzaRore");
  const std::vector<std::string> expected{"duration_ZozAruzaRore_difficulty2", "duration_ZozAruzaRore"};
  EXPECT_EQ(recorded("timed_start"), expected);
  // The game raises its own difficulty during play; the events still end under the first name.
  game->difficulty = 5;
  game->end();
  EXPECT_EQ(recorded("timed_stop"), expected);
  // A second end changes nothing.
  game->end();
  EXPECT_EQ(recorded("timed_stop").size(), 2u);
}

TEST_F(GameBase, ReadableIdKeepsApostrophes) {
  showGame("game10", true);
  EXPECT_EQ(game->readableGameID(), "Ruzo'zIzaDoroza");
}

TEST_F(GameBase, DestroyingTheGameDropsItsPendingCalls) {
  auto* gs = showGame("game8", true);
  bool ran = false;
  game->delayedCall(0.1, [&] { ran = true; });
  gs->destroy();
  // The app still holds the screen controller after destroy(), so its reference is dropped too.
  // The 0.5 s that follow go well past the 0.1 s delay, so a call that had survived would show.
  app->activeScreenController.reset();
  rt->advance(0.5);
  EXPECT_FALSE(ran);
}

TEST_F(GameBase, ButtonsAreStoredOnTheirClipAndDestroyedByClip) {
  showGame("game8", true);
  auto a = std::make_shared<platform::display::Clip>();
  auto b = std::make_shared<platform::display::Clip>();
  int taps = 0;
  auto ba = game->createButton(a, [&] { ++taps; });
  auto bb = game->createButton(b, [&] { ++taps; });
  EXPECT_EQ(ClipController::buttonOf(a.get()), ba);
  EXPECT_EQ(game->buttons().size(), 2u);
  game->setAllButtonsEnabled(false);
  EXPECT_FALSE(ba->enabled());
  EXPECT_FALSE(bb->enabled());
  // Removal goes by clip, not by button: the lookup on this clip turns null while the button on
  // the other clip stays in the list.
  game->destroyButton(a);
  EXPECT_EQ(ClipController::buttonOf(a.get()), nullptr);
  EXPECT_EQ(game->buttons().size(), 1u);
  game->destroyButton(a);  // none left for it: nothing happens
  EXPECT_EQ(game->buttons().size(), 1u);
  EXPECT_EQ(game->getStats().size(), 0u);
}

TEST_F(GameBase, DragObjectsAreStoredOnTheirObject) {
  showGame("game8", true);
  auto c = std::make_shared<platform::display::Clip>();
  auto d = Game::createDragAndDrop(c, [] {});
  EXPECT_EQ(Game::dragAndDropOf(c.get()), d);
  // A new drag object has no limits on its movement: the optional stays empty until something sets
  // it.
  EXPECT_FALSE(d->bounds.has_value());
}

TEST_F(GameBase, TheFrameHookPausesWithTheGameAndStopsWithIt) {
  showGame("game8", true);
  ASSERT_TRUE(game);
  game->startTicking();
  rt->advance(0.5);
  // The tick count depends on how many frames have run, so the checks compare it with an earlier
  // reading instead of a fixed number.
  const int running = game->ticks;
  EXPECT_GT(running, 0);
  game->pause();
  rt->advance(0.5);
  EXPECT_EQ(game->ticks, running);
  game->resume();
  rt->advance(0.5);
  const int resumed = game->ticks;
  EXPECT_GT(resumed, running);
  game->stopTicking();
  rt->advance(0.5);
  EXPECT_EQ(game->ticks, resumed);
}

TEST_F(GameBase, FactoryMakesNoGameForANumberWithoutOne) {
  brightleaf::data::clearGameOverrides();
  // Numbers that do have a built-in game are skipped, so giving one of them a game later does not
  // break this loop. Zero and a negative number must also give null.
  for (int n : {0, 1, 5, 8, 12, -3}) {
    if (brightleaf::data::builtInGames().count(n)) continue;
    EXPECT_EQ(Game::create(n, nullptr, {}, 0), nullptr) << n;
  }
}

TEST_F(GameBase, GameScreenWithoutAGameGoesHomeWithADebugLine) {
  brightleaf::data::clearGameOverrides();
  start();
  // A game view whose number no game class has.
  auto v = view("game3");
  // The view keeps the id of game3 and only its number changes, because the number is what the
  // factory looks up.
  v.number = 12;
  ASSERT_FALSE(brightleaf::data::builtInGames().count(v.number));
  std::vector<std::string> built;
  app->registerController("HomeScreenController", [&](const brightleaf::clipcontrollers::ScreenData&) {
    built.push_back("home");
    return std::make_shared<brightleaf::clipcontrollers::ScreenController>(
        std::make_shared<platform::display::Clip>());
  });
  // Drops whatever was noted up to now, so that the list holds just what displayScreen builds.
  built.clear();
  app->displayScreen(BrightleafApp::GAME_SCREEN, v);
  EXPECT_EQ(built, std::vector<std::string>{"home"});
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  bool logged = false;
  for (const auto& l : platform::log::recent())
    logged = logged || l.text.find("no game for number 12") != std::string::npos;
  EXPECT_TRUE(logged);
  rt->advance(0.1);
}

}  // namespace
}  // namespace bltest
