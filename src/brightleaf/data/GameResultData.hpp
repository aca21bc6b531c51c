/*
 * Carries the figures of one play from the code that works them out to the code that shows them.
 * It computes nothing: scores, points, medals and unlocks are stored as passed in, so the caller
 * must keep them consistent with each other. Only the saved flag can be set after construction.
 */
#pragma once
// The outcome of one finished play, built once by UserData::gameComplete.
#include <string>
#include <vector>

namespace brightleaf::data {

class GameResultData {
 public:
  // The numbers and flags are positional and convert into each other silently, so two swapped
  // arguments still compile. Keep the order here and at the callers in step.
  GameResultData(int gameScore, int bestScore, bool isNewBest, int totalScore, int baseXP, int scoreXP,
                 int totalXP, std::string gameMedal, std::string bestMedal,
                 std::vector<std::string> unlockedGames, bool completedChallenge)
      : _gameScore(gameScore),
        _bestScore(bestScore),
        _isNewBest(isNewBest),
        _totalScore(totalScore),
        _baseXP(baseXP),
        _scoreXP(scoreXP),
        _totalXP(totalXP),
        _gameMedal(std::move(gameMedal)),
        _bestMedal(std::move(bestMedal)),
        _unlockedGames(std::move(unlockedGames)),
        _completedChallenge(completedChallenge) {}

  int gameScore() const { return _gameScore; }
  int bestScore() const { return _bestScore; }
  bool isNewBest() const { return _isNewBest; }
  int totalScore() const { return _totalScore; }
  int baseXP() const { return _baseXP; }
  int scoreXP() const { return _scoreXP; }
  int totalXP() const { return _totalXP; }
  const std::string& gameMedal() const { return _gameMedal; }
  const std::string& bestMedal() const { return _bestMedal; }
  const std::vector<std::string>& unlockedGames() const { return _unlockedGames; }
  bool completedChallenge() const { return _completedChallenge; }
  // False when the play could not be written to the store (it stays in memory and the next save tries again).
  bool saved() const { return _saved; }
  void setSaved(bool saved) { _saved = saved; }

 private:
  int _gameScore;
  int _bestScore;
  bool _isNewBest;
  int _totalScore;
  int _baseXP;
  int _scoreXP;
  int _totalXP;
  std::string _gameMedal;
  std::string _bestMedal;
  std::vector<std::string> _unlockedGames;
  bool _completedChallenge;
  // Not a constructor argument: a result counts as saved until setSaved(false) reports a failed
  // write.
  bool _saved = true;
};

}  // namespace brightleaf::data
