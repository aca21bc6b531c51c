// The main menu's promotional banner, its downloads answered by the test through a
// scripted transport (support/ScriptedTransport.hpp), each when the test decides: the
// picture, then the link; failures that leave the banner empty; link texts that must
// never reach the browser; and the run-wide cache that a second menu shows without fetching.
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/http/Transport.hpp"
#include "support/ScriptedTransport.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using brightleaf::clipcontrollers::MainMenuScreenController;
using platform::http::Failure;
using platform::http::TransportResult;
using Script = bltest::ScriptedTransport::Script;
using Request = bltest::ScriptedTransport::Request;

constexpr const char* kBase = "http://promo.example.org/promo";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The link texts the promotion server may answer with.
const std::map<std::string, std::string> kLinks = {
    {"plain", "www.example.org/summer\n"},
    {"https", "https://promo.example.org/summer?from=app"},
    {"javascript", "javascript:alert('http')"},
    {"file", "file:///etc/passwd?http"},
    {"data", "data:text/html,<script>alert('http')</script>"},
    {"userinfo", "http://user:secret@example.org/"},
    {"userinfo-trick", "http://www.example.org@evil.example.com/"},
    {"control",
     "http://example.org/\x07"
     "bell"},
};

class BannerTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    platform::http::setTransportFactory(
        [s = script] { return std::make_unique<bltest::ScriptedTransport>(s); });
    MainMenuScreenController::setPromoBaseUrl(std::string(kBase));
  }

  MainMenuScreenController* menu() const { return dynamic_cast<MainMenuScreenController*>(screen()); }

  Request* pictureRequest() const {
    return script->find(std::string(kBase) + MainMenuScreenController::BANNER_PICTURE_PATH);
  }
  Request* linkRequest() const {
    return script->find(std::string(kBase) + MainMenuScreenController::BANNER_LINK_PATH);
  }
  static bool open(const Request* r) { return r && r->owner; }

  // Answers the open picture request as named: a picture, a page, or a failure.
  void answerPicture(const std::string& how) {
    Request* r = pictureRequest();
    ASSERT_TRUE(open(r)) << "the picture is being fetched";
    auto fail = [&](Failure f, long status, const char* reason) {
      TransportResult t;
      t.failure = f;
      t.status = status;
      t.reason = reason;
      Script::end(*r, t);
    };
    if (how == "ok") {
      Script::reply(
          *r, readFile(std::string(BL_TEST_FIXTURES) + "/../brightleaf/clipcontrollers/test_menu_banner.png"),
          "image/png");
    } else if (how == "notimage") {
      Script::reply(*r, "<html><body>Not a picture</body></html>", "text/html");
    } else if (how == "corrupt") {
      Script::reply(*r, readFile(std::string(BL_TEST_FIXTURES) + "/images/corrupt.png"), "image/png");
    } else if (how == "big") {
      Script::send(*r, std::string(3 * 1024 * 1024, '\0'));  // counted as it comes
    } else if (how == "missing") {
      fail(Failure::HttpStatus, 404, "HTTP status 404");
    } else if (how == "loop") {
      fail(Failure::TooManyRedirects, 302, "more than 3 redirects");
    } else if (how == "tofile") {
      fail(Failure::BadScheme, 302, "Protocol \"file\" not supported");
    } else {
      FAIL() << how;
    }
  }
  void answerLink(const std::string& how) {
    Request* r = linkRequest();
    ASSERT_TRUE(open(r)) << "the link is being fetched";
    if (how == "missing") {
      TransportResult t;
      t.failure = Failure::HttpStatus;
      t.status = 404;
      t.reason = "HTTP status 404";
      Script::end(*r, t);
    } else {
      Script::reply(*r, kLinks.at(how));
    }
  }

  // Runs app frames until `done`: the picture is decoded away from the frame, so this may
  // take a moment of real time; the cap only keeps a broken run from hanging.
  bool runUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      rt->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool fetchesDone() const { return menu() && !menu()->pictureFetchRunning() && !menu()->linkFetchRunning(); }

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

  std::shared_ptr<Script> script = std::make_shared<Script>();
};

