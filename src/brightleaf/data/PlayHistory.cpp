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

PlayHistory::PlayHistory(std::string path, FileOps* ops, bool writable)
    : _path(std::move(path)), _ops(ops ? ops : &platform::store::fileOps()), _writable(writable) {
  load();
}

std::string PlayHistory::toLine(const PlayRecord& p) {
  Json j = {{"profile", p.profileID},     {"game", p.gameID},
            {"time", p.timeMs},           {"score", p.score},
            {"difficulty", p.difficulty}, {"seconds", std::round(p.seconds * 10) / 10}};
  if (p.correct) j["correct"] = *p.correct;
  if (p.wrong) j["wrong"] = *p.wrong;
  return j.dump() + "\n";
}

std::optional<PlayRecord> PlayHistory::fromLine(const std::string& line) {
  Json j = Json::parse(line, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto text = [&](const char* k) -> const Json* {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? &*it : nullptr;
  };
  // A number within [lo, hi], whatever its stored kind; none when missing, of another type or out of range.
  auto number = [&](const char* k, double lo, double hi) -> std::optional<double> {
    auto it = j.find(k);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double v = it->is_number_unsigned()  ? static_cast<double>(it->get<std::uint64_t>())
                     : it->is_number_integer() ? static_cast<double>(it->get<std::int64_t>())
                                               : it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
  };
  constexpr double kLastMs = 253402300799999.0;  // the end of the year 9999
  constexpr double kCount = 1e9;
  const Json *profile = text("profile"), *game = text("game");
  const auto time = number("time", 0, kLastMs), score = number("score", -kCount, kCount),
             difficulty = number("difficulty", 0, 1000), seconds = number("seconds", 0, 1e7);
  if (!profile || !game || !time || !score || !difficulty || !seconds) return std::nullopt;
  PlayRecord p;
  p.profileID = profile->get<std::string>();
  p.gameID = game->get<std::string>();
  p.timeMs = static_cast<std::int64_t>(*time);
  p.score = static_cast<int>(*score);
  p.difficulty = static_cast<int>(*difficulty);
  p.seconds = *seconds;
  for (auto [key, field] : {std::pair{"correct", &p.correct}, std::pair{"wrong", &p.wrong}}) {
    if (!j.contains(key)) continue;
    const auto v = number(key, 0, kCount);
    if (!v) return std::nullopt;
    *field = static_cast<int>(*v);
  }
  return p;
}

std::string PlayHistory::dirOf() const {
  return platform::store::folderOf(_path);
}

bool PlayHistory::syncDir() {
  return platform::store::syncFolder(*_ops, dirOf());
}

void PlayHistory::load() {
  if (_writable) removeLeftovers();
  std::string bytes;
  int r = _ops->readFile(_path, bytes, MAX_FILE_BYTES);
  if (r == -ENOENT) return;
  if (r == -EFBIG && _writable && moveAside()) {
    log::error("play history {}: larger than {} MB; moved aside, a new history starts", _path,
               MAX_FILE_BYTES >> 20);
    return;
  }
  if (r < 0) {
    // Not readable, not a regular file, or too large to move: left as it is, and nothing is added to it.
    log::error("play history {}: cannot be read ({}); the history is not written this run", _path, -r);
    _writable = false;
    return;
  }
  // Each line that is no play is skipped on its own; every later play still counts.
  std::string damaged;
  std::size_t badLines = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    std::optional<PlayRecord> p;
    if (end != std::string::npos) p = fromLine(bytes.substr(pos, end - pos));  // else a torn last line
    if (p) {
      _plays.push_back(std::move(*p));
    } else {
      damaged.append(bytes, pos, next - pos);
      ++badLines;
    }
    pos = next;
  }
  if (damaged.empty()) return;
  log::warn("play history {}: {} damaged line(s) skipped; {} plays read", _path, badLines, _plays.size());
  if (!_writable) return;
  if (!keepAside(damaged) || !rewrite()) {
    log::error("play history {}: the damaged lines could not be kept aside; nothing is written this run",
               _path);
    _writable = false;
  }
}

std::string PlayHistory::freeAsideName(int n) const {
  const std::string base =
      fmt::format("{}.damaged-{}", _path, platform::Platform::current().clock().wallMillis());
  return n == 0 ? base : fmt::format("{}-{}", base, n);
}

// Leftovers of a kill: rewrite files, and kept copies that are empty or repeat another.
void PlayHistory::removeLeftovers() {
  std::vector<std::string> names;
  if (_ops->listDir(dirOf(), names) < 0) return;
  std::sort(names.begin(), names.end());
  const std::string base = _path.substr(_path.find_last_of('/') + 1);
  const std::string dir = dirOf() + "/";
  std::vector<std::string> kept;
  for (const std::string& n : names) {
    bool drop = n.rfind(base + ".tmp-", 0) == 0;
    if (!drop && n.rfind(base + ".damaged-", 0) == 0) {
      std::string bytes;
      if (_ops->readFile(dir + n, bytes, MAX_FILE_BYTES) != 0) continue;
      drop = bytes.empty() || std::find(kept.begin(), kept.end(), bytes) != kept.end();
      if (!drop) kept.push_back(std::move(bytes));
    }
    if (drop && _ops->unlink(dir + n) == 0) log::info("play history {}: removed the leftover {}", _path, n);
  }
}

