// The facts of game 3, Davevi Riz Arodiv, whose class is not written yet (see docs/games.md).
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/games/GameRegistry.hpp"

namespace brightleaf::games {

// Hands out one shared record, built on the first call and kept until the program exits, so a
// caller may hold on to the reference. Later calls skip the initialiser, and the language makes
// that first build happen once even when several threads race for it.
const GameDescriptor& game3Descriptor() {
  using data::ChallengeData;
  // Designated initialisers have to follow the order in which GameDescriptor declares its fields,
  // so a new entry goes in at its declared place. The stat challenge carries a fourth value, its
  // minimum of 25, which the high-score challenge leaves out.
  static const GameDescriptor d{
      .number = 3,
      .id = "game3",
      .title = "Davevi Riz Arodiv",
      .instructions =
          "Remember where the boy jumps, then tap on the same shapes to follow him.\n\nHe gets further "
          "ahead, so "
          "remember where he\u2019s been!",
      .tablePlace = 4,
      .unlocked = false,
      .unlockXP = 250,
      .challenges =
          {
              {"followLeaderHighScore", ChallengeData::TYPE_HIGHSCORE,
               "Beat your best score in Davevi Riz Arodiv"},
              {"followLeader25Correct", ChallengeData::TYPE_STAT_MINIMUM, "Davevi Riz Arodiv for 25 steps",
               25},
          },
      .statLabels = {"Correct jumps"},
      .sceneSymbol = "Game3Clip",
      .instructionsSymbol = "Game3InstructionsClip",
      .sounds = {"KT_Playground_SFX_H23FootLand2", "KT_Playground_SFX_HerFootLand1",
                 "KT_Playground_SFX_HisFootLand1", "KT_Playground_SFX_HisFootLand2",
                 "KT_Playground_SFX_HisFootLand3", "KT_Playground_SFX_Jump1", "KT_Playground_SFX_Jump2",
                 "KT_Playground_SFX_QuietAtmos_LOOP", "KT_Playground_SFX_SpeechGoBubble",
                 "KT_Playground_SFX_StepsIncreaseChime_Opt1", "KT_Playground_SFX_StepsIncreaseChime_Opt2",
                 "KT_Playground_SFX_StepsIncreaseChime_Opt3"},
      .make = {},  // no class yet: becomes makeGame<Game3>
  };
  return d;
}

}  // namespace brightleaf::games
