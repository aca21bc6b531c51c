// Challenges: the active one of a profile, drawing a new one among the games
// played, and whether a finished game completes it.
#include <algorithm>
#include <charconv>

#include "brightleaf/data/UserData.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {
namespace {

namespace log = platform::log;

// Draws a challenge for the active profile from the games it has played, and judges whether a
// finished game meets it. The profile stores just an id, a date and a completed flag; the
// challenge itself is looked up in the registry's table each time. Dates are compared as numbers,
// which is how a draw avoids repeating a challenge on the same day. Drawing and completing change
// the record in memory, and storeProfileData() is what carries it to the file.
long long dateNumber(const std::string& text) {
  long long v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must parse: "12" gives 12, while "12x" and an empty text give 0, which never
  // equals today's number.
  return res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : 0;
}

}  // namespace

bool UserData::checkNewChallengeNeeded() const {
  const ProfileRecord* p = active();
  if (!p) return false;
  if (!p->activeChallenge) return true;
  const ActiveChallengeRecord& c = *p->activeChallenge;
  // The last test catches an id that is no longer in the challenge table.
  return c.id.empty() || c.completed || !getActiveChallenge();
}

std::optional<ChallengeData> UserData::getActiveChallenge() const {
  const ProfileRecord* p = active();
  if (!p || !p->activeChallenge || p->activeChallenge->id.empty()) return std::nullopt;
  for (ChallengeData& c : challengesList())
    if (c.id() == p->activeChallenge->id) return c;
  return std::nullopt;
}

std::string UserData::todayText() {
  platform::LocalDate d = platform::Platform::current().clock().localDate();
  return fmt::format("{:04d}{:02d}{:02d}", d.year, d.month, d.day);
}

void UserData::setNewChallenge() {
  ProfileRecord* p = active();
  if (!p) {
    log::error("setNewChallenge: no active profile");
    return;
  }
  // Looked up before the record is overwritten below, as the draw must know what it replaces.
  std::optional<ChallengeData> previous = getActiveChallenge();
  const std::string today = todayText();
  const long long todayNumber = dateNumber(today);
  const long long previousDate = p->activeChallenge ? dateNumber(p->activeChallenge->date) : 0;

  bool blocked = false;
  std::vector<ChallengeData> candidates;
  const std::vector<GameView> games = getGames();
  // One unlocked, visible game that has a challenge but no plays blocks the whole draw, however
  // many other candidates there are. The previous challenge is left out only if its date is today,
  // so when it is the sole candidate the draw comes up empty.
  for (const ChallengeData& c : challengesList()) {
    for (const GameView& g : games) {
      if (!g.unlocked || g.id != c.gameID()) continue;
      if (g.plays == 0) {
        blocked = true;
      } else if (!(previous && previous->id() == c.id() && todayNumber == previousDate)) {
        candidates.push_back(c);
      }
    }
  }
  if (!p->activeChallenge) p->activeChallenge = ActiveChallengeRecord{};
  ActiveChallengeRecord& record = *p->activeChallenge;
  if (blocked || candidates.empty()) {
    // An empty id makes checkNewChallengeNeeded() answer true, so the draw can be tried again
    // later.
    record.date.clear();
    record.id.clear();
    record.completed = false;
    return;
  }
  // Each position swaps with a uniform position of the whole list.
  platform::Random& random = platform::Platform::current().random();
  const int n = static_cast<int>(candidates.size());
  // The list is not empty here, so nextInt() gets a bound of at least 1. Only the front entry is
  // used, yet the loop takes n random numbers; a shorter loop would shift every later draw from
  // the same generator.
  for (int i = 0; i < n; ++i)
    std::swap(candidates[static_cast<std::size_t>(i)],
              candidates[static_cast<std::size_t>(random.nextInt(n))]);
  record.date = today;
  record.id = candidates.front().id();
  record.completed = false;
}

void UserData::completeActiveChallenge() {
  ProfileRecord* p = active();
  if (!p) return;
  if (!p->activeChallenge) p->activeChallenge = ActiveChallengeRecord{};
  p->activeChallenge->completed = true;
  // The date moves from the day of drawing to the day of completion, so a challenge drawn
  // yesterday and completed today is not drawn again today.
  p->activeChallenge->date = todayText();
}

bool UserData::isChallengeCompleted(const std::optional<ChallengeData>& challenge, const std::string& gameID,
                                    bool isNewBest, const std::vector<StatRecord>& stats) const {
  if (!challenge) return false;
  // "Beat your best score in X" asks for a new best in X, not in any game.
  if (challenge->type() == ChallengeData::TYPE_HIGHSCORE) return isNewBest && challenge->gameID() == gameID;
  // The first stat carrying the challenge's id decides; later ones with the same id are not looked
  // at.
  auto stat = std::find_if(stats.begin(), stats.end(), [&](const StatRecord& s) {
    return s.challengeID && *s.challengeID == challenge->id();
  });
  if (stat == stats.end()) return false;
  std::optional<double> v = statNumber(stat->value);
  if (!v) return false;
  // With a target of 1, a stat of "3/4" reads as 0.75 and falls short, while "4/4" reads as 1 and
  // passes both this test and the exact one.
  if (challenge->type() == ChallengeData::TYPE_STAT_MINIMUM) return *v >= challenge->targetValue();
  if (challenge->type() == ChallengeData::TYPE_STAT_EXACT) return *v == challenge->targetValue();
  return false;
}

}  // namespace brightleaf::data
