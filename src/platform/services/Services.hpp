#pragma once
// Clients of the platform services the app starts: the install-attribution
// tracker and the push-notification client. The desktop has neither; their
// default clients say so in the debug log and do nothing.
#include <functional>
#include <memory>
#include <string>

namespace platform::services {

class InstallTracker {
 public:
  virtual ~InstallTracker() = default;
  virtual bool isSupported() const = 0;
  virtual void initialise(const std::string& advertiserId, const std::string& conversionKey) = 0;
  // Reports one app open (a visit).
  virtual void measureVisit() = 0;
};

enum class PushEvent {
  AlertDismissed,
  ForegroundNotification,
  ResumedFromNotification,
  TokenRegistered,
  TokenFailed
};
const char* pushEventName(PushEvent e);

class PushClient {
 public:
  virtual ~PushClient() = default;
  virtual bool isSupported() const = 0;
  virtual bool notificationsAvailable() const = 0;
  virtual void initialise(const std::string& appId, const std::string& senderNumber, bool option) = 0;
  virtual void subscribe(PushEvent event, std::function<void(const std::string& detail)> handler) = 0;
  virtual void setTag(const std::string& key, const std::string& value) = 0;
};

// The clients of this device (desktop: unsupported ones); tests install fakes.
InstallTracker& installTracker();
PushClient& pushClient();
void setInstallTracker(std::shared_ptr<InstallTracker> t);
void setPushClient(std::shared_ptr<PushClient> p);

}  // namespace platform::services
