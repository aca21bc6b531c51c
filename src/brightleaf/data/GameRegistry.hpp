#pragma once
// The games of the app: every game's descriptor by number, and what is built
// from them (the default game table, the challenge table, the game texts, the
// sound names the games bring, the art contract of their symbols).
//
// The app's registry holds the built-in games (addBuiltInGames); tests register
// games of their own through the same add().
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameDescriptor.hpp"
#include "brightleaf/data/ProfileRecords.hpp"

namespace brightleaf::data {

// The maker of a game class, for a descriptor's `make`.
template <class G>
std::unique_ptr<games::Game> makeGame(clipcontrollers::GameScreenController* controller,
                                      const platform::display::Rect& bounds, int difficulty) {
  return std::make_unique<G>(controller, bounds, difficulty);
}

class GameRegistry {
 public:
  // Registers a game; a descriptor with the number of one already registered replaces it.
  void add(GameDescriptor descriptor);
  // Forgets the game of that number (tests).
  void remove(int number);

  // Every registered game, by number.
  const std::vector<GameDescriptor>& games() const { return _games; }
  const GameDescriptor* find(int number) const;
  const GameDescriptor* find(std::string_view id) const;

  // A new copy of the default game table: every listed game in its place.
  std::vector<GameRecord> defaultGameTable() const;
  // The challenge table: each game's challenges, games by number.
  std::vector<ChallengeData> challenges() const;
  // Every sound name the games bring, in game order.
  std::vector<std::string> soundNames() const;
  // The art contract entries of the games' scenes and instruction pages (in the
  // format of assets/art/contract.json): a game with a class must have both drawn.
  std::string artContractJson() const;

  // Plays `maker` for a number in place of the registered class (tests, tools); an
  // empty maker removes the override.
  void overrideGame(int number, GameMaker maker);
  void clearOverrides() { _overrides.clear(); }
  // The maker that plays a number, or null when there is none.
  const GameMaker* findMaker(int number) const;

 private:
  std::vector<GameDescriptor> _games;
  std::map<int, GameMaker> _overrides;
};

// Registers every game of this build.
void addBuiltInGames(GameRegistry& registry);

// The app's registry.
GameRegistry& registry();

// The games of this build that have a class, by number.
std::map<int, GameMaker> builtInGames();

// Shorthands on the app's registry.
void overrideGame(int gameNumber, GameMaker maker);
void clearGameOverrides();
const GameMaker* findGameMaker(int gameNumber);
// The symbol of a game's instruction pages: its descriptor's, or GameNInstructionsClip.
std::string instructionsSymbol(int gameNumber);

}  // namespace brightleaf::data
