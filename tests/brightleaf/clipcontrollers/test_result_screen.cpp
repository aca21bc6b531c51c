// The result overlay: the celebration, the stat lines, counting the score into
// brain points, the progress bar, and where it leads.
#include <gtest/gtest.h>

#include "../games/GameFixture.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace bltest {
namespace {

using brightleaf::clipcontrollers::ResultScreenController;
using brightleaf::data::GameResultData;

// The best score handed on is the score itself for a new best and a fixed 2000 otherwise, so
// result(800) stands for a play of 800 against a best of 2000. totalXP is passed as given and not
// summed from baseXP and scoreXP, so a caller that changes one must keep the others in step.
GameResultData result(int score, bool newBest = false, bool challenge = false, int baseXP = 5,
                      int scoreXP = 0, int totalXP = 5, std::vector<std::string> unlocked = {}) {
  return GameResultData(score, newBest ? score : 2000, newBest, score, baseXP, scoreXP, totalXP, "", "",
                        std::move(unlocked), challenge);
}

// Every helper here reads through gs, so a test must set it with shownResult or showGame before it
// calls root or continueOn.
class ResultScreen : public GameFixture {
 protected:
  // Calls show directly on a fresh game screen, so the overlay gets exactly the given result
  // without a play having to end first. Each call replaces gs, which lets a test loop over several
  // results.
  ResultScreenController* shownResult(const GameResultData& r, const std::vector<StatRecord>& stats = {}) {
    gs = showGame("game8", true);
    gs->resultController()->show(stats, r);
    return gs->resultController();
  }
  platform::display::Container* root() const { return gs->resultController()->clip.get(); }
  void continueOn() { tap(clipAt(root(), "continue_btn")); }
  GameScreenController* gs = nullptr;
};

TEST_F(ResultScreen, CelebrationsAndWhenContinueAppears) {
  struct Case {
    bool newBest, challenge;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.newBest) + " " + std::to_string(c.challenge));
    // The sound check below expects exactly one start, so sounds left from the case before must go
    // first; two celebrated cases in a row would otherwise count 2.
    recorder->clear();
    shownResult(result(800, c.newBest, c.challenge));
    const bool celebrated = c.newBest || c.challenge;
    EXPECT_TRUE(root()->visible());
    EXPECT_EQ(textAt(root(), "game_score_mc/score_mc/score_txt"), "800");
    EXPECT_FALSE(shown(root(), "game_score_mc/medal_mc"));
    EXPECT_EQ(shown(root(), "game_summary_mc/best_value_txt"), !c.newBest);
    EXPECT_EQ(shown(root(), "game_summary_mc/new_best_mc"), c.newBest);
    if (!c.newBest) {
      EXPECT_EQ(textAt(root(), "game_summary_mc/best_value_txt"), "2000");
    }
    // The checks fall at 0.1, 0.5, 1.9 and 2.1 s after show. A plain result offers continue at the
    // first of them; a celebrated one holds it back until some time between the last two.
    rt->advance(0.1);
    EXPECT_EQ(clipAt(root(), "confetti_mc")->isPlaying(), celebrated);
    EXPECT_EQ(shown(root(), "challenge_complete_mc"), c.challenge);
    // A new best and a completed challenge together still start the sound once, not twice.
    EXPECT_EQ(soundsNamed("KT_UI_SFX_PersonalBest_Award_Gold2"), celebrated ? 1u : 0u);
    EXPECT_EQ(shown(root(), "continue_btn"), !celebrated);
    rt->advance(0.4);
    // By 0.5 s the stamp's entrance must have settled at full opacity and without any tilt.
    if (c.newBest) {
      auto stamp = root()->childByPath("game_summary_mc/new_best_mc");
      EXPECT_NEAR(stamp->alpha(), 1, 1e-9);
      EXPECT_NEAR(stamp->rotation(), 0, 1e-9);
    }
    rt->advance(1.4);
    EXPECT_EQ(shown(root(), "continue_btn"), !celebrated);
    rt->advance(0.2);
    EXPECT_TRUE(shown(root(), "continue_btn"));
    EXPECT_FALSE(shown(root(), "replay_btn"));
    EXPECT_FALSE(shown(root(), "exit_btn"));
  }
}

TEST_F(ResultScreen, APlayThatCouldNotBeSavedSaysSo) {
  for (bool saved : {true, false}) {
    GameResultData r = result(800);
    r.setSaved(saved);
    shownResult(r);
    EXPECT_EQ(shown(root(), "save_note_mc"), !saved);
    // The text is there in both cases; only the visibility of the note depends on whether the play
    // was saved.
    EXPECT_NE(textAt(root(), "save_note_mc/save_note_txt"), "");
  }
}

