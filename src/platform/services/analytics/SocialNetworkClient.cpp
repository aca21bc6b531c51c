#include "platform/services/analytics/SocialNetworkClient.hpp"

#include "platform/core/Platform.hpp"

namespace platform::services {
namespace {

SocialNetworkPlatform desktop() {
  return SocialNetworkPlatform{[] { return false; }, [] { return std::unique_ptr<SocialNetworkClient>(); }};
}

SocialNetworkPlatform& current() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    SocialNetworkPlatform value = desktop();
  };
  return platform::Platform::current().state<Slot>().value;
}

}  // namespace

SocialNetworkPlatform& socialNetworkPlatform() {
  return current();
}

void setSocialNetworkPlatform(SocialNetworkPlatform platform) {
  current() = platform.isSupported && platform.create ? std::move(platform) : desktop();
}

}  // namespace platform::services
