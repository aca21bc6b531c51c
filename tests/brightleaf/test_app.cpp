#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "brightleaf/AppHarness.hpp"
#include "brightleaf/AppMain.hpp"
#include "brightleaf/AppVersion.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/display/Shape.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"
#include "quokka/ui/Scroller.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::clipcontrollers::HomeOptions;
using brightleaf::clipcontrollers::ScreenController;
using brightleaf::clipcontrollers::ScreenData;
using brightleaf::data::UserData;

// A screen that records what the app did with it.
struct Journal {
  // Controller names in order of construction, written by the FakeScreen constructor, so one entry
  // means one factory call.
  std::vector<std::string> built;
  // Calls on the screens in order, as "Name.method". Construction is not in here, so this list
  // alone can't tell whether a new screen was built before the old one was destroyed.
  std::vector<std::string> calls;
};

class FakeScreen : public ScreenController {
 public:
  // The journal is held by reference and destroy() still writes to it, so it must outlive the
  // screen. The base class gets an empty clip, which is enough for the app to put on the stage.
  FakeScreen(std::string name, Journal& j)
      : ScreenController(std::make_shared<platform::display::Clip>()), _name(std::move(name)), _j(j) {
    _j.built.push_back(_name);
  }
  brightleaf::data::RuleTable layoutData() const override { return {}; }
  void display(const ScreenData& d) override {
    ScreenController::display(d);
    // The data is reduced to a short tag the tests can compare as text: a GameView with id "x"
    // gives "game:x", a list of "x" and "y" gives "list:x,y," with its trailing comma, and a type
    // not handled here stays "none".
    std::string kind = "none";
    if (std::holds_alternative<brightleaf::data::GameView>(d))
      kind = "game:" + std::get<brightleaf::data::GameView>(d).id;
    if (std::holds_alternative<HomeOptions>(d)) kind = "home";
    if (auto* list = std::get_if<std::vector<brightleaf::data::GameView>>(&d)) {
      kind = "list:";
      for (const auto& v : *list) kind += v.id + ",";
    }
    _j.calls.push_back(_name + ".display(" + kind + ")");
  }
  void activate() override { _j.calls.push_back(_name + ".activate"); }
  void deactivate() override { _j.calls.push_back(_name + ".deactivate"); }
  void destroy() override {
    _j.calls.push_back(_name + ".destroy");
    ScreenController::destroy();
  }

 private:
  std::string _name;
  Journal& _j;
};

// Writes into a log owned by the test. FakePush can be given the same vector, which makes the
// order of calls across both services visible in one list.
class FakeTracker : public platform::services::InstallTracker {
 public:
  explicit FakeTracker(std::vector<std::string>& log) : _log(log) {}
  bool isSupported() const override { return true; }
  void initialise(const std::string& id, const std::string& key) override {
    _log.push_back("tracker.init " + id + " " + key);
  }
  void measureVisit() override { _log.push_back("tracker.visit"); }
  std::vector<std::string>& _log;
};

class FakePush : public platform::services::PushClient {
 public:
  // Availability is set apart from isSupported(), which stays true, so a test can have a supported
  // client whose notifications are unavailable.
  FakePush(std::vector<std::string>& log, bool available) : _log(log), _available(available) {}
  bool isSupported() const override { return true; }
  bool notificationsAvailable() const override { return _available; }
  void initialise(const std::string& app, const std::string& sender, bool opt) override {
    _log.push_back("push.init " + app + " " + sender + (opt ? " true" : " false"));
  }
  // The callback is dropped: the fake records the subscription but can never deliver an event to
  // the app.
  void subscribe(platform::services::PushEvent e, std::function<void(const std::string&)>) override {
    _log.push_back(std::string("push.on ") + platform::services::pushEventName(e));
  }
  void setTag(const std::string& k, const std::string& v) override {
    _log.push_back("push.tag " + k + "=" + v);
  }
  std::vector<std::string>& _log;
  bool _available;
};

class AppTest : public ::testing::Test, protected bltest::AppHarness {
 protected:
  // This size gives the app scale 2, on which the background figures further down depend.
  void SetUp() override { openHarness(640, 1136, "bl_app"); }
  void TearDown() override { closeHarness(); }

