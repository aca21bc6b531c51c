// The pause menu: resume, the sound switch, instructions over the menu.
#include <gtest/gtest.h>

#include "../games/GameFixture.hpp"

namespace bltest {
namespace {

class PauseMenu : public GameFixture {
 protected:
  // Leaves the game showing with its pause menu open, the starting point for tests that do not
  // need to set anything up before the pause.
  GameScreenController* paused() {
    auto* gs = showGame("game8", true);
    gs->pauseGame();
    return gs;
  }
  platform::display::ClipPtr menu(GameScreenController* gs, const std::string& b) {
    return clipAt(gs->pauseController()->clip.get(), "menu_mc/" + b);
  }
};

TEST_F(PauseMenu, ResumeHidesTheMenuAndResumesTheGame) {
  auto* gs = showGame("game8", true);
  int runs = 0;
  // Scheduled before the pause to show that game time stands still: one second paused runs
  // nothing, and after resuming, 0.6 seconds cover the 0.5 that were left.
  game->delayedCall(0.5, [&] { ++runs; });
  gs->pauseGame();
  rt->advance(1);
  EXPECT_EQ(runs, 0);
  tap(menu(gs, "resume_btn"));
  EXPECT_FALSE(gs->pauseController()->clip->visible());
  rt->advance(0.6);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(count("event", "pause_menu_resume_game"), 1u);
}

TEST_F(PauseMenu, SoundSwitchIsStoredAndShownOnTheButton) {
  auto* gs = paused();
  auto sound = menu(gs, "sound_btn");
  auto button = ClipController::buttonOf(sound.get());
  // The button knows its states only as frame numbers, so this looks up the clip's label at that
  // frame. A frame without a label gives "?", which matches no expected name.
  const auto labelOf = [&](int frame) {
    for (const auto& l : sound->currentLabels()) {
      if (l.frame == frame) return l.name;
    }
    return std::string("?");
  };
  EXPECT_EQ(labelOf(button->upFrame()), "on_up");
  tap(sound);
  EXPECT_FALSE(UserData::instance().getSoundEnabled());
  EXPECT_FALSE(gs->pauseController()->soundEnabled());
  EXPECT_EQ(labelOf(button->upFrame()), "off_up");
  EXPECT_EQ(labelOf(button->downFrame()), "off_down");
  EXPECT_EQ(count("event", "pause_menu_sound_off"), 1u);
  // Counted just before turning the sound back on, so that only a release sound from this tap can
  // raise the number.
  const std::size_t releases = soundsNamed("KT_UI_SFX_Button_Opt2Release");
  tap(sound);
  EXPECT_TRUE(UserData::instance().getSoundEnabled());
  EXPECT_EQ(labelOf(button->upFrame()), "on_up");
  EXPECT_EQ(count("event", "pause_menu_sound_on"), 1u);
  EXPECT_GT(soundsNamed("KT_UI_SFX_Button_Opt2Release"), releases);
  // Off again, and it stays off in the store.
  tap(sound);
  // Drops the instance in memory, so the next read has to come from what was stored.
  UserData::resetInstance();
  EXPECT_FALSE(UserData::instance().getSoundEnabled());
}

TEST_F(PauseMenu, InstructionsOpenOverTheMenuInTheInGameMode) {
  auto* gs = paused();
  auto* ins = gs->instructionsController();
  tap(menu(gs, "instructions_btn"));
  EXPECT_TRUE(ins->clip->visible());
  EXPECT_TRUE(ins->inGameMode());
  EXPECT_EQ(ins->page(), 1);
  EXPECT_EQ(count("event", "pause_menu_instructions"), 1u);
  // Closing the instructions must lead back to the pause menu, which stayed visible beneath them,
  // and not into the game.
  tap(clipAt(ins->clip.get(), "content_mc/long_back_btn"));
  EXPECT_FALSE(ins->clip->visible());
  EXPECT_TRUE(gs->pauseController()->clip->visible());
  // Still the one beginning from when the game was first shown: reading the instructions while
  // paused does not start it again.
  EXPECT_EQ(game->begins, 1);
}

}  // namespace
}  // namespace bltest
