// The game screen: the HUD operations games call, the timer, the turn counters,
// and the flow of one play from the start to the stored result.
#include <gtest/gtest.h>

#include "../games/GameFixture.hpp"

namespace bltest {
namespace {

class GameScreen : public GameFixture {};

TEST_F(GameScreen, ShownWithInstructionsTheHudRestsAndNothingRuns) {
  auto* gs = showGame("game8");
  ASSERT_TRUE(gs && game);
  EXPECT_FALSE(gs->hud()->visible());
  EXPECT_FALSE(gs->gameLayer()->visible());
  EXPECT_EQ(game->begins, 0);
  EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), "0");
  for (const char* p : {"time_txt", "strikes_mc", "timer_mc", "turns_mc"})
    EXPECT_FALSE(shown(gs->hud().get(), p)) << p;
  EXPECT_FALSE(gs->messageClip()->visible());
  // The message box sits in the middle of the play area.
  EXPECT_DOUBLE_EQ(gs->messageClip()->x(), gs->gameLayer()->x() + gs->gameLayer()->width() / 2);
  EXPECT_DOUBLE_EQ(gs->messageClip()->y(), gs->gameLayer()->y() + gs->gameLayer()->height() / 2);
  // Bounds in base units, centred on the game's origin; the scene in the middle of the layer at the app
  // scale.
  EXPECT_NEAR(game->bounds.width, gs->gameLayer()->width() / 2, 1e-9);
  // The layer is in pixels and the game's bounds are in base units, so at the scale of 2 used here
  // they are half as large.
  EXPECT_NEAR(game->bounds.height, gs->gameLayer()->height() / 2, 1e-9);
  // The origin lies in the middle of the bounds: a width of 320 runs from -160 to 160.
  EXPECT_NEAR(game->bounds.x, -game->bounds.width / 2, 1e-9);
  EXPECT_NEAR(game->bounds.y, -game->bounds.height / 2, 1e-9);
  EXPECT_DOUBLE_EQ(game->clip->scaleX(), 2);
  EXPECT_DOUBLE_EQ(game->clip->x(), gs->gameLayer()->width() / 2);
  EXPECT_EQ(game->clip->parent(), gs->gameLayer().get());
}

TEST_F(GameScreen, SkipInstructionsStartsPlayAtOnce) {
  auto* gs = showGame("game8", true);
  EXPECT_EQ(game->begins, 1);
  EXPECT_TRUE(gs->hud()->visible());
  EXPECT_TRUE(gs->gameLayer()->visible());
  EXPECT_FALSE(gs->instructionsController()->clip->visible());
  EXPECT_TRUE(gs->instructionsController()->inGameMode());
  EXPECT_EQ(count("event", "game_started"), 1u);
}

TEST_F(GameScreen, SetScoreRetargetsACountUpFromWhereItIs) {
  auto* gs = showGame("game8", true);
  gs->setScore(100, true);
  // The count is caught partway, at roughly half of 100, with a wide margin for frame timing.
  rt->advance(0.15);
  const double mid = gs->scoreRecord()->get("current");
  EXPECT_GT(mid, 30);
  EXPECT_LT(mid, 70);
  // A new score during the count changes the target at once, but the number goes on from where it
  // stands and does not jump or start over.
  gs->setScore(120, true);
  EXPECT_DOUBLE_EQ(gs->scoreRecord()->get("target"), 120);
  rt->advance(0.15);
  const double later = gs->scoreRecord()->get("current");
  EXPECT_GT(later, mid);
  EXPECT_LT(later, 120);
  // The text shows the running value with its fraction cut off, so 57.8 reads as 57.
  EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), std::to_string(static_cast<int>(later)));
  rt->advance(0.2);
  EXPECT_EQ(textAt(gs->hud().get(), "score_txt"), "120");
}

