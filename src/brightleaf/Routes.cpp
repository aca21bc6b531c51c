/*
 * Holds two tables: one maps controller names to functions that build them, the other maps screen
 * types to controller names. Registration copies the first into the app, and findRoute searches
 * the second. Home and profiles also have a function that looks at the user's data and may build a
 * different controller from the one in their row. Those functions build through the app by name,
 * so the controllers must be registered before they run.
 */
#include "brightleaf/Routes.hpp"

#include "brightleaf/clipcontrollers/AboutScreenController.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/GameUnlockedScreenController.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/clipcontrollers/NewProfileScreenController.hpp"
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"
#include "brightleaf/clipcontrollers/StartScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf {

using namespace clipcontrollers;
using ScreenPtr = BrightleafApp::ScreenPtr;

namespace {

// Each use in the table is an ordinary function, which lets the table be constexpr. The data is
// dropped, so it suits controllers that need none.
template <class C>
ScreenPtr make(const ScreenData&) {
  return std::make_shared<C>();
}

// Accepts a list or a single game, which becomes a list of one. The parameter `data` does not hide
// the namespace, because a name before :: is looked up only among namespaces and types.
ScreenPtr makeUnlocked(const ScreenData& data) {
  std::vector<data::GameView> games;
  if (const auto* list = std::get_if<std::vector<data::GameView>>(&data)) {
    games = *list;
  } else if (const auto* one = std::get_if<data::GameView>(&data)) {
    games.push_back(*one);
  } else {
    platform::log::warn("unlock announcement routed without games");
  }
  return std::make_shared<GameUnlockedScreenController>(std::move(games));
}

// Only a single game is accepted; anything else gives a warning and a screen built with no game.
ScreenPtr makeNewGame(const ScreenData& data) {
  std::optional<data::GameView> game;
  if (const auto* one = std::get_if<data::GameView>(&data)) {
    game = *one;
  } else {
    platform::log::warn("new-game announcement routed without a game");
  }
  return std::make_shared<NewGameScreenController>(std::move(game));
}

// Every screen controller by the name routing asks for; `menu` marks the menu area's.
struct Controller {
  const char* name;
  BrightleafApp::ScreenFactory::result_type (*make)(const ScreenData&);
  bool menu;
};

constexpr Controller kControllers[] = {
    {"StartScreenController", make<StartScreenController>, false},
    {"ProfilesScreenController", make<ProfilesScreenController>, false},
    {"NewProfileScreenController", make<NewProfileScreenController>, false},
    {"HomeScreenController", make<HomeScreenController>, false},
    {"GameScreenController", make<GameScreenController>, false},
    {"MainMenuScreenController", make<MainMenuScreenController>, true},
    {"AboutScreenController", make<AboutScreenController>, true},
    {"GameUnlockedScreenController", makeUnlocked, true},
    {"NewGameScreenController", makeNewGame, true},
    {"CornerScreenController", make<corner::CornerScreenController>, true},
};

// Home: an announcement of games just unlocked, or of a game new to the build, comes first.
ScreenPtr showHome(BrightleafApp& app, const ScreenData& data) {
  data::UserData& ud = data::UserData::instance();
  // Unlocked games win over a new one. The flag is cleared in that case too, so a game that is new
  // at the same moment gets no announcement of its own. IDs that getGame does not know are left
  // out of the list.
  const std::vector<std::string> fresh = ud.getUnlockedGameIDs();
  std::optional<data::GameView> newGame;
  // Fetched before either branch clears the flag. An ID without a matching game leaves this empty,
  // and the home screen is built with the flag untouched.
  if (!ud.newGameID().empty()) newGame = ud.getGame(ud.newGameID());
  if (!fresh.empty()) {
    ud.clearNewGameFlag();
    std::vector<data::GameView> views;
    for (const std::string& id : fresh) {
      if (auto v = ud.getGame(id)) views.push_back(*v);
    }
    return app.buildController("GameUnlockedScreenController", ScreenData{views});
  }
  if (newGame) {
    ScreenPtr s = app.buildController("NewGameScreenController", ScreenData{*newGame});
    ud.clearNewGameFlag();
    return s;
  }
  return app.buildController("HomeScreenController", data);
}

// Profiles: the start screen while there is no profile.
ScreenPtr showProfiles(BrightleafApp& app, const ScreenData& data) {
  // Checked at each call, so the first profile created switches later visits from the start screen
  // to the profiles screen.
  const bool none = data::UserData::instance().getUserProfiles().empty();
  return app.buildController(none ? "StartScreenController" : "ProfilesScreenController", data);
}

// The start and new-game controllers have no row: they are reached through showProfiles and
// showHome.
constexpr ScreenRoute kRoutes[] = {
    {BrightleafApp::PROFILES_SCREEN, "ProfilesScreenController", showProfiles},
    {BrightleafApp::NEW_PROFILE_SCREEN, "NewProfileScreenController"},
    {BrightleafApp::HOME_SCREEN, "HomeScreenController", showHome},
    {BrightleafApp::MAIN_MENU_SCREEN, "MainMenuScreenController"},
    {BrightleafApp::ABOUT_SCREEN, "AboutScreenController"},
    {BrightleafApp::GAME_SCREEN, "GameScreenController"},
    {BrightleafApp::GAME_UNLOCKED_SCREEN, "GameUnlockedScreenController"},
    {BrightleafApp::CORNER_SCREEN, "CornerScreenController"},
};

// With `menuOnly` false all ten controllers are registered; with true, just the five marked as
// menu.
void registerControllers(BrightleafApp& app, bool menuOnly) {
  for (const Controller& c : kControllers)
    if (!menuOnly || c.menu) app.registerController(c.name, c.make);
}

}  // namespace

// Compares characters, not pointers, so any equal string finds its row. The result points into a
// static table and stays valid; an unknown type gives null, which callers must test for.
const ScreenRoute* findRoute(std::string_view screenType) {
  for (const ScreenRoute& r : kRoutes)
    if (screenType == r.screenType) return &r;
  return nullptr;
}

void registerScreens(BrightleafApp& app) {
  registerControllers(app, false);
}

void registerMenuScreens(BrightleafApp& app) {
  registerControllers(app, true);
}

}  // namespace brightleaf
