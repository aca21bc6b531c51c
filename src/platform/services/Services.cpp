/*
 * Hands out the current install tracker and push client, which on the desktop report themselves
 * unsupported and do nothing beyond a debug line. Both live in slots of the app context, and
 * callers reach them by reference. The setters swap the slot's object, so a reference obtained
 * earlier must not be held across a swap.
 */
#include "platform/services/Services.hpp"

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace platform::services {

const char* pushEventName(PushEvent e) {
  switch (e) {
    case PushEvent::AlertDismissed:
      return "alert dismissed";
    case PushEvent::ForegroundNotification:
      return "notification in foreground";
    case PushEvent::ResumedFromNotification:
      return "resumed from notification";
    case PushEvent::TokenRegistered:
      return "token registered";
    case PushEvent::TokenFailed:
      return "token registration failed";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

namespace {

class DesktopTracker final : public InstallTracker {
 public:
  bool isSupported() const override { return false; }
  void initialise(const std::string&, const std::string&) override {
    log::debug("install tracker: not supported on this platform");
  }
  void measureVisit() override {}
};

class DesktopPush final : public PushClient {
 public:
  bool isSupported() const override { return false; }
  bool notificationsAvailable() const override { return false; }
  void initialise(const std::string&, const std::string&, bool) override {}
  // The handler is dropped, so it is never called.
  void subscribe(PushEvent, std::function<void(const std::string&)>) override {}
  void setTag(const std::string&, const std::string&) override {}
};

std::shared_ptr<InstallTracker>& trackerSlot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    // Starting with a real object lets installTracker() dereference the slot unchecked.
    std::shared_ptr<InstallTracker> value = std::make_shared<DesktopTracker>();
  };
  return platform::Platform::current().state<Slot>().value;
}
std::shared_ptr<PushClient>& pushSlot() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::shared_ptr<PushClient> value = std::make_shared<DesktopPush>();
  };
  return platform::Platform::current().state<Slot>().value;
}

}  // namespace

InstallTracker& installTracker() {
  return *trackerSlot();
}
PushClient& pushClient() {
  return *pushSlot();
}
void setInstallTracker(std::shared_ptr<InstallTracker> t) {
  // Null puts the desktop tracker back, so the slot never becomes empty.
  trackerSlot() = t ? std::move(t) : std::make_shared<DesktopTracker>();
}
void setPushClient(std::shared_ptr<PushClient> p) {
  // The same rule keeps pushClient() free of a null check.
  pushSlot() = p ? std::move(p) : std::make_shared<DesktopPush>();
}

}  // namespace platform::services
