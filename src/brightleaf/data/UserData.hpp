#pragma once
// The single owner of everything the app keeps on the device: the sound
// setting, the player profiles, the active profile, and for each profile its
// brain points, score, games and active challenge. Also scores finished games
// and draws challenges. The store lives in "BrightleafProfilesData.json" in the
// platform's data folder.
//
// The app reaches it through instance(), created on first use. Tests make their
// own with the constructor (a store path and, optionally, a file layer), or call
// resetInstance() so that the next instance() opens the store anew.
//
// Its code is in files beside this one: UserData.cpp (the instance, settings),
// UserDataProfiles.cpp (profiles and their games), UserDataScoring.cpp (finished
// games, unlocks), UserDataChallenges.cpp and UserDataMigration.cpp (reading and
// writing the stored records, version check and migration).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameDescriptor.hpp"
#include "brightleaf/data/GameResultData.hpp"
#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/ProfileRecords.hpp"
#include "brightleaf/data/StatRecord.hpp"
#include "platform/store/KeyValueStore.hpp"

namespace brightleaf::data {

// A game's id, title and instructions (and the rest of its facts).
using GameText = data::GameDescriptor;

// What the game screen knows of a play beyond its score: how long it lasted.
struct PlayFacts {
  double seconds = 0;
};

class UserData {
 public:
  static constexpr int SCORE_BRONZE = 1000;
  static constexpr int SCORE_SILVER = 1125;
  static constexpr int SCORE_GOLD = 1250;
  static constexpr int BRAIN_POINTS_PLAY_VALUE = 5;
  static constexpr int BRAIN_POINTS_HIGHSCORE_VALUE = 15;
  static constexpr int BRAIN_POINTS_CHALLENGE_VALUE = 30;
  static constexpr int MAX_DIFFICULTY = 13;
  static constexpr const char* STORE_NAME = "BrightleafProfilesData";

  // Titles and instructions by game id (null for an id no game has).
  static const GameText* gameText(const std::string& id);
  // A new copy of the default game table, built from the registered games.
  static std::vector<GameRecord> defaultGameTable();
  // A new list of the challenge table, built from the registered games.
  static std::vector<ChallengeData> challengesList();

  static UserData& instance();
  // Discards the singleton; the next instance() opens the store again.
  static void resetInstance();
  // The store's file in the platform's data folder.
  static std::string defaultStorePath();

  // Opens the store at `storePath` (version check and migration). `ops` null: the default file layer.
  explicit UserData(const std::string& storePath, platform::store::FileOps* ops = nullptr);
  UserData(const UserData&) = delete;
  UserData& operator=(const UserData&) = delete;

  bool checkForActiveProfile();
  std::vector<ProfileRecord>& getUserProfiles() { return _profiles; }
  ProfileRecord* getActiveUserProfile();
  ProfileRecord* getProfileByID(const std::string& id);
  void setActiveProfile(const std::string& id);
  ProfileRecord& createUserProfile(const std::string& displayName, const std::string& avatar, int grade,
                                   int xp = 0, int score = 0);
  void deleteActiveProfile();

  bool getSoundEnabled() const;
  void setSoundEnabled(bool value);
  // Whether screens read their texts aloud by themselves (on unless switched off;
  // a missing or damaged value reads as on). Switching it off stops the voice.
  static constexpr const char* READ_ALOUD_KEY = "readAloudEnabled";
  bool getReadAloudEnabled() const;
  void setReadAloudEnabled(bool value);

  int getGrade() const;
  int getScore() const;
  bool hasPlayed(const std::string& id) const;
  int getDifficulty(const std::string& id) const;
  void increaseDifficulty(const std::string& id);
  void decreaseDifficulty(const std::string& id);
  std::vector<GameView> getGames() const;
  // Games outside the default table ("extra" games) are switched on per child by a
  // grown-up. On: the game's record is appended to that child's list, open at once
  // and sorted after the child's other open games (a hidden record is shown again,
  // progress and all). Off: the record is hidden and kept. Stored at once. Ids of
  // the default table, unknown games or profiles are refused with a log line.
  void setExtraGameEnabled(const std::string& profileID, const std::string& gameID, bool on);
  bool extraGameEnabled(const std::string& profileID, const std::string& gameID) const;
  // A child's language, chosen by a grown-up: a code of platform::i18n::kLanguages, or "" for
  // the system's. Stored at once; an unknown code or profile is refused with a log line.
  void setProfileLanguage(const std::string& profileID, const std::string& code);
  // The language the app speaks now: the active child's, else the system's (also for a stored
  // code this version does not speak).
  std::string activeLanguage() const;
  std::optional<GameView> getGame(const std::string& id) const;

  const std::string& newGameID() const { return _newGameID; }
  void clearNewGameFlag() { _newGameID.clear(); }

  void reset();
  void debugClear();

  // Scoring a finished game; the play goes into the play history too.
  GameResultData gameComplete(const std::string& gameID, int gameScore,
                              const std::vector<StatRecord>& gameStats, PlayFacts facts = {});
  // Every completed play of every profile (beside the store).
  PlayHistory& history() { return *_history; }
  const PlayHistory& history() const { return *_history; }
  // Removes a profile that is not necessarily the active one, with its history.
  void deleteProfile(const std::string& id);
  std::optional<GameView> getNextGameToUnlock() const;
  std::vector<std::string> getUnlockedGameIDs();

  // Challenges.
  bool checkNewChallengeNeeded() const;
  void setNewChallenge();
  std::optional<ChallengeData> getActiveChallenge() const;
  void completeActiveChallenge();
  // Today's local date as eight digits, year then month then day.
  static std::string todayText();
  // A stat value read as a number: numbers as they are, texts of digits as their
  // number, and a "done/total" text as the fraction done (so "4/4" reads as 1).
  static std::optional<double> statNumber(const std::variant<double, std::string>& value);

  // The file store underneath (tests and the automation driver read it).
  const platform::store::KeyValueStore& store() const { return _store; }

 private:
  // Reads the store: version check, profiles, migration (UserDataMigration.cpp).
  void open();
  bool isChallengeCompleted(const std::optional<ChallengeData>& challenge, const std::string& gameID,
                            bool isNewBest, const std::vector<StatRecord>& stats) const;
  void storeProfileData();
  void loadProfiles(int wrongSoFar, bool sameVersion);
  void migrateGames();
  void writeProfiles();
  GameView viewOf(const GameRecord& record, const GameText& text) const;
  ProfileRecord* active();
  const ProfileRecord* active() const;
  void applySoundSwitch(bool value);
  // Deleting a profile everywhere (UserDataProfiles.cpp).
  std::string deleteMarkPath() const;
  // Each profile being deleted: its id and name (its exports are named for the child).
  using Deletion = std::pair<std::string, std::string>;
  std::vector<Deletion> readDeleteMark() const;
  bool writeDeleteMark(const std::vector<Deletion>& deletions);
  void finishDeletes();
  bool removeTracesOf(const Deletion& deletion);
  void removeTracesOfDeleted();
  std::string dataDir() const;

  platform::store::FileOps* _ops;
  platform::store::KeyValueStore _store;
  std::unique_ptr<PlayHistory> _history;
  std::vector<ProfileRecord> _profiles;
  std::optional<std::size_t> _active;
  std::string _newGameID;
  bool _readWithDefaults = false;  // some stored value read as its default: which profiles exist is unsure
};

}  // namespace brightleaf::data