// The browser's storage answers after the save has returned: its refusal shows the note on the
// result already shown, and a later save that it takes hides it again.
class ResultOverLateStorage : public ResultScreen {
 protected:
  void SetUp() override {
    ResultScreen::SetUp();
    platform::store::setFileOps(&fs);  // the app context's, before the profile store opens
  }
  // The flag changes before the event goes out, so a handler that asks the storage during the
  // dispatch already meets the new answer. No frame runs between this and the checks, so the note
  // has to change within the dispatch itself.
  void storageAnswers(bool refusing) {
    fs.refusing = refusing;
    platform::display::Event e{platform::display::EventType::SaveState};
    rt->stage().dispatch(e, rt->stage().shared_from_this());
  }
  platform::store::MemoryFileOps fs;
};

TEST_F(ResultOverLateStorage, TheNoteFollowsTheStoragesLaterAnswer) {
  shownResult(result(800));
  EXPECT_FALSE(shown(root(), "save_note_mc"));
  storageAnswers(true);
  EXPECT_TRUE(shown(root(), "save_note_mc"));
  storageAnswers(false);
  EXPECT_FALSE(shown(root(), "save_note_mc"));
}

TEST_F(ResultScreen, StatLinesShowNamedStatsInOrder) {
  // The display name decides whether a stat gets a line: the second record has an id but no
  // display name and is dropped, while the last two have no id and still appear. Whole numbers
  // lose their decimals (31.0 gives 31), and text values pass through unchanged.
  shownResult(result(10), {{std::string("radiridir30Correct"), "", std::string("Correct answers"), 31.0},
                           {std::string("radiridirNoMiss"), "", std::nullopt, 1.0},
                           {std::nullopt, "game8_1", std::string("Accuracy"), 2.5},
                           {std::nullopt, "", std::string("Fastest"), std::string("-")}});
  EXPECT_EQ(textAt(root(), "game_summary_mc/stats_name_txt"), "Correct answers\nAccuracy\nFastest");
  EXPECT_EQ(textAt(root(), "game_summary_mc/stats_value_txt"), "31\n2.5\n-");
}

// The first page's card ends a little below its last stat line, whatever their number.
TEST_F(ResultScreen, TheSummaryCardEndsBelowItsLastStatLine) {
  const StatRecord line{std::nullopt, "", std::string("Words made"), 3.0};
  for (std::size_t lines : {1u, 3u, 5u}) {
    SCOPED_TRACE(lines);
    shownResult(result(10), std::vector<StatRecord>(lines, line));
    // All three bounds are taken in the root's space, so their edges can be compared directly.
    const auto card = root()->childByPath("game_summary_mc/card_panel")->getBounds(root());
    const auto shadow = root()->childByPath("game_summary_mc/card_shadow")->getBounds(root());
    const auto text = root()->childByPath("game_summary_mc/stats_name_txt")->getBounds(root());
    const double below = card.y + card.height - (text.y + text.height);
    EXPECT_GT(below, 8);
    EXPECT_LT(below, 40) << "no empty half below the lines";
    EXPECT_GT(shadow.y + shadow.height, card.y + card.height) << "the shadow follows the card";
    EXPECT_LT(shadow.y + shadow.height, card.y + card.height + 20);
    // Each line count gets a fresh fixture. SetUp comes last so that the framework's own TearDown
    // after the loop finds a fixture that is set up; gs is stale until the next shownResult.
    TearDown();
    SetUp();
  }
}

TEST_F(ResultScreen, NoStatsNoLines) {
  shownResult(result(10));
  EXPECT_EQ(textAt(root(), "game_summary_mc/stats_name_txt"), "");
}

TEST_F(ResultScreen, ScoreCountsDownForAtMostTwoSeconds) {
  // Fades end at 1.1 s after continue, the count starts 0.5 s later (within a frame or two).
  for (const auto& [score, end] : std::vector<std::pair<int, double>>{{1250, 3.6}, {250, 2.1}, {0, 1.6}}) {
    SCOPED_TRACE(score);
    shownResult(result(score));
    rt->advance(0.1);
    continueOn();
    EXPECT_FALSE(shown(root(), "continue_btn"));
    EXPECT_FALSE(shown(root(), "game_summary_mc"));
    EXPECT_TRUE(shown(root(), "total_summary_mc"));
    EXPECT_EQ(textAt(root(), "total_summary_mc/points_value_txt"), "00");
    // The two checks lie 0.25 s before the expected end and 0.1 s after it: for 1250 points, at
    // 3.35 s and 3.7 s. A score of 0 reads 0 from the start, so it skips the first check.
    rt->advance(end - 0.25);
    if (score > 0) {
      EXPECT_NE(textAt(root(), "game_score_mc/score_mc/score_txt"), "0");
    }
    rt->advance(0.35);
    EXPECT_EQ(textAt(root(), "game_score_mc/score_mc/score_txt"), "0");
  }
}

