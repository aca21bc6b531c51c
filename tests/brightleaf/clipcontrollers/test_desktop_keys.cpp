// The keys of a desktop: typing goes to the name field without a click, Enter plays
// with the name, Escape does what the screen's visible back, close or "No" button does
// (and opens the pause menu in play), and nothing where a screen has no such button.
#include <gtest/gtest.h>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"
#include "test_profiles_fixture.hpp"

namespace bltest {
namespace {

using brightleaf::clipcontrollers::GameScreenController;
using brightleaf::clipcontrollers::NewProfileScreenController;
using platform::display::Key;

class DesktopKeys : public ScreensTest {
 protected:
  void key(Key k, double settle = 0.6) {
    rt->stage().keyDown(k);
    rt->advance(settle);
  }
  void toNameView() {
    start();
    rt->advance(1.0);
    tap(*screenChild("content_mc/start_btn"));
    rt->advance(1.0);
    tap(*screenChild("avatars_mc/avatar03_btn"));
    rt->advance(0.5);
  }
};

TEST_F(DesktopKeys, TypingGoesToTheNameFieldAndEnterPlays) {
  toNameView();
  auto* np = shown<NewProfileScreenController>();
  ASSERT_TRUE(np);
  rt->stage().textInput("Ada");
  EXPECT_EQ(np->nameField()->text(), "Ada");
  key(Key::Enter, 3.0);
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  ASSERT_TRUE(store().getActiveUserProfile());
  EXPECT_EQ(store().getActiveUserProfile()->displayName, "Ada");
}

TEST_F(DesktopKeys, EscapeIsTheVisibleBackOrNoButton) {
  toNameView();
  key(Key::Escape);  // the back arrow: from the name to the avatars
  auto* np = shown<NewProfileScreenController>();
  ASSERT_TRUE(np);
  EXPECT_TRUE(screenChild("avatars_mc")->visible());
  rt->stage().textInput("x");  // no name field on the avatar choice: nothing happens
  EXPECT_NE(np->nameField()->text(), "x");

  tap(*screenChild("avatars_mc/avatar03_btn"));
  rt->advance(0.5);
  rt->stage().textInput("Ada");
  key(Key::Enter, 3.0);
  ASSERT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  key(Key::Escape);  // home has no back button: nothing
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);

  tap(*screenChild("content_mc/menu_button_mc"));
  rt->advance(1.0);
  tap(*screenChild("menu_mc/reset_btn"));
  rt->advance(0.5);
  auto* menu =
      dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(app->activeScreenController.get());
  ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
  key(Key::Escape);  // the grown-ups' gate asks first: Escape is its Back
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_FALSE(menu->gate()->isOpen());
  EXPECT_TRUE(screenChild("menu_mc")->visible());
  EXPECT_FALSE(screenChild("reset_mc")->visible());
  key(Key::Escape);  // the gate closed, the menu's back button
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
}

TEST_F(DesktopKeys, EscapeOnTheDeleteConfirmationIsItsNo) {
  store().createUserProfile("Mia", "Avatar03", 2, 0);
  start();
  tap(*screenChild("content_mc/menu_button_mc"));
  rt->advance(1.0);
  tap(*screenChild("menu_mc/reset_btn"));
  rt->advance(0.5);
  auto* menu =
      dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(app->activeScreenController.get());
  ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
  const int answer = menu->gate()->first() * menu->gate()->second();
  for (char c : std::to_string(answer)) tap(*screenChild(std::string("gate_mc/panel_mc/key") + c + "_btn"));
  tap(*screenChild("gate_mc/panel_mc/ok_btn"));
  rt->advance(0.5);
  ASSERT_TRUE(screenChild("reset_mc")->visible());
  key(Key::Escape);  // "No, keep"
  EXPECT_FALSE(screenChild("reset_mc")->visible());
  EXPECT_EQ(store().getUserProfiles().size(), 1u);
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);
  key(Key::Escape);  // the menu's back button
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
}

TEST_F(DesktopKeys, EscapeInPlayPausesAndResumes) {
  store().createUserProfile("Mia", "Avatar03", 2, 0);
  start();
  rt->advance(1.0);
  auto v = *store().getGame("game8");
  v.skipInstructions = true;
  app->displayScreen(BrightleafApp::GAME_SCREEN, v);
  rt->advance(1.0);
  auto* gs = shown<GameScreenController>();
  ASSERT_TRUE(gs && gs->pauseController());
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  key(Key::Escape);
  EXPECT_TRUE(gs->pauseController()->clip->visible());
  key(Key::Escape);
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::GAME_SCREEN);
}

}  // namespace
}  // namespace bltest