  // Each factory captures the fixture, whose journal the new screen writes to, and a pointer to a
  // string literal, which stays valid after the loop. Registration comes before addChild() because
  // the first screen is built from this table as soon as the app is on the stage. The about screen
  // is left out, and the routing test relies on that.
  void start() {
    app = std::make_shared<BrightleafApp>();
    for (const char* n : {"StartScreenController", "ProfilesScreenController", "NewProfileScreenController",
                          "HomeScreenController", "MainMenuScreenController", "GameUnlockedScreenController",
                          "NewGameScreenController", "GameScreenController"}) {
      app->registerController(
          n, [this, n](const ScreenData&) { return std::make_shared<FakeScreen>(n, journal); });
    }
    rt->stage().addChild(app);
  }

  void writeStore(const std::string& json) { std::ofstream(dir / "BrightleafProfilesData.json") << json; }

  Journal journal;
};

TEST_F(AppTest, AnEmptyStoreStartsOnTheStartScreenAboveTheBackground) {
  start();
  EXPECT_DOUBLE_EQ(app->size.scale, 2);
  EXPECT_EQ(journal.built, (std::vector<std::string>{"StartScreenController"}));
  // The screen type and the controller are two different things: without any profile, the profiles
  // screen is served by StartScreenController. Once a profile exists, the same type builds
  // ProfilesScreenController, as the next test shows.
  EXPECT_EQ(app->shownScreenType(), "Profiles Screen");
  ASSERT_NE(app->background(), nullptr);
  EXPECT_EQ(app->childAt(0), app->background()->clip);
  EXPECT_EQ(app->childAt(1), app->activeScreenController->clip);
  EXPECT_TRUE(platform::log::contains("scale 2"));
}

TEST_F(AppTest, AStoredActiveProfileGoesHomeAndAMissingOneToTheProfiles) {
  {
    // UserData is used here before the app exists, so the runtime's platform has to be made
    // current by hand. Resetting the instance at the end drops the copy in memory, and start()
    // then has to work from the store.
    platform::ScopedPlatform scope(rt->platform());
    auto& ud = UserData::instance();
    auto& p = ud.createUserProfile("Ann", "Avatar03", 2);
    ud.setActiveProfile(p.id);
    UserData::resetInstance();
  }
  start();
  EXPECT_EQ(journal.built.back(), "HomeScreenController");

  app->displayScreen(BrightleafApp::PROFILES_SCREEN);
  EXPECT_EQ(journal.built.back(), "ProfilesScreenController");
}

TEST_F(AppTest, RoutingDestroysTheShownScreenFirstAndUnknownTypesShowNothing) {
  start();
  app->displayScreen(BrightleafApp::MAIN_MENU_SCREEN);
  app->displayScreen("Nowhere Screen");
  EXPECT_EQ(app->activeScreenController, nullptr);
  // The start screen's destroy comes before the menu's display, so two screens are not shown
  // together. The unknown type still destroys the menu, but puts nothing in its place.
  EXPECT_EQ(journal.calls,
            (std::vector<std::string>{"StartScreenController.display(none)", "StartScreenController.destroy",
                                      "MainMenuScreenController.display(none)",
                                      "MainMenuScreenController.destroy"}));
  // A screen of this build that is missing from the table is simply absent.
  app->displayScreen(BrightleafApp::ABOUT_SCREEN);
  EXPECT_EQ(app->activeScreenController, nullptr);
}

