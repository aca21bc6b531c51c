// From an announcement to the real home screen: the list scrolls to the game
// announced, and plays its unlock only after an unlock announcement.
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::clipcontrollers::HomeScreenController;

int unlockSounds(const platform::audio::RecordingBackend& recorder) {
  int n = 0;
  for (const auto& r : recorder.started()) {
    if (r.name == "KT_UI_SFX_Global_Unlock" && r.startVolume == 0.7) ++n;
  }
  return n;
}

TEST_F(MenuTest, AfterTheUnlockAnnouncementHomeScrollsToTheGameAndPlaysItsUnlock) {
  allScreens = true;
  start();
  UserData::instance().getActiveUserProfile()->xp = 30;  // Zedozuv unlocks
  show(BrightleafApp::HOME_SCREEN);
  ASSERT_EQ(screen()->controllerName(), "GameUnlockedScreenController");
  rt->advance(1.6);
  tap("content_mc/home_btn");

  auto* home = dynamic_cast<HomeScreenController*>(screen());
  ASSERT_NE(home, nullptr);
  const auto target = home->list()->targetItem();
  ASSERT_NE(target, nullptr);
  auto lock = std::dynamic_pointer_cast<platform::display::Clip>(target->childByPath("content_mc/locked_mc"));
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(lock->visible());
  recorder->clear();
  rt->advance(3.5);
  EXPECT_EQ(unlockSounds(*recorder), 1);
  // The game sits about a third of the way down the screen.
  const double top = target->getBounds(&rt->stage()).y;
  EXPECT_NEAR(top, opts.height / 3.0, opts.height / 6.0);
}

TEST_F(MenuTest, AfterTheNewGameAnnouncementHomeScrollsToTheGameWithoutTheUnlock) {
  allScreens = true;
  start();
  brightleaf::data::GameView v = *UserData::instance().getGame("game11");
  auto s = std::make_shared<brightleaf::clipcontrollers::NewGameScreenController>(v);
  app->activeScreenController->destroy();
  app->activeScreenController = s;
  app->addChild(s->clip);
  s->display();
  rt->advance(1.6);
  tap("content_mc/ok_btn");
  auto* home = dynamic_cast<HomeScreenController*>(screen());
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->list()->targetItem(), nullptr);
  recorder->clear();
  rt->advance(3.5);
  EXPECT_EQ(unlockSounds(*recorder), 0);
}

}  // namespace
}  // namespace menutest
