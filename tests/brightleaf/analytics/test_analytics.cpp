/*
 * Checks what the analytics layer records, by making calls on the shared Analytics instance and
 * reading the results back from the local client or its file. The fixture supplies the data folder
 * and the record helpers. Tests that need another environment replace the global social platform
 * or the analytics client before they call start().
 */
#include "../data/DataFixture.hpp"
#include "platform/services/analytics/SocialNetworkClient.hpp"

namespace {

using bltest::Json;
using brightleaf::analytics::Analytics;
namespace fs = std::filesystem;
namespace svc = platform::services;

class AnalyticsTest : public bltest::DataFixture {
 protected:
  // The social platform is global and a test's factory captures local variables by reference, so
  // it is cleared before the next test could call it.
  void TearDown() override {
    svc::setSocialNetworkPlatform({});
    bltest::DataFixture::TearDown();
  }
  // Keeps the order of the records, which lets the callers check sequence as well as content.
  std::vector<std::string> names(const std::string& type) const {
    std::vector<std::string> out;
    for (const Json& r : records(type)) out.push_back(r["name"]);
    return out;
  }
};

TEST_F(AnalyticsTest, GameStartSendsBothEventsAndBothTimedEvents) {
  auto& a = Analytics::sharedInstance();
  const std::string title = "Davevi Riz Arodiv";
  a.gameStarted(title, 3);
  a.startTimedGame(Analytics::timedGameName(title), "3");
  a.stopTimedGame(Analytics::timedGameName(title), "3");
  // The event name keeps the title's spaces, unlike the timed names below.
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"game_started", "game_started_Davevi Riz Arodiv"}));
  for (const Json& e : records("event"))
    EXPECT_EQ(e["params"], Json::parse(R"({"game":"Davevi Riz Arodiv","difficulty":3})"));
  // One timer includes the difficulty and one covers the game as a whole; start and stop must use
  // the same names in the same order.
  const std::vector<std::string> timed = {"duration_DaveviRizArodiv_difficulty3", "duration_DaveviRizArodiv"};
  EXPECT_EQ(names("timed_start"), timed);
  EXPECT_EQ(names("timed_stop"), timed);
}

// Leading, trailing and doubled spaces all go, while the apostrophe stays.
TEST_F(AnalyticsTest, TimedNamesDropEverySpaceOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"Davevi Riz Arodiv", "DaveviRizArodiv"},
                                                                  {"Ruzo'z Iza Doroza", "Ruzo'zIzaDoroza"},
                                                                  {"Radiridir", "Radiridir"},
                                                                  {" Vuzeva  Dezi ", "VuzevaDezi"}};
  for (const auto& [title, name] : cases) EXPECT_EQ(Analytics::timedGameName(title), name);
}

TEST_F(AnalyticsTest, ProfileEventsCarryCountsAndIcons) {
  auto& a = Analytics::sharedInstance();
  a.playerProfileAdded(3, Analytics::iconForAvatar("Avatar06"));
  a.playerProfileDeleted(2);
  a.playerProfileSelected();
  a.achievementGained("star");
  auto ev = records("event");
  // An assertion that ends the test, because the lines below index up to ev[3].
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0]["params"], Json::parse(R"({"profilesOnDevice":3,"icon":"frog"})"));
  EXPECT_EQ(ev[1]["params"], Json::parse(R"({"profilesOnDevice":2})"));
  // An event without parameters has no "params" key at all, rather than an empty object.
  EXPECT_FALSE(ev[2].contains("params"));
  EXPECT_EQ(ev[3]["params"]["achievement"], "star");
  const std::vector<std::pair<std::string, std::string>> icons = {
      {"Avatar01", "goldfish"}, {"Avatar02", "rat"},  {"Avatar03", "bird"},  {"Avatar04", "kitten"},
      {"Avatar05", "toy-bird"}, {"Avatar06", "frog"}, {"Avatar07", "sheep"}, {"Avatar08", "puppy"}};
  for (const auto& [avatar, icon] : icons) EXPECT_EQ(Analytics::iconForAvatar(avatar), icon);
}

