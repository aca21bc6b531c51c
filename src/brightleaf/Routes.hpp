#pragma once
// The one table of routes: which controller each screen type shows, and every
// screen controller of the app by name (Routes.cpp).
#include <string>
#include <string_view>

#include "brightleaf/BrightleafApp.hpp"

namespace brightleaf {

// One screen type and the controller it shows. A type that branches on the store's
// state has a `branch` that picks the controller instead. Controllers are built by
// name through the app, so a test can stand in for any of them.
struct ScreenRoute {
  const char* screenType;
  const char* controller;
  BrightleafApp::ScreenPtr (*branch)(BrightleafApp& app, const clipcontrollers::ScreenData& data) = nullptr;

  BrightleafApp::ScreenPtr show(BrightleafApp& app, const clipcontrollers::ScreenData& data) const {
    return branch ? branch(app, data) : app.buildController(controller, data);
  }
};

// The route of a screen type, or null for a type the app does not know.
const ScreenRoute* findRoute(std::string_view screenType);

// Registers every screen controller of the app (registerScreens), or those of one area.
void registerMenuScreens(BrightleafApp& app);

}  // namespace brightleaf