TEST_F(GameScreen, StrikeMarks) {
  auto* gs = showGame("game8", true);
  gs->showStrikes();
  EXPECT_TRUE(shown(gs->hud().get(), "strikes_mc"));
  const std::vector<std::pair<int, std::string>> cases{
      {0, "off off off"}, {1, "on off off"}, {2, "on on off"}, {3, "on on on"}, {5, "on on on"}};
  // The number of strikes sets all three marks anew; anything above three, such as 5, leaves them
  // all on.
  for (const auto& [n, expected] : cases) {
    gs->setStrikes(n);
    std::string got;
    for (int i = 1; i <= 3; ++i) {
      got += (i > 1 ? " " : "") +
             clipAt(gs->hud().get(), "strikes_mc/strike" + std::to_string(i) + "_mc")->currentLabel();
    }
    EXPECT_EQ(got, expected) << n;
  }
}

TEST_F(GameScreen, TimerRunsDownFreezesWhilePausedAndEndsTheQuestionOnce) {
  auto* gs = showGame("game8", true);
  std::vector<double> heard;
  gs->onTimerUpdate = [&](double s) { heard.push_back(s); };
  gs->setTimeLimit(10);
  EXPECT_TRUE(shown(gs->hud().get(), "timer_mc"));
  EXPECT_DOUBLE_EQ(gs->timerFill()->scaleX(), 1);
  gs->startTimer();
  rt->advance(4);
  EXPECT_NEAR(gs->getTimeRemaining(), 6, 0.05);
  // The bar's scale is the share of time left: 6 of 10 seconds gives 0.6.
  EXPECT_NEAR(gs->timerFill()->scaleX(), 0.6, 0.005);
  ASSERT_FALSE(heard.empty());
  EXPECT_NEAR(heard.back(), gs->getTimeRemaining(), 1e-9);
  gs->pauseGame();
  // The five paused seconds must not count, or the 6 seconds left would be almost gone.
  rt->advance(5);
  EXPECT_NEAR(gs->getTimeRemaining(), 6, 0.05);
  gs->resumeGame();
  // This leaves about 0.1 s, so the question is still open; the next 0.2 s takes the timer past
  // zero.
  rt->advance(5.9);
  EXPECT_EQ(game->endQuestions, 0);
  rt->advance(0.2);
  EXPECT_EQ(game->endQuestions, 1);
  EXPECT_DOUBLE_EQ(gs->getTimeRemaining(), 0);
  // A timer at zero has stopped for good, so more time brings no second call to the game.
  rt->advance(5);
  EXPECT_EQ(game->endQuestions, 1);
}

TEST_F(GameScreen, TimerOperationsWithoutALimitDoNothing) {
  auto* gs = showGame("game8", true);
  gs->startTimer();
  // With no limit set there is nothing to cap or restart, so both calls leave the time at 0 and
  // the bar hidden.
  gs->addBonusTime(3);
  rt->advance(1);
  EXPECT_FALSE(gs->timeLimit());
  EXPECT_DOUBLE_EQ(gs->getTimeRemaining(), 0);
  EXPECT_FALSE(shown(gs->hud().get(), "timer_mc"));
}

TEST_F(GameScreen, BonusTimeIsCappedAtTheLimitAndRestartsAStoppedTimer) {
  auto* gs = showGame("game8", true);
  gs->setTimeLimit(10);
  gs->startTimer();
  rt->advance(1);
  // About 9 seconds are left, and 9 + 3 would be 12, so the limit of 10 holds.
  gs->addBonusTime(3);
  EXPECT_DOUBLE_EQ(gs->getTimeRemaining(), 10);
  EXPECT_DOUBLE_EQ(gs->timerFill()->scaleX(), 1);
  rt->advance(2);
  gs->stopTimer();
  const double left = gs->getTimeRemaining();
  rt->advance(1);
  EXPECT_DOUBLE_EQ(gs->getTimeRemaining(), left);
  // Bonus time also starts the stopped timer again: about 8 + 1 = 9, and the second that follows
  // brings it back to 8.
  gs->addBonusTime(1);
  rt->advance(1);
  EXPECT_NEAR(gs->getTimeRemaining(), left, 0.05);  // +1, then a second ran
  gs->pauseTimer();
  rt->advance(1);
  EXPECT_NEAR(gs->getTimeRemaining(), left, 0.05);
  // Unlike the stop before, this pause is ended by resumeTimer, and the time goes on from the same
  // value.
  gs->resumeTimer();
  rt->advance(1);
  EXPECT_NEAR(gs->getTimeRemaining(), left - 1, 0.05);
}

