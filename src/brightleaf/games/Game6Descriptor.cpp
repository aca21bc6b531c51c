// The facts of game 6, Dedi Zazudeve, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// Returns a reference to one shared record, so a caller may keep its address for as long as the
// program runs.
const GameDescriptor& game6Descriptor() {
  using data::ChallengeData;
  // Built on the first call and kept from then on; the language lets one thread build it while
  // others wait. The named fields must stay in the struct's declaration order, or the initialiser
  // does not compile.
  static const GameDescriptor d{
      .number = 6,
      .id = "game6",
      .title = "Dedi Zazudeve",
      .instructions =
          "Tap the missing instrument to add it to the grid.\n\nMake a pattern so each instrument only "
          "appears "
          "once horizontally and vertically.",
      .tablePlace = 5,
      .unlocked = false,
      .unlockXP = 450,
      .challenges =
          {
              {"bandTogetherHighScore", ChallengeData::TYPE_HIGHSCORE,
               "Beat your best score in Dedi Zazudeve"},
              {"bandTogetherAllCorrect", ChallengeData::TYPE_STAT_MINIMUM, "100% correct in Dedi Zazudeve",
               1},
          },
      .statLabels = {"Patterns completed"},
      .sceneSymbol = "Game6Clip",
      .instructionsSymbol = "Game6InstructionsClip",
      .sounds = {},
      .make = {},  // no class yet: becomes makeGame<Game6>
  };
  return d;
}

}  // namespace brightleaf::games
