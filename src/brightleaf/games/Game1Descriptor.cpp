// The facts of game 1, Zazarir Uro, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// The descriptor is a function-local static, built on the first call and kept until the program
// exits, so a caller may hold on to the returned reference. It is const: changing a fact means
// editing it here.
const GameDescriptor& game1Descriptor() {
  using data::ChallengeData;
  // Designated initialisers must stand in the order the fields are declared in GameDescriptor, so
  // a new one goes in at its declared place, not at the end.
  static const GameDescriptor d{
      .number = 1,
      .id = "game1",
      .title = "Zazarir Uro",
      .instructions =
          "Remember the sequence of the items in the lab and then add them to the shelf in the right order.",
      .tablePlace = GameDescriptor::NOT_LISTED,
      .unlocked = false,
      .unlockXP = 0,
      .challenges = {},
      .statLabels = {"Correct sequences", "Longest sequence"},
      .sceneSymbol = "Game1Clip",
      .instructionsSymbol = "Game3InstructionsClip",
      .sounds = {"KT_ScienceLab_SFX_CorrectSelection_IconMovesUp",
                 "KT_ScienceLab_SFX_CorrectSelection_IconMovesUpOpt2",
                 "KT_ScienceLab_SFX_DeskSlidesUpandChoicesReappear",
                 "KT_ScienceLab_SFX_IncorrectSelectionOpt1", "KT_ScienceLab_SFX_IncorrectSelectionOpt2",
                 "KT_ScienceLab_SFX_IncorrectSelectionOpt3", "KT_ScienceLab_SFX_IncorrectSelectionOpt4",
                 "KT_ScienceLab_SFX_ItemsAppearOpt1", "KT_ScienceLab_SFX_ItemsAppearOpt2"},
      .make = {},  // no class yet: becomes makeGame<Game1>
  };
  return d;
}

}  // namespace brightleaf::games