TEST_F(GameScreen, TurnCountersSpanTheScreenFromTheRight) {
  auto* gs = showGame("game8", true);
  auto turns = gs->turnsClip();
  gs->setTurns(20);
  EXPECT_TRUE(turns->visible());
  // The holder has a child of its own at index 0, so 20 counters make 21 children and counter i
  // sits at index i + 1.
  ASSERT_EQ(turns->numChildren(), 21);
  for (int i = 0; i < 20; ++i) {
    auto c = turns->childAt(i + 1);
    // Each counter takes 27.8 plus a gap of 4, counted from the right edge. The first is at 608.2
    // and the twentieth at 608.2 - 19 * 31.8 = 4, so the row fills 640 with equal margins.
    EXPECT_NEAR(c->x(), 640 - 4 - 27.8 - i * 31.8, 1e-9) << i;
    EXPECT_NEAR(c->width(), 27.8, 1e-9) << i;
  }
  EXPECT_NEAR(turns->childAt(1)->x(), 608.2, 1e-9);
  const auto first = turns->childAt(0);
  const auto leftmost = turns->childAt(20);
  // A finished turn takes away the leftmost counter, the one added last.
  gs->turnCompleted();
  EXPECT_EQ(turns->numChildren(), 20);
  EXPECT_EQ(turns->indexOf(leftmost.get()), -1);
  // A new row replaces the old; the holder's own first child stays.
  gs->setTurns(3);
  EXPECT_EQ(turns->numChildren(), 4);
  EXPECT_EQ(turns->childAt(0), first);
  // Only three counters are there, so the last two calls find none left and must not remove the
  // holder's own child.
  for (int i = 0; i < 5; ++i) gs->turnCompleted();
  EXPECT_EQ(turns->numChildren(), 1);
  EXPECT_EQ(turns->childAt(0), first);
  gs->setTurns(0);
  EXPECT_FALSE(turns->visible());
}

TEST_F(GameScreen, CountdownShowsWholeSecondsUpwardsAndNeverBelowZero) {
  auto* gs = showGame("game8", true);
  gs->showCountdown();
  EXPECT_TRUE(shown(gs->hud().get(), "time_txt"));
  for (const auto& [v, text] :
       std::vector<std::pair<double, std::string>>{{3.2, "4"}, {3, "3"}, {-2, "0"}, {0.01, "1"}}) {
    // Fractions round up, so 0.01 still reads 1 and zero appears only when time is gone; negative
    // values read 0.
    gs->setCountdown(v);
    EXPECT_EQ(textAt(gs->hud().get(), "time_txt"), text) << v;
  }
  gs->setCountdown(10);
  gs->setCountdown(0, true);
  rt->advance(0.4);
  EXPECT_EQ(textAt(gs->hud().get(), "time_txt"), "0");
  gs->hideCountdown();
  rt->advance(0.6);
  // Hiding fades the text to alpha 0 but leaves it visible as far as the flag goes, so a check of
  // visibility alone would not notice.
  EXPECT_NEAR(gs->hud()->childByName("time_txt")->alpha(), 0, 1e-9);
  EXPECT_TRUE(shown(gs->hud().get(), "time_txt"));
}