TEST_F(BannerTest, ThePictureComesFirstThenTheLinkMakesItOpen) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(menu()->pictureFetchRunning());
  EXPECT_TRUE(menu()->linkFetchRunning());

  answerPicture("ok");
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

  answerLink("plain");
  ASSERT_TRUE(runUntil([&] { return bannerIsButton(); }));
  EXPECT_EQ(MainMenuScreenController::cachedLink(), "http://www.example.org/summer");
  tap("link_mc");
  answerGate();
  ASSERT_EQ(device->opened.size(), 1u);
  EXPECT_EQ(device->opened[0], "http://www.example.org/summer");
  EXPECT_TRUE(promoSelected());
}

TEST_F(BannerTest, ASecondMenuShowsTheCachedBannerAtOnceAndFetchesNothing) {
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  answerPicture("ok");
  answerLink("https");
  ASSERT_TRUE(runUntil([&] { return fetchesDone() && bannerIsButton(); }));
  EXPECT_EQ(script->requests.size(), 2u);

  show(BrightleafApp::ABOUT_SCREEN);
  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(bannerHasPicture());
  EXPECT_TRUE(bannerIsButton());
  EXPECT_FALSE(menu()->pictureFetchRunning());
  EXPECT_FALSE(menu()->linkFetchRunning());
  rt->advance(0.3);
  EXPECT_EQ(script->requests.size(), 2u) << "nothing fetched again";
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
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    answerPicture(c.picture);
    answerLink(c.link);
    ASSERT_TRUE(runUntil([&] { return fetchesDone(); }));
    EXPECT_EQ(bannerHasPicture(), c.expectPicture);
    EXPECT_FALSE(bannerIsButton());
    tap("link_mc");
    EXPECT_TRUE(device->opened.empty());

    // The next menu asks again for what failed, and only for that.
    const std::size_t before = script->requests.size();
    show(BrightleafApp::ABOUT_SCREEN);
    show(BrightleafApp::MAIN_MENU_SCREEN);
    EXPECT_EQ(menu()->pictureFetchRunning(), !c.expectPicture);
    EXPECT_EQ(menu()->linkFetchRunning(), c.expectPicture);
    EXPECT_EQ(script->requests.size(), before + 1);
    EXPECT_EQ(open(pictureRequest()), !c.expectPicture);
    EXPECT_EQ(open(linkRequest()), c.expectPicture);
  }
}

TEST_F(BannerTest, UnsafeLinkTextsAreNeverOpened) {
  for (const char* link : {"javascript", "file", "data", "userinfo", "userinfo-trick", "control"}) {
    SCOPED_TRACE(link);
    TearDown();
    SetUp();
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    answerPicture("ok");
    answerLink(link);
    ASSERT_TRUE(runUntil([&] { return fetchesDone() && bannerHasPicture(); }));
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
  start();
  show(BrightleafApp::MAIN_MENU_SCREEN);
  answerPicture("ok");
  ASSERT_TRUE(runUntil([&] { return bannerHasPicture(); }));
  ASSERT_TRUE(menu()->linkFetchRunning());
  Request* link = linkRequest();
  show(BrightleafApp::ABOUT_SCREEN);
  EXPECT_TRUE(link->stopped) << "leaving the menu stops the link's download";
  // An answer that comes after all is never delivered.
  Script::reply(*link, kLinks.at("plain"));
  rt->advance(0.5);
  EXPECT_FALSE(MainMenuScreenController::cachedLink().has_value());
  EXPECT_TRUE(MainMenuScreenController::cachedPicture());

  show(BrightleafApp::MAIN_MENU_SCREEN);
  EXPECT_TRUE(bannerHasPicture());
  EXPECT_FALSE(menu()->pictureFetchRunning());
  EXPECT_TRUE(menu()->linkFetchRunning());
  answerLink("plain");
  ASSERT_TRUE(runUntil([&] { return bannerIsButton(); }));
}

TEST_F(BannerTest, TheBannerSitsOnScreenAtPhoneAndTabletSizes) {
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TearDown();
    opts.width = w;
    opts.height = h;
    SetUp();
    start();
    show(BrightleafApp::MAIN_MENU_SCREEN);
    answerPicture("ok");
    answerLink("plain");
    ASSERT_TRUE(runUntil([&] { return fetchesDone() && bannerIsButton(); }));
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
