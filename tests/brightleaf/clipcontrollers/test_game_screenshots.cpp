// Pictures of one play for looking at the artwork in place: the HUD in play,
// the instructions, the pause menu and both pages of the result, written to
// screenshots/ in the build folder at 640 x 1136 and 768 x 1024.
#include <gtest/gtest.h>

#include "../games/GameFixture.hpp"

namespace bltest {
namespace {

class GameScreenshots : public GameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    width = GetParam().first;
    height = GetParam().second;
    GameFixture::SetUp();
    fs::create_directories(outDir());
  }
  static fs::path outDir() { return fs::path(BL_BINARY_DIR) / "screenshots"; }
  void shot(const std::string& name) {
    rt->frame();
    const fs::path p =
        outDir() / (name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_TRUE(rt->screenshot(p.string())) << p;
    EXPECT_GT(fs::file_size(p), 1000u) << p;
  }
};

TEST_P(GameScreenshots, OnePlay) {
  auto* gs = showGame("game8");
  shot("game_instructions");
  tap(clipAt(gs->instructionsController()->clip.get(), "content_mc/play_btn"));
  game->addPoints(1340, false);
  gs->showStrikes();
  gs->setStrikes(1);
  gs->setTimeLimit(10);
  gs->startTimer();
  gs->setTurns(8);
  gs->turnCompleted();
  gs->turnCompleted();
  gs->showCountdown();
  gs->setCountdown(7);
  gs->showMessage("Great job! Keep going.");
  rt->advance(3.2);
  shot("game_hud");
  gs->pauseGame();
  shot("game_pause");
  gs->resumeGame();
  gs->hideMessage();
  gs->stopTimer();
  game->stats = {{std::nullopt, "", std::string("Correct answers"), 24.0},
                 {std::nullopt, "", std::string("Best streak"), 9.0},
                 {std::nullopt, "", std::string("Bullies stopped"), std::string("12/15")}};
  game->end();
  rt->advance(2.1);
  ASSERT_TRUE(gs->resultShown());
  rt->advance(1.0);
  shot("game_result_page1");
  tap(clipAt(gs->resultController()->clip.get(), "continue_btn"));
  rt->advance(6.0);
  shot("game_result_page2");
  // A new best that also completes the challenge, in the middle of its confetti.
  gs = showGame("game8", true);
  gs->resultController()->show(
      {{std::nullopt, "", std::string("Correct answers"), 31.0}},
      brightleaf::data::GameResultData(1410, 1410, true, 2750, 30, 5, 60, "gold", "gold", {}, true));
  rt->advance(0.9);
  shot("game_result_celebration");
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreenshots,
                         ::testing::Values(std::pair<int, int>{640, 1136}, std::pair<int, int>{768, 1024}));

}  // namespace
}  // namespace bltest
