// The facts of game 2, Vevi Dova Rez, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// Returns one shared, read-only record: the static is initialised once on the first call, even
// when several threads arrive together, and later calls hand back the same object.
const GameDescriptor& game2Descriptor() {
  using data::ChallengeData;
  // Adjacent string literals in the instructions join without a separator, so each piece must
  // carry its own trailing space: "in " followed by "the " reads "in the ". The fields follow
  // their order of declaration in GameDescriptor, as designated initialisers require.
  static const GameDescriptor d{
      .number = 2,
      .id = "game2",
      .title = "Vevi Dova Rez",
      .instructions =
          "Select the highest number and remember the item shown.\n\nThen, pack the items into your bag in "
          "the "
          "correct order.",
      .tablePlace = GameDescriptor::NOT_LISTED,
      .unlocked = false,
      .unlockXP = 0,
      .challenges = {},
      .statLabels = {"Correct sequences", "Longest sequence"},
      .sceneSymbol = "Game2Clip",
      .instructionsSymbol = "Game3InstructionsClip",
      .sounds = {"KT_PackYourBag_SFX_BagPack1", "KT_PackYourBag_SFX_BagPack2", "KT_PackYourBag_SFX_BagPack3",
                 "KT_PackYourBag_SFX_BagPack4", "KT_PackYourBag_SFX_BagPack5", "KT_PackYourBag_SFX_BagPack6",
                 "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB",
                 "KT_PackYourBag_SFX_FailAlarmC", "KT_PackYourBag_SFX_FailAlarmD",
                 "KT_PackYourBag_SFX_FailSound1", "KT_PackYourBag_SFX_FailSound2",
                 "KT_PackYourBag_SFX_FailSound3", "KT_PackYourBag_SFX_FailSound4",
                 "KT_PackYourBag_SFX_ItemsAppearOpt1", "KT_PackYourBag_SFX_ItemsAppearOpt2"},
      .make = {},  // no class yet: becomes makeGame<Game2>
  };
  return d;
}

}  // namespace brightleaf::games
