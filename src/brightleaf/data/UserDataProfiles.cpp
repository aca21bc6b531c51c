// The profiles of the store and each one's games: choosing, making and deleting
// profiles, the games a profile sees, their difficulty, and the extra games a
// grown-up switches on.
#include <algorithm>

#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/UserDataRecords.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

using detail::FieldReader;
using detail::Json;
namespace log = platform::log;

void UserData::storeProfileData() {
  writeProfiles();
  const ProfileRecord* a = active();
  _store.data()["activeUserProfileID"] = a ? a->id : std::string();
  _store.flush();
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
  if (const ProfileRecord* a = active()) {
    deleteProfile(a->id);
  } else {
    storeProfileData();
  }
}

// A delete is one step that a crash at any point finishes or undoes. A mark naming the child is
// written beside the store first; then the store is saved without the child (until then the
// delete is undone: a mark whose child is still stored is dropped at start); then its plays,
// exports and kept copies go, one more save makes the last good store child-free, and the mark
// goes last. A mark found at start (a crash in between) is finished then.
void UserData::deleteProfile(const std::string& profileID) {
  const std::string id = profileID;  // the caller's string may live in the record that goes
  const ProfileRecord* a = active();
  const std::string activeID = a && a->id != id ? a->id : std::string();
  const auto before = _profiles.size();
  std::erase_if(_profiles, [&](const ProfileRecord& p) { return p.id == id; });
  if (_profiles.size() == before) return;
  _active.reset();
  for (std::size_t i = 0; i < _profiles.size(); ++i)
    if (_profiles[i].id == activeID) _active = i;
  if (!_store.writable()) return;
  std::vector<std::string> ids = readDeleteMark();
  ids.push_back(id);
  if (!writeDeleteMark(ids)) log::error("deleting profile {}: the mark could not be written", id);
  storeProfileData();
  if (_store.lastFlushOk()) finishDeletes();
}

std::string UserData::deleteMarkPath() const {
  return _store.path() + ".deleting";
}

std::vector<std::string> UserData::readDeleteMark() const {
  std::vector<std::string> ids;
  std::string bytes;
  if (_ops->readFile(deleteMarkPath(), bytes, 1u << 20) != 0) return ids;
  for (std::size_t pos = 0, end; (end = bytes.find('\n', pos)) != std::string::npos; pos = end + 1)
    if (end > pos) ids.push_back(bytes.substr(pos, end - pos));
  return ids;
}

bool UserData::writeDeleteMark(const std::vector<std::string>& ids) {
  std::string bytes;
  for (const std::string& id : ids) bytes += id + "\n";
  return platform::store::replaceDurably(*_ops, deleteMarkPath(), deleteMarkPath() + ".tmp", bytes) == 0;
}

void UserData::finishDeletes() {
  _ops->unlink(deleteMarkPath() + ".tmp");
  std::vector<std::string> ids = readDeleteMark();
  if (ids.empty()) {
    if (_ops->exists(deleteMarkPath()) == 0) _ops->unlink(deleteMarkPath());
    return;
  }
  // A child still in the store: the crash came before the delete was saved, so it is undone.
  std::erase_if(ids, [&](const std::string& id) { return getProfileByID(id) != nullptr; });
  bool done = true;
  for (const std::string& id : ids) done = removeTracesOf(id) && done;
  // The save makes the last good store the one without the children.
  if (!done || (!ids.empty() && !_store.flush())) return;  // tried again at the next start
  if (_ops->unlink(deleteMarkPath()) == 0) platform::store::syncFolder(*_ops, dataDir());
}

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

std::string baseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The profile id an export file in the data folder is named after ("" for any other file).
std::string exportOwner(const std::string& name) {
  for (const char* end : {".csv", ".csv.tmp"}) {
    const std::string e = end;
    if (startsWith(name, "history-") && name.size() > 8 + e.size() &&
        name.compare(name.size() - e.size(), e.size(), e) == 0)
      return name.substr(8, name.size() - 8 - e.size());
  }
  return "";
}

}  // namespace

bool UserData::removeTracesOf(const std::string& id) {
  bool ok = _history->removeProfile(id);
  const std::string dir = dataDir();
  std::vector<std::string> names;
  if (_ops->listDir(dir, names) < 0) return false;
  const std::string store = baseName(_store.path());
  const std::string history = baseName(_history->path());
  const std::string quoted = "\"" + id + "\"";
  for (const std::string& n : names) {
    bool drop = exportOwner(n) == id;
    if (!drop && (startsWith(n, store + ".damaged-") || startsWith(n, store + ".kept-") ||
                  startsWith(n, history + ".damaged-"))) {
      // A copy kept for inspection that still names the child goes with the child.
      std::string bytes;
      drop = _ops->readFile(dir + "/" + n, bytes, platform::store::kMaxStoreBytes * 2) == 0 &&
             bytes.find(quoted) != std::string::npos;
    }
    if (!drop) continue;
    if (int r = _ops->unlink(dir + "/" + n); r < 0 && r != -ENOENT) {
      log::error("deleting profile {}: cannot remove {} ({})", id, n, -r);
      ok = false;
    }
  }
  return platform::store::syncFolder(*_ops, dir) && ok;
}

// At start, with the store read as it is: plays and exports of profiles that no longer exist,
// and exports whose writing was cut short.
void UserData::removeTracesOfDeleted() {
  std::vector<std::string> ids;
  for (const ProfileRecord& p : _profiles) ids.push_back(p.id);
  _history->keepOnly(ids);
  const std::string dir = dataDir();
  std::vector<std::string> names;
  if (_ops->listDir(dir, names) < 0) return;
  for (const std::string& n : names) {
    const std::string owner = exportOwner(n);
    if (owner.empty()) continue;
    const bool leftover = n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
    if (leftover || std::find(ids.begin(), ids.end(), owner) == ids.end()) {
      if (_ops->unlink(dir + "/" + n) == 0) log::info("profile store: removed {}", n);
    }
  }
}

std::string UserData::dataDir() const {
  return platform::store::folderOf(_store.path());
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
  static_cast<GameState&>(v) = r;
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

}  // namespace brightleaf::data
