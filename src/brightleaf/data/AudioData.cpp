/*
 * Joins the shared sound names and those of the built-in games into one lookup table, and makes
 * playable sounds from it. classes() builds the table on its first call, and create() looks a name
 * up there before loading its asset. installResolver() hands create() to the sound player, which
 * is how names played elsewhere reach the table.
 */
#include "brightleaf/data/AudioData.hpp"

#include "brightleaf/data/GameRegistry.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace {

// The sounds of the screens and the ones every game shares; each game brings its
// own through its descriptor.
constexpr std::string_view kSharedNames[] = {
    "KT_UI_SFX_BackButtonToReturnToBooksOpt1",
    "KT_UI_SFX_BackButtonToReturnToBooksOpt2",
    "KT_UI_SFX_BookSelectionOpt1",
    "KT_UI_SFX_BookSelectionOpt2",
    "KT_UI_SFX_BookSelectionOpt3",
    "KT_UI_SFX_Button_Opt1PushDown",
    "KT_UI_SFX_Button_Opt1Release",
    "KT_UI_SFX_Button_Opt2PushDown",
    "KT_UI_SFX_Button_Opt2Release",
    "KT_UI_SFX_ChangeGrade_NumberScroll_SoundsOncePerNumberScroll",
    "KT_UI_SFX_GeneralFailOpt1",
    "KT_UI_SFX_GeneralFailOpt2",
    "KT_UI_SFX_GeneralFailOpt3",
    "KT_UI_SFX_GeneralGameEnd_ApplauseOption",
    "KT_UI_SFX_GeneralGameEnd_DigitalSchoolBellOption",
    "KT_UI_SFX_GeneralGameEnd_SchoolBell",
    "KT_UI_SFX_GeneralGameEnd_StingOption",
    "KT_UI_SFX_GeneralGameEnd_Success_BrassHit",
    "KT_UI_SFX_GeneralGameEnd_SuccessChime1",
    "KT_UI_SFX_GeneralGameEnd_SuccessChime2",
    "KT_UI_SFX_GeneralGameEnd_SuccessChime3",
    "KT_UI_SFX_GeneralGameEnd_SuccessChime4",
    "KT_UI_SFX_GeneralSuccessOpt1",
    "KT_UI_SFX_GeneralSuccessOpt2",
    "KT_UI_SFX_GeneralSuccessOpt3",
    "KT_UI_SFX_Global_Unlock",
    "KT_UI_SFX_PersonalBest_Award_Gold1",
    "KT_UI_SFX_PersonalBest_Award_Gold2",
    "KT_UI_SFX_PersonalBest_AwardHarpBronce",
    "KT_UI_SFX_PersonalBest_AwardHarpGold",
    "KT_UI_SFX_PersonalBest_AwardHarpSilver",
    "KT_UI_SFX_PersonalBest_AwardStamp1",
    "KT_UI_SFX_PersonalBest_AwardStamp2",
    "KT_UI_SFX_PersonalBest_AwardStamp3",
    "KT_UI_SFX_PersonalBest_AwardStamp4",
    "KT_UI_SFX_PersonalBest_AwardStapledToBook",
    "KT_UI_SFX_PersonalBest_AwardSynth1",
    "KT_UI_SFX_PersonalBest_Awardtriangle",
    "KT_UI_SFX_Scoreboard_PointsAppear",
    "KT_UI_SFX_Scoreboard_SpinningNumbers_LOOP",
    "KT_UI_SFX_Scoreboard_TitleAppear",
    "SillyHighPitchedLaugh",
};

}  // namespace

// The static local is filled once, on the first call, and the same table is returned from then on,
// so references into it stay valid while the program runs. emplace() keeps the first entry of a
// repeated name, so two games may bring the same sound.
const std::map<std::string, SoundAsset, std::less<>>& AudioData::classes() {
  static const std::map<std::string, SoundAsset, std::less<>> table = [] {
    std::map<std::string, SoundAsset, std::less<>> t;
    for (std::string_view name : kSharedNames) t.emplace(std::string(name), SoundAsset{std::string(name)});
    // A registry of its own keeps the table independent of games added to or removed from the
    // run's registry().
    data::GameRegistry builtIn;
    data::addBuiltInGames(builtIn);
    for (const std::string& name : builtIn.soundNames()) t.emplace(name, SoundAsset{name});
    return t;
  }();
  return table;
}

// The lookup comes first, so a name outside the table is logged and never reaches the loader.
// Callers have to handle null.
platform::audio::SoundPtr AudioData::create(const std::string& name) {
  auto it = classes().find(name);
  if (it == classes().end()) {
    platform::log::error("AudioData: no sound named \"{}\" in the catalogue", name);
    return nullptr;
  }
  return platform::audio::loadSoundAsset(it->second.name);
}

// create() is static, so no AudioData object has to be kept alive for the resolver.
void AudioData::installResolver() {
  cobalt::utils::Sounds::resolveNames(&AudioData::create);
}

}  // namespace brightleaf::data
