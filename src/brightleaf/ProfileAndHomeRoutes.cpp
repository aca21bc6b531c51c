/*
 * Registers factories for the start, profiles, new-profile and home screens, each making a new
 * controller when run and ignoring the screen data passed to it.
 */
#include "brightleaf/ProfileAndHomeRoutes.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"
#include "brightleaf/clipcontrollers/StartScreenController.hpp"

namespace brightleaf {

// The strings are the lookup keys, so each has to match the name passed to buildController letter
// for letter; a mismatch builds nothing and leaves only a debug line.
void registerProfileAndHomeScreens(BrightleafApp& app) {
  using namespace clipcontrollers;
  app.registerController("StartScreenController",
                         [](const ScreenData&) { return std::make_shared<StartScreenController>(); });
  app.registerController("ProfilesScreenController",
                         [](const ScreenData&) { return std::make_shared<ProfilesScreenController>(); });
  app.registerController("NewProfileScreenController",
                         [](const ScreenData&) { return std::make_shared<NewProfileScreenController>(); });
  app.registerController("HomeScreenController",
                         [](const ScreenData&) { return std::make_shared<HomeScreenController>(); });
}

}  // namespace brightleaf
