#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/MenuRoutes.hpp"

namespace brightleaf {

// Screens that exist in this build; a screen type whose controller is missing shows nothing.
void registerScreens(BrightleafApp& app) {
  registerMenuScreens(app);
}

}  // namespace brightleaf
