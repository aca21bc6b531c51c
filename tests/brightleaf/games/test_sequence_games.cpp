// What Zazarir Uro and Vevi Dova Rez share through SequenceGame, each held to its own
// points and sounds: sequences grow every second one up to nine, a wrong item costs its
// points and a strike and cuts the next sequence, and no item comes twice in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "brightleaf/games/Game1.hpp"
#include "brightleaf/games/Game2.hpp"
#include "brightleaf/games/SequenceGameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::SequenceGame;

struct SequenceCase {
  const char* id;
  const char* title;
  int pointsPerItem;  // won for a right item, lost for a wrong one
  int pointsPerCard;  // won for each right card that reveals an item (Vevi Dova Rez)
  std::size_t successSoundsPerSequence;
  std::vector<std::string> wrongItemSounds;    // one of them at each wrong item below three strikes
  std::size_t wrongItemSoundAtTheThirdStrike;  // whether the third plays it too
  std::size_t failSoundsAtTheThirdStrike;      // one of "KT_UI_SFX_GeneralFailOpt1" to 3
  const std::vector<std::string>& (*itemNames)();
};

const SequenceCase kGames[] = {
    {"game1",
     "ZazarirUro",
     25,
     0,
     1,
     {"KT_ScienceLab_SFX_IncorrectSelectionOpt3"},
     1,
     0,
     brightleaf::games::Game1::itemNames},
    {"game2",
     "VeviDovaRez",
     15,
     5,
     0,
     {"KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB", "KT_PackYourBag_SFX_FailAlarmC",
      "KT_PackYourBag_SFX_FailAlarmD"},
     0,
     1,
     brightleaf::games::Game2::ALL_ITEMS},
};

void PrintTo(const SequenceCase& game, std::ostream* out) {
  *out << game.id;
}

class SequenceGames : public bltest::SequenceGameFixture<SequenceGame>,
                      public ::testing::WithParamInterface<SequenceCase> {
 protected:
  SequenceGame* start(int difficulty, std::uint64_t seed = 1) {
    return play(GetParam().id, difficulty, seed);
  }
  const std::vector<std::string> kSuccess = {"KT_UI_SFX_GeneralSuccessOpt1", "KT_UI_SFX_GeneralSuccessOpt2",
                                             "KT_UI_SFX_GeneralSuccessOpt3"};
  const std::vector<std::string> kGeneralFail = {"KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt2",
                                                 "KT_UI_SFX_GeneralFailOpt3"};
};

TEST_P(SequenceGames, SequencesGrowEverySecondOneAndStopAtNine) {
  SequenceGame* g = start(0);
  ASSERT_TRUE(g);
  std::vector<int> lengths;
  for (int s = 0; s < 18; ++s) {
    ASSERT_TRUE(ready(g)) << "sequence " << s;
    lengths.push_back(g->slotCount());
    answerSequence(g);
  }
  EXPECT_EQ(lengths, (std::vector<int>{2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9}));
  rt->advance(1.2);
  const int items = 2 + 2 + 3 + 3 + 4 + 4 + 5 + 5 + 6 + 6 + 7 + 7 + 8 + 8 + 9 * 4;  // 106
  EXPECT_EQ(g->totalSequencesCorrect(), 18);
  EXPECT_EQ(g->totalItemsCorrect(), items);
  EXPECT_EQ(g->mostItemsCorrect(), 9);
  EXPECT_EQ(g->strikes(), 0);
  EXPECT_EQ(g->score, items * (GetParam().pointsPerItem + GetParam().pointsPerCard));
  EXPECT_EQ(soundsOf(kSuccess), 18 * GetParam().successSoundsPerSequence);
}

TEST_P(SequenceGames, AWrongItemCostsAStrikeAndCutsTheNextSequence) {
  SequenceGame* g = start(0);
  ASSERT_TRUE(g);
  // A wrong item never takes the score below 0, and the length stays at 2.
  ASSERT_TRUE(ready(g));
  tapWrong(g);
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->strikes(), 1);
  EXPECT_EQ(soundsOf(GetParam().wrongItemSounds), 1u);
  for (const auto& item : g->stimulus())
    EXPECT_FALSE(ClipController::buttonOf(item.clip.get())->enabled()) << "every item is off";
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 2) << "never below 2";
  // Two finished sequences grow it to 3; a wrong item cuts it back and restarts the count.
  answerSequence(g);
  ASSERT_TRUE(ready(g));
  answerSequence(g);
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 3);
  answerSequence(g);  // one finished at 3: halfway to 4
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->attempt(), 1);
  tapRight(g);
  rt->advance(0.4);
  const int before = g->score;
  tapWrong(g);
  EXPECT_EQ(g->score, before - GetParam().pointsPerItem);
  EXPECT_EQ(g->attempt(), 0);
  EXPECT_EQ(soundsOf(GetParam().wrongItemSounds), 2u);
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 2);
  answerSequence(g);
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 2) << "the count of two starts over after a wrong item";
  // The third strike ends the game at once.
  tapWrong(g);
  EXPECT_TRUE(g->gameOver());
  EXPECT_TRUE(g->ended());
  EXPECT_EQ(g->strikes(), 3);
  EXPECT_EQ(soundsOf(GetParam().wrongItemSounds), 2 + GetParam().wrongItemSoundAtTheThirdStrike);
  EXPECT_EQ(soundsOf(kGeneralFail), GetParam().failSoundsAtTheThirdStrike);
  rt->advance(3);
  EXPECT_TRUE(screen()->resultController()->clip->visible());
  EXPECT_EQ(UserData::instance().getGame(GetParam().id)->plays, 1);
}

TEST_P(SequenceGames, FromDifficultySevenTheFirstHasThreeItemsAndAWrongOneCutsItToTwo) {
  SequenceGame* g = start(7);
  ASSERT_TRUE(g);
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 3);
  tapRight(g);
  rt->advance(0.4);
  const int before = g->score;
  tapWrong(g);
  EXPECT_EQ(g->score, before - GetParam().pointsPerItem);
  ASSERT_TRUE(ready(g));
  EXPECT_EQ(g->slotCount(), 2);
}

TEST_P(SequenceGames, NoItemComesTwiceInOneSequence) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    SequenceGame* g = start(0, seed);
    ASSERT_TRUE(g);
    for (int s = 0; s < 14; ++s) {
      ASSERT_TRUE(ready(g));
      std::set<std::string> names;
      const auto& known = GetParam().itemNames();
      for (const auto& item : g->stimulus()) {
        names.insert(item.name);
        EXPECT_TRUE(std::count(known.begin(), known.end(), item.name)) << item.name;
      }
      EXPECT_EQ(names.size(), g->stimulus().size());
      EXPECT_EQ(static_cast<int>(names.size()), g->slotCount());
      answerSequence(g);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Games, SequenceGames, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<SequenceCase>& game) { return game.param.title; });

}  // namespace
