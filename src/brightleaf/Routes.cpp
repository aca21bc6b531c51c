#include "brightleaf/BrightleafApp.hpp"

namespace brightleaf {

// Screens that exist in this build; a screen type whose controller is missing shows nothing.
void registerScreens(BrightleafApp& app) { (void)app; }

}  // namespace brightleaf
