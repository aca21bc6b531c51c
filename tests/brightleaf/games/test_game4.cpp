/*
 * Plays a card game in which each card turned from a deck is answered with the letter or the
 * number button, except bullies, which must be left alone until their time runs out. Most tests
 * loop in the same way: wait until a card takes taps, look at its type, then tap or let time pass.
 * Right cards build a streak that raises the points, wrong or unanswered ones cost points, and a
 * tapped bully costs one of three lives. The game ends when the lives or the thirty cards are used
 * up, and the tests follow both ways along with timing, pausing and statistics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "brightleaf/games/Game4.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game4;

// Drives the game one card at a time. The card that is face up decides which button is right, so
// helpers read the game's state at the moment they tap.
class Game4Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // The seed decides the order of the cards, and several tests rely on what a given seed deals. It
  // is set before the game is made, and the difficulty is stored before the screen builds the game
  // from it.
  Game4* play(int difficulty, std::uint64_t seed = 1) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game4");
    auto* gs = showGame("game4", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game4*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Zoz Aruza Rore for number 4";
    return g;
  }

  // Runs frames until a card is face up and waits for a tap (false: the game ended first).
  bool nextCard(Game4* g) {
    // The limit of 200 frames stops a game that deals nothing from hanging the run.
    for (int i = 0; i < 200 && !g->awaitingTap() && !g->ended(); ++i) rt->frame();
    return g->awaitingTap();
  }
  void waitReveal(Game4* g) { ASSERT_TRUE(nextCard(g)); }

  bool enabled(const platform::display::ClipPtr& c) const {
    auto b = ClipController::buttonOf(c.get());
    // A clip without a button counts as disabled.
    return b && b->enabled();
  }

  // The right button for the card face up (letter or number).
  platform::display::ClipPtr rightButton(Game4* g) const {
    // Meant for letters and numbers only. A bully is no letter, so it would give the number button
    // here, although no button is right for it; callers deal with bullies first.
    return g->currentCardType() == Game4::LETTER_CARD ? g->letterButton() : g->numberButton();
  }
  platform::display::ClipPtr wrongButton(Game4* g) const {
    return g->currentCardType() == Game4::LETTER_CARD ? g->numberButton() : g->letterButton();
  }

  // Answers the face-up card as a good player would: the right button, or waiting out a bully.
  void answerRight(Game4* g, double after = 0.3) {
    // A bully is outlasted by 0.05 s beyond its reveal time, which makes its expiry count as a
    // right answer. For other cards the delay decides the time bonus. It returns before the next
    // card is up.
    waitReveal(g);
    if (g->currentCardType() == Game4::BULLY_CARD) {
      rt->advance(g->revealTime() + 0.05);
    } else {
      rt->advance(after);
      tap(rightButton(g));
    }
  }

  // Taps the next bully that comes up, answering the cards before it.
  void tapNextBully(Game4* g) {
    // Right answers on the way raise the streak and score, so tests that compare them must read
    // them afterwards. Either button sets a bully off.
    waitReveal(g);
    while (g->currentCardType() != Game4::BULLY_CARD) {
      answerRight(g);
      waitReveal(g);
    }
    tap(g->letterButton());
  }

  std::size_t soundsOf(const std::vector<std::string>& names) const {
    std::size_t n = 0;
    for (const auto& name : names) n += soundsNamed(name);
    return n;
  }

  platform::display::ClipPtr topCard(Game4* g) const {
    // Cards are added at the back of the pile, so the last one is on top.
    return g->pile().empty() ? nullptr : g->pile().back();
  }

  // Each list names alternatives for one event. Tests add up the counts over the whole list,
  // because which of them plays can vary.
  const std::vector<std::string> kGeneralFail = {"KT_UI_SFX_GeneralFailOpt1", "KT_UI_SFX_GeneralFailOpt2",
                                                 "KT_UI_SFX_GeneralFailOpt3"};
  const std::vector<std::string> kFailAlarm = {
      "KT_PackYourBag_SFX_FailAlarmA", "KT_PackYourBag_SFX_FailAlarmB", "KT_PackYourBag_SFX_FailAlarmC",
      "KT_PackYourBag_SFX_FailAlarmD"};
  const std::vector<std::string> kCardTurn = {"KT_ShortFuse_SFX_CardTurn1", "KT_ShortFuse_SFX_CardTurn2",
                                              "KT_ShortFuse_SFX_CardTurn3"};
};

TEST_F(Game4Test, DifficultyDecidesRevealTimeBulliesAndNumbers) {
  // Reveal time is 3 s less 0.175 s per difficulty: at 13 that is 3 - 2.275 = 0.725 s. The most
  // bullies are 6 plus half the difficulty rounded down, so 13 gives 6 + 6 = 12. Numbers reach 9,
  // 19 and then 99.
  struct Case {
    int difficulty;
    double reveal;
    int largest, mostBullies;
  } cases[] = {{0, 3.0, 9, 6},   {1, 2.825, 19, 6}, {2, 2.65, 99, 7},   {4, 2.3, 99, 8},
               {8, 1.6, 99, 10}, {12, 0.9, 99, 12}, {13, 0.725, 99, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    EXPECT_NEAR(Game4::revealTimeFor(c.difficulty), c.reveal, 1e-9);
    EXPECT_EQ(Game4::largestNumberFor(c.difficulty), c.largest);
    std::set<int> bullyCounts;
    // Twelve deals per difficulty, each in a fresh game, give the drawn bully count a chance to
    // vary.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      TearDown();
      SetUp();
      Game4* g = play(c.difficulty, seed);
      ASSERT_TRUE(g);
      EXPECT_NEAR(g->revealTime(), c.reveal, 1e-9);
      waitReveal(g);
      // The bank holds the 29 cards still to deal; with the one dealt they make the game.
      std::vector<int> bank = g->cardBank();
      bank.push_back(g->currentCardType());
      // 29 cards in the bank and the one on the table. This also shows that the wait has dealt
      // exactly one.
      ASSERT_EQ(bank.size(), 30u);
      const auto count = [&](int type) {
        return static_cast<int>(std::count(bank.begin(), bank.end(), type));
      };
      const int bullies = count(Game4::BULLY_CARD), letters = count(Game4::LETTER_CARD);
      const int numbers = count(Game4::NUMBER_CARD);
      EXPECT_GE(bullies, 3);
      EXPECT_LE(bullies, c.mostBullies);
      // An odd rest cannot be halved: 7 bullies leave 23 cards, 12 of one kind and 11 of the
      // other.
      EXPECT_LE(std::abs(letters - numbers), 1) << "letters and numbers share the rest";
      bullyCounts.insert(bullies);
    }
    EXPECT_GT(bullyCounts.size(), 1u) << "the bully count is drawn";
  }
}

TEST_F(Game4Test, ACardTurnsOverFromTheDeckOntoThePileThenTakesTaps) {
  Game4* g = play(0);
  auto deck = ClipController::childClip(g->clip.get(), "deck_mc");
  auto mark = ClipController::childClip(g->clip.get(), "card_mc");
  ASSERT_TRUE(deck && mark);
  EXPECT_FALSE(mark->visible());
  EXPECT_FALSE(enabled(g->letterButton()));
  EXPECT_FALSE(enabled(g->numberButton()));
  EXPECT_EQ(g->cardsRemaining(), 30);
  rt->advance(0.25);
  EXPECT_TRUE(g->pile().empty()) << "the first card comes 0.3 s after the start";
  // Goes on frame by frame to catch the card just as it leaves the deck, before its turn has moved
  // on.
  for (int i = 0; i < 3 && g->pile().empty(); ++i) rt->frame();
  ASSERT_EQ(g->pile().size(), 1u);
  auto card = topCard(g);
  // The last child is drawn last, so the moving card covers the deck and the buttons.
  EXPECT_EQ(g->clip->childAt(g->clip->numChildren() - 1), card) << "on top of everything";
  EXPECT_DOUBLE_EQ(card->y(), deck->y());
  EXPECT_TRUE(card->childByName("back_mc")->visible());
  EXPECT_EQ(soundsOf(kCardTurn), 1u);
  // A card counts as dealt when it leaves the deck, not when it is face up.
  EXPECT_EQ(g->cardsRemaining(), 29);
  // Halfway through the turn the card has reached the pile's mark and swaps its back for its face.
  // Taps are refused until it has opened fully, 0.1 s later.
  rt->advance(0.15);
  EXPECT_DOUBLE_EQ(card->x(), mark->x());
  EXPECT_FALSE(card->childByName("back_mc")->visible()) << "turned over at its edge";
  EXPECT_FALSE(g->awaitingTap());
  rt->advance(0.1);
  EXPECT_TRUE(g->awaitingTap());
  EXPECT_DOUBLE_EQ(card->scaleX(), 1);
  EXPECT_DOUBLE_EQ(card->y(), deck->y());
  EXPECT_TRUE(enabled(g->letterButton()));
  EXPECT_TRUE(enabled(g->numberButton()));
  // The face shows the value, or the bully and no value.
  const bool bully = g->currentCardType() == Game4::BULLY_CARD;
  // Exactly one of the two is shown: the bully's picture, or the letter or number.
  EXPECT_EQ(card->childByName("teacher_mc")->visible(), bully);
  EXPECT_EQ(textAt(card.get(), "value_txt"), bully ? "" : g->currentValue());
  // The time line burns down over the card's time and goes when it is answered.
  auto fuse = ClipController::childClip(g->clip.get(), "fuse_mc");
  auto fill = ClipController::childClip(g->clip.get(), "fuse_mc/fill_mc");
  ASSERT_TRUE(fuse && fill);
  EXPECT_TRUE(fuse->visible());
  rt->advance(1.5);
  // Half of the 3 s reveal time is gone, so the line is at half its length. The tolerance covers
  // the frame it runs ahead.
  EXPECT_NEAR(fill->scaleX(), 0.5, 0.04);  // a frame ahead, like the expiry
  // Calls the answer directly, without needing to know which card this seed deals.
  g->letterTapped();
  EXPECT_FALSE(fuse->visible());
}

TEST_F(Game4Test, StreakAndTimeBonusScoreEveryRightCard) {
  // Reveal 3 s at difficulty 0: bonuses below 1.5 s, 0.75 s and 0.375 s; exactly 1.5 s earns none.
  struct Case {
    // The limits are a half, a quarter and an eighth of the reveal time. Times just under and
    // exactly at the first limit are included, 1.4 s earning 5 and 1.5 s nothing.
    double after;
    int bonus;
  } cases[] = {{0.4, 10}, {0.8, 5}, {1.5, 0}, {0.3, 15}, {0.7, 10}, {1.4, 5}, {2.9, 0}};
  Game4* g = play(0, 4);
  int streak = 0, fourthLetters = 0;
  for (int card = 0; card < 30; ++card) {
    SCOPED_TRACE(card);
    waitReveal(g);
    const int before = g->score;
    if (g->currentCardType() == Game4::BULLY_CARD) {
      rt->advance(3.05);
      ++streak;
      // The streak includes the card just answered, so the first right card gives 15 + 5 = 20.
      EXPECT_EQ(g->score - before, 15 + 5 * streak) << "a bully waited out: no time bonus";
      continue;
    }
    // The case follows the card's number, so a bully uses up the case that falls on it. The fourth
    // card takes the fourth case, 0.3 s.
    const auto& c = cases[static_cast<std::size_t>(card) % std::size(cases)];
    rt->advance(c.after);
    const bool letter = g->currentCardType() == Game4::LETTER_CARD;
    tap(rightButton(g));
    ++streak;
    // The card's type can still be read after an ordinary tap, so this finds the button that was
    // just tapped.
    EXPECT_EQ(rightButton(g)->currentFrameLabel(), "correct");
    // The streak has no upper limit within a game: the thirtieth card in a row is worth 15 + 150 =
    // 165 before any time bonus.
    EXPECT_EQ(g->score - before, 15 + 5 * streak + c.bonus);
    if (letter && streak == 4 && c.after == 0.3) {
      // 15 + 5 x 4 + 15 = 50.
      EXPECT_EQ(g->score - before, 50);
      ++fourthLetters;
    }
  }
  EXPECT_EQ(fourthLetters, 1) << "this seed deals a letter fourth, answered in 0.3 s";
  EXPECT_EQ(g->cardsCorrect(), 30);
  EXPECT_EQ(g->currentStreak(), 30);
  rt->advance(0.5);
  EXPECT_TRUE(g->ended());
}

// The tick or cross stays on the tapped button while the next card comes, and goes after about
// 0.8 s; the next card comes as soon as ever and takes taps.
TEST_F(Game4Test, TheMarkOnATappedButtonOutlastsTheCard) {
  Game4* g = play(0, 5);
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    waitReveal(g);
    // Bullies are waited out first, since no button is right for them.
    while (g->currentCardType() == Game4::BULLY_CARD) {
      answerRight(g);
      waitReveal(g);
    }
    // Longer than a mark lasts and shorter than the 3 s the card stays, so both buttons start
    // clean with the same card still up.
    rt->advance(0.9);  // the last mark has gone
    const auto button = right ? rightButton(g) : wrongButton(g);
    const auto other = right ? wrongButton(g) : rightButton(g);
    const int dealt = g->cardsRemaining();
    tap(button);
    const std::string mark = right ? "correct" : "incorrect";
    // The next card needs 0.1 s to be dealt and about 0.25 s to turn, so it is up at 0.45 s, well
    // before the mark goes.
    rt->advance(0.45);
    EXPECT_TRUE(g->awaitingTap()) << "the next card is face up";
    EXPECT_EQ(g->cardsRemaining(), dealt - 1);
    EXPECT_TRUE(enabled(button));
    EXPECT_EQ(button->currentFrameLabel(), mark) << "the mark stays while the next card comes";
    EXPECT_EQ(other->currentFrameLabel(), "up");
    // 0.85 s after the tap in all.
    rt->advance(0.4);
    EXPECT_EQ(button->currentFrameLabel(), "up") << "and goes after about 0.8 s";
    if (g->currentCardType() == Game4::BULLY_CARD) rt->advance(g->revealTime() + 0.05);
  }
}

TEST_F(Game4Test, WrongButtonAndMissedCardCostPointsButNoLife) {
  Game4* g = play(0, 5);
  // Build a streak of three; the wrong button then costs 15 + 5 x 3.
  for (int i = 0; i < 3; ++i) answerRight(g);
  ASSERT_EQ(g->currentStreak(), 3);
  waitReveal(g);
  // A bully waited out lengthens the streak too, so the streak and the score are read only after
  // this loop.
  while (g->currentCardType() == Game4::BULLY_CARD) {
    answerRight(g);
    waitReveal(g);
  }
  int before = g->score, streak = g->currentStreak();
  // Kept before the tap, because the right and wrong buttons change places with the next card's
  // type.
  const auto wrong = wrongButton(g);
  tap(wrong);
  // With a streak of 3 the loss is 15 + 15 = 30. Three right cards have earned at least 20 + 25 +
  // 30 = 75, so the floor at zero is not reached here.
  EXPECT_EQ(g->score, before - (15 + 5 * streak));
  EXPECT_EQ(g->currentStreak(), 0);
  EXPECT_EQ(wrong->currentFrameLabel(), "incorrect");
  EXPECT_EQ(soundsOf(kFailAlarm), 1u);
  EXPECT_EQ(g->lives(), 3);

  // A streak of two, then a letter or number left to run out: the same penalty, silently.
  answerRight(g);
  answerRight(g);
  waitReveal(g);
  while (g->currentCardType() == Game4::BULLY_CARD) {
    answerRight(g);
    waitReveal(g);
  }
  before = g->score;
  streak = g->currentStreak();
  // Taken while the card is up, to show below that its expiry deals the next one.
  const int remaining = g->cardsRemaining();
  // The expiry is made inside the turn's last step, so it runs a frame early (the tween
  // engine advances it at once); it comes within the reveal time, never after.
  rt->advance(2.9);
  EXPECT_TRUE(g->awaitingTap());
  rt->advance(0.1);
  EXPECT_FALSE(g->awaitingTap());
  EXPECT_FALSE(enabled(g->letterButton()));
  // The earlier loss may have left few points, so the floor at zero is allowed for.
  EXPECT_EQ(g->score, std::max(0, before - (15 + 5 * streak)));
  EXPECT_EQ(g->currentStreak(), 0);
  EXPECT_EQ(g->lives(), 3);
  EXPECT_EQ(soundsOf(kFailAlarm), 1u) << "a missed card makes no sound";
  EXPECT_EQ(g->cardsRemaining(), remaining - 1) << "the next card is dealt at once";
}

TEST_F(Game4Test, WaitingOutABullyCountsAsCorrectAndAvoided) {
  Game4* g = play(0, 2);
  waitReveal(g);
  while (g->currentCardType() != Game4::BULLY_CARD) {
    answerRight(g);
    waitReveal(g);
  }
  const int before = g->score, streak = g->currentStreak(), correct = g->cardsCorrect();
  rt->advance(3.0);
  rt->advance(0.05);
  // The streak was read before the bully ran out, so the bully itself adds one. After a streak of
  // 2 it pays 15 + 5 x 3 = 30.
  EXPECT_EQ(g->score, before + 15 + 5 * (streak + 1));
  EXPECT_EQ(g->cardsCorrect(), correct + 1);
  // The loop stopped at the first bully, so this one is the only one avoided.
  EXPECT_EQ(g->bulliesAvoided(), 1);
  EXPECT_EQ(g->lives(), 3);
  const auto stats = g->getStats();
  EXPECT_EQ(std::get<double>(stats[0].value), correct + 1);
  EXPECT_EQ(std::get<std::string>(stats[3].value), "1");
}

TEST_F(Game4Test, TappingABullyBlowsUpThePileAndTheThirdEndsTheGame) {
  Game4* g = play(0, 4);
  auto explosion = ClipController::childClip(g->clip.get(), "explosion");
  ASSERT_TRUE(explosion);
  for (int life = 1; life <= 3; ++life) {
    SCOPED_TRACE(life);
    // Each round needs one more bully on the way; the seed and the minimum of three bullies per
    // deck provide them.
    tapNextBully(g);
    EXPECT_EQ(g->lives(), 3 - life);
    EXPECT_EQ(g->currentStreak(), 0);
    EXPECT_EQ(g->currentCardType(), 0) << "the card is cleared";
    EXPECT_EQ(g->letterButton()->currentFrameLabel(), "incorrect");
    EXPECT_EQ(explosion->currentLabel(), "explode");
    EXPECT_TRUE(explosion->isPlaying());
    // Children are drawn in order, so the place just below the cards of the new pile hides
    // everything else, including the cards being blown away. With the pile empty it is the very
    // last child.
    EXPECT_EQ(g->clip->indexOf(explosion.get()),
              g->clip->numChildren() - 1 - static_cast<int>(g->pile().size()))
        << "in front of all but the cards still to come";
    EXPECT_TRUE(g->pile().empty());
    EXPECT_EQ(soundsNamed("KT_ShortFuse_SFX_ExplosionOpt1"), static_cast<std::size_t>(life));
    EXPECT_EQ(ClipController::childClip(screen()->clip.get(),
                                        "hud_mc/strikes_mc/strike" + std::to_string(life) + "_mc")
                  ->currentFrameLabel(),
              "on");
    // The third bully ends the game, so the dealing that follows is checked only for the first
    // two.
    if (life < 3) {
      // The cards fly off and are gone within half a second.
      const int before = g->clip->numChildren();
      rt->advance(0.55);
      EXPECT_LT(g->clip->numChildren(), before + 1);
      for (const auto& child : g->clip->children()) {
        auto c = std::dynamic_pointer_cast<platform::display::Clip>(child);
        if (c && c->symbol() == "CardClip") {
          // Every card still on the display must belong to the pile started after the explosion,
          // which shows that the old ones were removed and not merely moved out of sight.
          EXPECT_EQ(std::find(g->pile().begin(), g->pile().end(), c) != g->pile().end(), true)
              << "only cards of the new pile remain";
        }
      }
    }
  }
  EXPECT_FALSE(g->ended());
  // Cards are left in the deck, so it is the lost lives that end the game.
  EXPECT_GT(g->cardsRemaining(), 0);
  rt->advance(0.4);
  EXPECT_FALSE(g->ended());
  rt->advance(0.1);
  EXPECT_TRUE(g->ended()) << "0.1 s to the next step, then 0.35 s to the end";
  EXPECT_EQ(soundsOf(kGeneralFail), 1u);
  // Losing plays a fail sound in place of the sting that closes a finished game.
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 0u);
  EXPECT_FALSE(enabled(g->letterButton()));
  for (const auto& child : g->clip->children()) {
    auto c = std::dynamic_pointer_cast<platform::display::Clip>(child);
    EXPECT_FALSE(c && c->symbol() == "CardClip") << "no card is left frozen in the air";
  }
}

TEST_F(Game4Test, AGameWithoutTapsDealsAllThirtyCardsAndReportsNoTimes) {
  Game4* g = play(0, 6);
  auto deck = ClipController::childClip(g->clip.get(), "deck_mc");
  std::set<std::string> letters;
  std::vector<std::string> firstLetters;
  // Every card is left to run out, so letters and numbers are missed and bullies are avoided.
  for (int i = 0; i < 30; ++i) {
    waitReveal(g);
    if (g->currentCardType() == Game4::LETTER_CARD) {
      letters.insert(g->currentValue());
      firstLetters.push_back(g->currentValue());
    }
    if (g->currentCardType() == Game4::NUMBER_CARD) {
      const int n = std::stoi(g->currentValue());
      EXPECT_GE(n, 2);
      EXPECT_LE(n, 9);
    }
    // The deck disappears as soon as the thirtieth card has left it.
    EXPECT_EQ(deck->visible(), i < 29);
    int shownCards = 0;
    for (const auto& child : g->clip->children()) {
      auto c = std::dynamic_pointer_cast<platform::display::Clip>(child);
      shownCards += c && c->symbol() == "CardClip" ? 1 : 0;
    }
    // Limits what has to be drawn: the first card shows one, the second two, and every later one
    // three.
    EXPECT_EQ(shownCards, std::min(i + 1, 3)) << "cards buried under the top three leave the display";
    EXPECT_EQ(g->pile().size(), static_cast<std::size_t>(i + 1)) << "the pile keeps them all";
    rt->advance(3.0);
  }
  // The list keeps repeats and the set does not, so equal sizes mean no repeat. At least 3 of the
  // 30 cards are bullies, so at most 14 are letters, fewer than the 24 in use.
  EXPECT_EQ(std::set<std::string>(firstLetters.begin(), firstLetters.end()).size(), firstLetters.size())
      << "no letter comes twice before all 24 are shown";
  EXPECT_FALSE(letters.count("I") || letters.count("O"));
  EXPECT_EQ(g->cardsRemaining(), 0);
  EXPECT_FALSE(deck->visible());
  // The game ends about 0.35 s after the last card, so it is still running at 0.3 s and over at
  // 0.4 s.
  rt->advance(0.3);
  EXPECT_FALSE(g->ended());
  rt->advance(0.1);
  EXPECT_TRUE(g->ended());
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 1u);
  EXPECT_EQ(soundsOf(kGeneralFail), 0u);
  EXPECT_EQ(soundsOf(kCardTurn), 30u);
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 4u);
  const char* names[] = {"Correct answers", "Average speed", "Fastest tap", "Bullies avoided"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(stats[i].name, names[i]);
  EXPECT_EQ(stats[0].challengeID, "shortFuse30Correct");
  EXPECT_FALSE(stats[1].challengeID);
  EXPECT_FALSE(stats[2].challengeID);
  EXPECT_EQ(stats[3].challengeID, "shortFuseAvoid5Bullies");
  // With no taps there is nothing to average, so both times are shown as a dash.
  EXPECT_EQ(std::get<std::string>(stats[1].value), "-");
  EXPECT_EQ(std::get<std::string>(stats[2].value), "-");
  // Missed letters and numbers do not count, and each bully dealt was waited out, so the two
  // figures agree.
  EXPECT_EQ(std::get<double>(stats[0].value), g->bulliesDealt()) << "only the bullies were right";
  EXPECT_EQ(std::get<std::string>(stats[3].value), std::to_string(g->bulliesDealt()));
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
  // A complete game must not log a warning or anything worse.
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game4Test, TimesAreAveragedAndRoundedInSeconds) {
  // Averages are rounded to four decimals and trailing zeros are dropped: (0.2 + 0.3 + 0.3) / 3 is
  // shown as 0.2667s, and a whole second as 1s.
  struct Case {
    std::vector<double> afters;
    std::string average, fastest;
  } cases[] = {
      {{0.3, 0.4}, "0.35s", "0.3s"},
      {{1.0}, "1s", "1s"},
      {{0.2, 0.3, 0.3}, "0.2667s", "0.2s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.average);
    TearDown();
    SetUp();
    Game4* g = play(0, 8);
    for (double after : c.afters) {
      waitReveal(g);
      // Waiting out a bully is not a tap, so it enters neither the average nor the count of taps.
      while (g->currentCardType() == Game4::BULLY_CARD) {
        rt->advance(3.05);
        waitReveal(g);
      }
      rt->advance(after);
      tap(rightButton(g));
    }
    const auto stats = g->getStats();
    EXPECT_EQ(std::get<std::string>(stats[1].value), c.average);
    EXPECT_EQ(std::get<std::string>(stats[2].value), c.fastest);
    EXPECT_EQ(g->cardsTapped(), static_cast<int>(c.afters.size()));
  }
}

TEST_F(Game4Test, PauseHoldsTheCardsCountdownAndTheResponseClockRunsOn) {
  Game4* g = play(0, 9);
  waitReveal(g);
  while (g->currentCardType() == Game4::BULLY_CARD) {
    rt->advance(3.05);
    waitReveal(g);
  }
  rt->advance(1.0);
  screen()->pauseGame();
  const int remaining = g->cardsRemaining();
  // Far longer than the 2 s the card has left, so a countdown that ran on would have expired it.
  rt->advance(10);
  EXPECT_TRUE(g->awaitingTap()) << "no expiry while paused";
  EXPECT_EQ(g->cardsRemaining(), remaining);
  screen()->resumeGame();
  // The card has now been up for 1.0 + 1.9 = 2.9 s of unpaused time, just inside its 3 s.
  rt->advance(1.9);
  EXPECT_TRUE(g->awaitingTap()) << "the card keeps its remaining 2 s";
  // The 15 + 5 expected below is the first card of a streak, so the seed must not put a bully
  // before it.
  const int before = g->score;
  tap(rightButton(g));
  // 12.9 s after the reveal: no time bonus.
  EXPECT_EQ(g->score - before, 15 + 5);
  // Unlike the countdown, the response time includes the pause: 1.0 + 10 + 1.9 = 12.9 s.
  EXPECT_EQ(std::get<std::string>(g->getStats()[2].value), "12.9s");

  // Paused during a turn: the card finishes turning only after resume.
  for (int i = 0; i < 5 && g->cardsRemaining() == remaining; ++i) rt->frame();
  // The count drops when a card leaves the deck, so the next card has just begun to turn and the
  // pause falls inside that turn.
  ASSERT_EQ(g->cardsRemaining(), remaining - 1);
  screen()->pauseGame();
  rt->advance(2);
  EXPECT_FALSE(g->awaitingTap());
  screen()->resumeGame();
  waitReveal(g);
}

TEST_F(Game4Test, ButtonsTakeNoTapOutsideACardsTime) {
  Game4* g = play(0, 10);
  // The first card leaves the deck at 0.3 s and is therefore in the middle of its turn.
  rt->advance(0.35);
  EXPECT_FALSE(g->awaitingTap());
  EXPECT_FALSE(enabled(g->letterButton())) << "disabled while the card turns";
  g->letterTapped();  // a stray call changes nothing
  EXPECT_EQ(g->cardsTapped(), 0);
  waitReveal(g);
  tap(g->numberButton());
  EXPECT_FALSE(enabled(g->numberButton()));
  EXPECT_FALSE(enabled(g->letterButton()));
  // The first tap has already closed the card, so a second answer through the other button is
  // ignored.
  g->numberTapped();
  EXPECT_EQ(g->cardsTapped(), 1) << "a card is answered once";
}

TEST_F(Game4Test, QuittingMidCardEndsWithoutAResult) {
  Game4* g = play(0, 11);
  waitReveal(g);
  // Quits from the pause menu's state, with a card face up and its countdown on hold.
  screen()->pauseGame();
  screen()->endGame();
  EXPECT_TRUE(g->ended());
  EXPECT_FALSE(g->awaitingTap());
  EXPECT_FALSE(enabled(g->letterButton()));
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 1u);
  const std::vector<std::string> timed = {"duration_ZozAruzaRore_difficulty0", "duration_ZozAruzaRore"};
  // The whole list is compared, so both events must stop once each and the one with the difficulty
  // comes first.
  EXPECT_EQ(recorded("timed_stop"), timed) << "the timed events are named from the title";
  // Longer than a card's whole time, so a countdown or deal left running would change the count.
  rt->advance(5);
  EXPECT_EQ(g->cardsRemaining(), 29) << "nothing more is dealt";
}

// Pictures of play for people to look at: build/<preset>/screenshots/zozaruzarore_*.png.
TEST_F(Game4Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    const std::string size = "_" + std::to_string(w) + "x" + std::to_string(h);
    auto shot = [&](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("zozaruzarore_" + name + size + ".png")).string()));
    };
    // The size is changed between the two calls, so the new game is set up at the new width and
    // height.
    TearDown();
    width = w;
    height = h;
    SetUp();
    // The instruction pages before a first play.
    start();
    // Opens on the instruction pages, which are pictured and then left through their play button.
    auto* gs = showGame("game4");
    rt->advance(1.5);
    auto ins = gs->instructionsController();
    for (int page = 1; page <= 6; ++page) {
      shot("instructions" + std::to_string(page));
      if (page < 6) {
        tap(ClipController::childClip(ins->clip.get(), "content_mc/next_btn"));
        rt->advance(0.2);
      }
    }
    tap(ClipController::childClip(ins->clip.get(), "content_mc/play_btn"));
    auto* g = dynamic_cast<Game4*>(gs->game.get());
    ASSERT_TRUE(g);
    rt->advance(0.4);
    shot("start");
    waitReveal(g);
    // Fast answers build a streak and high bonuses before the first card is pictured.
    for (int i = 0; i < 4; ++i) answerRight(g, 0.2);
    waitReveal(g);
    while (g->currentCardType() == Game4::BULLY_CARD) {
      answerRight(g);
      waitReveal(g);
    }
    rt->advance(0.6);
    shot("card");
    tap(rightButton(g));
    // Short enough to picture the mark before the next card is dealt at 0.1 s.
    rt->advance(0.04);
    shot("right");
    waitReveal(g);
    while (g->currentCardType() == Game4::BULLY_CARD) {
      answerRight(g);
      waitReveal(g);
    }
    rt->advance(0.5);
    tap(wrongButton(g));
    rt->advance(0.04);
    shot("wrong");
    waitReveal(g);
    // Plays right cards until a bully is up, then lets its time line burn for a while before the
    // picture.
    while (g->currentCardType() != Game4::BULLY_CARD) {
      answerRight(g, 0.1);
      waitReveal(g);
    }
    rt->advance(1.2);
    shot("bully");
    // The number button sets a bully off just as the letter button does.
    tap(g->numberButton());
    rt->advance(0.2);
    shot("explosion");
    waitReveal(g);
    rt->advance(0.5);
    gs->pauseGame();
    rt->advance(0.5);
    shot("pause");
    gs->resumeGame();
    while (nextCard(g)) answerRight(g, 0.2);
    rt->advance(3.0);
    shot("end");
  }
}

}  // namespace
