// Scoring a finished game: points, medals, difficulty, brain points, the play
// history, and the games that brain points unlock.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/UserDataRecords.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {
namespace {

using detail::Json;
namespace log = platform::log;

// Totals never wrap around, however large a stored value is.
int addClamped(int a, int b) {
  // The sum is formed in 64 bits, where two ints cannot overflow, and only then cut back:
  // 2147483647 plus 5 stays 2147483647.
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// Accepts the text only if all of it, apart from spaces at the ends, is one finite number: " 12 "
// gives 12, "12 s" gives nothing. The finite test is needed because from_chars also reads "inf"
// and "nan".
std::optional<double> parseNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Correct and wrong answers, from the stat lines of the games that count them.
std::optional<int> countedStat(const std::vector<StatRecord>& stats,
                               std::initializer_list<const char*> names) {
  // The names are tried as prefixes, and the order of the stats decides, not that of the names. A
  // matching line without a usable number is passed over and the search goes on.
  for (const StatRecord& s : stats) {
    if (!s.name) continue;
    for (const char* n : names)
      if (s.name->rfind(n, 0) == 0) {
        // The bound of 1e9 keeps the cast inside the range of an int; a fraction is cut off.
        if (auto v = UserData::statNumber(s.value); v && *v >= 0 && *v < 1e9) return static_cast<int>(*v);
      }
  }
  return std::nullopt;
}

}  // namespace

// Books one finished play on the active profile and reports what it earned. The order matters: the
// history record is filled before the difficulty moves, the brain points are added before the
// unlock pass, and the store is written last so that it holds all of it.
GameResultData UserData::gameComplete(const std::string& gameID, int gameScore,
                                      const std::vector<StatRecord>& gameStats, PlayFacts facts) {
  ProfileRecord* p = active();
  GameRecord* record = nullptr;
  if (p)
    for (GameRecord& g : p->games)
      if (g.id == gameID && g.enabled) {
        record = &g;
        break;
      }
  // Nothing has been changed at this point, so the result just repeats the totals the profile
  // already has, or zeros without a profile.
  if (!record) {
    log::error("gameComplete: no active profile with an enabled game \"{}\"; result not stored", gameID);
    return GameResultData(gameScore, 0, false, p ? p->score : 0, 0, 0, p ? p->xp : 0, "", "", {}, false);
  }

  PlayRecord play;
  play.profileID = p->id;
  play.gameID = gameID;
  play.timeMs = platform::Platform::current().clock().wallMillis();
  play.score = gameScore;
  // Read before increaseDifficulty() below, so the history holds the level that was played and not
  // the next one.
  play.difficulty = record->difficulty;
  // A negative time is stored as 0, and so is NaN, because the comparison inside std::max fails
  // for it.
  play.seconds = std::max(0.0, facts.seconds);
  play.correct = countedStat(gameStats, {"Correct"});
  play.wrong = countedStat(gameStats, {"Wrong", "Mistakes"});

  p->score = addClamped(p->score, gameScore);
  record->plays = addClamped(record->plays, 1);

  // The stored medal only ever rises, while gameMedal tells what this play alone was worth: a
  // silver play on a gold record returns "silver" and leaves "gold" stored.
  const std::string previousBest = record->medal;
  std::string gameMedal;
  if (gameScore >= SCORE_GOLD) {
    gameMedal = "gold";
    record->medal = "gold";
  } else if (gameScore >= SCORE_SILVER) {
    gameMedal = "silver";
    if (previousBest != "gold") record->medal = "silver";
  } else if (gameScore >= SCORE_BRONZE) {
    gameMedal = "bronze";
    if (previousBest != "silver" && previousBest != "gold") record->medal = "bronze";
  }

  // Finds the game by its id again and so changes the same record that `record` points to; the
  // level stops at MAX_DIFFICULTY.
  if (gameScore >= SCORE_BRONZE) increaseDifficulty(gameID);

  bool isNewBest = false;
  // The first score above 0 is stored but is not a new best: 0 to 500 gives false, a later 700
  // gives true.
  if (gameScore > record->bestScore) {
    isNewBest = record->bestScore > 0;
    record->bestScore = gameScore;
  }

  // Fetched before completeActiveChallenge() runs, because the id is still needed for the
  // analytics call at the end.
  std::optional<ChallengeData> challenge = getActiveChallenge();
  std::string challengeID = challenge ? challenge->id() : std::string();
  bool completed = isChallengeCompleted(challenge, gameID, isNewBest, gameStats);

  // One base value counts, not their sum: a completed challenge replaces the value for a high
  // score, which replaces the one for playing.
  int baseXP = BRAIN_POINTS_PLAY_VALUE;
  if (isNewBest) baseXP = BRAIN_POINTS_HIGHSCORE_VALUE;
  if (completed) {
    baseXP = BRAIN_POINTS_CHALLENGE_VALUE;
    completeActiveChallenge();
  }
  // One extra point for each full 250 of score, at most 10: 1700 gives 6, 2500 or more gives 10,
  // and a negative score gives 0.
  int scoreXP = std::min(gameScore > 0 ? gameScore / 250 : 0, 10);
  int earned = baseXP + scoreXP;
  p->xp = addClamped(p->xp, earned);

  // The record's fields are read before the unlock pass and the store.
  const int plays = record->plays;
  const int bestScore = record->bestScore;
  const std::string bestMedal = record->medal;
  // Must come after the points are added and before the save, since it sets flags in the records
  // that have to be stored with them.
  std::vector<std::string> unlocked = getUnlockedGameIDs();
  // The history first: a play the store counts is always in the history too.
  _history->append(play);
  storeProfileData();

  const GameText* t = gameText(gameID);
  analytics::Analytics::sharedInstance().gameCompleted(t ? t->title : gameID, gameScore, isNewBest, earned,
                                                       plays, challengeID, completed);
  GameResultData result(gameScore, bestScore, isNewBest, p->score, baseXP, scoreXP, p->xp, gameMedal,
                        bestMedal, std::move(unlocked), completed);
  // Refers to the flush inside storeProfileData() above. After a failed one the play still counts
  // in memory.
  result.setSaved(_store.lastFlushOk());
  if (!result.saved()) log::error("profile store: this play could not be saved; the next save tries again");
  return result;
}

// Opens the games whose threshold is reached and returns just the newly opened ones; a second call
// with the same points returns none. It does not save, so the caller must.
std::vector<std::string> UserData::getUnlockedGameIDs() {
  std::vector<std::string> ids;
  ProfileRecord* p = active();
  if (!p) return ids;
  for (GameRecord& g : p->games) {
    const GameText* t = gameText(g.id);
    // Reaching the threshold exactly is enough. A game without a text stays locked.
    if (g.enabled && !g.unlocked && t && g.unlockXP <= p->xp) {
      g.unlocked = true;
      ids.push_back(g.id);
      analytics::Analytics::sharedInstance().logEvent("unlocked_game", Json{{"game", t->title}});
    }
  }
  return ids;
}

// Picks the locked game with the fewest points still missing. With 120 points and thresholds 100
// (open), 150 and 200 it returns the game at 150, with lastUnlockXP 100.
std::optional<GameView> UserData::getNextGameToUnlock() const {
  const ProfileRecord* p = active();
  if (!p) return std::nullopt;
  std::optional<GameView> next;
  int nextMissing = 0;
  int lastUnlockXP = 0;
  for (const GameView& v : getGames()) {
    int missing = v.unlockXP - p->xp;
    // The strict comparison keeps the first of several games with equal thresholds, in the order
    // of getGames().
    if (!v.unlocked && missing > 0 && (!next || missing < nextMissing)) {
      next = v;
      nextMissing = missing;
    }
    if (v.unlocked && missing <= 0) lastUnlockXP = std::max(lastUnlockXP, v.unlockXP);
  }
  if (next) next->lastUnlockXP = lastUnlockXP;
  return next;
}

// Turns a stat into a number: a plain number as it is, a fraction as its quotient, so "3/4" gives
// 0.75. Other text, or a total of 0 or less, gives nothing.
std::optional<double> UserData::statNumber(const std::variant<double, std::string>& value) {
  if (const double* d = std::get_if<double>(&value)) {
    if (std::isfinite(*d)) return *d;
    return std::nullopt;
  }
  const std::string& s = std::get<std::string>(value);
  if (auto v = parseNumber(s)) return v;
  auto slash = s.find('/');
  if (slash == std::string::npos) return std::nullopt;
  auto done = parseNumber(std::string_view(s).substr(0, slash));
  auto total = parseNumber(std::string_view(s).substr(slash + 1));
  if (!done || !total || *total <= 0) return std::nullopt;
  return *done / *total;
}

}  // namespace brightleaf::data
