#pragma once
// A real sequence game (Zazarir Uro or Vevi Dova Rez) switched on for the child
// and opened, with helpers that answer its shelf as a player would.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "brightleaf/games/Game2.hpp"
#include "brightleaf/games/GameFixture.hpp"
#include "brightleaf/games/SequenceGame.hpp"

namespace bltest {

template <class G>
class SequenceGameFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real games
  }

  G* play(const std::string& id, int difficulty, std::uint64_t seed = 1, bool skipInstructions = true) {
    rt->platform().random().reseed(seed);
    start();
    auto& ud = UserData::instance();
    ud.setExtraGameEnabled(ud.getActiveUserProfile()->id, id, true);
    for (int i = 0; i < difficulty; ++i) ud.increaseDifficulty(id);
    auto* gs = showGame(id, skipInstructions);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<G*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes the game for " << id;
    return g;
  }

  // Runs frames until the items are laid out and taps are taken (false: the game ended first).
  bool waitAnswering(brightleaf::games::SequenceGame* g, int frames = 2400) {
    for (int i = 0; i < frames && !g->answering() && !g->ended(); ++i) rt->frame();
    return g->answering();
  }

  // Vevi Dova Rez's cards: runs frames until a pair waits for a tap (false: the bag phase or
  // the end came first), and picks the higher or the lower card.
  bool waitCards(brightleaf::games::Game2* g, int frames = 1200) {
    for (int i = 0; i < frames && !g->cardsWaiting() && !g->answering() && !g->ended(); ++i) rt->frame();
    return g->cardsWaiting();
  }
  static int higherCard(const brightleaf::games::Game2* g) {
    return g->cards()[0].value > g->cards()[1].value ? 0 : 1;
  }
  void tapCard(brightleaf::games::Game2* g, bool right) {
    ASSERT_TRUE(waitCards(g));
    const int k = right ? higherCard(g) : 1 - higherCard(g);
    tap(g->cards()[static_cast<std::size_t>(k)].clip);
  }
  // Runs until the items of the sequence take taps: Vevi Dova Rez first has its right cards
  // picked until its bag opens (false: the game ended first).
  bool ready(brightleaf::games::SequenceGame* g) {
    if (auto* cards = dynamic_cast<brightleaf::games::Game2*>(g)) {
      while (waitCards(cards)) tapCard(cards, true);
    }
    return waitAnswering(g);
  }

  // Index in the laid-out items of the next right one, or of a wrong one not tapped yet.
  static std::size_t rightIndex(const brightleaf::games::SequenceGame* g) {
    const auto order = g->sequence();
    const auto& items = g->stimulus();
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].name == order[static_cast<std::size_t>(g->placedCount())]) return k;
    ADD_FAILURE() << "no right item laid out";
    return 0;
  }
  static std::size_t wrongIndex(const brightleaf::games::SequenceGame* g) {
    const auto order = g->sequence();
    const auto& items = g->stimulus();
    for (std::size_t k = 0; k < items.size(); ++k)
      if (!items[k].hasBeenPressed && items[k].name != order[static_cast<std::size_t>(g->placedCount())])
        return k;
    ADD_FAILURE() << "no wrong item laid out";
    return 0;
  }
  void tapRight(brightleaf::games::SequenceGame* g) { tap(g->stimulus()[rightIndex(g)].clip); }
  void tapWrong(brightleaf::games::SequenceGame* g) { tap(g->stimulus()[wrongIndex(g)].clip); }
  // Answers the whole laid-out sequence right, waiting for each item to land.
  void answerSequence(brightleaf::games::SequenceGame* g) {
    ASSERT_TRUE(waitAnswering(g));
    const int n = g->slotCount();
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(waitAnswering(g, 60)) << "item " << i;
      tapRight(g);
    }
  }
  std::size_t soundsOf(const std::vector<std::string>& names) const {
    std::size_t n = 0;
    for (const auto& name : names) n += soundsNamed(name);
    return n;
  }
  double scoreOf(const brightleaf::games::SequenceGame* g) const { return g->score; }

  // The right-answer glow laid just behind `target` in its parent, or null.
  static platform::display::ClipPtr glowBehind(const platform::display::DisplayObjectPtr& target) {
    auto* parent = target ? target->parent() : nullptr;
    const int at = parent ? parent->indexOf(target.get()) : -1;
    if (at < 1) return nullptr;
    auto c = std::dynamic_pointer_cast<platform::display::Clip>(parent->childAt(at - 1));
    return c && c->symbol() == "right_answer_glow" ? c : nullptr;
  }

  // A wrong tap lights up the item that was due, until the items are cleared; the next sequence
  // comes as soon as without it, and the third wrong tap leaves the mark in view for the result.
  // `reach` plays on until the items are laid out (the cards of Vevi Dova Rez).
  void wrongTapShowsTheDueItem(brightleaf::games::SequenceGame* g, const std::function<void()>& reach = {}) {
    for (int strike = 1; strike <= 3; ++strike) {
      SCOPED_TRACE(strike);
      if (reach) reach();
      ASSERT_TRUE(waitAnswering(g));
      const auto due = g->stimulus()[rightIndex(g)].clip;
      EXPECT_FALSE(glowBehind(due)) << "no mark before a miss";
      tapWrong(g);
      const auto glow = glowBehind(due);
      ASSERT_TRUE(glow) << "the due item is marked";
      rt->advance(0.3);
      EXPECT_GT(glow->alpha(), 0.9);
      if (strike == 3) {
        EXPECT_TRUE(g->ended());
        rt->advance(2.0);
        EXPECT_GT(glow->alpha(), 0.9) << "still in view as the result comes";
      }
    }
  }
};

}  // namespace bltest
