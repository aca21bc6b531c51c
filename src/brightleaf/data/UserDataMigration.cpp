// Opening the profile store: its records read and written field by field (fields
// this version does not know are kept), damage counted and the file kept aside,
// and a store of another version brought up to this one's game table.
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/UserDataRecords.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {
namespace detail {

namespace log = platform::log;

bool FieldReader::present(const char* key) const {
  if (obj.is_object() && obj.contains(key) && !obj[key].is_null()) return true;
  if (required) {
    ++wrong;
    log::warn("profile store: a record lacks its field \"{}\"; reading its default", key);
  }
  return false;
}

void FieldReader::bad(const char* key) const {
  ++wrong;
  log::warn("profile store: field \"{}\" has the wrong type; reading its default", key);
}

std::string FieldReader::text(const char* key, std::string def) const {
  if (!present(key)) return def;
  if (obj[key].is_string()) return obj[key].get<std::string>();
  bad(key);
  return def;
}

bool FieldReader::flag(const char* key, bool def) const {
  if (!present(key)) return def;
  if (obj[key].is_boolean()) return obj[key].get<bool>();
  bad(key);
  return def;
}

int FieldReader::integer(const char* key, int def) const {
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

namespace {

// The fields of each record, in the order they are read and written.
const Field<GameState> kGameFields[] = {
    {"id", &GameState::id},
    {"enabled", &GameState::enabled, true},
    {"number", &GameState::number},
    {"unlocked", &GameState::unlocked},
    {"unlockXP", &GameState::unlockXP},
    {"plays", &GameState::plays},
    {"bestScore", &GameState::bestScore},
    {"difficulty", &GameState::difficulty},
    {"medal", &GameState::medal},
};
const Field<ProfileRecord> kProfileFields[] = {
    {"id", &ProfileRecord::id},         {"displayName", &ProfileRecord::displayName},
    {"avatar", &ProfileRecord::avatar}, {"grade", &ProfileRecord::grade},
    {"xp", &ProfileRecord::xp},         {"xpLastUnlock", &ProfileRecord::xpLastUnlock},
    {"score", &ProfileRecord::score},   {"language", &ProfileRecord::language, false, false},
};
const Field<ActiveChallengeRecord> kChallengeFields[] = {
    {"date", &ActiveChallengeRecord::date},
    {"id", &ActiveChallengeRecord::id},
    {"completed", &ActiveChallengeRecord::completed},
};

// The record's fields over the object it was read from, so unknown fields survive.
template <class R, std::size_t N>
Json writeFields(const Json& raw, const Field<R> (&fields)[N], const R& record) {
  Json j = raw.is_object() ? raw : Json::object();
  for (const Field<R>& f : fields) {
    std::visit(
        [&](auto member) {
          // A field added later is written once it holds something: a store that never had it
          // saves back as it was.
          using T = std::remove_cvref_t<decltype(record.*member)>;
          T unset{};
          if constexpr (std::is_same_v<T, bool>) unset = f.flagDefault;
          if (!f.required && !j.contains(f.key) && record.*member == unset) return;
          j[f.key] = record.*member;
        },
        f.member);
  }
  return j;
}

GameRecord readGame(const Json& j, int& wrong) {
  GameRecord g;
  g.raw = j;
  readFields<GameState>(FieldReader{j, wrong, true}, kGameFields, g);
  return g;
}

ProfileRecord readProfile(const Json& j, int& wrong) {
  FieldReader r{j, wrong, true};
  int duplicates = 0;
  ProfileRecord p;
  // The profile's own fields only: its games keep theirs in their records (a second copy of
  // every game record would double the reading of a large store). The list keeps its place.
  p.raw = Json::object();
  for (auto it = j.begin(); it != j.end(); ++it)
    p.raw[it.key()] = it.key() == "games" ? Json::array() : it.value();
  readFields(r, kProfileFields, p);
  if (r.present("games")) {
    if (j["games"].is_array()) {
      // One record per game: a second one of the same game is damage (the first is kept, the
      // file kept aside), never a second button on the home list.
      std::unordered_set<std::string> seen;
      for (const Json& g : j["games"]) {
        if (g.is_object()) {
          GameRecord game = readGame(g, wrong);
          if (seen.insert(game.id).second) {
            p.games.push_back(std::move(game));
          } else if (++duplicates == 1) {
            ++wrong;
            log::warn(
                "profile store: profile \"{}\" has more than one record of game \"{}\"; the first is read",
                p.id, game.id);
          }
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
      ActiveChallengeRecord a;
      a.raw = c;
      readFields(FieldReader{c, wrong, true}, kChallengeFields, a);
      p.activeChallenge = std::move(a);
    } else {
      r.bad("activeChallenge");
    }
  }
  return p;
}

Json writeProfile(const ProfileRecord& p) {
  Json j = writeFields(p.raw, kProfileFields, p);
  Json games = Json::array();
  for (const GameRecord& g : p.games) games.push_back(writeFields<GameState>(g.raw, kGameFields, g));
  j["games"] = std::move(games);
  if (p.activeChallenge)
    j["activeChallenge"] = writeFields(p.activeChallenge->raw, kChallengeFields, *p.activeChallenge);
  return j;
}

}  // namespace
}  // namespace detail

using detail::FieldReader;
using detail::Json;
namespace log = platform::log;

void UserData::open() {
  Json& data = _store.data();
  const std::string version = appVersion();
  int wrong = 0;
  const std::string stored = FieldReader{data, wrong}.text("version");
  FieldReader{data, wrong}.flag("soundEnabled", false);
  FieldReader{data, wrong}.text("activeUserProfileID");
  // Profiles are read, and a damaged file kept aside, before anything is written.
  loadProfiles(wrong, stored == version);
  if (stored.empty() && _profiles.empty()) {
    data["version"] = version;
    reset();
  } else if (stored != version) {
    // A store without a version that still holds profiles is migrated, not reset,
    // so a damaged "version" never wipes the players' profiles.
    if (stored.empty())
      log::warn("profile store: no version but profiles are present; keeping them");
    else
      log::info("profile store: written by version {}, migrating to {}", stored, version);
    data["version"] = version;
    _store.flush();
    migrateGames();
  }
  if (!_store.writable()) return;
  finishDeletes();  // a delete that a crash cut short
  // Only a store read as it is can tell which profiles no longer exist.
  if (_store.opened() == platform::store::KeyValueStore::Opened::Loaded && !_readWithDefaults)
    removeTracesOfDeleted();
}

void UserData::loadProfiles(int wrong, bool sameVersion) {
  const Json& data = _store.data();
  _profiles.clear();
  _active.reset();
  if (data.contains("userProfiles")) {
    const Json& list = data["userProfiles"];
    if (list.is_array()) {
      for (const Json& p : list) {
        if (p.is_object()) {
          _profiles.push_back(detail::readProfile(p, wrong));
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
  // A game's number and its threshold in the table are the app's, not the child's: taken from the
  // game table, so a damaged one can never send the child home at every tap. Within one version a
  // stored value that differs is damage (a copy is kept); another version's thresholds are migrated.
  for (ProfileRecord& p : _profiles) {
    for (GameRecord& g : p.games) {
      const GameText* t = gameText(g.id);
      if (!t) continue;
      const bool listed = t->tablePlace != data::GameDescriptor::NOT_LISTED;
      if (g.number != t->number || (listed && g.unlockXP != t->unlockXP)) {
        log::warn(
            "profile store: game \"{}\" of profile \"{}\" has number {} and threshold {}; the game "
            "table's are {} and {}",
            g.id, p.id, g.number, g.unlockXP, t->number, t->unlockXP);
        if (sameVersion) ++wrong;
      }
      g.number = t->number;
      if (listed) g.unlockXP = t->unlockXP;
    }
  }
  _readWithDefaults = wrong > 0;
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
  for (const ProfileRecord& p : _profiles) list.push_back(detail::writeProfile(p));
  _store.data()["userProfiles"] = std::move(list);
}

}  // namespace brightleaf::data