TEST_F(GameScreen, MessageBox) {
  auto* gs = showGame("game8", true);
  gs->showMessage("Well done!");
  EXPECT_TRUE(gs->messageClip()->visible());
  EXPECT_EQ(textAt(gs->messageClip().get(), "message_txt"), "Well done!");
  gs->hideMessage();
  EXPECT_FALSE(gs->messageClip()->visible());
}

// Every message stands in the middle of its box, whatever came before; a long one wraps
// and the box grows to hold it.
TEST_F(GameScreen, MessagesSitInTheMiddleOfABoxThatHoldsThem) {
  auto* gs = showGame("game8", true);
  auto* msg = gs->messageClip().get();
  // Both middles are measured in the message clip's own coordinates, so where the box stands on
  // the screen plays no part.
  const auto middle = [&](const char* path) {
    const auto b = msg->childByPath(path)->getBounds(msg);
    return b.y + b.height / 2;
  };
  const auto box = [&] { return msg->childByPath("box_panel")->getBounds(msg); };
  const auto text = [&] {
    auto t = std::dynamic_pointer_cast<platform::display::TextField>(msg->childByPath("message_txt"));
    const auto b = t->getBounds(msg);
    // The height of the text itself is used in place of the field's, since the field can be taller
    // than the lines in it.
    return platform::display::Rect{b.x, b.y, b.width, t->textHeight()};
  };
  const double oneLine = box().height;
  // "Yes!" comes first and last, so anything left over from the longer messages between would show
  // as a shift.
  for (const char* m : {"Yes!", "Try again!", "Fantastic!", "Yes!"}) {
    SCOPED_TRACE(m);
    gs->showMessage(m);
    EXPECT_NEAR(middle("message_txt"), middle("box_panel"), 2);
    EXPECT_NEAR(box().height, oneLine, 1e-6);
  }
  gs->showMessage("Great job! Keep going, you are nearly there.");
  const auto t = text(), b = box();
  EXPECT_GT(b.height, oneLine);
  EXPECT_GE(t.y, b.y);
  EXPECT_LE(t.y + t.height, b.y + b.height);
  // After the long message the box must shrink back, not keep its larger height.
  gs->showMessage("Yes!");
  EXPECT_NEAR(box().height, oneLine, 1e-6);
}

TEST_F(GameScreen, PauseButtonAndGoingToTheBackgroundPauseTheGame) {
  auto* gs = showGame("game8", true);
  tap(clipAt(gs->hud().get(), "pause_btn"));
  EXPECT_TRUE(gs->pauseController()->clip->visible());
  gs->resumeGame();
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  // Called directly here to act as the app going to the background.
  app->activeScreenController->deactivate();
  EXPECT_TRUE(gs->pauseController()->clip->visible());
  // Each of the two ways into the pause menu records one view; resuming adds none.
  EXPECT_EQ(count("event", "pause_menu_viewed"), 2u);
}

TEST_F(GameScreen, OverlaysLieInOrderAboveTheGame) {
  auto* gs = showGame("game8");
  const auto& root = gs->clip;
  // Children with a higher index are drawn later and so lie on top: the HUD, then pause,
  // instructions and the result.
  const int pause = root->indexOf(gs->pauseController()->clip.get());
  const int ins = root->indexOf(gs->instructionsController()->clip.get());
  const int res = root->indexOf(gs->resultController()->clip.get());
  EXPECT_LT(root->indexOf(gs->hud().get()), pause);
  EXPECT_LT(pause, ins);
  EXPECT_LT(ins, res);
}

// ---- one play, from end to stored result ----

int plays(const std::string& id = "game8") {
  return UserData::instance().getGame(id)->plays;
}

