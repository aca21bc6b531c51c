/*
 * Registers factories for the menu, about and announcement screens under the names that routing
 * builds them by. Registration creates no screen; a factory makes a new controller each time it is
 * run. The two announcements unpack their games from the screen data.
 */
#include "brightleaf/MenuRoutes.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/AboutScreenController.hpp"
#include "brightleaf/clipcontrollers/GameUnlockedScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf {

using namespace clipcontrollers;

void registerMenuScreens(BrightleafApp& app) {
  app.registerController("MainMenuScreenController",
                         [](const ScreenData&) { return std::make_shared<MainMenuScreenController>(); });
  app.registerController("AboutScreenController",
                         [](const ScreenData&) { return std::make_shared<AboutScreenController>(); });
  // A list is used as it is and a single game becomes a list of one. With other data the screen is
  // still built, with an empty list, after a warning.
  app.registerController("GameUnlockedScreenController", [](const ScreenData& data) {
    std::vector<data::GameView> games;
    if (const auto* list = std::get_if<std::vector<data::GameView>>(&data)) {
      games = *list;
    } else if (const auto* one = std::get_if<data::GameView>(&data)) {
      games.push_back(*one);
    } else {
      platform::log::warn("unlock announcement routed without games");
    }
    return std::make_shared<GameUnlockedScreenController>(std::move(games));
  });
  // Takes a single game only: a list, even of one, counts as none and leaves `game` empty.
  app.registerController("NewGameScreenController", [](const ScreenData& data) {
    std::optional<data::GameView> game;
    if (const auto* one = std::get_if<data::GameView>(&data)) {
      game = *one;
    } else {
      platform::log::warn("new-game announcement routed without a game");
    }
    return std::make_shared<NewGameScreenController>(std::move(game));
  });
}

}  // namespace brightleaf
