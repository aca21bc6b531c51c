// The profiles of the store and each one's games: choosing, making and deleting
// profiles, the games a profile sees, their difficulty, and the extra games a
// grown-up switches on.
#include <algorithm>

#include "brightleaf/data/Progress.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/UserDataRecords.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

using detail::FieldReader;
using detail::Json;
namespace log = platform::log;

// Manages the profiles in memory and copies them to the store after each change of the list, the
// selection or the extra games. The active profile is an index into the list, so code that removes
// entries must clear it or find it again. Queries about games read the active profile's records
// and join them with the registry's texts to make the views that screens get. Difficulty changes
// stay in memory until the next storeProfileData().
void UserData::storeProfileData() {
  writeProfiles();
  const ProfileRecord* a = active();
  // An empty id stands for no selection. List and selection go out in the same flush, so the file
  // does not name a profile that its list lacks.
  _store.data()["activeUserProfileID"] = a ? a->id : std::string();
  _store.flush();
}

// open() leaves no profile selected; this call restores the selection from the stored id. If the
// id is empty or unknown, the current selection is left unchanged.
bool UserData::checkForActiveProfile() {
  int wrong = 0;
  // The count is dropped because open() has already counted damage to this field.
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

// An unknown id leaves no profile active, and that is stored too.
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
  // May move the whole list in memory, so profile pointers and references obtained earlier are no
  // longer valid. The reference returned below lasts until the list next changes.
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
  const ProfileRecord* gone = getProfileByID(id);
  if (!gone) return;
  std::string name = gone->displayName;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return ch == '\n' || ch == '\t'; }, ' ');
  std::erase_if(_profiles, [&](const ProfileRecord& p) { return p.id == id; });
  _active.reset();
  for (std::size_t i = 0; i < _profiles.size(); ++i)
    if (_profiles[i].id == activeID) _active = i;
  if (!_store.writable()) return;
  std::vector<Deletion> deletions = readDeleteMark();
  deletions.emplace_back(id, name);
  if (!writeDeleteMark(deletions)) log::error("deleting profile {}: the mark could not be written", id);
  storeProfileData();
  if (_store.lastFlushOk()) finishDeletes();
}

std::string UserData::deleteMarkPath() const {
  return _store.path() + ".deleting";
}

