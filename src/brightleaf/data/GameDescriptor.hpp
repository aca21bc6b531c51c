#pragma once
// Everything the app knows about one game, declared once next to the game's
// class: its number and id, the texts the screens show, its place in the
// default game table, its challenges, the names of its stats, its artwork
// symbols and the sounds it brings to the catalogue. The default game table,
// the game texts, the challenge table, the sound catalogue and the art
// contract are all built from the registered descriptors (GameRegistry).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.hpp"

namespace brightleaf::clipcontrollers {
class GameScreenController;
}
namespace brightleaf::games {
class Game;
}

namespace brightleaf::data {

// Makes the game's class for one play: (game screen, play area, difficulty).
using GameMaker = std::function<std::unique_ptr<games::Game>(clipcontrollers::GameScreenController*,
                                                             const platform::display::Rect&, int)>;

// One challenge of a game (its game id is the descriptor's).
struct ChallengeRow {
  std::string id;
  std::string type;  // one of ChallengeData's TYPE_ constants
  std::string description;
  int targetValue = 0;
};

struct GameDescriptor {
  // The place of a game that is not in the default game table.
  static constexpr int NOT_LISTED = -1;

  int number = 0;
  std::string id;  // "game<number>"
  std::string title;
  std::string instructions;
  // What the game is, in a line for a grown-up choosing it for a child (the extra games).
  std::string forGrownUps;
  // Where the game stands in the default game table (lower first), and whether a
  // new profile starts with it unlocked or unlocks it at `unlockXP` brain points.
  int tablePlace = NOT_LISTED;
  bool unlocked = false;
  int unlockXP = 0;
  std::vector<ChallengeRow> challenges;
  // The names of the stats the result screen shows, in order.
  std::vector<std::string> statLabels;
  // The artwork: the scene the game builds and the instruction pages.
  std::string sceneSymbol;
  std::string instructionsSymbol;
  // The sounds this game brings to the catalogue (the shared screen sounds are
  // the catalogue's own).
  std::vector<std::string> sounds;
  // What the game shows a child during play to say what to do, each read aloud as it shows
  // (Game::readPrompt, Game::readMessage): the texts its code puts on screen, and the paths
  // in its scene of the texts the artwork holds.
  std::vector<std::string> prompts{};
  std::vector<std::string> scenePrompts{};
  // The class that plays it; empty while the game is not written yet.
  GameMaker make;
};

}  // namespace brightleaf::data
