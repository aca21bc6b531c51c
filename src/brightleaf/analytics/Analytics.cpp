/*
 * Sends usage events to the platform's analytics client through one shared object that lives in
 * the app context. The named event methods build a JSON object and pass it to logEvent(), while
 * start(), stop() and the timed-game pair talk to the client directly. They all fetch the client
 * anew through client(), and when there is none they log the dropped call and return. start() also
 * sets up the social-network client, which it creates at most once per Analytics object.
 */
#include "brightleaf/analytics/Analytics.hpp"

#include <array>
#include <utility>

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/AnalyticsClient.hpp"

namespace brightleaf::analytics {
namespace {

namespace svc = platform::services;
using Json = nlohmann::ordered_json;

// Returns a reference to the stored pointer itself, so sharedInstance() can fill it and
// resetSharedInstance() can empty it in place.
std::unique_ptr<Analytics>& slot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::unique_ptr<Analytics> value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// `what` only names the dropped call in the debug log. Callers must check the result, as null is
// an ordinary answer on a platform without analytics.
svc::AnalyticsClient* client(const char* what) {
  svc::AnalyticsClient* c = svc::analyticsClient();
  if (!c) platform::log::debug("analytics: no analytics client on this platform; {} dropped", what);
  return c;
}

}  // namespace

Analytics& Analytics::sharedInstance() {
  if (!slot()) slot() = std::make_unique<Analytics>();
  return *slot();
}

// References handed out earlier by sharedInstance() dangle after this, so fetch the instance
// again. The next one starts with no social client created.
void Analytics::resetSharedInstance() {
  slot().reset();
}

Analytics::Analytics()
    : _keyAndroid(build_config::kAnalyticsKeyAndroid),
      _keyIos(build_config::kAnalyticsKeyIos),
      _socialAppId(build_config::kSocialAppId) {}

void Analytics::start() {
  svc::SocialNetworkPlatform& social = svc::socialNetworkPlatform();
  if (social.isSupported()) {
    // The flag is set even if create() returns null, so a failed creation is not tried again at a
    // later start. The initialise call below does run at each start while the client is available.
    if (!_socialCreated) {
      _social = social.create();
      _socialCreated = true;
    }
    if (_social && _social->isAvailable()) _social->initialise(_socialAppId, "");
  } else {
    platform::log::debug("analytics: the social-network client is not supported on this platform");
  }

  // This comes after the social part, so a platform without an analytics client still gets its
  // social client initialised.
  svc::AnalyticsClient* c = client("start");
  if (!c) return;
  c->setDebugLogging(true);
  // Any system other than iOS gets the Android key.
  const std::string& key = svc::deviceOs() == svc::DeviceOs::Ios ? _keyIos : _keyAndroid;
  if (!c->startSession(key)) platform::log::warn("analytics: starting the analytics client failed");
}

void Analytics::stop() {
  svc::AnalyticsClient* c = client("stop");
  if (c && !c->endSession()) platform::log::warn("analytics: stopping the analytics client failed");
}

void Analytics::logEvent(const std::string& eventName, const Json& parameters) {
  svc::AnalyticsClient* c = client(eventName.c_str());
  if (!c) return;
  // Anything that is not an object, such as the default null, goes out as a null value, so the
  // client never receives a bare number, text or array.
  if (c->logEvent(eventName, parameters.is_object() ? parameters : Json())) {
    platform::log::debug("analytics: {}", eventName);
  } else {
    platform::log::warn("analytics: event {} was not recorded", eventName);
  }
}

// `avatar` is sent as given under "icon"; a caller that wants the icon name must map it with
// iconForAvatar() first.
void Analytics::playerProfileAdded(int profilesOnDevice, const std::string& avatar) {
  logEvent("player_profile_added", Json{{"profilesOnDevice", profilesOnDevice}, {"icon", avatar}});
}

void Analytics::playerProfileSelected() {
  logEvent("player_profile_selected");
}

void Analytics::playerProfileDeleted(int profilesOnDevice) {
  logEvent("player_profile_deleted", Json{{"profilesOnDevice", profilesOnDevice}});
}

void Analytics::gameStarted(const std::string& gameID, int difficulty) {
  Json p{{"game", gameID}, {"difficulty", difficulty}};
  logEvent("game_started", p);
  // Sent twice with the same parameters: once under the common name for totals over all games,
  // once under a name of its own. For "Word Hunt" that is "game_started_Word Hunt", with the space
  // kept.
  logEvent("game_started_" + gameID, p);
}

void Analytics::gameCompleted(const std::string& gameID, int score, bool isNewBest, int gameXP, int plays,
                              const std::string& challengeID, bool completedChallenge) {
  Json p{{"game", gameID},
         {"score", score},
         {"newBestScore", isNewBest},
         {"brainPointsEarned", gameXP},
         {"totalPlays", plays},
         {"currentChallenge", challengeID},
         {"challengeCompleted", completedChallenge}};
  // The same pair of names as in gameStarted(), so starts and completions can be matched both
  // overall and per game.
  logEvent("game_completed", p);
  logEvent("game_completed_" + gameID, p);
}

void Analytics::startTimedGame(const std::string& gameID, const std::string& grade) {
  svc::AnalyticsClient* c = client("timed event start");
  if (!c) return;
  // Two timers run side by side: for "WordHunt" and grade "2" they are
  // "duration_WordHunt_difficulty2" and "duration_WordHunt". stopTimedGame() rebuilds these names,
  // so it must get the same title and the same starting grade or the timers are not matched.
  for (const std::string& name : {"duration_" + gameID + "_difficulty" + grade, "duration_" + gameID}) {
    if (!c->startTimedEvent(name)) platform::log::warn("analytics: timed event {} was not started", name);
  }
}

void Analytics::stopTimedGame(const std::string& gameID, const std::string& grade) {
  svc::AnalyticsClient* c = client("timed event stop");
  if (!c) return;
  // Each name is ended on its own, so a failure on the first does not keep the second from being
  // stopped.
  for (const std::string& name : {"duration_" + gameID + "_difficulty" + grade, "duration_" + gameID}) {
    if (!c->endTimedEvent(name)) platform::log::warn("analytics: timed event {} was not stopped", name);
  }
}

void Analytics::achievementGained(const std::string& achievement) {
  logEvent("achievement_gained", Json{{"achievement", achievement}});
}

std::string Analytics::timedGameName(const std::string& title) {
  std::string out;
  for (char ch : title)
    if (ch != ' ') out += ch;
  return out;
}

std::string Analytics::iconForAvatar(const std::string& avatar) {
  static constexpr std::array<std::pair<const char*, const char*>, 8> kIcons{{{"Avatar01", "goldfish"},
                                                                              {"Avatar02", "rat"},
                                                                              {"Avatar03", "bird"},
                                                                              {"Avatar04", "kitten"},
                                                                              {"Avatar05", "toy-bird"},
                                                                              {"Avatar06", "frog"},
                                                                              {"Avatar07", "sheep"},
                                                                              {"Avatar08", "puppy"}}};
  // A linear search over eight entries that compares the whole string, so "avatar06" in lower case
  // is not found and comes back unchanged.
  for (const auto& [a, icon] : kIcons)
    if (avatar == a) return icon;
  return avatar;
}

}  // namespace brightleaf::analytics
