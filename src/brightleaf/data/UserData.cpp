#include "brightleaf/data/UserData.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/games/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {
namespace {

using Json = nlohmann::ordered_json;
namespace log = platform::log;

std::unique_ptr<UserData>& slot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::unique_ptr<UserData> value;
  };
  return platform::Platform::current().state<Slot>().value;
}
// A singleton discarded by debugClear() is kept until the next instance() call,
// so the call that discarded it can still return through it.
std::unique_ptr<UserData>& retired() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::unique_ptr<UserData> value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// Reads typed fields of a stored record; a value of the wrong type reads as the
// default and is counted, so the caller can keep a copy of the original file.
// In a record whose fields are all `required` (every field this app writes), a
// missing field is damage too (a flipped bit turns "xp" into "zp") and is counted.
struct FieldReader {
  const Json& obj;
  int& wrong;
  bool required = false;

  bool present(const char* key) const {
    if (obj.is_object() && obj.contains(key) && !obj[key].is_null()) return true;
    if (required) {
      ++wrong;
      log::warn("profile store: a record lacks its field \"{}\"; reading its default", key);
    }
    return false;
  }
  void bad(const char* key) const {
    ++wrong;
    log::warn("profile store: field \"{}\" has the wrong type; reading its default", key);
  }
  std::string text(const char* key, std::string def = {}) const {
    if (!present(key)) return def;
    if (obj[key].is_string()) return obj[key].get<std::string>();
    bad(key);
    return def;
  }
  bool flag(const char* key, bool def) const {
    if (!present(key)) return def;
    if (obj[key].is_boolean()) return obj[key].get<bool>();
    bad(key);
    return def;
  }
  int integer(const char* key, int def = 0) const {
    if (!present(key)) return def;
    const Json& v = obj[key];
    if (v.is_number_integer()) {
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
      } else {
        auto i = v.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
      }
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    bad(key);
    return def;
  }
};

GameRecord readGame(const Json& j, int& wrong) {
  FieldReader r{j, wrong, true};
  GameRecord g;
  g.raw = j;
  g.id = r.text("id");
  g.enabled = r.flag("enabled", true);
  g.number = r.integer("number");
  g.unlocked = r.flag("unlocked", false);
  g.unlockXP = r.integer("unlockXP");
  g.plays = r.integer("plays");
  g.bestScore = r.integer("bestScore");
  g.difficulty = r.integer("difficulty");
  g.medal = r.text("medal");
  return g;
}

Json writeGame(const GameRecord& g) {
  Json j = g.raw.is_object() ? g.raw : Json::object();
  j["id"] = g.id;
  j["enabled"] = g.enabled;
  j["number"] = g.number;
  j["unlocked"] = g.unlocked;
  j["unlockXP"] = g.unlockXP;
  j["plays"] = g.plays;
  j["bestScore"] = g.bestScore;
  j["difficulty"] = g.difficulty;
  j["medal"] = g.medal;
  return j;
}

ProfileRecord readProfile(const Json& j, int& wrong) {
  FieldReader r{j, wrong, true};
  ProfileRecord p;
  p.raw = j;
  p.id = r.text("id");
  p.displayName = r.text("displayName");
  p.avatar = r.text("avatar");
  p.grade = r.integer("grade");
  p.xp = r.integer("xp");
  p.xpLastUnlock = r.integer("xpLastUnlock");
  p.score = r.integer("score");
  if (r.present("games")) {
    if (j["games"].is_array()) {
      for (const Json& g : j["games"]) {
        if (g.is_object()) {
          p.games.push_back(readGame(g, wrong));
        } else {
          ++wrong;
          log::warn("profile store: a game record of profile \"{}\" is not a record; skipped", p.id);
        }
      }
    } else {
      r.bad("games");
    }
  }
  if (FieldReader{j, wrong}.present("activeChallenge")) {  // a profile may have none
    const Json& c = j["activeChallenge"];
    if (c.is_object()) {
      FieldReader cr{c, wrong, true};
      ActiveChallengeRecord a;
      a.raw = c;
      a.date = cr.text("date");
      a.id = cr.text("id");
      a.completed = cr.flag("completed", false);
      p.activeChallenge = std::move(a);
    } else {
      r.bad("activeChallenge");
    }
  }
  return p;
}

