#pragma once
// The analytics client of this build: every event and timed event is appended
// as one JSON line to "analytics.jsonl" in the data folder, with the wall time
// and a random id for this run, and also kept in memory for the automation
// driver. The file rotates at 1 MB, keeping one older file ("analytics.1.jsonl").
// Nothing personal is written: the app only sends the names and parameters of
// its event table, and the client adds no device identifiers.
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/services/analytics/AnalyticsClient.hpp"

namespace platform::services {

class LocalAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::size_t kRotateBytes = 1024 * 1024;
  static constexpr std::size_t kKeptInMemory = 10000;

  // `dir` empty: the platform's data folder at the time of each write.
  explicit LocalAnalyticsClient(std::string dir = {});
  ~LocalAnalyticsClient() override;

  void setDebugLogging(bool on) override { _debug = on; }
  bool startSession(const std::string& key) override;
  bool endSession() override;
  bool logEvent(const std::string& name, const nlohmann::ordered_json& params) override;
  bool startTimedEvent(const std::string& name) override;
  bool endTimedEvent(const std::string& name) override;

  const std::string& sessionId() const { return _session; }
  bool collecting() const { return _collecting; }
  // The records of this run (the latest kKeptInMemory),
  // each as written to the file: {"ts","session","type","name"[,"params"][,"durationMs"]}.
  // They are kept as the written lines (a third of the memory of parsed JSON) and parsed here.
  std::vector<nlohmann::ordered_json> records() const;
  nlohmann::ordered_json recordsJson() const;
  std::string filePath() const;

 private:
  bool append(nlohmann::ordered_json record);

  std::string _dir;
  std::string _session;
  bool _debug = false;
  bool _collecting = false;
  std::FILE* _file = nullptr;
  std::string _openPath;
  std::size_t _size = 0;
  std::map<std::string, std::int64_t> _timedStarts;
  std::deque<std::string> _records;
};

// The events recorded by the current client when it is the local one ([] otherwise).
nlohmann::ordered_json recordedAnalyticsEvents();

}  // namespace platform::services