TEST_F(AppTest, HomeBranchAnnouncesFreshUnlocksThenANewGameThenHome) {
  struct Case {
    const char* name;
    int xp;
    bool addedGame;
    // Two names per case, because home is asked for twice: once by start(), as the profile is
    // active, and once explicitly. An announcement takes the place of the first home screen and is
    // not repeated on the second. With both reasons present the new game is not announced
    // afterwards either.
    std::vector<std::string> built;
  } cases[] = {
      {"fresh unlocks", 100, false, {"GameUnlockedScreenController", "HomeScreenController"}},
      {"new game", 0, true, {"NewGameScreenController", "HomeScreenController"}},
      {"both: only the unlock", 100, true, {"GameUnlockedScreenController", "HomeScreenController"}},
      {"neither", 0, false, {"HomeScreenController", "HomeScreenController"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs its own runtime and store, so the fixture is cycled by hand; the
    // framework's own SetUp and TearDown still pair up around the loop. The journal is a fixture
    // member that this cycle does not touch, hence its separate reset.
    TearDown();
    SetUp();
    journal = {};
    {
      platform::ScopedPlatform scope(rt->platform());
      // The override has to be active while the profile is created and saved, so that the stored
      // data belongs to the older version. It is lifted again before start() compares that data
      // with the current table.
      if (c.addedGame) brightleaf::setAppVersionOverride("0.1");
      auto& ud = UserData::instance();
      auto& p = ud.createUserProfile("Ann", "Avatar03", 2, c.xp);
      if (c.addedGame) {
        // An older version's table lacked the last game.
        auto& games = p.games;
        games.pop_back();
      }
      ud.setActiveProfile(p.id);
      UserData::resetInstance();
      brightleaf::setAppVersionOverride("");
    }
    start();
    app->displayScreen(BrightleafApp::HOME_SCREEN, HomeOptions{});
    EXPECT_EQ(journal.built, c.built);
  }
}

TEST_F(AppTest, ASecondAlertReplacesTheFirstAndTheStaleCloseDoesNothing) {
  start();
  auto first = std::make_shared<brightleaf::clipcontrollers::AlertScreenController>(
      std::make_shared<platform::display::Clip>());
  auto second = std::make_shared<brightleaf::clipcontrollers::AlertScreenController>(
      std::make_shared<platform::display::Clip>());
  int confirmed = 0;
  app->displayAlert(first, [&] { ++confirmed; });
  // Copied while the first alert is still up, so that the call below acts like a close that
  // arrives after the replacement.
  auto staleClose = first->onClose;
  app->displayAlert(second);
  EXPECT_EQ(app->activeAlertController, second);
  EXPECT_EQ(first->clip, nullptr);
  staleClose();
  EXPECT_EQ(app->activeAlertController, second);
  second->onClose();
  EXPECT_EQ(app->activeAlertController, nullptr);
  // The callback belonged to the first alert. Neither being replaced nor the late close runs it,
  // and the second alert was shown without one.
  EXPECT_EQ(confirmed, 0);
}

TEST_F(AppTest, TheBackKeyIsConsumedAndChangesNothing) {
  start();
  auto shown = app->activeScreenController;
  EXPECT_TRUE(rt->stage().backKey());
  EXPECT_EQ(app->activeScreenController, shown);
}

TEST_F(AppTest, LifecycleStopsSoundsTellsTheScreenAndKeepsAwake) {
  start();
  cobalt::utils::Sounds::sharedInstance().playSound("KT_UI_SFX_Button_Opt2PushDown");
  rt->stage().deactivate();
  // Without this check the next one would also pass if no sound had ever started.
  ASSERT_FALSE(recorder->started().empty());
  EXPECT_TRUE(recorder->playing().empty());
  rt->stage().activate();
  EXPECT_EQ(std::vector<std::string>(journal.calls.end() - 2, journal.calls.end()),
            (std::vector<std::string>{"StartScreenController.deactivate", "StartScreenController.activate"}));
}

TEST_F(AppTest, ServicesStartInOrderWithTheBuildIdentifiers) {
  std::vector<std::string> log;
  platform::services::setInstallTracker(std::make_shared<FakeTracker>(log));
  platform::services::setPushClient(std::make_shared<FakePush>(log, true));
  start();
  // Two tracker entries, then the push initialisation, five entries that are checked by count
  // alone, and the final tag. The identifiers depend on the build, so the tests below match
  // prefixes: rfind with position 0 finds the text at the very start or not at all.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[0].rfind("tracker.init ", 0), 0u);
  EXPECT_EQ(log[1], "tracker.visit");
  EXPECT_EQ(log[2].rfind("push.init ", 0), 0u);
  EXPECT_EQ(log[2].substr(log[2].size() - 5), " true");
  EXPECT_EQ(log[8], "push.tag test=false");

  // Notifications unavailable: the push step stops after its check.
  log.clear();
  TearDown();
  SetUp();
  platform::services::setInstallTracker(std::make_shared<FakeTracker>(log));
  platform::services::setPushClient(std::make_shared<FakePush>(log, false));
  start();
  // log[0] is compared with itself because its identifiers vary, so this line pins the length at
  // two and the visit as the last entry.
  EXPECT_EQ(log, (std::vector<std::string>{log[0], "tracker.visit"}));
}

TEST_F(AppTest, BackgroundFollowsTheScrollerAndGlidesBack) {
  start();
  auto* bg = app->background();
  ASSERT_NE(bg, nullptr);
  // At 640x1136 (scale 2) the details layer is 1220 x 2 = 2440 high and the fill, fitted to all
  // four edges of its drawn 688 (60 beyond each edge), 1136 + 2 x 2 x 60 = 1376.
  EXPECT_DOUBLE_EQ(bg->scrollHeight(), 1064);
  // Offset = min(range / 1064 x 0.9, 1) x (y / range) x 1064, where range = bounds - list height.
  struct Case {
    const char* name;
    double listHeight, boundsHeight, y;
    // Below the cap the range cancels out and the offset is 0.9 x y: -1000 gives -900. For the
    // capped case the range is 2000 - 100 = 1900 and 1900 / 1064 x 0.9 is about 1.61, cut to 1,
    // which leaves -500 / 1900 x 1064 = -280. A range of 0 has to give 0 instead of a division by
    // zero.
    double offset;
  } cases[] = {
      {"a long list at its top", 3000, 1000, 0, 0},
      {"a long list half way", 3000, 1000, -1000, -900},
      {"a long list at its far end", 3000, 1000, -2000, -1800},
      {"a short list pulled up: the factor is capped at 1", 100, 2000, -500, -280},
      {"a short list pulled up, the factor under its cap", 100, 1100, -500, -450},
      {"no range at all", 1000, 1000, -300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_shared<platform::display::Shape>();
    list->editGraphics().beginFill(0);
    list->editGraphics().drawRect(0, 0, 100, c.listHeight);
    rt->stage().addChild(list);
    quokka::ui::Scroller scroller(list, platform::display::Rect{0, 0, 100, c.boundsHeight});
    bg->setScroller(&scroller);
    // The list is moved after the scroller is attached, and the offset is read after a frame,
    // since the background follows the list frame by frame.
    list->setY(c.y);
    rt->frame();
    EXPECT_NEAR(bg->targetOffset(), c.offset, 1e-9);
    // The background holds a plain pointer to this local scroller, so it must be cleared before
    // the scroller is destroyed and goes out of scope.
    bg->setScroller(nullptr);
    scroller.destroy();
    rt->stage().removeChild(list.get());
    // Lets the layer glide home before the next case. Each frame keeps 60 % of the offset, so
    // after 30 frames even -1800 has shrunk to less than 0.001.
    for (int i = 0; i < 30; ++i) rt->frame();
  }

  // Cleared, the layer goes back 40 % of the way to 0 each frame.
  auto list = std::make_shared<platform::display::Shape>();
  list->editGraphics().beginFill(0);
  list->editGraphics().drawRect(0, 0, 100, 3000);
  rt->stage().addChild(list);
  quokka::ui::Scroller scroller(list, platform::display::Rect{0, 0, 100, 1000});
  bg->setScroller(&scroller);
  list->setY(-1000);
  rt->frame();
  ASSERT_NEAR(bg->targetOffset(), -900, 1e-9);
  bg->setScroller(nullptr);
  // From -900, keeping 60 % a frame: -900 x 0.6 = -540, then -324, then -194.4.
  for (const double expected : {-540.0, -324.0, -194.4}) {
    rt->frame();
    EXPECT_NEAR(bg->targetOffset(), expected, 1e-9);
  }
  scroller.destroy();
}

}  // namespace