Json writeProfile(const ProfileRecord& p) {
  Json j = p.raw.is_object() ? p.raw : Json::object();
  j["id"] = p.id;
  j["displayName"] = p.displayName;
  j["avatar"] = p.avatar;
  j["grade"] = p.grade;
  j["xp"] = p.xp;
  j["xpLastUnlock"] = p.xpLastUnlock;
  j["score"] = p.score;
  Json games = Json::array();
  for (const GameRecord& g : p.games) games.push_back(writeGame(g));
  j["games"] = std::move(games);
  if (p.activeChallenge) {
    const ActiveChallengeRecord& a = *p.activeChallenge;
    Json c = a.raw.is_object() ? a.raw : Json::object();
    c["date"] = a.date;
    c["id"] = a.id;
    c["completed"] = a.completed;
    j["activeChallenge"] = std::move(c);
  }
  return j;
}

// Totals never wrap around, however large a stored value is.
int addClamped(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

long long dateNumber(const std::string& text) {
  long long v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  return res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : 0;
}

std::optional<double> parseNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

const GameText* UserData::gameText(const std::string& id) {
  return games::registry().find(id);
}

std::vector<GameRecord> UserData::defaultGameTable() {
  return games::registry().defaultGameTable();
}

std::vector<ChallengeData> UserData::challengesList() {
  return games::registry().challenges();
}

UserData& UserData::instance() {
  retired().reset();
  if (!slot()) slot() = std::make_unique<UserData>(defaultStorePath());
  return *slot();
}

void UserData::resetInstance() {
  slot().reset();
  retired().reset();
}

std::string UserData::defaultStorePath() {
  std::string dir = platform::Platform::current().dataDir();
  if (dir.empty()) dir = ".";
  return dir + "/" + STORE_NAME + ".json";
}

namespace {
std::string historyPathBeside(const std::string& storePath) {
  auto slash = storePath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : storePath.substr(0, slash);
  return dir + "/" + PlayHistory::FILE_NAME;
}

// Correct and wrong answers, from the stat lines of the games that count them.
std::optional<int> countedStat(const std::vector<StatRecord>& stats,
                               std::initializer_list<const char*> names) {
  for (const StatRecord& s : stats) {
    if (!s.name) continue;
    for (const char* n : names)
      if (s.name->rfind(n, 0) == 0) {
        if (auto v = UserData::statNumber(s.value); v && *v >= 0 && *v < 1e9) return static_cast<int>(*v);
      }
  }
  return std::nullopt;
}
}  // namespace

UserData::UserData(const std::string& storePath, platform::store::FileOps* ops)
    : _store(storePath, ops),
      _history(std::make_unique<PlayHistory>(historyPathBeside(storePath), ops, !_store.lockedOut())) {
  Json& data = _store.data();
  const std::string version = appVersion();
  int wrong = 0;
  const std::string stored = FieldReader{data, wrong}.text("version");
  FieldReader{data, wrong}.flag("soundEnabled", false);
  FieldReader{data, wrong}.text("activeUserProfileID");
  // Profiles are read, and a damaged file kept aside, before anything is written.
  loadProfiles(wrong);
  if (stored.empty() && _profiles.empty()) {
    data["version"] = version;
    reset();
  } else if (stored != version) {
    // A store without a version that still holds profiles is migrated, not reset,
    // so a damaged "version" never wipes the players' profiles.
    if (stored.empty()) log::warn("profile store: no version but profiles are present; keeping them");
    data["version"] = version;
    _store.flush();
    migrateGames();
  }
}

void UserData::loadProfiles(int wrong) {
  const Json& data = _store.data();
  _profiles.clear();
  _active.reset();
  if (data.contains("userProfiles")) {
    const Json& list = data["userProfiles"];
    if (list.is_array()) {
      for (const Json& p : list) {
        if (p.is_object()) {
          _profiles.push_back(readProfile(p, wrong));
        } else {
          ++wrong;
          log::warn("profile store: an entry of \"userProfiles\" is not a record; skipped");
        }
      }
    } else if (!list.is_null()) {
      ++wrong;
      log::warn("profile store: \"userProfiles\" is not a list; reading it as empty");
    }
  }
  if (wrong > 0) {
    // Whatever was read as a default would be lost on the next write: keep the file as it was.
    _store.keepCopyAside("some values were missing or had the wrong type and read as defaults");
  }
}

void UserData::migrateGames() {
  for (ProfileRecord& p : _profiles) {
    for (const GameRecord& row : defaultGameTable()) {
      auto it =
          std::find_if(p.games.begin(), p.games.end(), [&](const GameRecord& g) { return g.id == row.id; });
      if (it == p.games.end()) {
        p.games.push_back(row);
        _newGameID = row.id;
      } else {
        it->enabled = row.enabled;
        it->unlockXP = row.unlockXP;
      }
    }
  }
  writeProfiles();
  _store.flush();
}

void UserData::writeProfiles() {
  Json list = Json::array();
  for (const ProfileRecord& p : _profiles) list.push_back(writeProfile(p));
  _store.data()["userProfiles"] = std::move(list);
}

void UserData::storeProfileData() {
  writeProfiles();
  const ProfileRecord* a = active();
  _store.data()["activeUserProfileID"] = a ? a->id : std::string();
  _store.flush();
}

ProfileRecord* UserData::active() {
  return _active && *_active < _profiles.size() ? &_profiles[*_active] : nullptr;
}
const ProfileRecord* UserData::active() const {
  return _active && *_active < _profiles.size() ? &_profiles[*_active] : nullptr;
}

bool UserData::checkForActiveProfile() {
  int wrong = 0;
  std::string id = FieldReader{_store.data(), wrong}.text("activeUserProfileID");
  if (id.empty()) return false;
  for (std::size_t i = 0; i < _profiles.size(); ++i) {
    if (_profiles[i].id == id) {
      _active = i;
      return true;
    }
  }
  return false;
}

ProfileRecord* UserData::getActiveUserProfile() {
  return active();
}

ProfileRecord* UserData::getProfileByID(const std::string& id) {
  for (ProfileRecord& p : _profiles)
    if (p.id == id) return &p;
  return nullptr;
}

void UserData::setActiveProfile(const std::string& id) {
  _active.reset();
  for (std::size_t i = 0; i < _profiles.size(); ++i) {
    if (_profiles[i].id == id) {
      _active = i;
      break;
    }
  }
  storeProfileData();
}

ProfileRecord& UserData::createUserProfile(const std::string& displayName, const std::string& avatar,
                                           int grade, int xp, int score) {
  // Ids are the creation time; two profiles made within one millisecond get the next free one.
  std::int64_t ms = platform::Platform::current().clock().wallMillis();
  while (getProfileByID("user_" + std::to_string(ms))) ++ms;
  ProfileRecord p;
  p.id = "user_" + std::to_string(ms);
  p.displayName = displayName;
  p.avatar = avatar;
  p.grade = grade;
  p.xp = xp;
  p.xpLastUnlock = 0;
  p.score = score;
  p.games = defaultGameTable();
  p.activeChallenge = ActiveChallengeRecord{};
  _profiles.push_back(std::move(p));
  _active = _profiles.size() - 1;
  storeProfileData();
  return _profiles.back();
}

void UserData::deleteActiveProfile() {
  std::string id;
  if (_active && *_active < _profiles.size()) {
    id = _profiles[*_active].id;
    _profiles.erase(_profiles.begin() + static_cast<long>(*_active));
  }
  _active.reset();
  storeProfileData();
  if (!id.empty()) _history->removeProfile(id);
}

void UserData::deleteProfile(const std::string& id) {
  const ProfileRecord* a = active();
  if (a && a->id == id) {
    deleteActiveProfile();
    return;
  }
  const std::string activeID = a ? a->id : std::string();
  const auto before = _profiles.size();
  std::erase_if(_profiles, [&](const ProfileRecord& p) { return p.id == id; });
  if (_profiles.size() == before) return;
  _active.reset();
  for (std::size_t i = 0; i < _profiles.size(); ++i)
    if (_profiles[i].id == activeID) _active = i;
  storeProfileData();
  _history->removeProfile(id);
}

bool UserData::getSoundEnabled() const {
  const Json& data = _store.data();
  return data.contains("soundEnabled") && data["soundEnabled"].is_boolean() &&
         data["soundEnabled"].get<bool>();
}

void UserData::setSoundEnabled(bool value) {
  _store.data()["soundEnabled"] = value;
  _store.flush();
  applySoundSwitch(value);
}

bool UserData::getReadAloudEnabled() const {
  // Not in a store written before read-aloud existed: then it is on.
  const Json& data = _store.data();
  if (!data.contains(READ_ALOUD_KEY)) return true;
  const Json& v = data[READ_ALOUD_KEY];
  return v.is_boolean() ? v.get<bool>() : true;
}

void UserData::setReadAloudEnabled(bool value) {
  _store.data()[READ_ALOUD_KEY] = value;
  _store.flush();
  if (!value) cobalt::utils::Sounds::sharedInstance().stopVoice();
}

void UserData::applySoundSwitch(bool value) {
  cobalt::utils::Sounds::sharedInstance().setSoundEnabled(value);
}

int UserData::getGrade() const {
  const ProfileRecord* a = active();
  return a && a->grade > 0 ? a->grade : 0;
}

int UserData::getScore() const {
  const ProfileRecord* a = active();
  return a ? a->score : 0;
}

bool UserData::hasPlayed(const std::string& id) const {
  const ProfileRecord* a = active();
  if (!a) return false;
  return std::any_of(a->games.begin(), a->games.end(),
                     [&](const GameRecord& g) { return g.id == id && g.plays > 0; });
}

int UserData::getDifficulty(const std::string& id) const {
  const ProfileRecord* a = active();
  int d = -1;
  if (a)
    for (const GameRecord& g : a->games)
      if (g.id == id) d = g.difficulty;
  return d;
}

void UserData::increaseDifficulty(const std::string& id) {
  if (ProfileRecord* a = active())
    for (GameRecord& g : a->games)
      if (g.id == id && g.difficulty < MAX_DIFFICULTY) ++g.difficulty;
}

void UserData::decreaseDifficulty(const std::string& id) {
  if (ProfileRecord* a = active())
    for (GameRecord& g : a->games)
      if (g.id == id && g.difficulty > 0) --g.difficulty;
}

GameView UserData::viewOf(const GameRecord& r, const GameText& text) const {
  GameView v;
  v.id = r.id;
  v.number = r.number;
  v.enabled = r.enabled;
  v.unlocked = r.unlocked;
  v.unlockXP = r.unlockXP;
  v.bestScore = r.bestScore;
  v.medal = r.medal;
  v.plays = r.plays;
  v.difficulty = r.difficulty;
  v.gold = SCORE_GOLD;
  v.silver = SCORE_SILVER;
  v.bronze = SCORE_BRONZE;
  v.title = text.title;
  v.instructions = text.instructions;
  return v;
}

std::vector<GameView> UserData::getGames() const {
  std::vector<GameView> out;
  const ProfileRecord* a = active();
  if (!a) return out;
  for (const GameRecord& g : a->games) {
    const GameText* t = gameText(g.id);
    if (g.enabled && t) out.push_back(viewOf(g, *t));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const GameView& x, const GameView& y) { return x.unlockXP < y.unlockXP; });
  return out;
}

