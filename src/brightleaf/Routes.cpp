#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/ProfileAndHomeRoutes.hpp"

namespace brightleaf {

// Screens that exist in this build; a screen type whose controller is missing shows nothing.
void registerScreens(BrightleafApp& app) {
  registerProfileAndHomeScreens(app);
}

}  // namespace brightleaf
