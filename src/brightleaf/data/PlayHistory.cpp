/*
 * Keeps the list of plays in memory and the history file in step. Opening clears leftovers, then
 * parses the file line by line; a line that reads as a play goes through compact() into _plays and
 * through count() into its profile's figures. append() takes the same two steps and then writes
 * one line, while dropping plays means erasing from _plays, recount() and rewrite(). _writable
 * gates the writes: load() can turn it off, after which changes still reach memory but the methods
 * report false. Indices in _profileIDs and _gameIDs stay valid because ids are added and not taken
 * out.
 */
#include "brightleaf/data/PlayHistory.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace log = platform::log;
using Json = nlohmann::ordered_json;
using platform::store::FileOps;

// Counts years from March, so that a leap day falls at the end of its year, in eras of 400 years
// (146097 days). For 1 January 1970 the year becomes 1969: era 4, year of era 369, day of year
// 306, day of era 135080, and 4 * 146097 + 135080 - 719468 = 0.
long dayNumber(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The day depends on the time zone in force when this runs: a play read again after a change of
// zone can land on another day. tm counts years from 1900 and months from 0, hence the two
// additions.
long localDay(std::int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The pointer leads into recentScores, so a later count() or recount() can leave it dangling. Null
// means the game has no counted play.
const std::vector<int>* PlayFigures::recentOf(const std::string& gameID) const {
  for (const auto& [id, scores] : recentScores)
    if (id == gameID) return &scores;
  return nullptr;
}

double PlayFigures::minutesOn(long day) const {
  // The binary search relies on count() keeping dayTenths sorted by day. A minute is 600 tenths,
  // so 900 tenths give 1.5; a day without an entry gives 0.
  const auto it = std::lower_bound(dayTenths.begin(), dayTenths.end(), day,
                                   [](const auto& entry, long d) { return entry.first < d; });
  return it != dayTenths.end() && it->first == day ? static_cast<double>(it->second) / 600.0 : 0;
}

std::uint32_t PlayHistory::Ids::of(const std::string& id) {
  // The next free index is the size of names, so index and names must grow together. A known id
  // keeps the index it has.
  const auto [it, added] = index.try_emplace(id, static_cast<std::uint32_t>(names.size()));
  if (added) names.push_back(id);
  return it->second;
}

// Looks up without adding, so asking about an unknown profile does not grow the tables.
std::optional<std::uint32_t> PlayHistory::Ids::find(const std::string& id) const {
  const auto it = index.find(id);
  return it == index.end() ? std::nullopt : std::optional(it->second);
}

PlayHistory::Play PlayHistory::compact(const PlayRecord& p) {
  // The file holds tenths of a second; a length it could not hold is kept as the nearest it can.
  const double seconds = std::isfinite(p.seconds) ? std::clamp(p.seconds, 0.0, 1e7) : 0.0;
  // 12.34 seconds become 123 tenths, and the longest length, 1e7 seconds, becomes 1e8 tenths,
  // which fits 32 bits. of() gives an id seen for the first time its index here.
  return {.timeMs = p.timeMs,
          .score = p.score,
          .tenths = static_cast<std::int32_t>(std::lround(seconds * 10)),
          .correct = p.correct.value_or(-1),
          .wrong = p.wrong.value_or(-1),
          .profile = _profileIDs.of(p.profileID),
          .game = _gameIDs.of(p.gameID),
          .day = static_cast<std::int32_t>(localDay(p.timeMs)),
          .difficulty = p.difficulty};
}

PlayRecord PlayHistory::record(const Play& p) const {
  PlayRecord r;
  r.profileID = _profileIDs.names[p.profile];
  r.gameID = _gameIDs.names[p.game];
  r.timeMs = p.timeMs;
  r.score = p.score;
  r.difficulty = p.difficulty;
  r.seconds = static_cast<double>(p.tenths) / 10;
  // A negative count stands for none, so the optional stays empty and toLine() leaves the key out.
  if (p.correct >= 0) r.correct = p.correct;
  if (p.wrong >= 0) r.wrong = p.wrong;
  return r;
}

// Makes blank figures up to this index when needed. The resize can move the vector, so a reference
// from an earlier call must not be used after one for a new profile.
PlayFigures& PlayHistory::figures(std::uint32_t profile) {
  if (_figures.size() <= profile) _figures.resize(profile + 1);
  return _figures[profile];
}

void PlayHistory::count(const Play& p) {
  PlayFigures& f = figures(p.profile);
  ++f.plays;
  const std::string& game = _gameIDs.names[p.game];
  auto g = std::find_if(f.recentScores.begin(), f.recentScores.end(),
                        [&](const auto& entry) { return entry.first == game; });
  // A new game goes to the end, which keeps the games in the order first played.
  if (g == f.recentScores.end()) g = f.recentScores.insert(g, {game, {}});
  g->second.push_back(p.score);
  // The scores are oldest first, so the eleventh one pushes out the front.
  if (g->second.size() > PlayFigures::RECENT_SCORES) g->second.erase(g->second.begin());
  // Plays come in time order (but for a clock set back): their day is mostly the last one.
  auto d = !f.dayTenths.empty() && f.dayTenths.back().first == p.day
               ? f.dayTenths.end() - 1
               : std::lower_bound(f.dayTenths.begin(), f.dayTenths.end(), static_cast<long>(p.day),
                                  [](const auto& entry, long day) { return entry.first < day; });
  // The search gave the place where the day belongs, so inserting there keeps the days sorted even
  // when a play is dated before the last one.
  if (d == f.dayTenths.end() || d->first != p.day) d = f.dayTenths.insert(d, {p.day, 0});
  d->second += p.tenths;
}

// Dropped plays cannot be subtracted, since a score pushed out of the recent ones would have to
// come back. The figures are therefore built again from nothing, in the order of _plays.
void PlayHistory::recount() {
  _figures.clear();
  for (const Play& p : _plays) count(p);
}

const PlayFigures& PlayHistory::figuresOf(const std::string& profileID) const {
  // Being static, the empty figures outlive the call and can be returned by reference. The size
  // check covers a profile whose id is known but whose figures went in a recount().
  static const PlayFigures kNone;
  const auto i = _profileIDs.find(profileID);
  return i && *i < _figures.size() ? _figures[*i] : kNone;
}

std::vector<PlayRecord> PlayHistory::plays() const {
  std::vector<PlayRecord> out;
  out.reserve(_plays.size());
  for (const Play& p : _plays) out.push_back(record(p));
  return out;
}

PlayHistory::PlayHistory(std::string path, FileOps* ops, bool writable)
    : _path(std::move(path)), _ops(ops ? ops : &platform::store::fileOps()), _writable(writable) {
  load();
}

// dump() escapes line breaks inside strings, so a play takes exactly one line, which is what
// load() splits on.
std::string PlayHistory::toLine(const PlayRecord& p) {
  Json j = {{"profile", p.profileID},     {"game", p.gameID},
            {"time", p.timeMs},           {"score", p.score},
            {"difficulty", p.difficulty}, {"seconds", std::round(p.seconds * 10) / 10}};
  if (p.correct) j["correct"] = *p.correct;
  if (p.wrong) j["wrong"] = *p.wrong;
  return j.dump() + "\n";
}

std::optional<PlayRecord> PlayHistory::fromLine(const std::string& line) {
  // With exceptions off, text that is not JSON gives a discarded value, which the object test
  // below turns away.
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
    // Unsigned is tested first because the library also counts an unsigned number as an integer,
    // and a value above the signed range would turn negative if read as signed.
    const double v = it->is_number_unsigned()  ? static_cast<double>(it->get<std::uint64_t>())
                     : it->is_number_integer() ? static_cast<double>(it->get<std::int64_t>())
                                               : it->get<double>();
    // Checking the range before the casts further down keeps them defined: 1e9 fits an int, and
    // the last allowed time fits 64 bits.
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
  // Both counts may be absent, but one that is present and unusable rejects the whole line.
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
  // Runs before a damaged copy can be made in this opening, and only for the copy of the app that
  // may write, since the files belong to the data folder.
  if (_writable) removeLeftovers();
  std::string bytes;
  int r = _ops->readFile(_path, bytes, MAX_FILE_BYTES);
  // No file yet is the normal first start: the history is empty and stays writable.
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
  _plays.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    std::optional<PlayRecord> p;
    // A last line without its line break is refused even if it parses, because the next append
    // would continue on that same line.
    if (end != std::string::npos) p = fromLine(bytes.substr(pos, end - pos));  // else a torn last line
    if (p) {
      _plays.push_back(compact(*p));
      count(_plays.back());
    } else {
      // The bytes are copied as they stand, line break included, so that a copy kept earlier
      // compares equal.
      damaged.append(bytes, pos, next - pos);
      ++badLines;
    }
    pos = next;
  }
  if (damaged.empty()) return;
  log::warn("play history {}: {} damaged line(s) skipped; {} plays read", _path, badLines, _plays.size());
  if (!_writable) return;
  // The order matters: rewrite() writes just the plays in memory, so the damaged lines must be on
  // disk before it replaces the file.
  if (!keepAside(damaged) || !rewrite()) {
    log::error("play history {}: the damaged lines could not be kept aside; nothing is written this run",
               _path);
    _writable = false;
  }
}

// Only proposes a name; the callers test whether it is taken and come back with the next n. The
// suffix separates names made in the same millisecond.
std::string PlayHistory::freeAsideName(int n) const {
  const std::string base =
      fmt::format("{}.damaged-{}", _path, platform::Platform::current().clock().wallMillis());
  return n == 0 ? base : fmt::format("{}-{}", base, n);
}

// Leftovers of a kill: rewrite files, and kept copies that are empty or repeat another.
void PlayHistory::removeLeftovers() {
  std::vector<std::string> names;
  if (_ops->listDir(dirOf(), names) < 0) return;
  // Sorting decides which of several identical copies stays: the first by name.
  std::sort(names.begin(), names.end());
  const std::string base = _path.substr(_path.find_last_of('/') + 1);
  const std::string dir = dirOf() + "/";
  std::vector<std::string> kept;
  for (const std::string& n : names) {
    bool drop = n.rfind(base + ".tmp-", 0) == 0;
    if (!drop && n.rfind(base + ".damaged-", 0) == 0) {
      std::string bytes;
      // A copy that cannot be read is left alone. That includes a history moved aside for its
      // size, which exceeds the same limit here.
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
  // A folder that cannot be listed only skips the search for an identical copy; a new one is then
  // written.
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
    // close() comes first in the expression so that the descriptor is released even when the write
    // failed.
    ok = _ops->close(fd) == 0 && ok;
    // A copy not known to be durable is removed and reported as failed, which makes load() stop
    // writing and leave the original in place.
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
    // rename() would replace a file of that name, so anything but a clear "not there" moves on to
    // the next name.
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
  for (const Play& p : _plays) bytes += toLine(record(p));
  // The ".tmp-" part must match what removeLeftovers() looks for, or an interrupted rewrite would
  // leave its file behind.
  const int r =
      platform::store::replaceDurably(*_ops, _path, fmt::format("{}.tmp-{}", _path, ++_tempCounter), bytes);
  if (r < 0) log::error("play history {}: rewrite failed ({}); the old file stays", _path, -r);
  return r == 0;
}

bool PlayHistory::append(const PlayRecord& added) {
  const Play play = compact(added);
  if (figures(play.profile).plays >= MAX_PLAYS_PER_PROFILE) {
    // The bound holds at every write: the oldest plays go in the same rewrite that adds this one.
    std::size_t drop = figures(play.profile).plays + 1 - MAX_PLAYS_PER_PROFILE;
    // The plays are visited from the front, so the first matches are the oldest. With 1000 held
    // one goes; with 1200 read from a file, 201 go and the new play makes 1000.
    std::erase_if(_plays, [&](const Play& p) {
      if (drop == 0 || p.profile != play.profile) return false;
      --drop;
      return true;
    });
    _plays.push_back(play);
    // The new play is already in _plays, so it is counted here and must not be passed to count()
    // as well.
    recount();
    if (!_writable) return false;
    if (rewrite()) return true;
    log::error("play history {}: this play could not be written", _path);
    return false;
  }
  _plays.push_back(play);
  count(play);
  if (!_writable) return false;
  // The line is made from the compact play, not from the argument, so file and memory hold the
  // same rounded values.
  const std::string line = toLine(record(play));
  bool created = false;
  int fd = _ops->openAppend(_path, created);
  if (fd < 0) {
    log::error("play history {}: cannot open for appending ({})", _path, -fd);
    return false;
  }
  bool ok = platform::store::writeAll(*_ops, fd, line.data(), line.size()) == 0 && _ops->fsync(fd) == 0;
  ok = _ops->close(fd) == 0 && ok;
  // A new file also needs its folder entry synced, or a power cut could lose the file with the
  // play in it.
  if (ok && created) ok = syncDir();
  if (!ok) {
    log::error("play history {}: this play could not be written", _path);
    return false;
  }
  return true;
}

bool PlayHistory::removeProfile(const std::string& profileID) {
  const auto profile = _profileIDs.find(profileID);
  // An unknown profile, or one without plays below, is a success with no write, even when the
  // history is not writable.
  if (!profile) return true;
  const std::size_t before = _plays.size();
  std::erase_if(_plays, [&](const Play& p) { return p.profile == *profile; });
  if (_plays.size() == before) return true;
  recount();
  // False here means the file still holds the plays; they are gone from memory either way.
  return _writable && rewrite();
}

bool PlayHistory::keepOnly(const std::vector<std::string>& profileIDs) {
  // Per profile index: how many of its plays are held, and whether it is kept.
  std::vector<std::size_t> count(_profileIDs.names.size(), 0);
  std::vector<bool> kept(_profileIDs.names.size(), false);
  // An id without an index has no plays here and is passed over.
  for (const std::string& id : profileIDs)
    if (const auto i = _profileIDs.find(id)) kept[*i] = true;
  for (const Play& p : _plays) ++count[p.profile];
  const std::size_t before = _plays.size();
  std::erase_if(_plays, [&](const Play& p) {
    if (!kept[p.profile]) return true;  // a profile that no longer exists
    // The count falls with each play dropped: from 1002 the two oldest go, then it stands at 1000
    // and the rest stay.
    if (count[p.profile] <= MAX_PLAYS_PER_PROFILE) return false;
    --count[p.profile];  // one of the oldest beyond the bound
    return true;
  });
  if (_plays.size() == before) return true;
  recount();
  log::info("play history {}: dropped {} plays of deleted profiles or beyond the bound", _path,
            before - _plays.size());
  return _writable && rewrite();
}

// Walks the whole history and builds full records, unlike figuresOf(), which returns what is
// already worked out.
std::vector<PlayRecord> PlayHistory::playsOf(const std::string& profileID) const {
  std::vector<PlayRecord> out;
  const auto profile = _profileIDs.find(profileID);
  if (!profile) return out;
  for (const Play& p : _plays)
    if (p.profile == *profile) out.push_back(record(p));
  return out;
}

}  // namespace brightleaf::data
