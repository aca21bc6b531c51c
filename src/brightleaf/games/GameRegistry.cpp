/*
 * Looks up the maker of a game by number. An entry in the override table wins over the built-in
 * one, and a number in neither gives null. Both tables are created on first use and then kept, and
 * callers get pointers into them rather than copies.
 */
#include "brightleaf/games/GameRegistry.hpp"

// Game classes of this build (one include per game).
#include "brightleaf/games/Game10.hpp"
#include "brightleaf/games/Game11.hpp"
#include "brightleaf/games/Game3.hpp"
#include "brightleaf/games/Game5.hpp"
#include "brightleaf/games/Game6.hpp"
#include "brightleaf/games/Game7.hpp"
#include "brightleaf/games/Game8.hpp"

namespace brightleaf::games {

const std::map<int, GameMaker>& builtInGames() {
  static const std::map<int, GameMaker> games{
      {3, makeGame<Game3>},
      {5, makeGame<Game5>},
      {6, makeGame<Game6>},
      {7, makeGame<Game7>},
      {8, makeGame<Game8>},
      {10, makeGame<Game10>},
      {11, makeGame<Game11>},
  };
  return games;
}

namespace {
std::map<int, GameMaker>& overrides() {
  static std::map<int, GameMaker> m;
  return m;
}
}  // namespace

// A second override for the same number replaces the first.
void overrideGame(int gameNumber, GameMaker maker) {
  if (maker) {
    overrides()[gameNumber] = std::move(maker);
  } else {
    overrides().erase(gameNumber);
  }
}

void clearGameOverrides() {
  overrides().clear();
}

// The pointer aims at the map's own entry, so erasing or clearing an override ends the life of a
// pointer taken from it.
const GameMaker* findGameMaker(int gameNumber) {
  if (auto it = overrides().find(gameNumber); it != overrides().end()) return &it->second;
  const auto& games = builtInGames();
  if (auto it = games.find(gameNumber); it != games.end()) return &it->second;
  return nullptr;
}

}  // namespace brightleaf::games
