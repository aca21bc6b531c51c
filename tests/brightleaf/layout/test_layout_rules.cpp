// Where each screen's named objects stand once laid out, at a tablet (height decides the
// scale) and a tall phone (width decides it), held against places worked out by hand
// from each screen's layout rules and the artwork's drawn positions. At twice the
// canvas every rule agrees, so only sizes of another shape tell a wrong rule apart. When the
// artwork of a screen is redrawn, its rows are worked out again from the new drawn positions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/AppHarness.hpp"
#include "brightleaf/AppMain.hpp"
#include "brightleaf/clipcontrollers/AboutScreenController.hpp"
#include "brightleaf/clipcontrollers/BackgroundScreenController.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/GameUnlockedScreenController.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"
#include "brightleaf/clipcontrollers/StartScreenController.hpp"

namespace bltest {
namespace {

using namespace brightleaf::clipcontrollers;
using brightleaf::data::UserData;

// An object's origin in its parent and its size, in device pixels.
struct Place {
  // Key into the test's table of screen makers. The lookup throws on a name that isn't there, so a
  // new screen needs a maker before its rows.
  const char* screen;
  // Names from the screen's clip downwards, joined by slashes, as childByPath reads them. The
  // place is measured in the direct parent: home's "content_mc/list_mc" is placed within
  // content_mc, not within the screen.
  const char* path;
  // Worked by hand and rounded to two decimals. For newProfile's profiles_btn the drawn x is 8 and
  // the drawn width 59: at 768x1024, k is 1024/568 = 1.803, giving 14.42 and 106.37; at 720x1560,
  // k is 720/320 = 2.25, giving 18 and 132.75.
  double x, y, width, height;
};

// One stage size and the places expected on it. The scale k is the smaller of width/320 and
// height/568: 768x1024 gives 2.4 and 1.803, so height decides, while 720x1560 gives 2.25 and
// 2.746, so width decides. A rule that mixes up the two axes can pass one size but not both.
struct SizeCase {
  int width, height;
  // Rows of one screen share a single controller, laid out when its first row comes up, so the
  // order of the rows doesn't change what is measured. Both sizes list the same objects; a new row
  // belongs in both.
  std::vector<Place> places;
};

// Worked out from the rules: a "fit" edge keeps its drawn distance times the scale k,
// "shift" keeps the centre where proportional stretching puts it, "fit" sizes are times k,
// and everything else stretches with its parent (768/320 across, 1024/568 down).
const SizeCase kSizes[] = {
    {768,
     1024,
     {
         {"start", "content_mc", 84.5, 0, 510.2, 763.49},
         {"profiles", "content_mc", 84.5, 0, 510.2, 306.8},
         {"newProfile", "avatars_mc", 71.66, 0, 432.68, 871.19},
         {"newProfile", "name_mc", 84.5, 0, 510.2, 699.02},
         {"newProfile", "profiles_btn", 14.42, 14.42, 106.37, 106.37},
         {"home", "content_mc", 0, 0, 736.8, 673.35},
         {"home", "content_mc/list_mc", 84.5, 0, 510.2, 673.35},
         {"home", "content_mc/profiles_btn", 14.42, 25.24, 99.15, 99.15},
         {"home", "content_mc/menu_button_mc", 652.07, 25.24, 99.15, 99.15},
         {"mainMenu", "panel_mc", 132.5, 50.48, 510.2, 723.83},
         {"mainMenu", "menu_mc", 131.61, 50.48, 504.79, 706.7},
         {"mainMenu", "reset_mc", 131.61, 50.48, 504.79, 656.23},
         {"mainMenu", "link_mc", 113.58, 786.03, 540.85, 201.92},
         {"about", "contents_mc", 135.19, 50.48, 526.42, 857.24},
         {"game", "game_layer_mc", 0, 108.17, 768, 915.83},
         {"game", "message_mc", 384, 540.85, 358.76, 96.45},
         {"game", "hud_mc", 0, 0, 768, 162.25},
         {"game", "hud_mc/pause_btn", 713.92, 50.48, 86.54, 86.54},
         {"game", "hud_mc/timer_mc", 19.2, 113.58, 734.4, 25.24},
         {"game", "hud_mc/turns_mc", 0, 144.23, 768, 18.03},
         {"game", "hud_mc/strikes_mc", 470.4, 28.85, 115.38, 36.06},
         {"pause", "menu_mc", 139.72, 127.1, 488.56, 795.94},
         {"instructions", "content_mc", 384, 512, 546.25, 994.25},
         {"result", "confetti_mc", 0, 0, 846.11, 1037.73},
         {"result", "challenge_complete_mc", 118.08, 26.14, 531.83, 103.66},
         {"result", "game_score_mc", 232.56, 288.45, 302.87, 302.87},
         {"result", "game_summary_mc", 128.9, 444.39, 510.2, 399.32},
         {"result", "total_summary_mc", 128.9, 444.39, 510.2, 399.32},
         {"result", "continue_btn", 192, 853.63, 384, 121.69},
         {"result", "replay_btn", 94.86, 853.63, 304.68, 121.69},
         {"result", "exit_btn", 507.15, 853.63, 185.69, 121.69},
         {"result", "overlay_mc", 0, 0, 984.34, 1240.34},
         {"unlock", "confetti_mc", 0, 0, 768, 1024},
         {"unlock", "content_mc", 84.5, 0, 510.2, 903.54},
         {"newGame", "content_mc", 84.5, 0, 510.2, 780.94},
         {"background", "bg_fill_mc", 0, 0, 984.34, 1240.34},
         {"background", "bg_details_mc", 0, 0, 1024, 2199.44},
     }},
    {720,
     1560,
     {
         {"start", "content_mc", 0, 0, 636.75, 952.88},
         {"profiles", "content_mc", 0, 0, 636.75, 382.9},
         {"newProfile", "avatars_mc", 0, 0, 540, 1087.29},
         {"newProfile", "name_mc", 0, 0, 636.75, 872.41},
         {"newProfile", "profiles_btn", 18, 18, 132.75, 132.75},
         {"home", "content_mc", 0, 0, 690.75, 1025.81},
         {"home", "content_mc/list_mc", 0, 0, 636.75, 1025.81},
         {"home", "content_mc/profiles_btn", 18, 31.5, 123.75, 123.75},
         {"home", "content_mc/menu_button_mc", 585, 31.5, 123.75, 123.75},
         {"mainMenu", "panel_mc", 45, 76.9, 636.75, 1102.71},
         {"mainMenu", "menu_mc", 45, 63, 630, 882},
         {"mainMenu", "reset_mc", 45, 63, 630, 819},
         {"mainMenu", "link_mc", 22.5, 1263, 675, 252},
         {"about", "contents_mc", 45, 345, 657, 1069.88},
         {"game", "game_layer_mc", 0, 135, 720, 1425},
         {"game", "message_mc", 360, 823.94, 447.75, 120.38},
         {"game", "hud_mc", 0, 0, 720, 202.5},
         {"game", "hud_mc/pause_btn", 652.5, 63, 108, 108},
         {"game", "hud_mc/timer_mc", 18, 141.75, 688.5, 31.5},
         {"game", "hud_mc/turns_mc", 0, 180, 720, 22.5},
         {"game", "hud_mc/strikes_mc", 441, 36, 144, 45},
         {"pause", "menu_mc", 55.13, 303.22, 609.75, 993.38},
         {"instructions", "content_mc", 360, 780, 681.75, 1240.88},
         {"result", "confetti_mc", 0, 0, 793.23, 1580.92},
         {"result", "challenge_complete_mc", 28.12, 54.1, 663.75, 129.38},
         {"result", "game_score_mc", 171, 642, 378, 461.41},
         {"result", "game_summary_mc", 41.62, 677.01, 636.75, 608.35},
         {"result", "total_summary_mc", 41.62, 836.62, 636.75, 608.35},
         {"result", "continue_btn", 120.37, 1347.38, 479.25, 151.88},
         {"result", "replay_btn", 41.63, 1347.38, 380.25, 151.88},
         {"result", "exit_btn", 446.63, 1347.38, 231.75, 151.88},
         {"result", "overlay_mc", 0, 0, 990, 1830},
         {"unlock", "confetti_mc", 0, 0, 720, 1560},
         {"unlock", "content_mc", 0, 282, 636.75, 1127.65},
         {"newGame", "content_mc", 0, 107.53, 636.75, 974.65},
         {"background", "bg_fill_mc", 0, 0, 990, 1830},
         {"background", "bg_details_mc", 0, 0, 1039.5, 2745},
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SizeCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

// Gives each size its own harness, app and active profile. The screens under test are built by the
// test body itself and aren't shown through the app.
class LayoutRules : public ::testing::TestWithParam<SizeCase>, protected AppHarness {
 protected:
  void SetUp() override {
    // Has to come first: the app is added to the stage of the runtime opened here, and the sizes
    // the screens are laid out for come from this call.
    openHarness(GetParam().width, GetParam().height, "bl_layout_rules");
    app = brightleaf::createApp();
    rt->stage().addChild(app);
    rt->advance(1.0);
    UserData& ud = UserData::instance();
    // The profile is active before the test body asks for a game and builds the screens.
    ud.setActiveProfile(ud.createUserProfile("Jo", "Avatar05", 0, 0).id);
  }
  // GoogleTest also runs this when an ASSERT has ended the test body early.
  void TearDown() override { closeHarness(); }
};

// Walks the rows of one size, builds each screen the first time a row names it, lays it out and
// compares the named object's place and size with the row.
TEST_P(LayoutRules, EveryNamedObjectStandsWhereItsRulePutsIt) {
  // Checked before anything is built, because the instructions, result, unlock and newGame makers
  // dereference it.
  const auto view = UserData::instance().getGame("game4");
  ASSERT_TRUE(view);
  // Stands in as the owner that the pause, instructions and result screens are given as a raw
  // pointer, so it must outlive them. It isn't measured: the "game" rows get a controller of their
  // own.
  auto gameScreen = std::make_shared<GameScreenController>();
  using Make = std::function<std::shared_ptr<ScreenController>()>;
  // Makers rather than finished screens, so a screen is built only when a row needs it. Capturing
  // by reference is fine because they are called only within this test body.
  const std::map<std::string, Make> screens = {
      {"start", [] { return std::make_shared<StartScreenController>(); }},
      {"profiles", [] { return std::make_shared<ProfilesScreenController>(); }},
      {"newProfile", [] { return std::make_shared<NewProfileScreenController>(); }},
      {"home", [] { return std::make_shared<HomeScreenController>(); }},
      {"mainMenu", [] { return std::make_shared<MainMenuScreenController>(); }},
      {"about", [] { return std::make_shared<AboutScreenController>(); }},
      {"game", [] { return std::make_shared<GameScreenController>(); }},
      {"pause", [&] { return std::make_shared<PauseScreenController>(gameScreen.get()); }},
      {"instructions",
       [&] { return std::make_shared<InstructionsScreenController>(gameScreen.get(), *view); }},
      {"result", [&] { return std::make_shared<ResultScreenController>(gameScreen.get(), view->title); }},
      {"unlock", [&] { return std::make_shared<GameUnlockedScreenController>(std::vector{*view}); }},
      {"newGame", [&] { return std::make_shared<NewGameScreenController>(*view); }},
      {"background", [] { return std::make_shared<BackgroundScreenController>(); }},
  };
  // One controller for each screen name: the four "home" rows, for example, all measure the same
  // laid-out screen.
  std::map<std::string, std::shared_ptr<ScreenController>> laidOut;
  for (const Place& p : GetParam().places) {
    // Names the row in every failure below; the four comparisons would otherwise look alike for
    // each object.
    SCOPED_TRACE(std::string(p.screen) + " " + p.path);
    // A reference into the map: the first use of a name inserts an empty pointer, and the
    // assignment below fills that same entry for later rows.
    auto& screen = laidOut[p.screen];
    if (!screen) {
      screen = screens.at(p.screen)();
      // Applies the layout rules, once for each controller. The screen is measured straight
      // afterwards, without a call to display().
      screen->resize();
    }
    const auto obj = screen->clip->childByPath(p.path);
    // Ends the test for this size, since the comparisons dereference the object; the rows after it
    // aren't tried.
    ASSERT_TRUE(obj) << "the artwork lacks it";
    // The table's rounding is off by at most 0.005, so 0.01 of a pixel leaves room for it: 8 *
    // 1024 / 568 is 14.4225 and the row says 14.42. These are EXPECTs, so one run reports each
    // wrong value of a row.
    EXPECT_NEAR(obj->x(), p.x, 0.01);
    EXPECT_NEAR(obj->y(), p.y, 0.01);
    // Width and height are held apart because they can follow different rules: the game's timer_mc
    // is 306 * 2.4 = 734.4 wide at 768x1024, stretched across, but 14 * 1.803 = 25.24 high, scaled
    // by k.
    EXPECT_NEAR(obj->width(), p.width, 0.01);
    EXPECT_NEAR(obj->height(), p.height, 0.01);
  }
  // The screens go before gameScreen, as three of them were given a pointer to it.
  for (auto& [name, screen] : laidOut) screen->destroy();
  gameScreen->destroy();
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutRules, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& size) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ within the suite, so "768x1024" will do but two cases of the
                           // same size would clash.
                           return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace bltest