TEST_F(ResultScreen, BrainPointsCountFromDoubleZeroUpToTheEarnedPoints) {
  shownResult(result(500, false, false, 5, 2, 7));
  continueOn();
  std::vector<std::string> seen;
  for (int i = 0; i < 150; ++i) {
    rt->frame();
    const std::string t = textAt(root(), "total_summary_mc/points_value_txt");
    // Only changes are recorded, so a skipped number, a repeated count or a step backwards makes
    // the list differ from the expected one.
    if (seen.empty() || seen.back() != t) seen.push_back(t);
  }
  const std::vector<std::string> expected{"00", "01", "02", "03", "04", "05", "06", "07"};
  EXPECT_EQ(seen, expected);
  // Stays false if the sound never started, so the check covers both that it played and that it
  // was quiet.
  bool quiet = false;
  for (const auto& s : recorder->started()) {
    if (s.name == "KT_UI_SFX_Scoreboard_PointsAppear") quiet = s.startVolume == 0.2;
  }
  EXPECT_TRUE(quiet);
  auto icon = root()->childByPath("total_summary_mc/points_icon_mc");
  EXPECT_NEAR(icon->scaleX(), 1, 1e-9);
  EXPECT_NEAR(icon->rotation(), 0, 1e-9);
  EXPECT_NEAR(root()->childByPath("total_summary_mc/points_label_txt")->alpha(), 1, 1e-9);
}

TEST_F(ResultScreen, AnUnlockFillsTheBarAndLeadsToTheAnnouncement) {
  // The profile starts 2 points short of the 30 that open the next game, so this play carries it
  // over.
  start(28);
  std::vector<std::string> announced;
  // Stands in for the announcement screen: it notes the ids of the games it is given and shows an
  // empty clip.
  app->registerController("GameUnlockedScreenController",
                          [&](const brightleaf::clipcontrollers::ScreenData& d) {
                            for (const auto& v : std::get<std::vector<brightleaf::data::GameView>>(d))
                              announced.push_back(v.id);
                            return std::make_shared<brightleaf::clipcontrollers::ScreenController>(
                                std::make_shared<platform::display::Clip>());
                          });
  gs = showGame("game8", true);
  game->addPoints(400, false);
  game->end();
  rt->advance(2.1);
  ASSERT_TRUE(gs->resultShown());
  auto* r = gs->resultController();
  // Stops the test here if the list is too short, since the next lines index its first two
  // entries.
  ASSERT_GE(r->unlockProgressGames().size(), 2u);
  EXPECT_EQ(r->unlockProgressGames()[0].id, "game7");
  EXPECT_EQ(r->unlockProgressGames()[1].id, "game4");
  auto fill = root()->childByPath("total_summary_mc/unlock_mc/content_mc/rank_progress_mc/fill_mc");
  const int total = UserData::instance().getActiveUserProfile()->xp;
  EXPECT_GE(total, 30);
  const int earned = total - 28;
  // Total minus earned is the 28 points held before the play, so the bar must open at 28/30 even
  // though the profile already holds the new total.
  EXPECT_NEAR(fill->scaleX(), (total - earned) / 30.0, 1e-9);
  EXPECT_EQ(textAt(root(), "total_summary_mc/unlock_mc/content_mc/titleField"), "Next game: Vuviro Varu");
  EXPECT_TRUE(shown(root(), "total_summary_mc/unlock_mc"));
  EXPECT_FALSE(shown(root(), "total_summary_mc/keep_playing_mc"));
  // Long enough for the continue button to appear even when a celebration delays it.
  rt->advance(2.1);
  continueOn();
  // At 3.5 s after continue the bar has left its starting point but nothing is announced yet; by 5
  // s it is full and the screen has changed.
  rt->advance(3.5);
  EXPECT_TRUE(announced.empty());
  EXPECT_GT(fill->scaleX(), 28 / 30.0);
  rt->advance(1.5);
  EXPECT_NEAR(fill->scaleX(), 1, 1e-9);
  EXPECT_EQ(announced, std::vector<std::string>{"game7"});
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::GAME_UNLOCKED_SCREEN);
}

