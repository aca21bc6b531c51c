/*
 * Registers the game screen under its name; each build makes a new controller and leaves the
 * screen data unused.
 */
#include "brightleaf/clipcontrollers/GameRoutes.hpp"

#include "brightleaf/clipcontrollers/GameScreenController.hpp"

namespace brightleaf::clipcontrollers {

void registerGameScreens(BrightleafApp& app) {
  app.registerController("GameScreenController",
                         [](const ScreenData&) { return std::make_shared<GameScreenController>(); });
}

}  // namespace brightleaf::clipcontrollers