bool PlayHistory::keepAside(const std::string& bytes) {
  // An identical copy already kept (a kill before the rewrite that follows) is not written again.
  std::vector<std::string> names;
  if (_ops->listDir(dirOf(), names) == 0) {
    const std::string base = _path.substr(_path.find_last_of('/') + 1) + ".damaged-";
    for (const std::string& n : names) {
      std::string other;
      if (n.rfind(base, 0) == 0 && _ops->readFile(dirOf() + "/" + n, other, MAX_FILE_BYTES) == 0 &&
          other == bytes) {
        _asidePath = dirOf() + "/" + n;
        log::error("play history {}: the damaged lines are already kept as {}", _path, _asidePath);
        return true;
      }
    }
  }
  for (int n = 0; n < 1000; ++n) {
    const std::string name = freeAsideName(n);
    int fd = _ops->createExclusive(name);
    if (fd == -EEXIST) continue;
    if (fd < 0) return false;
    bool ok = platform::store::writeAll(*_ops, fd, bytes.data(), bytes.size()) == 0 && _ops->fsync(fd) == 0;
    ok = _ops->close(fd) == 0 && ok;
    if (!ok || !syncDir()) {
      _ops->unlink(name);
      return false;
    }
    _asidePath = name;
    log::error("play history {}: kept the damaged lines as {}", _path, name);
    return true;
  }
  return false;
}

// Moves the whole file to a free kept name (a file too large to read).
bool PlayHistory::moveAside() {
  for (int n = 0; n < 1000; ++n) {
    const std::string name = freeAsideName(n);
    if (_ops->exists(name) != -ENOENT) continue;
    if (_ops->rename(_path, name) != 0 || !syncDir()) return false;
    _asidePath = name;
    return true;
  }
  return false;
}

// Writes the plays in memory to a fresh file and renames it over the history.
bool PlayHistory::rewrite() {
  std::string bytes;
  for (const PlayRecord& p : _plays) bytes += toLine(p);
  const int r =
      platform::store::replaceDurably(*_ops, _path, fmt::format("{}.tmp-{}", _path, ++_tempCounter), bytes);
  if (r < 0) log::error("play history {}: rewrite failed ({}); the old file stays", _path, -r);
  return r == 0;
}

bool PlayHistory::append(const PlayRecord& play) {
  std::size_t count = 0;
  for (const PlayRecord& p : _plays) count += p.profileID == play.profileID;
  if (count >= MAX_PLAYS_PER_PROFILE) {
    // The bound holds at every write: the oldest plays go in the same rewrite that adds this one.
    std::size_t drop = count + 1 - MAX_PLAYS_PER_PROFILE;
    std::erase_if(_plays, [&](const PlayRecord& p) {
      if (drop == 0 || p.profileID != play.profileID) return false;
      --drop;
      return true;
    });
    _plays.push_back(play);
    if (!_writable) return false;
    if (rewrite()) return true;
    log::error("play history {}: this play could not be written", _path);
    return false;
  }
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
  return true;
}

bool PlayHistory::removeProfile(const std::string& profileID) {
  const std::size_t before = _plays.size();
  std::erase_if(_plays, [&](const PlayRecord& p) { return p.profileID == profileID; });
  if (_plays.size() == before || !_writable) return _plays.size() == before;
  return rewrite();
}

bool PlayHistory::keepOnly(const std::vector<std::string>& profileIDs) {
  std::map<std::string, std::size_t> count;
  for (const std::string& id : profileIDs) count[id] = 0;
  for (const PlayRecord& p : _plays)
    if (auto it = count.find(p.profileID); it != count.end()) ++it->second;
  const std::size_t before = _plays.size();
  std::erase_if(_plays, [&](const PlayRecord& p) {
    auto it = count.find(p.profileID);
    if (it == count.end()) return true;  // a profile that no longer exists
    if (it->second <= MAX_PLAYS_PER_PROFILE) return false;
    --it->second;  // one of the oldest beyond the bound
    return true;
  });
  if (_plays.size() == before) return true;
  log::info("play history {}: dropped {} plays of deleted profiles or beyond the bound", _path,
            before - _plays.size());
  return _writable && rewrite();
}

std::vector<PlayRecord> PlayHistory::playsOf(const std::string& profileID) const {
  std::vector<PlayRecord> out;
  for (const PlayRecord& p : _plays)
    if (p.profileID == profileID) out.push_back(p);
  return out;
}

}  // namespace brightleaf::data
