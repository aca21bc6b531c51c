// The unlock and new-game announcements: the spin-in, the staged buttons, and
// the home options they hand to the home route.
#include "brightleaf/clipcontrollers/GameUnlockedScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::data::GameView;

// Checks the two announcement screens by moving the clock and reading labels, scales, sounds and
// button visibility at chosen moments. An unlock announcement takes a list of games and steps
// through it with the next button; a new-game announcement takes one game and has only an OK
// button here. Both end by handing home the game last announced, and the showUnlock flag tells the
// two apart. The sound recorder keeps adding up until it is cleared, so counts carry over between
// steps of a test.
GameView game(const std::string& id, const std::string& title) {
  GameView v;
  v.id = id;
  v.title = title;
  return v;
}

class AnnounceTest : public MenuTest {
 protected:
  bool homeShown() const { return shownOnStage("content_mc/home_btn"); }
  bool nextShown() const { return shownOnStage("content_mc/next_btn"); }
  std::string iconLabel() const {
    auto icon = clipAt("content_mc/spinning_icon_mc/icon_mc");
    return icon ? icon->currentLabel() : "(missing)";
  }
  std::string title() const {
    auto t = textAt("content_mc/game_title_txt");
    return t ? t->text() : "(missing)";
  }
  // Only starts at full volume under one of the MEDAL_HARP names count, so other sounds, or a harp
  // played more quietly, leave the number alone.
  int awardSounds() const {
    int n = 0;
    for (const auto& r : recorder->started()) {
      for (const auto& harp : brightleaf::data::AudioData::MEDAL_HARP) {
        if (r.name == harp && r.startVolume == 1.0) ++n;
      }
    }
    return n;
  }
  // The result points into the last entry of shown, so read it before another screen is displayed.
  // It is null when that entry is not home or carries some other kind of data.
  const HomeOptions* homeOptions() const {
    if (shown.empty() || shown.back().first != "HomeScreenController") return nullptr;
    return std::get_if<HomeOptions>(&shown.back().second);
  }
};

TEST_F(AnnounceTest, TwoUnlockedGamesAreAnnouncedInTurn) {
  start();
  show(BrightleafApp::GAME_UNLOCKED_SCREEN,
       ScreenData{std::vector<GameView>{game("game7", "Zedozuv"), game("game4", "Zoz Aruza Rore")}});

  // Spinning in: small, turned, no buttons; a harp and the confetti from its frame 2.
  auto icon = clipAt("content_mc/spinning_icon_mc");
  ASSERT_TRUE(icon);
  EXPECT_EQ(iconLabel(), "game7");
  EXPECT_EQ(title(), "Zedozuv");
  EXPECT_LT(icon->scaleX(), 0.5);
  EXPECT_LT(icon->rotation(), -10);
  EXPECT_FALSE(homeShown());
  EXPECT_FALSE(nextShown());
  EXPECT_EQ(awardSounds(), 1);
  auto confetti = clipAt("confetti_mc");
  ASSERT_TRUE(confetti);
  EXPECT_GE(confetti->currentFrame(), 2);
  EXPECT_TRUE(confetti->isPlaying());
  auto burst = clipAt("content_mc/starburst_mc");
  ASSERT_TRUE(burst);
  EXPECT_EQ(burst->alpha(), 0);
  EXPECT_FALSE(burst->isPlaying());

  // The spin lasts half a second, then the burst grows for a second.
  rt->advance(0.6);
  EXPECT_NEAR(icon->scaleX(), 1, 1e-9);
  EXPECT_NEAR(icon->rotation(), 0, 1e-9);
  EXPECT_NEAR(clipAt("content_mc/spnning_icon_shadow_mc")->scaleX(), 1, 1e-9);
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_FALSE(homeShown());
  rt->advance(0.8);  // 1.4 s after the spin started
  EXPECT_FALSE(homeShown());
  EXPECT_FALSE(nextShown());
  // The half-second spin and the one-second burst end at 1.5 s, so 1.4 s must still hide the
  // buttons and 1.6 s must show them.
  rt->advance(0.2);  // 1.6 s
  EXPECT_TRUE(homeShown());
  EXPECT_TRUE(nextShown());
  EXPECT_NEAR(burst->alpha(), 1, 1e-9);

  tap("content_mc/next_btn");
  EXPECT_EQ(iconLabel(), "game4");
  EXPECT_EQ(title(), "Zoz Aruza Rore");
  EXPECT_FALSE(homeShown());
  EXPECT_FALSE(nextShown());
  EXPECT_EQ(burst->alpha(), 0);
  // The recorder was not cleared since the first game, so the second harp brings the total to two.
  EXPECT_EQ(awardSounds(), 2);
  rt->advance(1.6);
  EXPECT_TRUE(homeShown());
  // This is the last game in the list, so home appears without next.
  EXPECT_FALSE(nextShown());

  tap("content_mc/home_btn");
  const HomeOptions* options = homeOptions();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->targetGameID, "game4");
  EXPECT_TRUE(options->showUnlock);
}

