// The facts of game 4, Zoz Aruza Rore, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// Builds the description on the first call and returns the same object from then on, so a caller
// may keep the reference for as long as the program runs. The entry is complete except for its
// factory: make stays empty, so code that starts a game must check it before calling it.
const GameDescriptor& game4Descriptor() {
  using data::ChallengeData;
  // Designated initialisers must follow the order in which the struct declares its fields. The two
  // stat challenges carry their target as a fourth value, 5 bullies and 30 cards, while the high
  // score challenge has none.
  static const GameDescriptor d{
      .number = 4,
      .id = "game4",
      .title = "Zoz Aruza Rore",
      .instructions =
          "Quickly decide if the card shows a number or a letter before the next card flips.\n\nThink fast, "
          "but "
          "don\u2019t tap when the bully appears!",
      .tablePlace = 3,
      .unlocked = false,
      .unlockXP = 120,
      .challenges =
          {
              {"shortFuseHighScore", ChallengeData::TYPE_HIGHSCORE, "Beat your best score in Zoz Aruza Rore"},
              {"shortFuseAvoid5Bullies", ChallengeData::TYPE_STAT_MINIMUM,
               "Avoid 5 bullies in Zoz Aruza Rore", 5},
              {"shortFuse30Correct", ChallengeData::TYPE_STAT_MINIMUM, "30 correct cards in Zoz Aruza Rore",
               30},
          },
      .statLabels = {"Correct answers", "Average speed", "Fastest tap", "Bullies avoided"},
      .sceneSymbol = "Game4Clip",
      .instructionsSymbol = "Game4InstructionsClip",
      .sounds = {"KT_ShortFuse_SFX_CardTurn1", "KT_ShortFuse_SFX_CardTurn2", "KT_ShortFuse_SFX_CardTurn3",
                 "KT_ShortFuse_SFX_CounterClimbing_LOOP", "KT_ShortFuse_SFX_CounterTicking_LOOP",
                 "KT_ShortFuse_SFX_ExplosionOpt1", "KT_ShortFuse_SFX_ExplosionOpt2withcardspin",
                 "KT_ShortFuse_SFX_TimesUpSchoolBellOpt1", "KT_ShortFuse_SFX_TimesUpSchoolBellOpt2"},
      .make = {},  // no class yet: becomes makeGame<Game4>
  };
  return d;
}

}  // namespace brightleaf::games
