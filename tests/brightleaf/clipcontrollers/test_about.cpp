// The about screen: the version line and the way back.
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

// Opens the about screen and checks the version text against an override set before start, the two
// ways back to the main menu (the button, and a bare touch near the screen's corner that makes no
// sound), and that the credits do not take touches.
TEST_F(MenuTest, AboutReadsVersionAndTheVersion) {
  brightleaf::setAppVersionOverride("1.2.0");
  start();
  show(BrightleafApp::ABOUT_SCREEN);
  auto version = textAt("contents_mc/credits_mc/version_txt");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text(), "version 1.2.0");
}

TEST_F(MenuTest, AboutLeadsBackToTheMainMenu) {
  start();
  show(BrightleafApp::ABOUT_SCREEN);
  tap("contents_mc/back_btn");
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);

  show(BrightleafApp::ABOUT_SCREEN);
  recorder->clear();
  rt->stage().pointerDown(3, 4, 4, true);
  rt->stage().pointerUp(3, 4, 4, true);
  rt->frame();
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(soundNames().empty()) << "the area around the credits has no button sound";
}

TEST_F(MenuTest, AboutCreditsLetTouchesThrough) {
  start();
  show(BrightleafApp::ABOUT_SCREEN);
  auto credits = clipAt("contents_mc/credits_mc");
  ASSERT_TRUE(credits);
  const auto b = credits->getBounds(&rt->stage());
  auto hit = rt->stage().hitTarget({b.x + b.width / 2, b.y + b.height / 2});
  // The hit object can lie deep inside another clip, so its whole parent chain is compared with
  // the credits; an empty hit passes too.
  for (auto* o = hit.get(); o; o = o->parent()) EXPECT_NE(o, credits.get());
}

}  // namespace
}  // namespace menutest
