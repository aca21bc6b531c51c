// The facts of game 10, Ruzo'z Iza Doroza, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// Builds the record on the first call and hands out a const reference to that same object from
// then on. The reference stays good until the program's statics are torn down, so a caller may
// hold it without copying.
const GameDescriptor& game10Descriptor() {
  using data::ChallengeData;
  // C++ wants designated initializers in the order the struct declares its members, so a field
  // added here has to go at its declared place. The static is set up once, even if two threads
  // make the first call together.
  static const GameDescriptor d{
      .number = 10,
      .id = "game10",
      .title = "Ruzo'z Iza Doroza",
      .instructions = "Tap the button corresponding to the kind of matter that appears.",
      .tablePlace = 7,
      .unlocked = false,
      .unlockXP = 850,
      .challenges = {},
      .statLabels = {"Average speed", "Fastest tap"},
      .sceneSymbol = "Game10Clip",
      .instructionsSymbol = "Game10InstructionsClip",
      .sounds = {"BL_Matter_SFX_Diamond_opt2",
                 "BL_Matter_SFX_HairGel_opt1",
                 "BL_Matter_SFX_HotBalloon_opt1_LOOP",
                 "BL_Matter_SFX_HotBalloon_opt4_ShortPropaneBurst",
                 "BL_Matter_SFX_Kettle_opt1_LOOP",
                 "BL_Matter_SFX_KidsBalloon_opt1_Floating_LOOP",
                 "BL_Matter_SFX_KidsBalloon_opt3",
                 "BL_Matter_SFX_MilkGlass_opt3",
                 "BL_Matter_SFX_OxygenTank_opt4_LOOP",
                 "BL_Matter_SFX_OxygenTank_opt5_LOOP",
                 "BL_Matter_SFX_Rain_opt3_LOOP",
                 "BL_Matter_SFX_Rain_opt4_LOOP",
                 "BL_Matter_SFX_Slide_opt2A",
                 "BL_Matter_SFX_Slide_opt2B",
                 "BL_Matter_SFX_Slide_opt3A",
                 "BL_Matter_SFX_Slide_opt3B",
                 "BL_Matter_SFX_Tea_opt4",
                 "BL_Matter_SFX_Toothpaste_opt6",
                 "BL_Matter_SFX_Toothpaste_opt7",
                 "BL_Matter_SFX_WaterBottle_opt4",
                 "BL_Matter_SFX_WaterBottle_opt5"},
      .make = {},  // no class yet: becomes makeGame<Game10>
  };
  // Returning a reference works only because d is static; a plain local would be gone by the time
  // the caller read it.
  return d;
}

}  // namespace brightleaf::games