TEST_F(ResultScreen, BarGrowsTowardsTheNextGameThenReplayAndExitAppear) {
  start(10);
  gs = showGame("game8", true);
  // Of the 15 points in total 5 come from this play, so the bar runs from 10/30 to 15/30, which is
  // 0.5.
  gs->resultController()->show({}, result(0, false, false, 5, 0, 15));
  auto fill = root()->childByPath("total_summary_mc/unlock_mc/content_mc/rank_progress_mc/fill_mc");
  EXPECT_NEAR(fill->scaleX(), 10 / 30.0, 1e-9);
  continueOn();
  // Count of no time at 1.6 s, then 0.2 s and max(0.3, min(15 / 10, 1.8)) = 1.5 s of bar.
  rt->advance(2.9);
  // The bar ends at 1.6 + 0.2 + 1.5 = 3.3 s, so the checks at 2.9 s and 3.5 s lie on either side
  // of it.
  EXPECT_FALSE(shown(root(), "replay_btn"));
  rt->advance(0.6);
  EXPECT_NEAR(fill->scaleX(), 0.5, 1e-9);
  EXPECT_TRUE(shown(root(), "replay_btn"));
  EXPECT_TRUE(shown(root(), "exit_btn"));
}

TEST_F(ResultScreen, NothingLeftToUnlockKeepsPlaying) {
  start();
  // The games are unlocked before show, so that the result finds no next game to progress towards.
  for (auto& g : UserData::instance().getActiveUserProfile()->games) g.unlocked = true;
  shownResult(result(0));
  EXPECT_TRUE(gs->resultController()->unlockProgressGames().empty());
  EXPECT_FALSE(shown(root(), "total_summary_mc/unlock_mc"));
  EXPECT_TRUE(shown(root(), "total_summary_mc/keep_playing_mc"));
  continueOn();
  // With no score to count and no bar to fill, the buttons are due soon after 1.6 s.
  rt->advance(1.75);
  EXPECT_TRUE(shown(root(), "replay_btn"));
  EXPECT_TRUE(shown(root(), "exit_btn"));
}

TEST_F(ResultScreen, AnUnknownUnlockedIdIsLeftOut) {
  start();
  // An id that matches no game must be skipped with a log line, without stopping the rest of the
  // list from being built.
  shownResult(result(0, false, false, 5, 0, 5, {"game99"}));
  // What is left is the progress towards the profile's next game, Vuviro Varu.
  std::vector<std::string> ids;
  for (const auto& g : gs->resultController()->unlockProgressGames()) ids.push_back(g.id);
  EXPECT_EQ(ids, std::vector<std::string>{"game7"});
  EXPECT_TRUE(platform::log::contains("unknown unlocked game 'game99' left out"));
}

TEST_F(ResultScreen, ReplayStartsTheSameGameWithoutInstructions) {
  gs = showGame("game8", true);
  game->end();
  rt->advance(2.1);
  rt->advance(0.1);
  continueOn();
  // No points were scored, so the count takes no time and even the longest bar ends by 1.6 + 0.2 +
  // 1.8 = 3.6 s; the replay button is there well before 5 s.
  rt->advance(5);
  tap(clipAt(root(), "replay_btn"));
  auto* fresh = screen();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, gs);
  EXPECT_EQ(fresh->gameData.id, "game8");
  EXPECT_TRUE(fresh->gameData.skipInstructions);
  EXPECT_EQ(game->begins, 1);
  EXPECT_EQ(count("event", "game_results_replay_game"), 1u);
  // Only the finished play is counted; starting the replay does not add one.
  EXPECT_EQ(UserData::instance().getGame("game8")->plays, 1);
}

// A play that raised the difficulty: the replay plays at the new one, and its
// game_started event says so (not the difficulty of the play before).
TEST_F(ResultScreen, ReplayReportsTheDifficultyItStartsWith) {
  gs = showGame("game8", true);
  const int before = UserData::instance().getDifficulty("game8");
  game->addPoints(1200, false);
  game->end();
  rt->advance(2.2);
  continueOn();
  rt->advance(5);
  // If the play had not raised the difficulty, the old and new values would be equal and the
  // checks below would prove nothing.
  ASSERT_EQ(UserData::instance().getDifficulty("game8"), before + 1);
  tap(clipAt(root(), "replay_btn"));
  ASSERT_TRUE(screen());
  EXPECT_EQ(game->difficulty, before + 1);
  // The last game_started event wins, which is the replay's, as the first play reports one too.
  // The -1 remains if no event or no difficulty is found, so that fails as well.
  int reported = -1;
  for (const auto& r : events->records()) {
    if (r.value("type", "") == "event" && r.value("name", "") == "game_started")
      reported = r["params"].value("difficulty", -1);
  }
  EXPECT_EQ(reported, before + 1);
}

TEST_F(ResultScreen, ExitGoesHome) {
  gs = showGame("game8", true);
  game->end();
  rt->advance(2.2);
  continueOn();
  rt->advance(5);
  tap(clipAt(root(), "exit_btn"));
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  EXPECT_EQ(count("event", "game_results_exit"), 1u);
}

}  // namespace
}  // namespace bltest
