/*
 * Keeps the plays in memory in file order and mirrors them to a file of JSON lines. Opening loads
 * the file and repairs a damaged tail. A new play is added at the end of the file, while repair,
 * compaction and profile removal replace the whole file through a synced temporary and a rename.
 * The writable flag governs all of this: once it is false, later changes reach memory only.
 */
#include "brightleaf/data/PlayHistory.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace log = platform::log;
using Json = nlohmann::ordered_json;
using platform::store::FileOps;

// A null ops selects the platform's own file operations. The pointer is not owned and must outlive
// this object.
PlayHistory::PlayHistory(std::string path, FileOps* ops, bool writable)
    : _path(std::move(path)), _ops(ops ? ops : &platform::store::fileOps()), _writable(writable) {
  load();
}

std::string PlayHistory::toLine(const PlayRecord& p) {
  // Seconds are kept to one decimal: 12.34 becomes 123.4, rounds to 123 and is stored as 12.3.
  Json j = {{"profile", p.profileID},     {"game", p.gameID},
            {"time", p.timeMs},           {"score", p.score},
            {"difficulty", p.difficulty}, {"seconds", std::round(p.seconds * 10) / 10}};
  if (p.correct) j["correct"] = *p.correct;
  if (p.wrong) j["wrong"] = *p.wrong;
  // JSON escapes line breaks inside strings, so the newline added here is the only one and a
  // record stays on one line.
  return j.dump() + "\n";
}

std::optional<PlayRecord> PlayHistory::fromLine(const std::string& line) {
  // The last argument turns exceptions off; bad JSON gives a discarded value, which fails the
  // object test below.
  Json j = Json::parse(line, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto text = [&](const char* k) -> const Json* {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? &*it : nullptr;
  };
  auto number = [&](const char* k) -> const Json* {
    auto it = j.find(k);
    return it != j.end() && it->is_number() ? &*it : nullptr;
  };
  const Json *profile = text("profile"), *game = text("game"), *time = number("time"),
             *score = number("score"), *difficulty = number("difficulty"), *seconds = number("seconds");
  // A field of the wrong type counts as missing. These six are required; correct and wrong may be
  // absent and then stay empty.
  if (!profile || !game || !time || !score || !difficulty || !seconds) return std::nullopt;
  PlayRecord p;
  p.profileID = profile->get<std::string>();
  p.gameID = game->get<std::string>();
  p.timeMs = time->get<std::int64_t>();
  p.score = score->get<int>();
  p.difficulty = difficulty->get<int>();
  p.seconds = seconds->get<double>();
  if (const Json* c = number("correct")) p.correct = c->get<int>();
  if (const Json* w = number("wrong")) p.wrong = w->get<int>();
  return p;
}

// "/a/b/h.jsonl" gives "/a/b", "/h.jsonl" gives "/" and a bare "h.jsonl" gives ".".
std::string PlayHistory::dirOf() const {
  auto slash = _path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return _path.substr(0, slash);
}

// Syncing a file does not make its name durable; the folder that holds a new or renamed entry must
// be synced too.
bool PlayHistory::syncDir() {
  int d = _ops->openDir(dirOf());
  if (d < 0) return false;
  int r = _ops->fsync(d);
  _ops->close(d);
  return r == 0;
}

void PlayHistory::load() {
  std::string bytes;
  int r = _ops->readFile(_path, bytes, MAX_FILE_BYTES);
  // No history yet is normal: the list stays empty and the first append creates the file.
  if (r == -ENOENT) return;
  if (r < 0) {
    // Not readable, not a regular file, or far too large: left as it is, and nothing is added to it.
    log::error("play history {}: cannot be read ({}); the history is not written this run", _path, -r);
    _writable = false;
    return;
  }
  // pos stays at the start of the first line not yet accepted. With two good lines of 80 bytes and
  // a torn third of 30, it stops at 160, and the last 30 bytes are the tail.
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) break;  // a torn last line
    std::optional<PlayRecord> p = fromLine(bytes.substr(pos, end - pos));
    if (!p) break;
    _plays.push_back(std::move(*p));
    pos = end + 1;
  }
  if (pos >= bytes.size()) return;
  log::warn("play history {}: damaged from byte {} of {}; {} plays read", _path, pos, bytes.size(),
            _plays.size());
  if (!_writable) return;
  // The order matters: the tail must be stored under its own name before rewrite replaces the file
  // that still holds it.
  if (!keepAside(bytes.substr(pos)) || !rewrite()) {
    log::error("play history {}: the damaged tail could not be kept aside; nothing is written this run",
               _path);
    _writable = false;
  }
}

