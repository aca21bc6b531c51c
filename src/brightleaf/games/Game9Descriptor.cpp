// The facts of game 9, Zedozuv, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// The descriptor is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. A registry stores its own copy, because add() takes its argument by
// value.
const GameDescriptor& game9Descriptor() {
  using data::ChallengeData;
  // The fields must follow the order in which GameDescriptor declares them. An empty `make` does
  // not hide the game: its tablePlace of 6 still lists it in the default table, but findMaker
  // returns null for it unless an override is set. The high score row gives no target, so its
  // targetValue stays 0.
  static const GameDescriptor d{
      .number = 9,
      .id = "game9",
      .title = "Zedozuv",
      .instructions =
          "Tap the marbles to make a word with any letters.\n\nAs you get better, the marbles come "
          "faster.\n\nKeep making words before the marbles fill the circle!",
      .tablePlace = 6,
      .unlocked = false,
      .unlockXP = 650,
      .challenges =
          {
              {"zedozuvHighScore", ChallengeData::TYPE_HIGHSCORE, "Beat your best score in Zedozuv"},
              {"zedozuv30Correct", ChallengeData::TYPE_STAT_MINIMUM, "Spell 30 words in Zedozuv", 30},
              {"zedozuv5Letters", ChallengeData::TYPE_STAT_MINIMUM, "Make a 5 letter word in Zedozuv", 5},
          },
      .statLabels = {"Words found", "Longest word (letters)"},
      .sceneSymbol = "Game9Clip",
      .instructionsSymbol = "Game9InstructionsClip",
      .sounds = {"KT_SFX_Zedozuv_Click_opt1", "KT_SFX_Zedozuv_Click_opt2", "KT_SFX_Zedozuv_Click_opt3",
                 "KT_SFX_Zedozuv_Click_opt4", "KT_SFX_Zedozuv_Click_opt5", "KT_SFX_Zedozuv_HitScatter_opt2",
                 "KT_SFX_Zedozuv_Land_opt1", "KT_SFX_Zedozuv_Land_opt2", "KT_SFX_Zedozuv_Land_opt3",
                 "KT_SFX_Zedozuv_Land_opt4", "KT_SFX_Zedozuv_Roll_opt1", "KT_SFX_Zedozuv_Throw"},
      .make = {},  // no class yet: becomes makeGame<Game9>
  };
  return d;
}

}  // namespace brightleaf::games