TEST_F(GameScreen, GameCompleteHappensOnceTwoSecondsAfterTheEnd) {
  auto* gs = showGame("game8", true);
  game->addPoints(300, false);
  game->end();
  // The end is reported three times in all, twice by the game and once directly to the screen, yet
  // one delay runs and one play is stored.
  game->end();
  gs->gameEnded();
  rt->advance(1.9);
  EXPECT_EQ(plays(), 0);
  EXPECT_FALSE(gs->resultShown());
  rt->advance(0.2);
  EXPECT_EQ(plays(), 1);
  EXPECT_TRUE(gs->resultShown());
  EXPECT_TRUE(gs->resultController()->clip->visible());
  EXPECT_EQ(UserData::instance().getActiveUserProfile()->score, 300);
  rt->advance(5);
  EXPECT_EQ(plays(), 1);
  // Over the result there is no game to pause.
  gs->deactivate();
  EXPECT_FALSE(gs->pauseController()->clip->visible());
}

TEST_F(GameScreen, TheResultWaitsWhileThePlayIsPausedInTheDelay) {
  auto* gs = showGame("game8", true);
  game->end();
  rt->advance(1);
  gs->pauseGame();
  rt->advance(5);
  EXPECT_EQ(plays(), 0);
  gs->resumeGame();
  // Only unpaused time counts: 1 s before the pause and 1.1 s after it pass the two seconds, while
  // the 5 s between do not.
  rt->advance(1.1);
  EXPECT_EQ(plays(), 1);
}

TEST_F(GameScreen, QuitEndsThePlayStoresNothingAndGoesHome) {
  auto* gs = showGame("game8", true);
  gs->setTimeLimit(5);
  gs->startTimer();
  game->addPoints(500, false);
  gs->pauseGame();
  tap(clipAt(gs->pauseController()->clip.get(), "menu_mc/quit_btn"));
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  EXPECT_EQ(count("event", "pause_menu_quit_game"), 1u);
  // Quitting must also close the timed events that are still open, two of them here.
  EXPECT_EQ(recorded("timed_stop").size(), 2u);
  for (const auto& r : events->records()) {
    if (r.value("name", "") == "pause_menu_quit_game") {
      EXPECT_EQ(r["params"]["game"], "Radiridir");
    }
  }
  // Waits past the 5-second limit and the result delay, so a timer or delay that outlived the
  // screen would have stored something by now.
  rt->advance(6);
  EXPECT_EQ(plays(), 0);
  EXPECT_EQ(UserData::instance().getActiveUserProfile()->score, 0);
}

TEST_F(GameScreen, QuitDuringTheResultDelayStoresNothing) {
  auto* gs = showGame("game8", true);
  game->end();
  rt->advance(1);
  gs->pauseGame();
  tap(clipAt(gs->pauseController()->clip.get(), "menu_mc/quit_btn"));
  // 1 s before the pause and 3 s after quitting would be enough for the two-second delay if it
  // were still running.
  rt->advance(3);
  EXPECT_EQ(plays(), 0);
  EXPECT_EQ(recorded("timed_stop").size(), 2u);
}

TEST_F(GameScreen, RestartStartsTheSameGameAtOnceAndStoresNothing) {
  auto* gs = showGame("game8", true);
  game->addPoints(200, false);
  game->end();
  rt->advance(0.5);
  gs->pauseGame();
  tap(clipAt(gs->pauseController()->clip.get(), "menu_mc/restart_btn"));
  auto* fresh = screen();
  ASSERT_TRUE(fresh);
  // After the restart the old screen is only compared by address and no longer used; game now
  // refers to the second game made.
  EXPECT_NE(fresh, gs);
  EXPECT_EQ(gamesMade, 2);
  EXPECT_EQ(game->begins, 1);
  EXPECT_TRUE(fresh->gameData.skipInstructions);
  EXPECT_TRUE(fresh->hud()->visible());
  EXPECT_FALSE(fresh->instructionsController()->clip->visible());
  EXPECT_EQ(count("event", "pause_menu_restart_game"), 1u);
  // The first play had already ended, so its pending result would come due within these 3 s if the
  // restart had not dropped it.
  rt->advance(3);
  EXPECT_EQ(plays(), 0);
  EXPECT_FALSE(fresh->resultShown());
}

}  // namespace
}  // namespace bltest
