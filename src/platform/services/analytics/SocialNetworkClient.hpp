#pragma once
// The platform's social-network client: created once if the platform supports
// it, then asked whether the network is available and initialised with an app id.
// The desktop build has none: isSupported() is false.
#include <functional>
#include <memory>
#include <string>

namespace platform::services {

class SocialNetworkClient {
 public:
  virtual ~SocialNetworkClient() = default;
  virtual bool isAvailable() = 0;
  virtual void initialise(const std::string& appId, const std::string& second) = 0;
};

struct SocialNetworkPlatform {
  std::function<bool()> isSupported;
  std::function<std::unique_ptr<SocialNetworkClient>()> create;
};

// The platform's social-network support (desktop: unsupported).
SocialNetworkPlatform& socialNetworkPlatform();
// Tests install their own; an empty record restores the desktop default.
void setSocialNetworkPlatform(SocialNetworkPlatform platform);

}  // namespace platform::services
