#include "platform/services/analytics/SocialNetworkClient.hpp"

namespace platform::services {
namespace {

SocialNetworkPlatform desktop() {
  return SocialNetworkPlatform{[] { return false; }, [] { return std::unique_ptr<SocialNetworkClient>(); }};
}

SocialNetworkPlatform& current() {
  static SocialNetworkPlatform p = desktop();
  return p;
}

}  // namespace

SocialNetworkPlatform& socialNetworkPlatform() {
  return current();
}

void setSocialNetworkPlatform(SocialNetworkPlatform platform) {
  current() = platform.isSupported && platform.create ? std::move(platform) : desktop();
}

}  // namespace platform::services
