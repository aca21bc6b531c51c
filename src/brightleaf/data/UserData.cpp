// The profile store's one instance, its opening, the settings it keeps and its resets.
#include "brightleaf/data/UserData.hpp"

#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/UserDataRecords.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"

namespace brightleaf::data {
namespace {

using detail::Json;

struct Instances {
  std::unique_ptr<UserData> current;
  // A singleton discarded by debugClear() is kept until the next instance() call,
  // so the call that discarded it can still return through it.
  std::unique_ptr<UserData> retired;
};

Instances& instances() {
  // Kept by the app context, fresh for each run and test.
  return platform::Platform::current().state<Instances>();
}

// The history sits in the store's own folder, so an instance made with another store path keeps
// its plays there too.
std::string historyPathBeside(const std::string& storePath) {
  return platform::store::folderOf(storePath) + "/" + PlayHistory::FILE_NAME;
}

}  // namespace

const GameText* UserData::gameText(const std::string& id) {
  return data::registry().find(id);
}

std::vector<GameRecord> UserData::defaultGameTable() {
  return data::registry().defaultGameTable();
}

std::vector<ChallengeData> UserData::challengesList() {
  return data::registry().challenges();
}

// Any instance retired by debugClear() is destroyed here, so a reference obtained before that call
// must not be used after this one.
UserData& UserData::instance() {
  Instances& in = instances();
  in.retired.reset();
  if (!in.current) in.current = std::make_unique<UserData>(defaultStorePath());
  return *in.current;
}

// Destroys both instances at once, unlike debugClear(); references from instance() are dangling
// afterwards.
void UserData::resetInstance() {
  instances().current.reset();
  instances().retired.reset();
}

std::string UserData::defaultStorePath() {
  std::string dir = platform::Platform::current().dataDir();
  // Without this an empty folder would give a path at the file system's root.
  if (dir.empty()) dir = ".";
  return dir + "/" + STORE_NAME + ".json";
}

// Members are initialised in their declared order: the history's last argument asks the store
// whether it is locked out, so _store must stay declared before _history. open() runs once all of
// them exist.
UserData::UserData(const std::string& storePath, platform::store::FileOps* ops)
    : _ops(ops ? ops : &platform::store::fileOps()),
      _store(storePath, _ops),
      _history(std::make_unique<PlayHistory>(historyPathBeside(storePath), ops, !_store.lockedOut())) {
  open();
}

// The active profile is kept as an index, not a pointer, so it survives the list reallocating. The
// returned pointer does not: fetch it again after profiles are added or removed.
ProfileRecord* UserData::active() {
  return _active && *_active < _profiles.size() ? &_profiles[*_active] : nullptr;
}
const ProfileRecord* UserData::active() const {
  return _active && *_active < _profiles.size() ? &_profiles[*_active] : nullptr;
}

bool UserData::getSoundEnabled() const {
  // A missing or non-boolean value reads as off here, the opposite of read-aloud.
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

// Other keys of the store stay as they are. open() relies on this: it sets "version" just before
// calling here, and the flush below saves both together.
void UserData::reset() {
  Json& data = _store.data();
  data["soundEnabled"] = true;
  data["activeUserProfileID"] = "";
  data["userProfiles"] = Json::array();
  _store.flush();
  _profiles.clear();
  _active.reset();
}

// Empties the whole store, "version" included, so the next opening finds neither version nor
// profiles and goes through reset().
void UserData::debugClear() {
  _store.data() = Json::object();
  _store.flush();
  _profiles.clear();
  _active.reset();
  Instances& in = instances();
  // Only the shared instance is retired; one built directly through the constructor stays with its
  // owner.
  if (in.current.get() == this) in.retired = std::move(in.current);
}

}  // namespace brightleaf::data
