/*
 * Keeps the game descriptors ordered by number and derives from them the default game table,
 * challenges, sound names and art contract. Replacement makers live in a separate map that
 * findMaker() asks first. The free functions at the end work on the registry held by the current
 * platform context, except builtInGames(), which fills a fresh one.
 */
#include "brightleaf/data/GameRegistry.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Platform.hpp"

// Every game of the app, one line a game. Each descriptor is defined next to its
// game's class (GameN.cpp), or in GameNDescriptor.cpp while the class is not written.
namespace brightleaf::games {
// A new built-in game needs both a declaration here and an entry in the list of addBuiltInGames().
const data::GameDescriptor& game1Descriptor();
const data::GameDescriptor& game2Descriptor();
const data::GameDescriptor& game3Descriptor();
const data::GameDescriptor& game4Descriptor();
const data::GameDescriptor& game5Descriptor();
const data::GameDescriptor& game6Descriptor();
const data::GameDescriptor& game7Descriptor();
const data::GameDescriptor& game8Descriptor();
const data::GameDescriptor& game9Descriptor();
const data::GameDescriptor& game10Descriptor();
const data::GameDescriptor& game11Descriptor();
}  // namespace brightleaf::games

namespace brightleaf::data {

void addBuiltInGames(GameRegistry& registry) {
  using Describe = const GameDescriptor& (*)();
  for (Describe describe :
       {games::game1Descriptor, games::game2Descriptor, games::game3Descriptor, games::game4Descriptor,
        games::game5Descriptor, games::game6Descriptor, games::game7Descriptor, games::game8Descriptor,
        games::game9Descriptor, games::game10Descriptor, games::game11Descriptor})
    registry.add(describe());
}

// Removing the same number first makes this a replacement and keeps numbers unique. The descriptor
// then goes before the first higher number: 7 added to 2, 5, 9 lands before 9. The lookups and
// lists below rely on this order.
void GameRegistry::add(GameDescriptor descriptor) {
  remove(descriptor.number);
  auto at = std::find_if(_games.begin(), _games.end(),
                         [&](const GameDescriptor& g) { return g.number > descriptor.number; });
  _games.insert(at, std::move(descriptor));
}

void GameRegistry::remove(int number) {
  std::erase_if(_games, [&](const GameDescriptor& g) { return g.number == number; });
}

// The pointer leads into the registry's own list, so it should not be held across add() or
// remove().
const GameDescriptor* GameRegistry::find(int number) const {
  for (const GameDescriptor& g : _games)
    if (g.number == number) return &g;
  return nullptr;
}

const GameDescriptor* GameRegistry::find(std::string_view id) const {
  for (const GameDescriptor& g : _games)
    if (g.id == id) return &g;
  return nullptr;
}

std::vector<data::GameRecord> GameRegistry::defaultGameTable() const {
  std::vector<const GameDescriptor*> listed;
  for (const GameDescriptor& g : _games)
    if (g.tablePlace != GameDescriptor::NOT_LISTED) listed.push_back(&g);
  // Being stable, the sort leaves games with the same place in order of their number.
  std::stable_sort(listed.begin(), listed.end(), [](const GameDescriptor* a, const GameDescriptor* b) {
    return a->tablePlace < b->tablePlace;
  });
  std::vector<data::GameRecord> out;
  for (const GameDescriptor* d : listed) {
    data::GameRecord g;
    g.id = d->id;
    g.enabled = true;
    g.number = d->number;
    g.unlocked = d->unlocked;
    g.unlockXP = d->unlockXP;
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<data::ChallengeData> GameRegistry::challenges() const {
  std::vector<data::ChallengeData> out;
  for (const GameDescriptor& g : _games)
    for (const ChallengeRow& c : g.challenges)
      out.emplace_back(c.id, c.type, g.id, c.description, c.targetValue);
  return out;
}

std::vector<std::string> GameRegistry::soundNames() const {
  std::vector<std::string> out;
  for (const GameDescriptor& g : _games) out.insert(out.end(), g.sounds.begin(), g.sounds.end());
  return out;
}

// Lists each named scene and instruction symbol once, in the order first met. `drawn` follows the
// descriptor's own maker; overrides do not count.
std::string GameRegistry::artContractJson() const {
  nlohmann::ordered_json symbols = nlohmann::ordered_json::object();
  for (const GameDescriptor& g : _games) {
    const bool drawn = static_cast<bool>(g.make);
    for (const std::string& s : {g.sceneSymbol, g.instructionsSymbol}) {
      if (s.empty()) continue;
      // A symbol shared with another game must be drawn when any of them is played.
      const bool was = symbols.contains(s) && symbols[s]["drawn"].get<bool>();
      // The assignment replaces the whole entry, so the earlier flag is read first: a symbol of a
      // playable game stays drawn when a game without a maker names it too.
      symbols[s] = {{"drawn", drawn || was}, {"children", nlohmann::ordered_json::array()}};
    }
  }
  return nlohmann::ordered_json{{"symbols", symbols}}.dump();
}

// An empty maker takes the override away, which brings the descriptor's maker back into use.
void GameRegistry::overrideGame(int number, GameMaker maker) {
  if (maker) {
    _overrides[number] = std::move(maker);
  } else {
    _overrides.erase(number);
  }
}

// An override wins even for a number that has no descriptor. Without one, null means that the game
// is unknown or has no maker yet.
const GameMaker* GameRegistry::findMaker(int number) const {
  if (auto it = _overrides.find(number); it != _overrides.end()) return &it->second;
  const GameDescriptor* g = find(number);
  return g && g->make ? &g->make : nullptr;
}

GameRegistry& registry() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    GameRegistry value;
    // Filling the registry in the constructor means no caller meets it without the built-in games.
    Slot() { addBuiltInGames(value); }
  };
  return platform::Platform::current().state<Slot>().value;
}

// Shows the games as built in, whatever registry() holds or overrides. The makers are copied, so
// the map outlives the local registry, and games without a maker are left out.
std::map<int, GameMaker> builtInGames() {
  GameRegistry r;
  addBuiltInGames(r);
  std::map<int, GameMaker> out;
  for (const GameDescriptor& g : r.games())
    if (g.make) out.emplace(g.number, g.make);
  return out;
}

void overrideGame(int gameNumber, GameMaker maker) {
  registry().overrideGame(gameNumber, std::move(maker));
}

void clearGameOverrides() {
  registry().clearOverrides();
}

const GameMaker* findGameMaker(int gameNumber) {
  return registry().findMaker(gameNumber);
}

// An unknown game, or one that names no symbol, gets a name made from its number: 3 gives
// "Game3InstructionsClip".
std::string instructionsSymbol(int gameNumber) {
  const GameDescriptor* game = registry().find(gameNumber);
  if (game && !game->instructionsSymbol.empty()) return game->instructionsSymbol;
  return "Game" + std::to_string(gameNumber) + "InstructionsClip";
}

}  // namespace brightleaf::data
