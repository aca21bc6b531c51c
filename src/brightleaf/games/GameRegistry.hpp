#pragma once
// Which game class plays for each game number. The built-in table is in
// GameRegistry.cpp: a new game adds one line there.
#include <functional>
#include <map>
#include <memory>

#include "brightleaf/games/Game.hpp"

namespace brightleaf::games {

using GameMaker =
    std::function<std::unique_ptr<Game>(clipcontrollers::GameScreenController*, const Game::Bounds&, int)>;

template <class G>
std::unique_ptr<Game> makeGame(clipcontrollers::GameScreenController* controller, const Game::Bounds& bounds,
                               int difficulty) {
  return std::make_unique<G>(controller, bounds, difficulty);
}

// The games of this build by number.
const std::map<int, GameMaker>& builtInGames();

// Plays `maker` for `gameNumber` in place of the built-in game (tests and tools); an empty maker
// removes the override.
void overrideGame(int gameNumber, GameMaker maker);
void clearGameOverrides();

// The maker for a number, or null.
const GameMaker* findGameMaker(int gameNumber);

}  // namespace brightleaf::games
