// The main menu's promotional banner, fetched from a real HTTP server on
// 127.0.0.1 (test_menu_server.py): the picture, then the link; failures that
// leave the banner empty; link texts that must never reach the browser; and
// the run-wide cache that a second menu shows without fetching.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/http/HttpClient.hpp"
#include "support/LocalServer.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::clipcontrollers::MainMenuScreenController;
using SteadyClock = std::chrono::steady_clock;

// The promotion server, started for each test and gone when it ends.
class PromoServer : public bltest::LocalServer {
 public:
  PromoServer()
      : LocalServer(std::string(BL_TEST_FIXTURES) + "/../brightleaf/clipcontrollers/test_menu_server.py") {}
  // The base address under which the picture and the link answer as named.
  std::string base(const std::string& picture, const std::string& link) const {
    return url("/" + picture + "/" + link);
  }
};

class BannerTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_GT(server.port(), 0) << "promotion test server did not start";
  }

  MainMenuScreenController* menu() const { return dynamic_cast<MainMenuScreenController*>(screen()); }

  // Runs app frames (the network moves on between them) until `done` or the deadline.
  bool runUntil(const std::function<bool()>& done, double maxSeconds = 10) {
    const auto start = SteadyClock::now();
    while (!done()) {
      if (SteadyClock::now() - start > std::chrono::duration<double>(maxSeconds)) return false;
      rt->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool fetchesDone() const { return menu() && !menu()->pictureFetchRunning() && !menu()->linkFetchRunning(); }

  // Counts the banner requests the server has answered, by asking it over a second client.
  int served() {
    int count = -1;
    platform::http::HttpClient client;
    client.get("http://127.0.0.1:" + std::to_string(server.port()) + "/count",
               platform::http::Limits::linkText(),
               [&](platform::http::Response r) { count = r.ok ? std::stoi(r.body) : -2; });
    runUntil([&] { return count != -1; });
    return count;
  }

  bool bannerHasPicture() const {
    auto link = clipAt("link_mc");
    return link && MainMenuScreenController::cachedPicture() &&
           MainMenuScreenController::cachedPicture()->parent() == link.get();
  }
  bool bannerIsButton() const { return MainMenuScreenController::buttonOf(part("link_mc").get()) != nullptr; }
  bool promoSelected() const {
    for (const auto& e : events()) {
      if (e == "main_menu_promo_selected") return true;
    }
    return false;
  }
  bool logged(const std::string& words) const {
    for (const auto& l : platform::log::recent()) {
      if (l.text.find(words) != std::string::npos) return true;
    }
    return false;
  }

  PromoServer server;
};

TEST_F(BannerTest, ThePictureComesFirstThenTheLinkMakesItOpen) {
  MainMenuScreenController::setPromoBaseUrl(server.base("ok", "slow-plain"));
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(menu()->pictureFetchRunning());
  EXPECT_TRUE(menu()->linkFetchRunning());

  ASSERT_TRUE(runUntil([&] { return bannerHasPicture(); }));
  EXPECT_TRUE(menu()->linkFetchRunning());
  EXPECT_FALSE(bannerIsButton());
  // The picture fills the drawn banner area.
  const auto area = clipAt("link_mc")->getBounds(&rt->stage());
  const auto pic = MainMenuScreenController::cachedPicture()->getBounds(&rt->stage());
  EXPECT_NEAR(pic.width, area.width, 1);
  EXPECT_NEAR(pic.height, area.height, 1);
  tap("link_mc");
  EXPECT_TRUE(device->opened.empty());
  EXPECT_FALSE(promoSelected());
  EXPECT_TRUE(shown.empty()) << "a tap on the picture stays on the menu";

  ASSERT_TRUE(runUntil([&] { return bannerIsButton(); }));
  EXPECT_EQ(MainMenuScreenController::cachedLink(), "http://www.example.org/summer");
  tap("link_mc");
  answerGate();
  ASSERT_EQ(device->opened.size(), 1u);
  EXPECT_EQ(device->opened[0], "http://www.example.org/summer");
  EXPECT_TRUE(promoSelected());
}

TEST_F(BannerTest, ASecondMenuShowsTheCachedBannerAtOnceAndFetchesNothing) {
  MainMenuScreenController::setPromoBaseUrl(server.base("ok", "https"));
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
  ASSERT_TRUE(bannerIsButton());
  const int before = served();
  EXPECT_EQ(before, 2);

  show(BrightleafApp::ABOUT_SCREEN);
  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(bannerHasPicture());
  EXPECT_TRUE(bannerIsButton());
  EXPECT_FALSE(menu()->pictureFetchRunning());
  EXPECT_FALSE(menu()->linkFetchRunning());
  rt->advance(0.3);
  EXPECT_EQ(served(), before);
  tap("link_mc");
  answerGate();
  ASSERT_EQ(device->opened.size(), 1u);
  EXPECT_EQ(device->opened[0], "https://promo.example.org/summer?from=app");
}

TEST_F(BannerTest, AFailedFetchShowsNothingAndIsTriedAgainByTheNextMenu) {
  struct Case {
    const char* picture;
    const char* link;
    bool expectPicture;
  };
  const Case cases[] = {
      {"missing", "plain", false},   // 404 for the picture
      {"notimage", "plain", false},  // a web page where the picture should be
      {"corrupt", "plain", false},   // a picture that does not decode
      {"big", "plain", false},       // more than the picture may weigh
      {"loop", "plain", false},      // redirected round in a circle
      {"tofile", "plain", false},    // redirected to a file on the device
      {"ok", "missing", true},       // 404 for the link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + "/" + c.link);
    TearDown();
    SetUp();
    MainMenuScreenController::setPromoBaseUrl(server.base(c.picture, c.link));
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
    EXPECT_EQ(bannerHasPicture(), c.expectPicture);
    EXPECT_FALSE(bannerIsButton());
    tap("link_mc");
    EXPECT_TRUE(device->opened.empty());

    // The next menu asks again for what failed, and only for that.
    const int before = served();
    show(BrightleafApp::ABOUT_SCREEN);
    show(BrightleafApp::MAIN_MENU_SCREEN);
    EXPECT_EQ(menu()->pictureFetchRunning(), !c.expectPicture);
    EXPECT_EQ(menu()->linkFetchRunning(), c.expectPicture);
    ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
    EXPECT_GT(served(), before);
  }
}

TEST_F(BannerTest, UnsafeLinkTextsAreNeverOpened) {
  for (const char* link : {"javascript", "file", "data", "userinfo", "userinfo-trick", "control"}) {
    SCOPED_TRACE(link);
    TearDown();
    SetUp();
    MainMenuScreenController::setPromoBaseUrl(server.base("ok", link));
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
    EXPECT_TRUE(bannerHasPicture());
    EXPECT_TRUE(MainMenuScreenController::cachedLink().has_value());
    EXPECT_TRUE(MainMenuScreenController::openableLink().empty());
    EXPECT_FALSE(bannerIsButton());
    tap("link_mc");
    EXPECT_TRUE(device->opened.empty()) << device->opened.front();
    EXPECT_FALSE(promoSelected());
    EXPECT_TRUE(logged("link not opened")) << "a debug line says why";
    // A refused link is not fetched again in the run either.
    show(BrightleafApp::MAIN_MENU_SCREEN);
    EXPECT_FALSE(menu()->linkFetchRunning());
    EXPECT_FALSE(bannerIsButton());
  }
}

TEST_F(BannerTest, LeavingTheMenuCancelsWhatIsStillRunning) {
  MainMenuScreenController::setPromoBaseUrl(server.base("ok", "slow-plain"));
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  ASSERT_TRUE(runUntil([&] { return bannerHasPicture(); }));
  ASSERT_TRUE(menu()->linkFetchRunning());
  show(BrightleafApp::ABOUT_SCREEN);
  // Well past the link's answer: a cancelled fetch never calls back.
  const auto until = SteadyClock::now() + std::chrono::milliseconds(1500);
  runUntil([&] { return SteadyClock::now() > until; });
  EXPECT_FALSE(MainMenuScreenController::cachedLink().has_value());
  EXPECT_TRUE(MainMenuScreenController::cachedPicture());

  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(bannerHasPicture());
  EXPECT_FALSE(menu()->pictureFetchRunning());
  EXPECT_TRUE(menu()->linkFetchRunning());
  ASSERT_TRUE(runUntil([&] { return bannerIsButton(); }));
}

TEST_F(BannerTest, TheBannerSitsOnScreenAtPhoneAndTabletSizes) {
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TearDown();
    opts.width = w;
    opts.height = h;
    SetUp();
    MainMenuScreenController::setPromoBaseUrl(server.base("ok", "plain"));
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
    ASSERT_TRUE(bannerIsButton());
    const auto pic = MainMenuScreenController::cachedPicture()->getBounds(&rt->stage());
    const auto panel = clipAt("panel_mc")->getBounds(&rt->stage());
    EXPECT_GE(pic.x, 0);
    EXPECT_LE(pic.x + pic.width, w);
    EXPECT_LE(pic.y + pic.height, h);
    EXPECT_GE(pic.y, panel.y + panel.height) << "the banner sits below the menu";
    const std::string out = std::string(BL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(
        rt->screenshot(out + "/main_menu_banner_" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
  }
}

}  // namespace
}  // namespace menutest
