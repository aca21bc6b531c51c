#pragma once
// The main menu, about and announcement screens in the routing table.
namespace brightleaf {
class BrightleafApp;
void registerMenuScreens(BrightleafApp& app);
}  // namespace brightleaf