void UserData::setExtraGameEnabled(const std::string& profileID, const std::string& gameID, bool on) {
  const GameText* t = gameText(gameID);
  if (!t || t->tablePlace != games::GameDescriptor::NOT_LISTED) {
    log::error("extra games: \"{}\" is not an extra game; nothing switched", gameID);
    return;
  }
  ProfileRecord* p = getProfileByID(profileID);
  if (!p) {
    log::error("extra games: no profile \"{}\"; nothing switched", profileID);
    return;
  }
  auto it =
      std::find_if(p->games.begin(), p->games.end(), [&](const GameRecord& g) { return g.id == gameID; });
  if (!on) {
    if (it == p->games.end() || !it->enabled) return;
    it->enabled = false;
  } else {
    if (it != p->games.end() && it->enabled && it->unlocked) return;
    // After the child's other open games: the home list is ordered by threshold and
    // keeps the record order among equal ones, and this record goes last.
    int lastOpen = 0;
    for (const GameRecord& g : p->games)
      if (g.enabled && g.unlocked && g.id != gameID) lastOpen = std::max(lastOpen, g.unlockXP);
    if (it == p->games.end()) {
      GameRecord r;
      r.id = gameID;
      r.number = t->number;
      p->games.push_back(std::move(r));
      it = p->games.end() - 1;
    } else {
      // Moved to the end so that it sorts after the games opened since it was hidden.
      GameRecord r = std::move(*it);
      p->games.erase(it);
      p->games.push_back(std::move(r));
      it = p->games.end() - 1;
    }
    it->enabled = true;
    it->unlocked = true;
    it->unlockXP = lastOpen;
  }
  storeProfileData();
}

