#pragma once
namespace brightleaf {
class BrightleafApp;
// The start, profiles, new-profile and home screens.
void registerProfileAndHomeScreens(BrightleafApp& app);
}  // namespace brightleaf