bool PlayHistory::keepAside(const std::string& bytes) {
  const std::string base =
      fmt::format("{}.damaged-{}", _path, platform::Platform::current().clock().wallMillis());
  for (int n = 0; n < 1000; ++n) {
    std::string name = n == 0 ? base : fmt::format("{}-{}", base, n);
    int fd = _ops->createExclusive(name);
    // Exclusive creation never overwrites an earlier damaged tail; a taken name moves on to the
    // next suffix.
    if (fd == -EEXIST) continue;
    if (fd < 0) return false;
    bool ok = platform::store::writeAll(*_ops, fd, bytes.data(), bytes.size()) == 0 && _ops->fsync(fd) == 0;
    // close comes first in the test so that the descriptor is closed even when the write or sync
    // failed.
    ok = _ops->close(fd) == 0 && ok;
    if (!ok || !syncDir()) {
      _ops->unlink(name);
      return false;
    }
    _asidePath = name;
    log::error("play history {}: kept the damaged tail as {}", _path, name);
    return true;
  }
  return false;
}

// Writes the plays in memory to a fresh file and renames it over the history.
bool PlayHistory::rewrite() {
  std::string bytes;
  for (const PlayRecord& p : _plays) bytes += toLine(p);
  const std::string temp = fmt::format("{}.tmp-{}", _path, ++_tempCounter);
  // The counter restarts with each object, so a temporary left by an earlier run may have this
  // name and would make the exclusive create fail.
  _ops->unlink(temp);
  int fd = _ops->createExclusive(temp);
  if (fd < 0) {
    log::error("play history {}: cannot write ({})", _path, -fd);
    return false;
  }
  bool ok = platform::store::writeAll(*_ops, fd, bytes.data(), bytes.size()) == 0 && _ops->fsync(fd) == 0;
  ok = _ops->close(fd) == 0 && ok;
  // The data is already synced when the rename happens, so the history's name leads to either the
  // old content or the complete new one.
  if (!ok || _ops->rename(temp, _path) != 0) {
    _ops->unlink(temp);
    log::error("play history {}: rewrite failed; the old file stays", _path);
    return false;
  }
  return syncDir();
}

bool PlayHistory::append(const PlayRecord& play) {
  // Added to memory before any check, so the play shows in this run's figures even when it cannot
  // be written.
  _plays.push_back(play);
  if (!_writable) return false;
  const std::string line = toLine(play);
  bool created = false;
  int fd = _ops->openAppend(_path, created);
  if (fd < 0) {
    log::error("play history {}: cannot open for appending ({})", _path, -fd);
    return false;
  }
  bool ok = platform::store::writeAll(*_ops, fd, line.data(), line.size()) == 0 && _ops->fsync(fd) == 0;
  ok = _ops->close(fd) == 0 && ok;
  if (ok && created) ok = syncDir();
  if (!ok) {
    log::error("play history {}: this play could not be written", _path);
    return false;
  }
  compactIfNeeded(play.profileID);
  return true;
}

void PlayHistory::compactIfNeeded(const std::string& profileID) {
  std::size_t count = 0;
  for (const PlayRecord& p : _plays) count += p.profileID == profileID;
  // With a limit of 1000 and a slack of 100, 1100 plays are left alone; the 1101st makes drop 101
  // and brings the profile back to 1000.
  if (count <= MAX_PLAYS_PER_PROFILE + COMPACT_SLACK) return;
  std::size_t drop = count - MAX_PLAYS_PER_PROFILE;
  // The list is in order of appending, so counting down from the front removes the oldest plays of
  // this profile and no others.
  std::erase_if(_plays, [&](const PlayRecord& p) {
    if (drop == 0 || p.profileID != profileID) return false;
    --drop;
    return true;
  });
  // The result is not needed: the new play is already on disk, and if the rewrite fails before the
  // rename the longer file stays in use.
  rewrite();
}

bool PlayHistory::removeProfile(const std::string& profileID) {
  const std::size_t before = _plays.size();
  std::erase_if(_plays, [&](const PlayRecord& p) { return p.profileID == profileID; });
  // Nothing to remove counts as success. Plays removed from memory while the file may not be
  // written give false.
  if (_plays.size() == before || !_writable) return _plays.size() == before;
  return rewrite();
}

std::vector<PlayRecord> PlayHistory::playsOf(const std::string& profileID) const {
  std::vector<PlayRecord> out;
  for (const PlayRecord& p : _plays)
    if (p.profileID == profileID) out.push_back(p);
  return out;
}

}  // namespace brightleaf::data
