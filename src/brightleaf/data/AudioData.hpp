#pragma once
// The catalogue of every sound effect the app carries: a fixed table from a
// sound name to the sound asset of that name. The app's sound resolver makes a
// new playable sound of the asset for a name; a name outside the table, or an
// asset whose file is missing, fails the resolve.
//
// The assets are WAV files named <name>.wav in platform::audio::soundDir() (the
// bank generated at build time unless the app points it elsewhere).
#include <map>
#include <string>
#include <vector>

#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"

namespace brightleaf::data {

// One embedded sound asset: the name its file is stored under.
struct SoundAsset {
  std::string name;
};

class AudioData {
 public:
  // Sound name → asset (155 entries: the shared sounds and those the games bring; each key is
  // its asset's name).
  static const std::map<std::string, SoundAsset, std::less<>>& classes();

  // A new playable instance of the catalogue's sound of that name; null (logged)
  // when the name is not catalogued or its file cannot be loaded.
  static platform::audio::SoundPtr create(const std::string& name);

  // Installs create() as the sound player's resolver.
  static void installResolver();

  // Sound sets played through Sounds::playAny.
  inline static const std::vector<std::string> GENERAL_FAIL = {
      "KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt2", "KT_UI_SFX_GeneralFailOpt3"};
  inline static const std::vector<std::string> GENERAL_SUCCESS = {
      "KT_UI_SFX_GeneralSuccessOpt1", "KT_UI_SFX_GeneralSuccessOpt2", "KT_UI_SFX_GeneralSuccessOpt3"};
  inline static const std::vector<std::string> FAIL_ALARM = {
      "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB", "KT_PackYourBag_SFX_FailAlarmC",
      "KT_PackYourBag_SFX_FailAlarmD"};
  inline static const std::vector<std::string> BALL_HIT = {
      "KT_Radiridir_SFX_BallHitOpt1", "KT_Radiridir_SFX_BallHitOpt2", "KT_Radiridir_SFX_BallHitOpt3"};
  inline static const std::vector<std::string> JUMP = {"KT_Playground_SFX_Jump1", "KT_Playground_SFX_Jump2"};
  inline static const std::vector<std::string> MEDAL_HARP = {"KT_UI_SFX_PersonalBest_AwardHarpGold",
                                                             "KT_UI_SFX_PersonalBest_AwardHarpSilver",
                                                             "KT_UI_SFX_PersonalBest_AwardHarpBronce"};
};

}  // namespace brightleaf::data
