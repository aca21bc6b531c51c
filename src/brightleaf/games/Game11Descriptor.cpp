// The facts of game 11, Vuzeva Dezi, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

const GameDescriptor& game11Descriptor() {
  using data::ChallengeData;
  static const GameDescriptor d{
      .number = 11,
      .id = "game11",
      .title = "Vuzeva Dezi",
      .instructions = "Instructions for Vuzeva Dezi go here.",
      .tablePlace = 8,
      .unlocked = false,
      .unlockXP = 1050,
      .challenges =
          {
              {"tunnelball30Correct", ChallengeData::TYPE_STAT_MINIMUM, "30 correct in Vuzeva Dezi", 30},
              {"tunnelball15Streak", ChallengeData::TYPE_STAT_MINIMUM, "15 correct in a row in Vuzeva Dezi ",
               15},
          },
      .statLabels = {"Correct answers", "Longest streak"},
      .sceneSymbol = "Game11Clip",
      .instructionsSymbol = "Game11InstructionsClip",
      .sounds = {},
      .make = {},  // no class yet: becomes makeGame<Game11>
  };
  return d;
}

}  // namespace brightleaf::games
