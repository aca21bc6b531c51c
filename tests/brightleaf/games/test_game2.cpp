/*
 * Plays the real game headlessly through its two phases: picking the higher of two cards, then
 * tapping the collected items in the order they are due. A test starts a game with a fixed seed,
 * brings it to a phase with the waiting helpers, taps, and then reads scores, strikes, clips and
 * recorded sounds. Simulated time moves only when the test advances it, so the waits between taps
 * are part of what is checked. The last test plays one whole game at two screen sizes and saves
 * pictures of it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "brightleaf/games/Game2.hpp"
#include "brightleaf/games/SequenceGameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game2;

class Game2Test : public bltest::SequenceGameFixture<Game2> {
 protected:
  Game2* play2(int difficulty, std::uint64_t seed = 1) { return play("game2", difficulty, seed); }

  // Picks right cards until the bag phase opens.
  void revealAll(Game2* g) { ASSERT_TRUE(ready(g)); }
  const std::vector<std::string> kGeneralFail = {"KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt2",
                                                 "KT_UI_SFX_GeneralFailOpt3"};
  const std::vector<std::string> kFailAlarm = {
      "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB", "KT_PackYourBag_SFX_FailAlarmC",
      "KT_PackYourBag_SFX_FailAlarmD"};
};

TEST_F(Game2Test, CardsNeverTieAndTheSecondWinsATie) {
  // The bounds are the range a card is drawn from. Difficulties 6 and 7 stand on either side of
  // the step from two-digit to three-digit cards, which is also where a sequence grows from two
  // items to three.
  struct Case {
    int difficulty, lo, hi;
  } cases[] = {{0, 1, 10}, {1, 1, 99}, {6, 1, 99}, {7, 100, 999}, {13, 100, 999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    EXPECT_EQ(Game2::cardRangeFor(c.difficulty), std::make_pair(c.lo, c.hi));
    // The framework runs these once per test, so the loop calls them itself to give each
    // difficulty a fresh game and fresh user data.
    TearDown();
    SetUp();
    Game2* g = play2(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->numItemsInSequence(), c.difficulty >= 7 ? 3 : 2);
    // Speed falls in steps: 2.5 below difficulty 5, 1.5 for 5 and 6, 1 for 7 to 9, and 0.6 from
    // 10. The cases 0, 1, 6, 7 and 13 touch every step.
    EXPECT_EQ(g->speed(), c.difficulty >= 10 ? 0.6 : c.difficulty >= 7 ? 1 : c.difficulty >= 5 ? 1.5 : 2.5);
    bool raised = false;
    for (int i = 0; i < 3000; ++i) {
      g->resetCards();
      const int a = g->cards()[0].value, b = g->cards()[1].value;
      ASSERT_NE(a, b);
      ASSERT_EQ(g->highestCard(), std::max(a, b));
      ASSERT_GE(std::min(a, b), c.lo);
      ASSERT_LE(a, c.hi);
      // The second card may pass the top of the range by one, because a tie is broken by raising
      // it. At difficulty 0 a draw of 10 and 10 becomes 10 and 11.
      ASSERT_LE(b, c.hi + 1);
      raised |= b == c.hi + 1 || (b == a + 1);
    }
    EXPECT_TRUE(raised) << "a tie raises the second card";
    const auto label = std::dynamic_pointer_cast<platform::display::TextField>(
        g->cards()[1].clip->childByName("valueLabel"));
    // The label is compared with the value after the last reset, so a tie-break that changed the
    // value but not the printed number would show here.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), std::to_string(g->cards()[1].value));
  }
}

TEST_F(Game2Test, AWrongCardCostsFivePointsAndNoStrike) {
  Game2* g = play2(0);
  ASSERT_TRUE(g);
  tapCard(g, false);  // at 0 points: stays at 0
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->strikes(), 0);
  EXPECT_EQ(g->selectionCount(), 0);
  // The pair is locked: a second tap on it does nothing.
  g->onCardSelected(higherCard(g));
  EXPECT_EQ(g->score, 0);
  tapCard(g, true);
  EXPECT_EQ(g->score, 5);
  EXPECT_EQ(g->selectionCount(), 1);
  EXPECT_EQ(soundsOf({"KT_PackYourBag_SFX_ItemsAppearOpt1", "KT_PackYourBag_SFX_ItemsAppearOpt2"}), 1u);
  tapCard(g, false);
  // The five points just earned are taken again, 5 - 5 = 0, while the selection count keeps its 1.
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->selectionCount(), 1) << "a wrong card does not advance the sequence";
  EXPECT_EQ(g->strikes(), 0);
  // The instruction is blank after a wrong card and comes back with the next pair, so it is read
  // again only after waiting for the cards.
  EXPECT_EQ(g->status()->text(), "");
  ASSERT_TRUE(waitCards(g));
  EXPECT_EQ(g->status()->text(), Game2::INSTRUCTION_TEXT);
  tapCard(g, true);
  ASSERT_TRUE(waitAnswering(g));
  EXPECT_EQ(g->status()->text(), Game2::INSTRUCTION_TEXT_BAG);
  // Two right cards fill the sequence at difficulty 0. The points run 0, 5, 0, 5.
  EXPECT_EQ(g->score, 5);
}

TEST_F(Game2Test, AWrongItemShowsTheItemThatWasDue) {
  Game2* g = play2(0);
  // The shared check belongs to the fixture; the lambda tells it how this game reaches the phase
  // where items are tapped.
  wrongTapShowsTheDueItem(g, [this, g] { revealAll(g); });
}

// A wrong card lights up the higher one, which leaves a moment after the other; the next pair
// comes as soon as without it.
TEST_F(Game2Test, AWrongCardShowsTheHigherCard) {
  Game2* g = play2(0);
  ASSERT_TRUE(g);
  ASSERT_TRUE(waitCards(g));
  const auto& higher = g->cards()[static_cast<std::size_t>(higherCard(g))];
  // There are two cards with indexes 0 and 1, so one minus the higher index is the other card.
  const auto& lower = g->cards()[static_cast<std::size_t>(1 - higherCard(g))];
  const auto frames = higher.clip->childByName("frames");
  tapCard(g, false);
  const auto glow = glowBehind(frames);
  ASSERT_TRUE(glow) << "the higher card is marked, inside the card";
  rt->advance(0.2);
  EXPECT_GT(glow->alpha(), 0.9);
  // Cards leave towards the right. At 0.2 s the lower card is already on its way while the higher
  // one lags behind.
  EXPECT_GT(lower.clip->x(), higher.clip->x()) << "the higher card leaves after the other";
  rt->advance(0.35);
  EXPECT_TRUE(g->cardsWaiting() || waitCards(g, 3));
  EXPECT_FALSE(glow->parent()) << "gone with the next pair";
}

// A card's number is drawn whole: its box holds the line, so round digits keep their bottoms.
TEST_F(Game2Test, TheCardsBoxHoldsItsWholeNumber) {
  Game2* g = play2(7);
  ASSERT_TRUE(g && waitCards(g));
  for (const auto& card : g->cards()) {
    auto label =
        std::dynamic_pointer_cast<platform::display::TextField>(card.clip->childByName("valueLabel"));
    ASSERT_TRUE(label);
    // The text field keeps a gutter above and below its text, so both count towards the height
    // needed. The 0.01 allows for rounding.
    EXPECT_LE(label->textHeight() + 2 * platform::display::TextField::kGutter, label->boxHeight() + 0.01)
        << label->text();
  }
}

TEST_F(Game2Test, TwoQuickRightItemsBothPackAndAPackedItemTakesNoTap) {
  Game2* g = play2(7);  // three items
  ASSERT_TRUE(g);
  revealAll(g);
  // The index is kept before the tap, because rightIndex moves on to the next item as soon as this
  // one is packed.
  const std::size_t first = rightIndex(g);
  tapRight(g);
  EXPECT_FALSE(g->isLocked()) << "the next item may be tapped at once";
  const std::size_t second = rightIndex(g);
  tapRight(g);  // in the same frame
  EXPECT_EQ(g->placedCount(), 2);
  g->onItemSelect(first);  // already packed
  EXPECT_EQ(g->placedCount(), 2);
  EXPECT_EQ(g->strikes(), 0);
  rt->advance(0.4);
  // After 0.4 s both clips have become children of the slot container, so their positions can be
  // compared directly with its pos1 and pos2 markers, in the order of tapping.
  EXPECT_EQ(g->stimulus()[first].clip->parent(), g->slotContainer().get());
  EXPECT_EQ(g->stimulus()[second].clip->parent(), g->slotContainer().get());
  EXPECT_DOUBLE_EQ(g->stimulus()[first].clip->x(), g->slotContainer()->childByName("pos1")->x());
  EXPECT_DOUBLE_EQ(g->stimulus()[second].clip->x(), g->slotContainer()->childByName("pos2")->x());
  const std::size_t third = rightIndex(g);
  tapRight(g);
  // Repeats the tap on the item that completed the sequence. It must not count the sequence a
  // second time.
  g->onItemSelect(third);
  rt->advance(0.4);
  EXPECT_EQ(g->totalSequencesCorrect(), 1) << "counted once";
  EXPECT_EQ(g->mostItemsCorrect(), 3);
  // Three right cards at 5 points and three right items at 15 make 60.
  EXPECT_EQ(g->score, 3 * 5 + 3 * 15);
  EXPECT_EQ(soundsNamed("KT_PackYourBag_SFX_BagPack1") + soundsNamed("KT_PackYourBag_SFX_BagPack2") +
                soundsNamed("KT_PackYourBag_SFX_BagPack3") + soundsNamed("KT_PackYourBag_SFX_BagPack4") +
                soundsNamed("KT_PackYourBag_SFX_BagPack5") + soundsNamed("KT_PackYourBag_SFX_BagPack6"),
            3u);
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].honour, "game2_1");
  EXPECT_EQ(std::get<double>(stats[0].value), 1);
  EXPECT_EQ(std::get<double>(stats[1].value), 3);
}

// Pictures of play for people to look at: build/<preset>/screenshots/vevidovarez_*.png.
TEST_F(Game2Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    const std::string size = "_" + std::to_string(w) + "x" + std::to_string(h);
    auto shot = [&](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("vevidovarez_" + name + size + ".png")).string()));
    };
    // The old game is torn down before the size changes, and SetUp then starts again with the new
    // width and height.
    TearDown();
    width = w;
    height = h;
    SetUp();
    // The final false leaves the instruction pages in place, so the test pages through them and
    // presses play itself.
    play("game2", 0, 3, false);
    auto* gs = screen();
    ASSERT_TRUE(gs);
    rt->advance(1.5);
    auto ins = gs->instructionsController();
    for (int page = 1; page <= 5; ++page) {
      shot("instructions" + std::to_string(page));
      if (page < 5) {
        tap(ClipController::childClip(ins->clip.get(), "content_mc/next_btn"));
        rt->advance(0.2);
      }
    }
    tap(ClipController::childClip(ins->clip.get(), "content_mc/play_btn"));
    auto* g = dynamic_cast<Game2*>(gs->game.get());
    ASSERT_TRUE(g);
    ASSERT_TRUE(waitCards(g));
    rt->advance(0.3);
    shot("start");
    tapCard(g, true);
    rt->advance(0.1);
    shot("rightcard");
    rt->advance(0.5);
    shot("prize");
    tapCard(g, false);
    rt->advance(0.1);
    shot("wrongcard");
    revealAll(g);
    rt->advance(0.4);
    shot("bag");
    tapRight(g);
    rt->advance(0.4);
    shot("right");
    tapRight(g);
    revealAll(g);
    answerSequence(g);
    revealAll(g);
    rt->advance(0.4);
    shot("levelstep");
    tapWrong(g);
    rt->advance(0.1);
    shot("wrong");
    ASSERT_TRUE(waitCards(g));
    screen()->pauseGame();
    rt->advance(0.5);
    shot("pause");
    screen()->resumeGame();
    // With the wrong item tapped before the pause, these two make three, which ends the game.
    for (int i = 0; i < 2; ++i) {
      revealAll(g);
      tapWrong(g);
    }
    rt->advance(4);
    shot("end");
  }
}

}  // namespace
