// The main menu: the sound switch, the routes out, and deleting the active profile.
#include <cairo.h>

#include <algorithm>

#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::clipcontrollers::MainMenuScreenController;

// A null clip gives "(missing)", so a wrong path fails the comparison with a readable value
// instead of crashing the run.
std::string labelOf(const platform::display::ClipPtr& c) {
  return c ? c->currentLabel() : "(missing)";
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// One pass through the switch: the label before, during and after a press. The sounds are kept
// apart for press and release because turning off sounds on the press and turning on sounds on the
// release.
struct SoundCase {
  bool startOn;
  const char* upBefore;
  const char* down;
  const char* upAfter;
  std::vector<std::string> pressSounds;
  std::vector<std::string> releaseSounds;
  const char* event;
};

TEST_F(MenuTest, SoundSwitchShowsPlaysAndReportsInBothDirections) {
  const SoundCase cases[] = {
      {true, "on_up", "on_down", "off_up", {"KT_UI_SFX_Button_Opt2PushDown"}, {}, "main_menu_sound_off"},
      {false, "off_up", "off_down", "on_up", {}, {"KT_UI_SFX_Button_Opt2Release"}, "main_menu_sound_on"},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.startOn ? "starting with sound on" : "starting with sound off");
    // The framework has already run SetUp once for the whole test. Closing and opening the harness
    // again for each row keeps the first row's events and sounds from satisfying the second row.
    TearDown();
    SetUp();
    start(1, c.startOn);
    show(BrightleafApp::MAIN_MENU_SCREEN);
    auto button = clipAt("menu_mc/sound_btn");
    ASSERT_TRUE(button);
    EXPECT_EQ(labelOf(button), c.upBefore);

    // Sends only the pointer down and runs no frame, so the label and sound checked next belong to
    // the held button. The setting is checked after release().
    press("menu_mc/sound_btn");
    EXPECT_EQ(labelOf(button), c.down);
    // Exactly the switch's own press sound: no default button sound besides.
    EXPECT_EQ(soundNames(), c.pressSounds);
    // Empties the record so that the check after release() sees only what the release itself
    // played.
    recorder->clear();

    release();
    EXPECT_EQ(labelOf(button), c.upAfter);
    EXPECT_EQ(soundNames(), c.releaseSounds);
    EXPECT_TRUE(contains(events(), c.event)) << c.event;
    // The setting is held in two places, the user data and the sound player, and both must flip.
    EXPECT_EQ(UserData::instance().getSoundEnabled(), !c.startOn);
    EXPECT_EQ(cobalt::utils::Sounds::sharedInstance().soundsEnabled(), !c.startOn);
    // The switch is stored at once: a fresh read of the store agrees.
    UserData::resetInstance();
    EXPECT_EQ(UserData::instance().getSoundEnabled(), !c.startOn);
  }
}

TEST_F(MenuTest, SoundSwitchTurnsBackAndForth) {
  start(1, true);
  show(BrightleafApp::MAIN_MENU_SCREEN);
  // Starting from on, three taps give off, on, off. The third shows that a switch turned back on
  // can still be turned off.
  for (const char* expected : {"off_up", "on_up", "off_up"}) {
    tap("menu_mc/sound_btn");
    EXPECT_EQ(labelOf(clipAt("menu_mc/sound_btn")), expected);
  }
}

TEST_F(MenuTest, OpeningSendsViewedAndButtonsLeadWhereTheyShould) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(contains(events(), "main_menu_viewed"));
  EXPECT_TRUE(shownOnStage("menu_mc"));
  EXPECT_FALSE(shownOnStage("reset_mc"));

  tap("menu_mc/back_btn");
  // start() empties this list after its own first frame, so one entry means that the back button
  // alone led somewhere.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.back().first, "HomeScreenController");

  show(BrightleafApp::MAIN_MENU_SCREEN);
  tap("menu_mc/about_btn");
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::ABOUT_SCREEN);
  EXPECT_TRUE(contains(events(), "credits_screen_viewed"));
}