// The client is handed over as a unique_ptr, so the test counts through a pointer to its own
// variable, which must outlive the calls to start().
struct FakeSocial : svc::SocialNetworkClient {
  int* inits;
  explicit FakeSocial(int* i) : inits(i) {}
  bool isAvailable() override { return true; }
  void initialise(const std::string&, const std::string& second) override {
    EXPECT_EQ(second, "");
    ++*inits;
  }
};

// Three starts with one stop between them: the factory runs once, since stop() keeps the client,
// but initialise runs three times.
TEST_F(AnalyticsTest, SocialClientIsCreatedOnceAndInitialisedAtEveryStart) {
  int created = 0, inits = 0;
  svc::setSocialNetworkPlatform({[] { return true; },
                                 [&] {
                                   ++created;
                                   return std::unique_ptr<svc::SocialNetworkClient>(new FakeSocial(&inits));
                                 }});
  auto& a = Analytics::sharedInstance();
  a.start();
  a.start();
  a.stop();
  a.start();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(inits, 3);
  // Collecting is on again after the stop, because the last call was a start.
  EXPECT_TRUE(events->collecting());
}

// No social platform is set here, so this depends on TearDown having cleared the one from an
// earlier test.
TEST_F(AnalyticsTest, DesktopHasNoSocialClient) {
  Analytics::sharedInstance().start();
  EXPECT_FALSE(Analytics::sharedInstance().socialClientCreated());
  EXPECT_TRUE(platform::log::contains("social-network client is not supported"));
}

// Start, a timed game and stop must also get through without a client, though the log is checked
// for the plain event alone.
TEST_F(AnalyticsTest, WithoutAClientEveryReportIsDroppedWithADebugLine) {
  svc::setAnalyticsClient(nullptr);
  auto& a = Analytics::sharedInstance();
  a.start();
  a.logEvent("main_menu_viewed");
  a.startTimedGame("Zedozuv", "2");
  a.stop();
  EXPECT_TRUE(platform::log::contains("main_menu_viewed dropped"));
}

TEST_F(AnalyticsTest, LinesCarryTimeAndSessionAndTheFileRotates) {
  auto& a = Analytics::sharedInstance();
  a.logEvent("main_menu_viewed");
  std::string first = fileText(dir / "analytics.jsonl");
  // The file holds one JSON object per line, so the text up to the first newline parses by itself.
  Json line = Json::parse(first.substr(0, first.find('\n')));
  // An exact comparison, which works only while the clock the client reads stands at kEpoch.
  EXPECT_EQ(line["ts"], kEpoch);
  EXPECT_EQ(line["session"], events->sessionId());
  EXPECT_EQ(line["name"], "main_menu_viewed");

  const std::string big(2000, 'x');
  // 1200 events of 2000 characters make at least 2.4 million bytes. That total has to stay well
  // above kRotateBytes, or the file wouldn't rotate and the check for the second file would fail.
  for (int i = 0; i < 1200; ++i) a.logEvent("pause_menu_quit_game", Json{{"game", big}});
  EXPECT_LE(fs::file_size(dir / "analytics.jsonl"), svc::LocalAnalyticsClient::kRotateBytes);
  EXPECT_TRUE(fs::exists(dir / "analytics.1.jsonl"));
  EXPECT_LE(fs::file_size(dir / "analytics.1.jsonl"), svc::LocalAnalyticsClient::kRotateBytes);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("analytics", 0) == 0) ++files;
  // Exactly two, although the loop writes a lot: rotation must not leave a growing row of old
  // files.
  EXPECT_EQ(files, 2);
  // The service's list and the client's records must agree in number after rotation too.
  EXPECT_EQ(svc::recordedAnalyticsEvents().size(), events->records().size());
}

// Creates a profile and completes a game twice, then searches the raw file text, so a leak is
// found in any field of any line.
TEST_F(AnalyticsTest, NothingPersonalReachesTheFile) {
  auto u = open();
  u->createUserProfile("Zelda Quist", "Avatar06", 0);
  u->gameComplete("game8", 1300, {});
  u->gameComplete("game8", 1400, {});
  std::string text = fileText(dir / "analytics.jsonl");
  // Searching for the first name alone also catches a report that carries just part of the full
  // name.
  EXPECT_EQ(text.find("Zelda"), std::string::npos);
  EXPECT_EQ(text.find("user_"), std::string::npos);
}

}  // namespace