TEST_F(AnnounceTest, ASingleUnlockedGameNeverOffersNext) {
  start();
  show(BrightleafApp::GAME_UNLOCKED_SCREEN,
       ScreenData{std::vector<GameView>{game("game3", "Davevi Riz Arodiv")}});
  // Looking at each frame catches a next button that flashes up briefly, which a single check at
  // the end would miss.
  for (int i = 0; i < 90; ++i) {
    rt->frame();
    ASSERT_FALSE(nextShown()) << "frame " << i;
  }
  EXPECT_TRUE(homeShown());
  tap("content_mc/home_btn");
  const HomeOptions* options = homeOptions();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->targetGameID, "game3");
  EXPECT_TRUE(options->showUnlock);
}

TEST_F(AnnounceTest, AGameWithoutAnIconFrameShowsTheFirstFrame) {
  start();
  show(BrightleafApp::GAME_UNLOCKED_SCREEN, ScreenData{std::vector<GameView>{game("game99", "Mystery")}});
  auto face = clipAt("content_mc/spinning_icon_mc/icon_mc");
  ASSERT_TRUE(face);
  // No frame is labelled game99, so the icon rests on frame 1 instead of failing.
  EXPECT_EQ(face->currentFrame(), 1);
}

TEST_F(AnnounceTest, AnAnnouncementWithoutGamesGoesStraightHome) {
  start();
  show(BrightleafApp::GAME_UNLOCKED_SCREEN, ScreenData{});
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().first, "HomeScreenController");
}

TEST_F(AnnounceTest, NewGameStaysSilentForASecondThenSpinsIn) {
  start();
  // The new-game announcement is built by the home route; here it is routed by its controller directly.
  auto s =
      std::make_shared<brightleaf::clipcontrollers::NewGameScreenController>(game("game10", "Zazarir Uro"));
  // This repeats by hand the steps of showing a screen: the old controller is destroyed while the
  // app still holds it, then replaced, and the new clip is on the stage before display runs.
  app->activeScreenController->destroy();
  app->activeScreenController = s;
  app->addChild(s->clip);
  s->display();
  recorder->clear();

  // 29 frames stay just short of one second, and the 0.1 s after the loop carries the clock past
  // it.
  for (int i = 0; i < 29; ++i) {
    rt->frame();
    ASSERT_FALSE(s->clip->visible()) << "frame " << i;
    ASSERT_TRUE(recorder->started().empty()) << "frame " << i;
  }
  rt->advance(0.1);  // past 1 s
  EXPECT_TRUE(s->clip->visible());
  EXPECT_FALSE(shownOnStage("content_mc/ok_btn"));
  EXPECT_EQ(iconLabel(), "game10");
  EXPECT_EQ(title(), "Zazarir Uro");
  EXPECT_EQ(awardSounds(), 1);
  rt->advance(0.5);
  EXPECT_TRUE(shownOnStage("content_mc/ok_btn"));

  tap("content_mc/ok_btn");
  const HomeOptions* options = homeOptions();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->targetGameID, "game10");
  EXPECT_FALSE(options->showUnlock);
}

TEST_F(AnnounceTest, TheHomeRouteAnnouncesFreshUnlocksInOrder) {
  start();
  UserData::instance().getActiveUserProfile()->xp = 150;  // past Zedozuv (30) and Zoz Aruza Rore (120)
  show(BrightleafApp::HOME_SCREEN);
  auto* s = dynamic_cast<brightleaf::clipcontrollers::GameUnlockedScreenController*>(screen());
  ASSERT_TRUE(s);
  // The game with the lower threshold comes first: 30 points before 120, though both unlock at the
  // same moment.
  EXPECT_EQ(iconLabel(), "game7");
  rt->advance(1.6);
  EXPECT_TRUE(nextShown());
  tap("content_mc/next_btn");
  EXPECT_EQ(iconLabel(), "game4");
  rt->advance(1.6);
  tap("content_mc/home_btn");
  const HomeOptions* options = homeOptions();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->targetGameID, "game4");
  EXPECT_TRUE(options->showUnlock);
  // The unlocks were announced once: home now shows the list itself.
  show(BrightleafApp::HOME_SCREEN);
  EXPECT_EQ(shown.back().first, "HomeScreenController");
}

}  // namespace
}  // namespace menutest
