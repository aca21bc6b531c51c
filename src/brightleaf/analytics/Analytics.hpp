#pragma once
// The app's one door to usage reporting: every event the app sends goes
// through here to the platform's analytics client. Reporting never changes what
// the app does; a failed report is logged and forgotten.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/analytics/SocialNetworkClient.hpp"

namespace brightleaf::analytics {

class Analytics {
 public:
  // The facade, created on first use. Tests may call resetSharedInstance() for a fresh one.
  static Analytics& sharedInstance();
  static void resetSharedInstance();

  Analytics();

  // Starts reporting: the social-network client (created at the first start only),
  // then the analytics client with the key of this device's platform.
  void start();
  void stop();

  // `parameters`: an object of text, integer and boolean values; null for none.
  void logEvent(const std::string& eventName, const nlohmann::ordered_json& parameters = nullptr);

  void playerProfileAdded(int profilesOnDevice, const std::string& avatar);
  void playerProfileSelected();
  void playerProfileDeleted(int profilesOnDevice);
  // `gameID` is the game's title (spaces kept).
  void gameStarted(const std::string& gameID, int difficulty);
  void gameCompleted(const std::string& gameID, int score, bool isNewBest, int gameXP, int plays,
                     const std::string& challengeID, bool completedChallenge);
  // `gameID` is the title without spaces, `grade` the difficulty the game began with.
  void startTimedGame(const std::string& gameID, const std::string& grade);
  void stopTimedGame(const std::string& gameID, const std::string& grade);
  void achievementGained(const std::string& achievement);

  // The name games use for their timed events: the title with every space removed.
  static std::string timedGameName(const std::string& title);
  // The icon name reported for an avatar ("Avatar06" -> "frog"); the avatar itself if unknown.
  static std::string iconForAvatar(const std::string& avatar);

  bool socialClientCreated() const { return _socialCreated; }

 private:
  std::string _keyAndroid;
  std::string _keyIos;
  std::string _socialAppId;
  bool _socialCreated = false;
  std::unique_ptr<platform::services::SocialNetworkClient> _social;
};

}  // namespace brightleaf::analytics