bool UserData::extraGameEnabled(const std::string& profileID, const std::string& gameID) const {
  const GameText* t = gameText(gameID);
  if (!t || t->tablePlace != games::GameDescriptor::NOT_LISTED) return false;
  for (const ProfileRecord& p : _profiles)
    if (p.id == profileID)
      for (const GameRecord& g : p.games)
        if (g.id == gameID) return g.enabled;
  return false;
}

std::optional<GameView> UserData::getGame(const std::string& id) const {
  const ProfileRecord* a = active();
  if (!a) return std::nullopt;
  for (const GameRecord& g : a->games) {
    if (g.id == id && g.enabled) {
      const GameText* t = gameText(g.id);
      if (!t) return std::nullopt;
      return viewOf(g, *t);
    }
  }
  return std::nullopt;
}

void UserData::reset() {
  Json& data = _store.data();
  data["soundEnabled"] = true;
  data["activeUserProfileID"] = "";
  data["userProfiles"] = Json::array();
  _store.flush();
  _profiles.clear();
  _active.reset();
}

void UserData::debugClear() {
  _store.data() = Json::object();
  _store.flush();
  _profiles.clear();
  _active.reset();
  if (slot().get() == this) retired() = std::move(slot());
}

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
  if (!record) {
    log::error("gameComplete: no active profile with an enabled game \"{}\"; result not stored", gameID);
    return GameResultData(gameScore, 0, false, p ? p->score : 0, 0, 0, p ? p->xp : 0, "", "", {}, false);
  }

  PlayRecord play;
  play.profileID = p->id;
  play.gameID = gameID;
  play.timeMs = platform::Platform::current().clock().wallMillis();
  play.score = gameScore;
  play.difficulty = record->difficulty;
  play.seconds = std::max(0.0, facts.seconds);
  play.correct = countedStat(gameStats, {"Correct"});
  play.wrong = countedStat(gameStats, {"Wrong", "Mistakes"});

  p->score = addClamped(p->score, gameScore);
  record->plays = addClamped(record->plays, 1);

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

  if (gameScore >= SCORE_BRONZE) increaseDifficulty(gameID);

  bool isNewBest = false;
  if (gameScore > record->bestScore) {
    isNewBest = record->bestScore > 0;
    record->bestScore = gameScore;
  }

  std::optional<ChallengeData> challenge = getActiveChallenge();
  std::string challengeID = challenge ? challenge->id() : std::string();
  bool completed = isChallengeCompleted(challenge, gameID, isNewBest, gameStats);

  int baseXP = BRAIN_POINTS_PLAY_VALUE;
  if (isNewBest) baseXP = BRAIN_POINTS_HIGHSCORE_VALUE;
  if (completed) {
    baseXP = BRAIN_POINTS_CHALLENGE_VALUE;
    completeActiveChallenge();
  }
  int scoreXP = std::min(gameScore > 0 ? gameScore / 250 : 0, 10);
  int earned = baseXP + scoreXP;
  p->xp = addClamped(p->xp, earned);

  // The record's fields are read before the unlock pass and the store.
  const int plays = record->plays;
  const int bestScore = record->bestScore;
  const std::string bestMedal = record->medal;
  std::vector<std::string> unlocked = getUnlockedGameIDs();
  storeProfileData();
  _history->append(play);

  const GameText* t = gameText(gameID);
  analytics::Analytics::sharedInstance().gameCompleted(t ? t->title : gameID, gameScore, isNewBest, earned,
                                                       plays, challengeID, completed);
  GameResultData result(gameScore, bestScore, isNewBest, p->score, baseXP, scoreXP, p->xp, gameMedal,
                        bestMedal, std::move(unlocked), completed);
  result.setSaved(_store.lastFlushOk());
  if (!result.saved()) log::error("profile store: this play could not be saved; the next save tries again");
  return result;
}

