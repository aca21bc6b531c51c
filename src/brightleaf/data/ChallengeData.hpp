/*
 * Holds one challenge as plain values: the strings are moved in at construction and only const
 * getters are offered, so a challenge changes only when a whole other one is assigned to it.
 */
#pragma once
// One challenge definition: a goal in one game.
#include <string>

namespace brightleaf::data {

class ChallengeData {
 public:
  static constexpr const char* TYPE_HIGHSCORE = "highscore";
  static constexpr const char* TYPE_STAT_MINIMUM = "statValueAtLeast";
  static constexpr const char* TYPE_STAT_EXACT = "statValueExactly";
  static constexpr const char* TYPE_DOUBLE_POINTS = "doubleBrainPoints";

  // The type is stored as given, without a check against the constants above. A target left out
  // becomes 0 and cannot be told from an explicit 0.
  ChallengeData(std::string id, std::string type, std::string gameID, std::string description,
                int targetValue = 0)
      : _id(std::move(id)),
        _type(std::move(type)),
        _gameID(std::move(gameID)),
        _description(std::move(description)),
        _targetValue(targetValue) {}

  const std::string& id() const { return _id; }
  const std::string& type() const { return _type; }
  const std::string& gameID() const { return _gameID; }
  const std::string& description() const { return _description; }
  int targetValue() const { return _targetValue; }

 private:
  std::string _id;
  std::string _type;
  std::string _gameID;
  std::string _description;
  int _targetValue;
};

}  // namespace brightleaf::data
