// The keys of a desktop: typing goes to the name field without a click, Enter plays
// with the name, Escape does what the screen's visible back, close or "No" button does
// (and opens the pause menu in play), and nothing where a screen has no such button.
#include <gtest/gtest.h>

#include <functional>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"
#include "test_profiles_fixture.hpp"

namespace bltest {
namespace {

using brightleaf::clipcontrollers::GameScreenController;
using brightleaf::clipcontrollers::NewProfileScreenController;
using brightleaf::clipcontrollers::corner::CornerScreenController;
using platform::display::Key;

// Drives the app through the stage's keyboard input and the shown screen's buttons; the runtime
// has to be advanced by hand between steps, or the next lookup would search a screen that has not
// changed yet.
class DesktopKeys : public ScreensTest {
 protected:
  // Sends the key down, then runs the app for the settle time so that a screen or panel change is
  // over before the caller checks it. Pass 0 to send keys back to back.
  void key(Key k, double settle = 0.6) {
    rt->stage().keyDown(k);
    rt->advance(settle);
  }
  // Needs a store with no profile: start() then opens the start screen, whose button leads to the
  // avatar choice, and picking an avatar swaps to the name. With a profile stored, start() opens
  // home and there is no start_btn path to follow.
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
  // No tap on the field comes first, so the text can only arrive if the name view takes typing by
  // itself.
  rt->stage().textInput("Ada");
  EXPECT_EQ(np->nameField()->text(), "Ada");
  // The longer settle covers the change from the name to the home screen, which the next check
  // relies on.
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
  // Both views belong to the same controller, so the screen's type can't tell them apart; the
  // visibility of avatars_mc does.
  EXPECT_TRUE(screenChild("avatars_mc")->visible());
  rt->stage().textInput("x");  // no name field on the avatar choice: nothing happens
  EXPECT_NE(np->nameField()->text(), "x");

  // Goes forward to the name again, because the rest of the test needs a profile and the home
  // screen.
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
  // The cast gives null if another screen is active, so the assertion below stops the test before
  // menu is dereferenced.
  auto* menu =
      dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(app->activeScreenController.get());
  ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
  key(Key::Escape);  // the grown-ups' gate asks first: Escape is its Back
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_FALSE(menu->gate()->isOpen());
  // Closing the gate must bring back the menu panel and leave the delete confirmation hidden;
  // otherwise Escape would have counted as passing the gate.
  EXPECT_TRUE(screenChild("menu_mc")->visible());
  EXPECT_FALSE(screenChild("reset_mc")->visible());
  key(Key::Escape);  // the gate closed, the menu's back button
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
}

// Goes through the gate with the right answer to reach the confirmation. Escape there must keep
// the one stored profile and stay on the menu screen, and only the next Escape leaves for home.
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
  // The gate asks for the product of its two numbers, read from the open gate. With 6 and 7 the
  // answer is 42, typed as key4_btn, then key2_btn, then ok_btn.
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
  // A copy of the stored game, so that skipping the instructions changes this visit only. Without
  // the skip, Escape would meet the instructions panel, where it goes home instead of pausing.
  auto v = *store().getGame("game8");
  v.skipInstructions = true;
  app->displayScreen(BrightleafApp::GAME_SCREEN, v);
  rt->advance(1.0);
  auto* gs = shown<GameScreenController>();
  // The pause controller exists before any pause with its clip hidden, so the checks below compare
  // visibility, not whether it is there.
  ASSERT_TRUE(gs && gs->pauseController());
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  key(Key::Escape);
  EXPECT_TRUE(gs->pauseController()->clip->visible());
  key(Key::Escape);
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  // The second Escape must only close the pause panel; leaving the game would hide it too.
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::GAME_SCREEN);
}

