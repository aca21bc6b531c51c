/*
 * Records analytics events as JSON lines, in memory and in a file on the device. The public calls
 * each build a small record and pass it to append(), which stamps it, keeps it in memory, rotates
 * the file when needed and writes it out. The current client sits in the app context beside a flag
 * telling whether it has been chosen, and the default one is made on first use.
 */
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace platform::services {
namespace {

std::shared_ptr<AnalyticsClient>& replacement() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::shared_ptr<AnalyticsClient> value;
  };
  return platform::Platform::current().state<Slot>().value;
}
// Tells a client deliberately set to null from one not made yet; the pointer alone cannot.
bool& replaced() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    bool value = false;
  };
  return platform::Platform::current().state<Slot>().value;
}

// A random id for this run only; it identifies no device or person.
std::string newSessionId() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                    static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Zero-padded to 16 hex digits: a value of 255 would give 00000000000000ff.
  return fmt::format("{:016x}", v);
}

}  // namespace

// The pointer is borrowed from the slot and may be null after setAnalyticsClient(nullptr).
AnalyticsClient* analyticsClient() {
  if (!replaced()) {
    replacement() = std::make_shared<LocalAnalyticsClient>();
    replaced() = true;
  }
  return replacement().get();
}

void setAnalyticsClient(std::shared_ptr<AnalyticsClient> client) {
  replacement() = std::move(client);
  replaced() = true;
}

void resetAnalyticsClient() {
  replacement().reset();
  replaced() = false;
}

// Settled at compile time: an Apple build without BL_TARGET_IOS counts as Desktop.
DeviceOs deviceOs() {
#if defined(__ANDROID__)
  return DeviceOs::Android;
#elif defined(__APPLE__) && defined(BL_TARGET_IOS)
  return DeviceOs::Ios;
#else
  return DeviceOs::Desktop;
#endif
}

LocalAnalyticsClient::LocalAnalyticsClient(std::string dir)
    : _dir(std::move(dir)), _session(newSessionId()) {}

LocalAnalyticsClient::~LocalAnalyticsClient() {
  if (_file) std::fclose(_file);
}

std::string LocalAnalyticsClient::filePath() const {
  const std::string& dir = _dir.empty() ? Platform::current().dataDir() : _dir;
  return (dir.empty() ? std::string(".") : dir) + "/analytics.jsonl";
}

bool LocalAnalyticsClient::startSession(const std::string&) {
  _collecting = true;
  return append({{"type", "session_start"}});
}

bool LocalAnalyticsClient::endSession() {
  bool ok = append({{"type", "session_end"}});
  _collecting = false;
  return ok;
}

bool LocalAnalyticsClient::logEvent(const std::string& name, const nlohmann::ordered_json& params) {
  nlohmann::ordered_json r{{"type", "event"}, {"name", name}};
  // Null or empty parameters leave the key out of the record altogether.
  if (params.is_object() && !params.empty()) r["params"] = params;
  return append(std::move(r));
}

bool LocalAnalyticsClient::startTimedEvent(const std::string& name) {
  // Starting a name again before it ends overwrites its start time.
  _timedStarts[name] = Platform::current().clock().wallMillis();
  return append({{"type", "timed_start"}, {"name", name}});
}

bool LocalAnalyticsClient::endTimedEvent(const std::string& name) {
  nlohmann::ordered_json r{{"type", "timed_stop"}, {"name", name}};
  auto it = _timedStarts.find(name);
  // An end without a start is still recorded, but without durationMs. Started at 1000 and ended at
  // 3500, an event gets 2500, and its entry is erased so that a second end has no duration.
  if (it != _timedStarts.end()) {
    r["durationMs"] = Platform::current().clock().wallMillis() - it->second;
    _timedStarts.erase(it);
  }
  return append(std::move(r));
}

bool LocalAnalyticsClient::append(nlohmann::ordered_json record) {
  // The time and session go in first and ordered_json keeps insertion order, so they lead each
  // line.
  nlohmann::ordered_json line{{"ts", Platform::current().clock().wallMillis()}, {"session", _session}};
  for (auto& [k, v] : record.items()) line[k] = v;
  // Invalid UTF-8 is replaced instead of making dump() throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (_debug) log::debug("analytics: {}", text);
  // Kept before any file work, so a failed write still leaves the record readable through
  // records().
  _records.push_back(text);
  while (_records.size() > kKeptInMemory) _records.pop_front();
  text += "\n";
  std::string path = filePath();
  // The data folder is looked up at each write, so the path may have changed since the file was
  // opened.
  if (_file && path != _openPath) {
    std::fclose(_file);
    _file = nullptr;
  }
  if (!_file) {
    struct stat st {};
    // Earlier runs may have left content, so the count starts from the size on disk.
    _size = ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  }
  // A file of 1048500 bytes and a line of 100 make 1048600, above 1048576, so it rotates first. An
  // empty file is never rotated, even for an oversized line.
  if (_size > 0 && _size + text.size() > kRotateBytes) {
    if (_file) {
      std::fclose(_file);
      _file = nullptr;
    }
    // Cuts the six characters of ".jsonl", turning "analytics.jsonl" into "analytics.1.jsonl";
    // rename() replaces an older file of that name.
    std::string old = path.substr(0, path.size() - 6) + ".1.jsonl";
    if (std::rename(path.c_str(), old.c_str()) != 0) log::warn("analytics: cannot rotate {}", path);
    _size = 0;
  }
  if (!_file) {
    _file = std::fopen(path.c_str(), "ab");
    _openPath = path;
    if (!_file) {
      log::warn("analytics: cannot open {}; event kept in memory only", path);
      return false;
    }
  }
  if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0) {
    log::warn("analytics: cannot write {}", path);
    std::fclose(_file);
    // The next append opens the file afresh and measures its size again.
    _file = nullptr;
    return false;
  }
  _size += text.size();
  return true;
}

std::vector<nlohmann::ordered_json> LocalAnalyticsClient::records() const {
  std::vector<nlohmann::ordered_json> out;
  out.reserve(_records.size());
  for (const auto& r : _records) out.push_back(nlohmann::ordered_json::parse(r));
  return out;
}

nlohmann::ordered_json LocalAnalyticsClient::recordsJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& r : _records) out.push_back(nlohmann::ordered_json::parse(r));
  return out;
}

nlohmann::ordered_json recordedAnalyticsEvents() {
  // A null client fails the cast too and gives the empty array.
  if (auto* local = dynamic_cast<LocalAnalyticsClient*>(analyticsClient())) return local->recordsJson();
  return nlohmann::ordered_json::array();
}

}  // namespace platform::services