// Each button of the menu carries an icon of its own: "Grown-ups" is not "About".
TEST_F(MenuTest, GrownUpsAndAboutHaveIconsOfTheirOwn) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  rt->frame();
  auto& renderer = rt->renderer();
  renderer.renderStage(rt->stage(), true);
  cairo_surface_t* s = renderer.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The pixels of the icon at the left end of a button (a circle of 14 points at (34, 26)).
  auto icon = [&](const std::string& path) {
    std::vector<std::uint32_t> px;
    const auto b = part(path);
    if (!b) return px;
    for (int dy = -12; dy <= 12; dy += 2)
      for (int dx = -12; dx <= 12; dx += 2) {
        const auto p = b->localToGlobal({34.0 + dx, 26.0 + dy});
        px.push_back(*reinterpret_cast<const std::uint32_t*>(data + int(p.y) * stride + int(p.x) * 4));
      }
    return px;
  };
  const auto grownUps = icon("menu_mc/corner_btn"), about = icon("menu_mc/about_btn");
  ASSERT_FALSE(grownUps.empty());
  ASSERT_FALSE(about.empty());
  EXPECT_NE(grownUps, about);
}

TEST_F(MenuTest, TappingAroundTheMenuGoesHomeWithoutAButtonSound) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  // The lower left corner, outside the panel and the banner area.
  rt->stage().pointerDown(3, 4, opts.height - 6, true);
  // Down and up use the same pointer number and the same point, at height 1136 that is (4, 1130).
  // The stage is driven directly because tap() can only aim at the centre of a named part.
  rt->stage().pointerUp(3, 4, opts.height - 6, true);
  rt->frame();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.back().first, "HomeScreenController");
  EXPECT_TRUE(soundNames().empty());
}

TEST_F(MenuTest, DeleteConfirmationCanBeCancelled) {
  // With two profiles stored, a count of 2 after cancelling proves that neither was deleted.
  start(2);
  show(BrightleafApp::MAIN_MENU_SCREEN);
  tap("menu_mc/reset_btn");
  // The delete button first opens the parental gate. This types the product of its two numbers key
  // by key and confirms, and only then is the delete page expected.
  answerGate();
  EXPECT_FALSE(shownOnStage("menu_mc"));
  EXPECT_TRUE(shownOnStage("reset_mc"));
  EXPECT_TRUE(contains(events(), "delete_player_profile_screen_viewed"));

  tap("reset_mc/cancel_btn");
  EXPECT_TRUE(shownOnStage("menu_mc"));
  EXPECT_FALSE(shownOnStage("reset_mc"));
  EXPECT_TRUE(contains(events(), "player_profile_delete_cancelled"));
  EXPECT_EQ(UserData::instance().getUserProfiles().size(), 2u);
  EXPECT_TRUE(shown.empty());
}

TEST_F(MenuTest, ConfirmingDeletesTheActiveProfileAndLeadsToTheProfilesRoute) {
  struct Case {
    int profiles;
    const char* next;
    const char* event;
  };
  // The route depends on how many profiles are left: 1 stored leaves 0 and leads to the start
  // screen, 3 stored leaves 2 and leads to the profiles screen.
  for (const Case& c :
       {Case{1, "StartScreenController", R"(player_profile_deleted {"profilesOnDevice":0})"},
        Case{3, "ProfilesScreenController", R"(player_profile_deleted {"profilesOnDevice":2})"}}) {
    SCOPED_TRACE(c.profiles);
    TearDown();
    SetUp();
    start(c.profiles);
    // The id is copied now because the profile it belongs to is gone by the time it is looked up
    // again.
    const std::string deleted = UserData::instance().getActiveUserProfile()->id;
    show(BrightleafApp::MAIN_MENU_SCREEN);
    tap("menu_mc/reset_btn");
    answerGate();
    tap("reset_mc/confirm_btn");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().first, c.next);
    // The match covers the whole text, the event name, a space and the JSON parameters, so a wrong
    // remaining count fails too.
    EXPECT_TRUE(contains(events(), c.event)) << testing::PrintToString(events());
    // Stored at once, and gone from a fresh read of the store.
    UserData::resetInstance();
    EXPECT_EQ(UserData::instance().getUserProfiles().size(), static_cast<std::size_t>(c.profiles - 1));
    EXPECT_EQ(UserData::instance().getProfileByID(deleted), nullptr);
    // Holds in both cases: with two profiles left, neither of them becomes active in place of the
    // deleted one.
    EXPECT_FALSE(UserData::instance().checkForActiveProfile());
  }
}

TEST_F(MenuTest, WithoutAPromotionServerNothingIsFetchedAndTheBannerDoesNothing) {
  // SetUp has set an empty promotion address and this test leaves it so, which is the state
  // without a server.
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  auto* menu = dynamic_cast<MainMenuScreenController*>(screen());
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->pictureFetchRunning());
  EXPECT_FALSE(menu->linkFetchRunning());
  EXPECT_EQ(MainMenuScreenController::buttonOf(part("link_mc").get()), nullptr);
  tap("link_mc");
  EXPECT_TRUE(device->opened.empty());
}

}  // namespace
}  // namespace menutest