// The grown-ups' gate answers to the keyboard as to its pad: digits, Backspace, Enter.
// In the keys typed, "=" stands for the right answer, "\b" for Backspace and "\n" for Enter.
TEST_F(DesktopKeys, TheGateTakesDigitsBackspaceAndEnter) {
  struct Case {
    const char* keys;
    const char* entered;  // what the gate shows before the last key
    bool opensCorner;
  };
  // In the second row four Backspaces remove the 9 and an answer of up to three digits; with a
  // two-digit answer the last one falls on an empty entry and must do no harm. The last row relies
  // on the product not being 1.
  const Case cases[] = {
      {"=\n", "=", true},
      {"9=\b\b\b\b=\n", "=", true},  // erased back to nothing, then the answer
      {"abc=\n", "=", true},         // letters are not the gate's
      {"1\n", "1", false},           // a wrong answer closes the gate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The fixture is rebuilt by hand so that a row starts from a fresh app and not from the screen
    // the previous row ended on. The last SetUp() is paired with the TearDown() the test framework
    // runs itself.
    TearDown();
    SetUp();
    store().createUserProfile("Mia", "Avatar03", 2, 0);
    start();
    rt->advance(1.0);
    tap(*screenChild("content_mc/menu_button_mc"));
    rt->advance(1.0);
    tap(*screenChild("menu_mc/corner_btn"));
    rt->advance(0.5);
    auto* menu = dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(
        app->activeScreenController.get());
    ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
    // Read once the gate is open, since the row's "=" has to stand for the numbers this gate
    // shows.
    const std::string answer = std::to_string(menu->gate()->first() * menu->gate()->second());
    std::string expected;
    // Spells out the expected entry: for 6 and 7, "=" becomes "42", while other characters stay as
    // they are.
    for (const char* e = c.entered; *e; ++e) expected += *e == '=' ? answer : std::string(1, *e);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\n') {
        // Checked before Enter goes out, because Enter can replace the screen that menu points
        // into. For the same reason "\n" must be the last key of a row.
        EXPECT_EQ(menu->gate()->entered(), expected);
        key(Key::Enter);
      } else if (*k == '\b') {
        key(Key::Backspace, 0);
      } else {
        // Digits and letters travel as text input, the whole answer in one call; only Enter and
        // Backspace are sent as keys.
        rt->stage().textInput(*k == '=' ? answer : std::string(1, *k));
      }
    }
    EXPECT_EQ(app->shownScreenType(),
              c.opensCorner ? BrightleafApp::CORNER_SCREEN : BrightleafApp::MAIN_MENU_SCREEN);
  }
}

// Where the app is, as a parent would name it: the screen, and the panel over it.
class EscapeWalk : public DesktopKeys {
 protected:
  // Builds the name from the controller's own name plus a suffix for the panel on top. The table
  // below compares these strings exactly, so a changed suffix must be changed there too.
  std::string where() {
    auto* shownScreen = app ? app->activeScreenController.get() : nullptr;
    if (!shownScreen) return "nothing";
    std::string name = shownScreen->controllerName();
    // A child that does not exist counts as not seen, just like a hidden one.
    auto seen = [this](const std::string& path) {
      auto c = screenChild(path);
      return c && c->visible();
    };
    if (shown<NewProfileScreenController>()) return name + (seen("avatars_mc") ? ": avatars" : ": name");
    if (auto* menu = dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(shownScreen)) {
      // The gate is asked first because it lies over the menu's panels; an open gate decides the
      // answer whatever is below it.
      if (menu->gate() && menu->gate()->isOpen()) return name + ": gate";
      return name + (seen("reset_mc") ? ": delete confirmation" : ": menu");
    }
    if (auto* gs = shown<GameScreenController>()) {
      // Generic, as the pause and instructions controllers differ in type; a missing controller or
      // clip counts as not being over the game.
      auto over = [](auto* c) { return c && c->clip && c->clip->visible(); };
      // The order sets which panel wins: result, then pause, then instructions, and play only when
      // none of them shows.
      if (gs->resultShown()) {
        auto* r = gs->resultController();
        // The result has two stages under one controller, and a visible exit_btn marks the second.
        auto exit = r && r->clip ? r->clip->childByPath("exit_btn") : nullptr;
        return name + (exit && exit->visible() ? ": result, brain points" : ": result");
      }
      if (over(gs->pauseController())) return name + ": pause";
      if (over(gs->instructionsController())) return name + ": instructions";
      return name + ": play";
    }
    if (auto* corner = shown<CornerScreenController>()) {
      // Indexed by the numeric value of the corner's page, so the order must match that enum, and
      // a new page needs its string here or the lookup runs past the end.
      static const char* const pages[] = {"children", "child", "settings", "child's settings",
                                          "delete confirmation"};
      return name + ": " + pages[static_cast<int>(corner->page())];
    }
    return name;
  }

