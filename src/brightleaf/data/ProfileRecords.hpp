#pragma once
// The stored records of the profile store, and the game view that screens and
// games receive. Each stored record keeps the JSON object it was read from
// (`raw`), so fields this version does not know survive every write.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brightleaf::data {

// A profile's standing in one game: what its stored record holds and its view shows.
struct GameState {
  std::string id;
  bool enabled = true;
  int number = 0;
  bool unlocked = false;
  int unlockXP = 0;
  int plays = 0;
  int bestScore = 0;
  int difficulty = 0;
  std::string medal;
};

struct GameRecord : GameState {
  nlohmann::ordered_json raw = nlohmann::ordered_json::object();
};

struct ActiveChallengeRecord {
  std::string date;
  std::string id;
  bool completed = false;
  nlohmann::ordered_json raw = nlohmann::ordered_json::object();
};

struct ProfileRecord {
  std::string id;
  std::string displayName;
  std::string avatar;
  int grade = 0;
  int xp = 0;
  int xpLastUnlock = 0;
  int score = 0;
  // The language the child plays in (a code of platform::i18n::kLanguages); empty for the system's.
  std::string language;
  std::vector<GameRecord> games;
  // None for a profile of an earlier version that never had one.
  std::optional<ActiveChallengeRecord> activeChallenge;
  nlohmann::ordered_json raw = nlohmann::ordered_json::object();
};

// A fresh merged copy of one game record; changing it changes nothing stored.
struct GameView : GameState {
  int gold = 1250;
  int silver = 1125;
  int bronze = 1000;
  std::string title;
  std::string instructions;
  std::optional<int> lastUnlockXP;  // set by getNextGameToUnlock
  bool skipInstructions = false;    // set by the game screen on replay
};

}  // namespace brightleaf::data
