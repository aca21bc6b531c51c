#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/MenuRoutes.hpp"
#include "brightleaf/ProfileAndHomeRoutes.hpp"
#include "brightleaf/clipcontrollers/GameRoutes.hpp"

namespace brightleaf {

// Screens that exist in this build; a screen type whose controller is missing shows nothing.
void registerScreens(BrightleafApp& app) {
  registerProfileAndHomeScreens(app);
  clipcontrollers::registerGameScreens(app);
  registerMenuScreens(app);
}

}  // namespace brightleaf