  void toMenu() {
    store().createUserProfile("Mia", "Avatar03", 2, 0);
    start();
    rt->advance(1.0);
    tap(*screenChild("content_mc/menu_button_mc"));
    rt->advance(1.0);
  }
  // Needs an open gate. A failed assertion returns from this helper only, so the caller goes on
  // and its own check of where it is reports the failure.
  void answerGate() {
    auto* menu = dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(
        app->activeScreenController.get());
    ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
    const int answer = menu->gate()->first() * menu->gate()->second();
    for (char c : std::to_string(answer)) tap(*screenChild(std::string("gate_mc/panel_mc/key") + c + "_btn"));
    tap(*screenChild("gate_mc/panel_mc/ok_btn"));
    rt->advance(0.5);
  }
  void toCorner() {
    toMenu();
    tap(*screenChild("menu_mc/corner_btn"));
    rt->advance(0.5);
    answerGate();
  }
  CornerScreenController* corner() { return shown<CornerScreenController>(); }
  // The first stored profile, which is Mia only if no other was created before her; the list must
  // not be empty.
  std::string mia() { return store().getUserProfiles().front().id; }
  // Stops at the instructions panel, since the game is shown without skipInstructions.
  void toGame() {
    store().createUserProfile("Mia", "Avatar03", 2, 0);
    start();
    rt->advance(1.0);
    app->displayScreen(BrightleafApp::GAME_SCREEN, *store().getGame("game8"));
    rt->advance(1.0);
  }
  // Leaves the instructions through their play button, ends the game directly instead of playing
  // it, and waits for the result to appear.
  void toResult() {
    toGame();
    auto* gs = shown<GameScreenController>();
    tap(*gs->instructionsController()->clip->childByPath("content_mc/play_btn"));
    rt->advance(1.0);
    if (gs->game) gs->game->end();
    rt->advance(3.5);
  }
};