std::vector<UserData::Deletion> UserData::readDeleteMark() const {
  std::vector<Deletion> out;
  std::string bytes;
  if (_ops->readFile(deleteMarkPath(), bytes, 1u << 20) != 0) return out;
  // One line per profile: its id, a tab, its name.
  for (std::size_t pos = 0, end; (end = bytes.find('\n', pos)) != std::string::npos; pos = end + 1) {
    const std::string line = bytes.substr(pos, end - pos);
    const auto tab = line.find('\t');
    if (tab != 0 && !line.empty())
      out.emplace_back(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
  }
  return out;
}

bool UserData::writeDeleteMark(const std::vector<Deletion>& deletions) {
  std::string bytes;
  for (const auto& [id, name] : deletions) bytes += id + "\t" + name + "\n";
  return platform::store::replaceDurably(*_ops, deleteMarkPath(), deleteMarkPath() + ".tmp", bytes) == 0;
}

void UserData::finishDeletes() {
  _ops->unlink(deleteMarkPath() + ".tmp");
  std::vector<Deletion> deletions = readDeleteMark();
  if (deletions.empty()) {
    if (_ops->exists(deleteMarkPath()) == 0) _ops->unlink(deleteMarkPath());
    return;
  }
  // A child still in the store: the crash came before the delete was saved, so it is undone.
  std::erase_if(deletions, [&](const Deletion& d) { return getProfileByID(d.first) != nullptr; });
  bool done = true;
  for (const Deletion& d : deletions) done = removeTracesOf(d) && done;
  // The save makes the last good store the one without the children.
  if (!done || (!deletions.empty() && !_store.flush())) return;  // tried again at the next start
  if (_ops->unlink(deleteMarkPath()) == 0) platform::store::syncFolder(*_ops, dataDir());
}

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

std::string baseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An export of the child of this name, or one cut short ("Brightleaf – <name> – <date>.csv[.tmp]").
bool isExportOf(const std::string& file, const std::string& childName) {
  std::string prefix = exportFileName(childName, 0);
  prefix.resize(prefix.size() - std::string("1970-01-01.csv").size());
  return startsWith(file, prefix) && (endsWith(file, ".csv") || endsWith(file, ".csv.tmp"));
}

// The profile id an export of an earlier version is named after ("" for any other file).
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

bool UserData::removeTracesOf(const Deletion& deletion) {
  const auto& [id, childName] = deletion;
  bool ok = _history->removeProfile(id);
  const std::string dir = dataDir();
  std::vector<std::string> names;
  if (_ops->listDir(dir, names) < 0) return false;
  const std::string store = baseName(_store.path());
  const std::string history = baseName(_history->path());
  const std::string quoted = "\"" + id + "\"";
  for (const std::string& n : names) {
    // Exports in the data folder (a run without a documents folder); the grown-up's documents folder
    // is theirs to tidy.
    bool drop = exportOwner(n) == id || isExportOf(n, childName);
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

// At start, with the store read as it is: plays of profiles that no longer exist, exports of
// an earlier version named after such a profile's id, and exports whose writing was cut short.
void UserData::removeTracesOfDeleted() {
  std::vector<std::string> ids;
  for (const ProfileRecord& p : _profiles) ids.push_back(p.id);
  _history->keepOnly(ids);
  const std::string dir = dataDir();
  std::vector<std::string> names;
  if (_ops->listDir(dir, names) < 0) return;
  for (const std::string& n : names) {
    const std::string owner = exportOwner(n);
    const bool torn = endsWith(n, ".csv.tmp") && (!owner.empty() || startsWith(n, "Brightleaf \u2013 "));
    const bool ofDeleted = !owner.empty() && std::find(ids.begin(), ids.end(), owner) == ids.end();
    if ((torn || ofDeleted) && _ops->unlink(dir + "/" + n) == 0) log::info("profile store: removed {}", n);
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

// Gives -1 when no profile is active or the profile has no record of the game. Hidden games still
// answer with their difficulty.
int UserData::getDifficulty(const std::string& id) const {
  const ProfileRecord* a = active();
  int d = -1;
  if (a)
    for (const GameRecord& g : a->games)
      if (g.id == id) d = g.difficulty;
  return d;
}

// Together with decreaseDifficulty() this keeps steps within 0 to MAX_DIFFICULTY: at 13 a further
// increase does nothing, as does a decrease at 0.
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
  // Copies just the GameState part of the record; the raw JSON kept for writing back does not
  // reach the view.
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
    // Locked games are included, so callers must check `unlocked` themselves. A record whose id
    // the registry does not know is left out but stays in the profile.
    if (g.enabled && t) out.push_back(viewOf(g, *t));
  }
  // The sort must be stable: with thresholds 0, 40, 40 the two equal games keep their record
  // order, which setExtraGameEnabled() depends on.
  std::stable_sort(out.begin(), out.end(),
                   [](const GameView& x, const GameView& y) { return x.unlockXP < y.unlockXP; });
  return out;
}

void UserData::setExtraGameEnabled(const std::string& profileID, const std::string& gameID, bool on) {
  const GameText* t = gameText(gameID);
  if (!t || t->tablePlace != data::GameDescriptor::NOT_LISTED) {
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

void UserData::setProfileLanguage(const std::string& profileID, const std::string& code) {
  if (!code.empty() && !platform::i18n::isSupported(code)) {
    log::error("language: \"{}\" is not a language the app speaks; nothing changed", code);
    return;
  }
  ProfileRecord* p = getProfileByID(profileID);
  if (!p) {
    log::error("language: no profile \"{}\"; nothing changed", profileID);
    return;
  }
  if (p->language == code) return;
  p->language = code;
  storeProfileData();
}

std::string UserData::activeLanguage() const {
  const ProfileRecord* a = active();
  if (a && !a->language.empty()) {
    if (platform::i18n::isSupported(a->language)) return a->language;
    log::warn("language: profile \"{}\" has language \"{}\", which this version does not speak", a->id,
              a->language);
  }
  return platform::i18n::systemLanguage();
}

bool UserData::extraGameEnabled(const std::string& profileID, const std::string& gameID) const {
  const GameText* t = gameText(gameID);
  if (!t || t->tablePlace != data::GameDescriptor::NOT_LISTED) return false;
  for (const ProfileRecord& p : _profiles)
    if (p.id == profileID)
      for (const GameRecord& g : p.games)
        if (g.id == gameID) return g.enabled;
  return false;
}

// Applies the same two conditions as getGames(), enabled and known to the registry, so a locked
// game is returned as well.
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
