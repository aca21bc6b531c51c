/*
 * Plays the real Game10, where things slide in one at a time and are sorted by tapping one of
 * three type buttons, while a bully must be left alone. The helpers wait until the item on show
 * takes answers, then tap the matching button or let the turn run out. Score, streak and strikes
 * carry over from item to item until twenty turns are used or a third strike falls. The random
 * source is seeded and the clock is moved by hand, so draws, response times and bonuses are exact.
 * Other tests cover the draw rules, pausing, sounds, stats and pictures of play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "brightleaf/games/Game10.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::games::Game10;

// The walk over the three buttons and the choice of a wrong answer both follow this order.
const char* const kTypes[] = {Game10::MATTER_SOLID, Game10::MATTER_LIQUID, Game10::MATTER_GAS};

class Game10Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // The seed and the difficulty must be set before the screen opens, as the game takes them from
  // there. With begin false the instructions stay up and no item is shown, so a test can look at
  // the untouched start or draw items by hand.
  Game10* play(int difficulty, std::uint64_t seed = 1, bool begin = true) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game10");
    auto* gs = showGame("game10", begin);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game10*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Ruzo'z Iza Doroza for number 10";
    return g;
  }

  // Runs frames until the item on show takes answers (false if the game ended first).
  bool waitAnswerable(Game10* g) {
    // The cap of 400 frames, about 13 s at 30 frames a second, keeps a stuck game from hanging the
    // run.
    for (int i = 0; i < 400 && !g->answerable() && !g->ended(); ++i) rt->frame();
    return g->answerable();
  }

  // Runs frames until the answerable item has gone (answered or expired).
  void waitGone(Game10* g) {
    // The loop ends as soon as answers are no longer taken, whether through a tap, an expiry or
    // the end of the game, so callers that care must check which it was.
    for (int i = 0; i < 400 && g->answerable(); ++i) rt->frame();
  }

  bool bullyUp(Game10* g) const { return g->currentItem() && g->currentItem()->isBully(); }

  void tapType(Game10* g, const std::string& type) { tap(g->buttonClip(type)); }

  // Needs an item on show, since it reads its type unchecked. The first type that differs is
  // returned: liquid for a solid, and solid for a liquid or a gas.
  std::string wrongType(Game10* g) const {
    for (const char* t : kTypes) {
      if (t != g->currentItem()->type) return t;
    }
    return kTypes[0];
  }

  // Answers the item on show rightly: the thing's type, or holding back for the bully.
  void answerRight(Game10* g) {
    ASSERT_TRUE(waitAnswerable(g));
    // For a bully the right answer is no tap at all, so its whole turn has to pass.
    if (bullyUp(g)) {
      waitGone(g);
    } else {
      tapType(g, g->currentItem()->type);
    }
  }

  // Waits until a thing (not the bully) takes answers, answering the bully rightly on the way.
  void waitForThing(Game10* g) {
    // With twenty turns in a game, 25 rounds are more than enough to get past the bullies. If the
    // game ends on the way, the assertion fails instead of looping on.
    for (int i = 0; i < 25; ++i) {
      ASSERT_TRUE(waitAnswerable(g));
      if (!bullyUp(g)) return;
      waitGone(g);
    }
  }

  // Moves the clock on without running frames, so a tap's response time is exact.
  void clockAdvance(double ms) { rt->platform().manualClock()->advance(ms); }

  // One child of the holder is not a turn, so 21 children mean 20 turns left. A missing holder
  // gives -1, which cannot be mistaken for an empty one at 0.
  int turnsLeft() const {
    auto turns = screen()->clip->childByPath("hud_mc/turns_mc");
    auto* c = dynamic_cast<platform::display::Container*>(turns.get());
    return c ? c->numChildren() - 1 : -1;
  }

  std::string buttonLabel(Game10* g, const std::string& type) const {
    return g->buttonClip(type)->currentFrameLabel();
  }

  // The game plays one of four alarms, so a check on the sum holds whichever one was picked.
  std::size_t failAlarms() const {
    return soundsNamed("KT_PackYourBag_SFX_FailAlarmA") + soundsNamed("KT_PackYourBag_SFX_FailAlarmB") +
           soundsNamed("KT_PackYourBag_SFX_FailAlarmC") + soundsNamed("KT_PackYourBag_SFX_FailAlarmD");
  }

  // Draws items straight from the game's draw until n are drawn.
  static std::vector<Game10::ItemPtr> draw(Game10* g, int n) {
    std::vector<Game10::ItemPtr> out;
    for (int i = 0; i < n; ++i) out.push_back(g->getRandomItem());
    return out;
  }
};

// The reveal time falls in a straight line, 3.42 - 2.48 * difficulty / 12 seconds: 2.8 at 3 and
// 0.94 at 12. It is not held there, since 13 gives about 0.733.
TEST_F(Game10Test, TheSceneStartsWithDisabledButtonsStrikesAndTwentyTurns) {
  struct Case {
    int difficulty;
    double reveal;
  } cases[] = {{0, 3.42}, {3, 2.8}, {6, 2.18}, {9, 1.56}, {12, 0.94}, {13, 3.42 - 2.48 * 13 / 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    // The game is opened without beginning, because the buttons are disabled and all twenty turns
    // are left only before the first item.
    Game10* g = play(c.difficulty, 1, false);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->revealTime(), c.reveal, 1e-9);
    EXPECT_EQ(g->itemsRemaining(), 20);
    EXPECT_EQ(g->itemsClip()->numChildren(), 0) << "the holder's drawn placeholder is removed";
    for (const char* t : kTypes) {
      ASSERT_TRUE(g->buttonClip(t)) << t;
      EXPECT_FALSE(ClipController::buttonOf(g->buttonClip(t).get())->enabled()) << t;
    }
    EXPECT_EQ(turnsLeft(), 20);
    EXPECT_TRUE(shown(screen()->clip.get(), "hud_mc/strikes_mc"));
  }
}

TEST_F(Game10Test, TheFirstThingSlidesInAfterBeginAndTakesAnswersOnArrival) {
  Game10* g = play(0);
  rt->advance(0.25);
  EXPECT_FALSE(g->currentItem()) << "0.3 s after begin";
  rt->advance(0.1);
  // The item exists from 0.3 s on but is still sliding. Until it reaches x = 0 it counts as
  // showing and takes no answers.
  ASSERT_TRUE(g->currentItem());
  EXPECT_FALSE(g->currentItem()->isBully());
  EXPECT_TRUE(g->showingItem());
  EXPECT_FALSE(g->answerable());
  EXPECT_LT(g->currentItem()->clip->x(), 0) << "it comes in from the left";
  EXPECT_EQ(soundsNamed("BL_Matter_SFX_Slide_opt2A") + soundsNamed("BL_Matter_SFX_Slide_opt2B"), 1u);
  ASSERT_TRUE(waitAnswerable(g));
  EXPECT_DOUBLE_EQ(g->currentItem()->clip->x(), 0);
  EXPECT_FALSE(g->showingItem());
  // The turn is used when the item comes up, not when it is answered, so 19 remain while the first
  // one waits.
  EXPECT_EQ(g->itemsRemaining(), 19);
  for (const char* t : kTypes) {
    EXPECT_TRUE(ClipController::buttonOf(g->buttonClip(t).get())->enabled()) << t;
    EXPECT_EQ(buttonLabel(g, t), "up");
  }
}

// Sixty draws are more than one list holds at low difficulty, where ten things and at most two
// bullies go in, so the rules are also checked across the point where a new list starts.
TEST_F(Game10Test, TheDrawNeverStartsWithABullyAndKeepsBulliesApartOverManySeeds) {
  for (int difficulty : {0, 1, 3, 6, 13}) {
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " seed " << seed);
      TearDown();
      SetUp();
      Game10* g = play(difficulty, seed, false);
      ASSERT_TRUE(g);
      const auto items = draw(g, 60);
      ASSERT_FALSE(items.front()->isBully());
      // The start value of -100 lets the first bully pass the distance check wherever it comes: at
      // index 5 the distance is 105.
      int bullies = 0, lastBully = -100, run = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_TRUE(items[i]);
        if (items[i]->isBully()) {
          ++bullies;
          // A distance of 4 leaves three items between, for example bullies at indexes 5 and 9.
          EXPECT_GE(static_cast<int>(i) - lastBully, 4) << "at least three other items between bullies";
          lastBully = static_cast<int>(i);
        }
        // The test on i comes first so that nothing is read before the first item, which starts a
        // run of 1.
        run = i > 0 && items[i]->type == items[i - 1]->type ? run + 1 : 1;
        EXPECT_LE(run, 3) << "item " << i << ": four " << items[i]->type << " in a row";
        // Looks back over up to three items, fewer near the start. Bullies are left out, as the
        // rule on repeats is about things.
        for (std::size_t k = 1; k <= 3 && k <= i; ++k) {
          if (!items[i]->isBully()) {
            EXPECT_NE(items[i]->code, items[i - k]->code) << "item " << i << " repeats a latest symbol";
          }
        }
      }
      // Bullies come only in the first list: 1 to 2 (difficulty 0) or 1 to 3, plus difficulty / 3
      // (those left last in that list right after another are dropped).
      EXPECT_GE(bullies, 1);
      // The upper limit is 2 at difficulty 0, 3 + 2 = 5 at difficulty 6 and 3 + 4 = 7 at
      // difficulty 13, since the division drops the remainder.
      EXPECT_LE(bullies, (difficulty == 0 ? 2 : 3) + difficulty / 3);
    }
  }
}

// Each set includes the ones before it. With the ten easy things the lists hold 10, 15, 19, 24 and
// 29 different things at difficulties 0, 1, 2, 3 and 5.
TEST_F(Game10Test, TheDifficultyDecidesWhichThingsAreInTheList) {
  struct Case {
    int difficulty;
    std::set<std::string> added;  // beyond the ten easy things
  } cases[] = {
      {0, {}},
      {1, {"WTMItemHighlighter", "WTMItemTea", "WTMItemKettle", "WTMItemFeather", "WTMItemRain"}},
      {2,
       {"WTMItemHighlighter", "WTMItemTea", "WTMItemKettle", "WTMItemFeather", "WTMItemRain", "WTMItemPencil",
        "WTMItemOrangeJuice", "WTMItemIceCube", "WTMItemMilk"}},
      {3,
       {"WTMItemHighlighter", "WTMItemTea", "WTMItemKettle", "WTMItemFeather", "WTMItemRain", "WTMItemPencil",
        "WTMItemOrangeJuice", "WTMItemIceCube", "WTMItemMilk", "WTMItemHat", "WTMItemCoffee", "WTMItemSugar",
        "WTMItemToothpaste", "WTMItemOxygen"}},
      {5,
       {"WTMItemHighlighter", "WTMItemTea", "WTMItemKettle", "WTMItemFeather", "WTMItemRain", "WTMItemPencil",
        "WTMItemOrangeJuice", "WTMItemIceCube", "WTMItemMilk", "WTMItemHat", "WTMItemCoffee", "WTMItemSugar",
        "WTMItemToothpaste", "WTMItemOxygen", "WTMItemSand", "WTMItemHoney", "WTMItemHydrogen", "WTMItemGel",
        "WTMItemCarbonDioxide"}},
  };
  // The easy things are read from the game's own table, so this test fixes how many there are but
  // not which.
  std::set<std::string> easy;
  for (const auto& t : Game10::things()) {
    if (t.tier == Game10::Tier::Easy) easy.insert(t.code);
  }
  ASSERT_EQ(easy.size(), 10u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game10* g = play(c.difficulty, 3, false);
    ASSERT_TRUE(g);
    // The first draw fills the list and takes one item out of it, so that item has to be added
    // back to what items() still holds.
    const auto first = g->getRandomItem();
    std::set<std::string> codes{first->code};
    for (const auto& i : g->items()) {
      if (!i->isBully()) codes.insert(i->code);
    }
    std::set<std::string> expected = easy;
    expected.insert(c.added.begin(), c.added.end());
    EXPECT_EQ(codes, expected);
  }
  // From difficulty 6 every thing is in the list.
  TearDown();
  SetUp();
  Game10* g = play(6, 3, false);
  g->getRandomItem();
  // Starts at 1 for the item just drawn, which is never a bully. Counting instead of collecting
  // codes means a thing listed twice would push the total too high.
  std::size_t things = 1;
  for (const auto& i : g->items()) things += i->isBully() ? 0 : 1;
  EXPECT_EQ(things, Game10::things().size());
}

// The fifth item must be a thing with each of these seeds. The first strike is tried only there,
// and the later branch waits for it, so with a bully in fifth place the game would end without two
// strikes.
TEST_F(Game10Test, ExactlyTwentyItemsAreShownWhenThePlayerKeepsUnderThreeStrikes) {
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    Game10* g = play(2, seed);
    std::vector<Game10::ItemPtr> shownItems;
    int strikes = 0;
    while (!g->ended()) {
      if (!waitAnswerable(g)) break;
      shownItems.push_back(g->currentItem());
      // One wrong answer and one missed thing: two strikes, the game goes on.
      if (shownItems.size() == 5 && !bullyUp(g) && strikes == 0) {
        tapType(g, wrongType(g));
        ++strikes;
      } else if (shownItems.size() >= 9 && !bullyUp(g) && strikes == 1) {
        // Letting the thing expire gives the second strike by the other route, without a tap.
        waitGone(g);
        ++strikes;
      } else {
        answerRight(g);
      }
    }
    EXPECT_EQ(shownItems.size(), 20u);
    EXPECT_EQ(g->strikeCount(), 2);
    // Right answers, the wrong tap, the expiry and the bullies each used one turn, so the HUD and
    // the game's own count both end at 0.
    EXPECT_EQ(turnsLeft(), 0);
    EXPECT_EQ(g->itemsRemaining(), 0);
    EXPECT_EQ(std::count_if(shownItems.begin(), shownItems.end(), [](auto& i) { return i->isBully(); }) > 0,
              true)
        << "bullies count among the twenty";
    EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 1u);
    rt->advance(2.1);
    EXPECT_TRUE(screen()->resultShown());
  }
}

// Each answer earns 20 plus a bonus for the run before it: 0, 5, 15, 30, then 50 for the fifth and
// later ones, which gives the 20, 25, 35, 50 and 70 below.
TEST_F(Game10Test, ARunOfRightAnswersEarnsTheStreakBonus) {
  Game10* g = play(0, 4);
  // Slow taps (no speed bonus); letting a bully go by counts in the run too.
  const int expected[] = {20, 25, 35, 50, 70, 70, 70};
  int before = 0;
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(waitAnswerable(g));
    if (bullyUp(g)) {
      waitGone(g);
    } else {
      // At 1500 ms the speed bonus is 0, so the gain shows the streak bonus alone.
      clockAdvance(1500);
      tapType(g, g->currentItem()->type);
      EXPECT_EQ(buttonLabel(g, g->currentItem() ? g->currentItem()->type : ""), "correct");
    }
    EXPECT_EQ(g->score - before, expected[k]);
    EXPECT_EQ(g->streak(), k + 1);
    before = g->score;
  }
}

// Each limit belongs to the slower band: 399 ms still earns 15, and 400 ms earns 10. The cases
// therefore come in pairs on both sides of 400, 700 and 1100.
TEST_F(Game10Test, TheSpeedBonusFollowsTheResponseTime) {
  struct Case {
    double ms;
    int bonus;
  } cases[] = {{0, 15}, {399, 15}, {400, 10}, {699, 10}, {700, 5}, {1099, 5}, {1100, 0}, {3000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(Game10::speedBonus(static_cast<std::int64_t>(c.ms)), c.bonus);
    TearDown();
    SetUp();
    Game10* g = play(0, 5);
    ASSERT_TRUE(waitAnswerable(g));
    ASSERT_FALSE(bullyUp(g));
    // No frame runs between the item becoming answerable and the tap, so the response time is
    // exactly this amount. At 399 ms the first answer scores 35, at 400 ms it scores 30.
    clockAdvance(c.ms);
    tapType(g, g->currentItem()->type);
    EXPECT_EQ(g->score, 20 + c.bonus);
    EXPECT_EQ(g->fastestResponseTime(), static_cast<std::int64_t>(c.ms));
  }
}

TEST_F(Game10Test, AWrongTapShowsBothAnswersAndCostsAStrikeButNoPoints) {
  Game10* g = play(0, 6);
  // A right answer first gives the player points and a streak, without which keeping the one and
  // losing the other would show nothing.
  answerRight(g);
  waitForThing(g);
  const int score = g->score;
  const std::string right = g->currentItem()->type, wrong = wrongType(g);
  tapType(g, wrong);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->strikeCount(), 1);
  EXPECT_EQ(g->streak(), 0);
  EXPECT_EQ(failAlarms(), 1u);
  EXPECT_EQ(buttonLabel(g, wrong), "incorrect");
  EXPECT_EQ(buttonLabel(g, right), "correct");
  EXPECT_EQ(clipAt(screen()->clip.get(), "hud_mc/strikes_mc/strike1_mc")->currentFrameLabel(), "on");
  rt->advance(0.15);
  EXPECT_EQ(buttonLabel(g, wrong), "incorrect") << "the feedback stays while the next item comes in";
  // The labels go back to up only when the next item takes answers, so waiting for that state is
  // what makes the last check hold.
  ASSERT_TRUE(waitAnswerable(g));
  for (const char* t : kTypes) EXPECT_EQ(buttonLabel(g, t), "up");
}

// The glow laid in the scene, or null.
platform::display::ClipPtr glowIn(const platform::display::Container* scene) {
  for (int i = 0; i < scene->numChildren(); ++i) {
    auto c = std::dynamic_pointer_cast<platform::display::Clip>(scene->childAt(i));
    if (c && c->symbol() == "right_answer_glow") return c;
  }
  return nullptr;
}

TEST_F(Game10Test, AfterAWrongTapOrAnExpiryTheRightButtonGlowsUntilTheNextThingAndTheTimingStays) {
  for (const bool expiry : {false, true}) {
    SCOPED_TRACE(expiry ? "expiry" : "wrong tap");
    TearDown();
    SetUp();
    Game10* g = play(0, 6);
    answerRight(g);
    waitForThing(g);
    const auto item = g->currentItem();
    const std::string right = item->type;
    const int score = g->score;
    // The scene is taken from the button's parent, because the glow is laid beside the button
    // there and its index can be compared directly.
    auto* scene = g->buttonClip(right)->parent();
    if (expiry) {
      for (int i = 0; i < 200 && g->strikeCount() == 0; ++i) rt->frame();  // stops on the frame it expires
    } else {
      tapType(g, wrongType(g));
    }
    ASSERT_EQ(g->strikeCount(), 1);
    auto glow = glowIn(scene);
    ASSERT_TRUE(glow);
    EXPECT_EQ(scene->indexOf(glow.get()) + 1, scene->indexOf(g->buttonClip(right).get()))
        << "behind the right button";
    // Both bounds are measured in the shared parent, so the centres can be compared, here to
    // within 2 units on each axis.
    const auto bb = g->buttonClip(right)->getBounds(scene);
    const auto gb = glow->getBounds(scene);
    EXPECT_NEAR(gb.x + gb.width / 2, bb.x + bb.width / 2, 2);
    EXPECT_NEAR(gb.y + gb.height / 2, bb.y + bb.height / 2, 2);
    rt->advance(0.1);
    EXPECT_GT(glow->alpha(), 0.5);
    // The next thing takes answers when it would without the glow, and the glow has gone by then.
    const double next = (expiry ? 0 : Game10::WRONG_TAP_PAUSE) + Game10::SLIDE_DURATION;
    // Starts at 0.1 because that much was already spent on checking the glow. From here single
    // frames are counted to find when the next item is ready.
    double waited = 0.1;
    for (int i = 0; i < 60 && !g->answerable(); ++i) {
      rt->frame();
      waited += 1.0 / 30;
    }
    // After an expiry only the slide has to pass, while a wrong tap adds its pause before it. The
    // margin of 0.05 s covers one frame of 1/30 s and a little more.
    EXPECT_NEAR(waited, next, 0.05);
    EXPECT_NE(g->currentItem(), item);
    EXPECT_FALSE(glowIn(scene));
    EXPECT_EQ(g->score, score);
    EXPECT_EQ(g->strikeCount(), 1);
  }
}

TEST_F(Game10Test, AThingLeftUnansweredCostsAStrikeAndTheStreakButNoPoints) {
  // Right answers build up a score and a streak, so the checks can show that an expiry takes the
  // streak and leaves the score.
  Game10* g = play(0, 7);
  answerRight(g);
  answerRight(g);
  waitForThing(g);
  const int score = g->score;
  const int turns = turnsLeft();
  const int taps = g->itemsAnsweredCount();
  ASSERT_GT(g->streak(), 0);
  // Stops 0.1 s before the time is up, and the next step goes 0.05 s beyond it: 3.32 s and 3.47 s
  // with the 3.42 s of difficulty 0.
  rt->advance(g->revealTime() - 0.1);
  EXPECT_TRUE(g->answerable());
  rt->advance(0.15);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->strikeCount(), 1);
  EXPECT_EQ(g->streak(), 0);
  EXPECT_EQ(turnsLeft(), turns - 1);
  EXPECT_EQ(g->itemsAnsweredCount(), taps) << "expiries are not taps";
  EXPECT_TRUE(g->currentItem()) << "the next item comes in at once";
}

// A seeded game whose first bully is up and answerable.
TEST_F(Game10Test, TheBullyScoresWhenLeftAloneAndStrikesWhenTapped) {
  for (bool tapHim : {false, true}) {
    SCOPED_TRACE(tapHim);
    TearDown();
    SetUp();
    Game10* g = play(0, 8);
    // Plays on without a mistake until a bully is up, so the strike count is still 0 and the
    // streak has grown by the time he appears.
    for (int i = 0; i < 20 && !(waitAnswerable(g) && bullyUp(g)); ++i) answerRight(g);
    ASSERT_TRUE(bullyUp(g)) << "a bully comes up within the first list";
    EXPECT_EQ(g->bully()->currentLabel(), "PopUp");
    EXPECT_EQ(soundsNamed("KT_Playground_SFX_Jump1") + soundsNamed("KT_Playground_SFX_Jump2"), 1u);
    const int score = g->score, streak = g->streak();
    if (!tapHim) {
      // A bully stays for 0.7 of the time a thing gets, about 2.39 s at difficulty 0, so the two
      // steps end on either side of that.
      rt->advance(g->revealTime() * 0.7 - 0.1);
      EXPECT_TRUE(g->answerable());
      rt->advance(0.15);
      // The bonus goes by the streak before this turn, which is why it was read before the wait.
      EXPECT_EQ(g->score - score, 20 + Game10::streakBonus(streak));
      EXPECT_EQ(g->streak(), streak + 1);
      EXPECT_EQ(g->strikeCount(), 0);
      EXPECT_EQ(g->bully()->currentLabel(), "PopDown");
      rt->advance(0.25);
      EXPECT_TRUE(g->currentItem() && !g->currentItem()->isBully()) << "0.2 s later the next thing";
    } else {
      // No button is right for a bully, so the choice of gas here is free.
      tapType(g, Game10::MATTER_GAS);
      EXPECT_EQ(g->score, score);
      EXPECT_EQ(g->strikeCount(), 1);
      EXPECT_EQ(g->streak(), 0);
      EXPECT_EQ(buttonLabel(g, Game10::MATTER_GAS), "incorrect");
      EXPECT_EQ(soundsNamed("SillyHighPitchedLaugh"), 1u);
      EXPECT_EQ(g->bully()->currentLabel(), "Snicker");
      // The checks fall at 0.55, 0.65 and 0.85 s after the tap: he still snickers at the first, is
      // going down but still the current item at the second, and has made way for the next at the
      // third.
      rt->advance(0.55);
      EXPECT_EQ(g->bully()->currentLabel(), "Snicker");
      rt->advance(0.1);
      EXPECT_EQ(g->bully()->currentLabel(), "PopDownSnicker");
      EXPECT_TRUE(bullyUp(g));
      rt->advance(0.2);
      EXPECT_FALSE(bullyUp(g)) << "0.8 s after the tap the next item comes";
    }
  }
}

TEST_F(Game10Test, PausingDuringABullyTurnHoldsHimAndResumesCleanly) {
  Game10* g = play(0, 8);
  for (int i = 0; i < 20 && !(waitAnswerable(g) && bullyUp(g)); ++i) answerRight(g);
  ASSERT_TRUE(bullyUp(g));
  rt->advance(0.5);
  screen()->pauseGame();
  rt->advance(10);
  EXPECT_TRUE(bullyUp(g));
  EXPECT_TRUE(g->answerable()) << "his time does not run while paused";
  screen()->resumeGame();
  // The 0.5 s before the pause count and the 10 s during it do not. That puts this check 0.1 s
  // before the end of his 2.39 s, and the next step takes the turn past it.
  rt->advance(g->revealTime() * 0.7 - 0.5 - 0.1);
  EXPECT_TRUE(g->answerable());
  rt->advance(0.15);
  EXPECT_FALSE(g->answerable());
  EXPECT_EQ(g->strikeCount(), 0);
  // Pausing and resuming must not leave a warning or anything worse in the log.
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game10Test, PauseStopsAThingAndItsSoundAndResumeStartsThemAgain) {
  // Find a seed whose first thing loops with a sound.
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    TearDown();
    SetUp();
    Game10* g = play(0, seed);
    ASSERT_TRUE(waitAnswerable(g));
    const auto item = g->currentItem();
    // Both are needed: a loop, so that the clip is still playing when the pause comes, and a
    // sound, so that there is a channel to stop. Seeds whose first thing lacks either are passed
    // over.
    if (item->sound.empty() || !Game10::clipHasLabel(item->clip, "LoopAnim")) continue;
    SCOPED_TRACE(item->code);
    EXPECT_EQ(soundsNamed(item->sound), 1u) << "its sound plays once it has arrived";
    EXPECT_TRUE(item->clip->isPlaying());
    screen()->pauseGame();
    EXPECT_FALSE(item->clip->isPlaying());
    EXPECT_TRUE(item->resumeAnimation);
    EXPECT_FALSE(cobalt::utils::Sounds::sharedInstance().channel(item->sound)) << "its channel is cleared";
    rt->advance(3);
    screen()->resumeGame();
    EXPECT_TRUE(item->clip->isPlaying());
    // The pause cleared the channel, so resuming starts the sound anew and the count goes from 1
    // to 2.
    EXPECT_EQ(soundsNamed(item->sound), 2u);
    return;
  }
  // Reached only if none of the 199 seeds fits, so the test cannot pass without having checked
  // anything.
  FAIL() << "no seed starts with a looping thing with a sound";
}

TEST_F(Game10Test, AThingsSoundFadesOutAsItSlidesAway) {
  for (std::uint64_t seed = 1; seed < 200; ++seed) {
    TearDown();
    SetUp();
    // The effects' own volumes: no prompt is read over them.
    UserData::instance().setReadAloudEnabled(false);
    Game10* g = play(0, seed);
    ASSERT_TRUE(waitAnswerable(g));
    const auto item = g->currentItem();
    if (item->sound.empty()) continue;
    SCOPED_TRACE(item->code);
    // Takes the volume of the latest start of this sound. If it was never played the result is -1,
    // which no real volume can match.
    auto volumeNow = [&] {
      double v = -1;
      for (const auto& r : recorder->started()) {
        if (r.name == item->sound) v = r.volume;
      }
      return v;
    };
    EXPECT_DOUBLE_EQ(volumeNow(), 1);
    tapType(g, item->type);
    rt->advance(0.1);  // the next game step: the thing slides out
    EXPECT_TRUE(g->hidingItem());
    rt->advance(0.15);
    // The reading is taken in the middle of the slide, so the volume must lie between the ends: a
    // cut to silence or a missing fade would both fail.
    EXPECT_GT(item->volume, 0.05);
    EXPECT_LT(item->volume, 0.95);
    EXPECT_NEAR(volumeNow(), item->volume, 1e-9) << "the channel follows the item's volume";
    rt->advance(0.2);
    EXPECT_DOUBLE_EQ(item->volume, 0);
    EXPECT_FALSE(g->hidingItem());
    EXPECT_EQ(item->clip->parent(), nullptr) << "taken out of the holder";
    return;
  }
  FAIL() << "no seed starts with a thing with a sound";
}

TEST_F(Game10Test, TheThirdStrikeEndsTheGame) {
  Game10* g = play(0, 9);
  for (int strike = 1; strike <= 3; ++strike) {
    // Right turns on the way are bullies left alone, which add no strike, so each round adds
    // exactly one.
    waitForThing(g);
    tapType(g, wrongType(g));
  }
  EXPECT_EQ(g->strikeCount(), 3);
  rt->advance(0.25);  // the last game step comes 0.2 s after the wrong tap
  // The third strike does not end the game at once: it is still running 0.25 s after the tap and
  // has ended by 0.7 s.
  EXPECT_FALSE(g->ended());
  rt->advance(0.45);
  EXPECT_TRUE(g->ended());
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralFailOpt1") + soundsNamed("KT_UI_SFX_GeneralFailOpt2") +
                soundsNamed("KT_UI_SFX_GeneralFailOpt3"),
            1u);
  // The sting belongs to a game played through, so losing on strikes must play a fail sound in its
  // place.
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 0u);
  for (const char* t : kTypes) {
    EXPECT_EQ(buttonLabel(g, t), "up");
    EXPECT_FALSE(ClipController::buttonOf(g->buttonClip(t).get())->enabled());
  }
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game10Test, StatsShowAverageAndFastestTapsOrDashesWithoutTaps) {
  // Idle all game: three things expire, bullies score; both stats are "-".
  Game10* g = play(0, 10);
  // About 67 s at 30 frames a second, which is ample for an idle game to lose three things at 3.42
  // s each, with bullies in between.
  for (int i = 0; i < 2000 && !g->ended(); ++i) rt->frame();
  ASSERT_TRUE(g->ended());
  EXPECT_EQ(g->strikeCount(), 3);
  auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].name, "Average speed");
  EXPECT_EQ(stats[1].name, "Fastest tap");
  EXPECT_FALSE(stats[0].challengeID);
  EXPECT_FALSE(stats[1].challengeID);
  EXPECT_EQ(std::get<std::string>(stats[0].value), "-");
  EXPECT_EQ(std::get<std::string>(stats[1].value), "-");

  // Taps after 500 ms (right) and 1147 ms (wrong) and an expiry: average 0.8235s, fastest 0.5s.
  TearDown();
  SetUp();
  g = play(0, 11);
  waitForThing(g);
  clockAdvance(500);
  tapType(g, g->currentItem()->type);
  waitForThing(g);
  clockAdvance(1147);
  tapType(g, wrongType(g));
  waitForThing(g);
  waitGone(g);
  EXPECT_EQ(g->itemsAnsweredCount(), 2);
  // 500 + 1147 ms over two taps averages 823.5 ms. The wrong tap is included, but the expiry adds
  // neither time nor a tap, or the sum would be divided by three.
  EXPECT_EQ(g->totalResponseTime(), 1647);
  stats = g->getStats();
  EXPECT_EQ(std::get<std::string>(stats[0].value), "0.8235s");
  EXPECT_EQ(std::get<std::string>(stats[1].value), "0.5s");
}

TEST_F(Game10Test, EndingFromThePauseMenuStopsEverySound) {
  Game10* g = play(0, 12);
  ASSERT_TRUE(waitAnswerable(g));
  screen()->pauseGame();
  screen()->endGame();
  EXPECT_TRUE(g->ended());
  EXPECT_FALSE(g->answerable());
  g->endQuestion();  // a second end changes nothing
  // The count stays at 1 after the second call, so the end runs only once.
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralGameEnd_StingOption"), 1u);
}

// Pictures of play for people to look at: build/<preset>/screenshots/ruzozizadoroza_*.png.
TEST_F(Game10Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h, tag] : {std::tuple{640, 1136, ""}, std::tuple{768, 1024, "tablet_"}}) {
    // The tag is copied into a std::string because the file name is joined with +, which does not
    // work on two character pointers.
    auto shot = [&, tag = std::string(tag)](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("ruzozizadoroza_" + tag + name + ".png")).string()));
    };
    TearDown();
    width = w;
    height = h;
    SetUp();
    // The instruction pages.
    start();
    for (int i = 0; i < 3; ++i) UserData::instance().increaseDifficulty("game10");
    showGame("game10");
    rt->advance(1.5);
    for (int page = 1; page <= 4; ++page) {
      shot("instructions" + std::to_string(page));
      auto next = clipAt(screen()->instructionsController()->clip.get(), "content_mc/next_btn");
      // The number of pages is not fixed here: the loop stops at the page whose next button is
      // missing or hidden, and that page has already been saved.
      if (!next || !next->visible()) break;
      tap(next);
      rt->advance(0.3);
    }
    tap(clipAt(screen()->instructionsController()->clip.get(), "content_mc/play_btn"));
    auto* g = dynamic_cast<Game10*>(screen()->game.get());
    ASSERT_TRUE(g);
    rt->advance(0.45);
    shot("start");
    ASSERT_TRUE(waitAnswerable(g));
    rt->advance(0.3);
    shot("thing");
    waitForThing(g);
    tapType(g, g->currentItem()->type);
    // A single frame shows the feedback on the button. Waiting longer would bring in the next
    // item, which sets the labels back.
    rt->frame();
    shot("right");
    waitForThing(g);
    tapType(g, wrongType(g));
    rt->frame();
    shot("wrong");
    // The glow needs a moment to brighten, and it is gone once the next item takes answers, so the
    // picture is taken in between.
    rt->advance(0.15);
    shot("wrong_glow");
    // A streak: the score climbs faster.
    for (int i = 0; i < 4; ++i) {
      waitForThing(g);
      tapType(g, g->currentItem()->type);
    }
    ASSERT_TRUE(waitAnswerable(g));
    for (int i = 0; i < 20 && !bullyUp(g); ++i) {
      answerRight(g);
      if (!waitAnswerable(g)) break;
    }
    if (bullyUp(g)) {
      rt->advance(0.2);
      shot("bully");
      // This is the second strike after the wrong tap above. One more would end the game early, so
      // from here on the answers are right ones.
      tapType(g, Game10::MATTER_SOLID);
      rt->advance(0.2);
      shot("bully_tapped");
    }
    waitForThing(g);
    rt->advance(0.2);
    screen()->pauseGame();
    rt->advance(0.5);
    shot("pause");
    screen()->resumeGame();
    // Answering rightly uses up the remaining turns, so the end picture shows a finished game and
    // not one lost on strikes.
    while (!g->ended()) {
      if (!waitAnswerable(g)) break;
      clockAdvance(650);  // a child's pace, for the stats on the result
      answerRight(g);
    }
    rt->advance(0.5);
    shot("end");
    // The result appears about 2 s after the end, so this wait has it on screen for the last
    // picture.
    rt->advance(2.5);
    shot("result");
  }
}

}  // namespace