// Escape on every screen and panel the layout check looks at lands where a desktop's habit says:
// the screen's own back (or close, "No", "Keep") button, the pause menu in play and out of it again,
// and nothing where a screen has none. The hardware back key is consumed everywhere and does nothing.
TEST_F(EscapeWalk, EveryScreenAndPanel) {
  // One row of the walk: reach brings a fresh app to the place where() calls at, and lands is what
  // where() must say after Escape.
  struct Case {
    const char* at;
    std::function<void()> reach;
    const char* lands;
  };
  const Case cases[] = {
      {"StartScreenController", [this] { start(), rt->advance(1.0); }, "StartScreenController"},
      {"NewProfileScreenController: avatars",
       [this] {
         start();
         rt->advance(1.0);
         tap(*screenChild("content_mc/start_btn"));
         rt->advance(1.0);
       },
       "StartScreenController"},
      {"NewProfileScreenController: name", [this] { toNameView(); }, "NewProfileScreenController: avatars"},
      {"HomeScreenController",
       [this] {
         store().createUserProfile("Mia", "Avatar03", 2, 0);
         start();
         rt->advance(1.0);
       },
       "HomeScreenController"},
      {"MainMenuScreenController: menu", [this] { toMenu(); }, "HomeScreenController"},
      {"MainMenuScreenController: gate",
       [this] {
         toMenu();
         tap(*screenChild("menu_mc/reset_btn"));
         rt->advance(0.5);
       },
       "MainMenuScreenController: menu"},
      {"MainMenuScreenController: delete confirmation",
       [this] {
         toMenu();
         tap(*screenChild("menu_mc/reset_btn"));
         rt->advance(0.5);
         answerGate();
       },
       "MainMenuScreenController: menu"},
      {"AboutScreenController",
       [this] {
         toMenu();
         tap(*screenChild("menu_mc/about_btn"));
         rt->advance(1.0);
       },
       "MainMenuScreenController: menu"},
      {"ProfilesScreenController",
       [this] {
         store().createUserProfile("Mia", "Avatar03", 2, 0);
         start();
         app->displayScreen(BrightleafApp::PROFILES_SCREEN);
         rt->advance(2.0);
       },
       "ProfilesScreenController"},
      {"GameUnlockedScreenController",
       [this] {
         store().createUserProfile("Mia", "Avatar03", 2, 0);
         start();
         app->displayScreen(BrightleafApp::GAME_UNLOCKED_SCREEN,
                            std::vector<brightleaf::data::GameView>{*store().getGame("game7")});
         rt->advance(5.0);
       },
       "HomeScreenController"},
      {"NewGameScreenController",
       [this] {
         store().createUserProfile("Mia", "Avatar03", 2, 0);
         start();
         // This screen is put up by hand: the old controller is destroyed while the app still
         // holds it, then the new one takes its place, its clip is added and it is displayed.
         auto s = std::make_shared<brightleaf::clipcontrollers::NewGameScreenController>(
             *store().getGame("game4"));
         app->activeScreenController->destroy();
         app->activeScreenController = s;
         app->addChild(s->clip);
         s->display();
         rt->advance(3.0);
       },
       "HomeScreenController"},
      {"GameScreenController: instructions", [this] { toGame(); }, "HomeScreenController"},
      {"GameScreenController: play",
       [this] {
         toGame();
         tap(*shown<GameScreenController>()->instructionsController()->clip->childByPath(
             "content_mc/play_btn"));
         rt->advance(1.0);
       },
       "GameScreenController: pause"},
      {"GameScreenController: pause",
       [this] {
         toGame();
         tap(*shown<GameScreenController>()->instructionsController()->clip->childByPath(
             "content_mc/play_btn"));
         rt->advance(1.0);
         // Paused by a direct call, so that reaching this row does not depend on the Escape key it
         // tests.
         shown<GameScreenController>()->pauseGame();
         rt->advance(0.6);
       },
       "GameScreenController: play"},
      {"GameScreenController: result", [this] { toResult(); }, "GameScreenController: result, brain points"},
      {"GameScreenController: result, brain points",
       [this] {
         toResult();
         tap(*shown<GameScreenController>()->resultController()->clip->childByPath("continue_btn"));
         rt->advance(6.0);
       },
       "HomeScreenController"},
      {"CornerScreenController: children", [this] { toCorner(); }, "MainMenuScreenController: menu"},
      {"CornerScreenController: child",
       [this] {
         toCorner();
         corner()->showChild(mia());
       },
       "CornerScreenController: children"},
      {"CornerScreenController: settings",
       [this] {
         toCorner();
         corner()->showSettings();
       },
       "CornerScreenController: children"},
      {"CornerScreenController: child's settings",
       [this] {
         toCorner();
         corner()->showChildSettings(mia());
       },
       "CornerScreenController: settings"},
      {"CornerScreenController: delete confirmation",
       [this] {
         toCorner();
         corner()->confirmDelete(mia());
       },
       "CornerScreenController: child's settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TearDown();
    SetUp();
    c.reach();
    rt->advance(0.3);
    // Proves the starting place first; otherwise Escape could land correctly from the wrong
    // screen. A mismatch ends the whole walk, not just this row.
    ASSERT_EQ(where(), c.at);
    // The back key goes first and must leave the place unchanged, so the Escape after it still
    // starts from at.
    EXPECT_TRUE(rt->stage().backKey()) << "the back key is consumed";
    rt->advance(0.3);
    EXPECT_EQ(where(), c.at) << "the back key does nothing";
    key(Key::Escape, 6.0);  // long enough for the result's brain points to be counted
    EXPECT_EQ(where(), c.lands);
  }
}

// The wheel turns the corner's pages of children: a notch a page, a touchpad's small steps once they add up.
TEST_F(EscapeWalk, TheWheelTurnsTheCornersPages) {
  // Five children here and Mia from toCorner() make six, enough to fill a second page.
  for (const char* name : {"Ann", "Ben", "Cy", "Di", "Ed"}) store().createUserProfile(name, "Avatar05", 0, 0);
  toCorner();
  ASSERT_TRUE(corner());
  // Finds the page label by its " of " among the direct children of page_mc, and gives an empty
  // string when there is no such text.
  auto pageShown = [this]() -> std::string {
    auto* body = dynamic_cast<platform::display::Container*>(corner()->clip->childByPath("page_mc").get());
    for (const auto& kid : body ? body->children() : std::vector<platform::display::DisplayObjectPtr>{}) {
      if (auto* t = dynamic_cast<TextField*>(kid.get()); t && t->text().find(" of ") != std::string::npos)
        return t->text();
    }
    return "";
  };
  // A notch is 0.3 inch of wheel travel in pixels: at 160 dpi that is 48, so a quarter step below
  // is 12.
  const double notch = 0.3 * rt->platform().device().dpi();
  ASSERT_EQ(pageShown(), "1 of 2");
  // A negative delta turns forward, a positive one back.
  rt->stage().wheel(100, 100, -notch);
  EXPECT_EQ(pageShown(), "2 of 2");
  // At 160 dpi these three steps add up to 36 of the 48 needed; the fourth below completes the
  // notch and turns one page back.
  for (int i = 0; i < 3; ++i) rt->stage().wheel(100, 100, notch / 4);
  EXPECT_EQ(pageShown(), "2 of 2") << "three quarters of a notch turn nothing";
  rt->stage().wheel(100, 100, notch / 4);
  EXPECT_EQ(pageShown(), "1 of 2");
}

}  // namespace
}  // namespace bltest
