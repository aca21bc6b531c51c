// Opening the profile store: its records read and written field by field (fields
// this version does not know are kept), damage counted and the file kept aside,
// and a store of another version brought up to this one's game table.
#include <algorithm>
#include <climits>
#include <cmath>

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
    {"score", &ProfileRecord::score},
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
  for (const Field<R>& f : fields) std::visit([&](auto member) { j[f.key] = record.*member; }, f.member);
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
  ProfileRecord p;
  p.raw = j;
  readFields(r, kProfileFields, p);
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