std::vector<std::string> UserData::getUnlockedGameIDs() {
  std::vector<std::string> ids;
  ProfileRecord* p = active();
  if (!p) return ids;
  for (GameRecord& g : p->games) {
    const GameText* t = gameText(g.id);
    if (g.enabled && !g.unlocked && t && g.unlockXP <= p->xp) {
      g.unlocked = true;
      ids.push_back(g.id);
      analytics::Analytics::sharedInstance().logEvent("unlocked_game", Json{{"game", t->title}});
    }
  }
  return ids;
}

std::optional<GameView> UserData::getNextGameToUnlock() const {
  const ProfileRecord* p = active();
  if (!p) return std::nullopt;
  std::optional<GameView> next;
  int nextMissing = 0;
  int lastUnlockXP = 0;
  for (const GameView& v : getGames()) {
    int missing = v.unlockXP - p->xp;
    if (!v.unlocked && missing > 0 && (!next || missing < nextMissing)) {
      next = v;
      nextMissing = missing;
    }
    if (v.unlocked && missing <= 0) lastUnlockXP = std::max(lastUnlockXP, v.unlockXP);
  }
  if (next) next->lastUnlockXP = lastUnlockXP;
  return next;
}

bool UserData::checkNewChallengeNeeded() const {
  const ProfileRecord* p = active();
  if (!p) return false;
  if (!p->activeChallenge) return true;
  const ActiveChallengeRecord& c = *p->activeChallenge;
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
  std::optional<ChallengeData> previous = getActiveChallenge();
  const std::string today = todayText();
  const long long todayNumber = dateNumber(today);
  const long long previousDate = p->activeChallenge ? dateNumber(p->activeChallenge->date) : 0;

  bool blocked = false;
  std::vector<ChallengeData> candidates;
  const std::vector<GameView> games = getGames();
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
    record.date.clear();
    record.id.clear();
    record.completed = false;
    return;
  }
  // Each position swaps with a uniform position of the whole list.
  platform::Random& random = platform::Platform::current().random();
  const int n = static_cast<int>(candidates.size());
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
  p->activeChallenge->date = todayText();
}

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

bool UserData::isChallengeCompleted(const std::optional<ChallengeData>& challenge, const std::string& gameID,
                                    bool isNewBest, const std::vector<StatRecord>& stats) const {
  if (!challenge) return false;
  // "Beat your best score in X" asks for a new best in X, not in any game.
  if (challenge->type() == ChallengeData::TYPE_HIGHSCORE) return isNewBest && challenge->gameID() == gameID;
  auto stat = std::find_if(stats.begin(), stats.end(), [&](const StatRecord& s) {
    return s.challengeID && *s.challengeID == challenge->id();
  });
  if (stat == stats.end()) return false;
  std::optional<double> v = statNumber(stat->value);
  if (!v) return false;
  if (challenge->type() == ChallengeData::TYPE_STAT_MINIMUM) return *v >= challenge->targetValue();
  if (challenge->type() == ChallengeData::TYPE_STAT_EXACT) return *v == challenge->targetValue();
  return false;
}

}  // namespace brightleaf::data
