#pragma once
// The platform's analytics service client: collection started and stopped with
// a key, named events with parameters, and timed events started and stopped by
// name. The app reaches the current client through analyticsClient(); on this
// build it is LocalAnalyticsClient, which keeps events on the device.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace platform::services {

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void setDebugLogging(bool on) = 0;
  // Each returns false when the client refused or failed the call.
  virtual bool startSession(const std::string& key) = 0;
  virtual bool endSession() = 0;
  // `params` is an object of text, integer and boolean values (or null for none).
  virtual bool logEvent(const std::string& name, const nlohmann::ordered_json& params) = 0;
  virtual bool startTimedEvent(const std::string& name) = 0;
  virtual bool endTimedEvent(const std::string& name) = 0;
};

// The client in use, or null when the platform has none (reports are then dropped).
AnalyticsClient* analyticsClient();
// Replaces the client (tests, or a platform with a real service); null removes it.
void setAnalyticsClient(std::shared_ptr<AnalyticsClient> client);
// Drops the replacement so the next analyticsClient() makes the default local one.
void resetAnalyticsClient();

// The kind of device the app runs on; picks the analytics key.
enum class DeviceOs { Android, Ios, Desktop };
DeviceOs deviceOs();

}  // namespace platform::services
