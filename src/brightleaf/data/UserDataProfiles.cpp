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
  std::string id;
  if (_active && *_active < _profiles.size()) {
    // Copied before the erase, since the history is removed by this id at the end.
    id = _profiles[*_active].id;
    _profiles.erase(_profiles.begin() + static_cast<long>(*_active));
  }
  // No neighbour takes over: after the erase the old index would point at the following profile.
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
  // A copy, because the erase below shifts the profiles and leaves `a` pointing at another one or
  // past the end.
  const std::string activeID = a ? a->id : std::string();
  const auto before = _profiles.size();
  std::erase_if(_profiles, [&](const ProfileRecord& p) { return p.id == id; });
  if (_profiles.size() == before) return;
  _active.reset();
  // Indexes after the removed profile drop by one: with three profiles and the third active,
  // removing the first turns index 2 into 1.
  for (std::size_t i = 0; i < _profiles.size(); ++i)
    if (_profiles[i].id == activeID) _active = i;
  storeProfileData();
  _history->removeProfile(id);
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
    // Nothing to hide, so the store is not written.
    if (it == p->games.end() || !it->enabled) return;
    it->enabled = false;
  } else {
    // Switching on a game that is already open keeps its place and threshold.
    if (it != p->games.end() && it->enabled && it->unlocked) return;
    // After the child's other open games: the home list is ordered by threshold and
    // keeps the record order among equal ones, and this record goes last.
    int lastOpen = 0;
    // With open games at 0, 50 and 120 and a locked one at 200, the extra game gets 120 and sorts
    // between the last two. Its own old threshold is not counted.
    for (const GameRecord& g : p->games)
      if (g.enabled && g.unlocked && g.id != gameID) lastOpen = std::max(lastOpen, g.unlockXP);
    if (it == p->games.end()) {
      GameRecord r;
      r.id = gameID;
      r.number = t->number;
      p->games.push_back(std::move(r));
      // Adding to the vector may move its records, so the iterator is taken again.
      it = p->games.end() - 1;
    } else {
      // Moved to the end so that it sorts after the games opened since it was hidden.
      GameRecord r = std::move(*it);
      // The record is moved out first, because erasing destroys that slot and invalidates `it`.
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
  // A game of the default table answers false here even while its record is enabled.
  if (!t || t->tablePlace != games::GameDescriptor::NOT_LISTED) return false;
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
