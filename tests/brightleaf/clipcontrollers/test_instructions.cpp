// The instructions overlay: its texts, icon and pages, its two modes, and starting or leaving the game.
#include <gtest/gtest.h>

#include "../games/GameFixture.hpp"

namespace bltest {
namespace {

using brightleaf::clipcontrollers::InstructionsScreenController;

class Instructions : public GameFixture {};

TEST_F(Instructions, AnimationPerGameNumber) {
  // The symbol is built from the number alone, so this needs neither a running app nor the
  // artwork.
  const std::vector<std::pair<int, std::string>> cases{
      {1, "Game1InstructionsClip"}, {2, "Game2InstructionsClip"}, {3, "Game3InstructionsClip"},
      {4, "Game4InstructionsClip"}, {8, "Game8InstructionsClip"}, {11, "Game11InstructionsClip"}};
  for (const auto& [n, symbol] : cases) EXPECT_EQ(brightleaf::data::instructionsSymbol(n), symbol) << n;
}

TEST_F(Instructions, StartModeShowsTheGamesTextsIconAndOnePage) {
  auto* gs = showGame("game3");
  auto* ins = gs->instructionsController();
  auto content = clipAt(ins->clip.get(), "content_mc");
  EXPECT_TRUE(ins->clip->visible());
  EXPECT_FALSE(ins->inGameMode());
  EXPECT_EQ(textAt(content.get(), "title_txt"), UserData::gameText("game3")->title);
  EXPECT_EQ(textAt(content.get(), "instructions_txt"), UserData::gameText("game3")->instructions);
  EXPECT_EQ(clipAt(content.get(), "icon_mc/icon_mc")->currentLabel(), "game3");
  ASSERT_TRUE(ins->animation());
  EXPECT_EQ(ins->animation()->symbol(), "Game3InstructionsClip");
  EXPECT_EQ(ins->animation()->parent(), clipAt(content.get(), "animation_mc").get());
  // A page button is expected only if there is somewhere to go: never back from the first page,
  // and forward only if the animation has more than one.
  for (const auto& [b, on] : std::vector<std::pair<std::string, bool>>{{"play_btn", true},
                                                                       {"back_btn", true},
                                                                       {"long_back_btn", false},
                                                                       {"next_btn", ins->pageCount() > 1},
                                                                       {"prev_btn", false}}) {
    auto c = clipAt(content.get(), b);
    EXPECT_EQ(c->visible(), on) << b;
    // A hidden button must be disabled as well, so visibility and enabled state are checked
    // against the same value.
    EXPECT_EQ(ClipController::buttonOf(c.get())->enabled(), on) << b;
  }
}

TEST_F(Instructions, PagesStepWithinTheAnimationAndShowOnlyUsefulButtons) {
  start();
  // Adds a three-frame animation under the name that number 12 leads to. It has to be loaded
  // before the controller is made, which looks the symbol up by the game's number.
  platform::art::ArtLibrary::shared().loadString(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:bl="urn:brightleaf:art"><g bl:symbol="Game12InstructionsClip">
         <g bl:frame="" bl:action="stop"><rect width="5" height="5"/></g><g bl:frame=""><rect width="6" height="5"/></g>
         <g bl:frame=""><rect width="7" height="5"/></g></g></svg>)",
      "pages.svg");
  brightleaf::data::GameView v;
  v.id = "game12";
  v.number = 12;
  v.title = "Test";
  // The controller is made without a game screen and from a hand-filled view, so only the paging
  // is involved. The test therefore also has to destroy it itself.
  auto ins = std::make_shared<InstructionsScreenController>(nullptr, v);
  ins->display(false);
  auto content = clipAt(ins->clip.get(), "content_mc");
  // Puts the page number and the visible arrows into one string, so each step below checks all
  // three together.
  const auto state = [&] {
    return std::to_string(ins->page()) + (shown(content.get(), "prev_btn") ? " prev" : "") +
           (shown(content.get(), "next_btn") ? " next" : "");
  };
  EXPECT_EQ(ins->pageCount(), 3);
  EXPECT_EQ(state(), "1 next");
  tap(clipAt(content.get(), "next_btn"));
  EXPECT_EQ(state(), "2 prev next");
  tap(clipAt(content.get(), "next_btn"));
  EXPECT_EQ(state(), "3 prev");
  tap(clipAt(content.get(), "prev_btn"));
  EXPECT_EQ(state(), "2 prev next");
  // The overlay is hidden on page 2, so "1 next" afterwards proves that showing it again goes back
  // to the first page.
  ins->hide();
  ins->show();
  EXPECT_EQ(state(), "1 next");
  // An id without an icon frame shows the icon's first frame.
  EXPECT_EQ(clipAt(content.get(), "icon_mc/icon_mc")->currentFrame(), 1);
  ins->destroy();
}

TEST_F(Instructions, AOnePageAnimationShowsNeitherPageButton) {
  start();
  // The symbol has no frames marked, which has to count as one page and not as none.
  platform::art::ArtLibrary::shared().loadString(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:bl="urn:brightleaf:art"><g bl:symbol="Game13InstructionsClip">
         <rect width="5" height="5"/></g></svg>)",
      "one_page.svg");
  brightleaf::data::GameView v;
  v.id = "game13";
  v.number = 13;
  v.title = "Test";
  auto ins = std::make_shared<InstructionsScreenController>(nullptr, v);
  ins->display(false);
  auto content = clipAt(ins->clip.get(), "content_mc");
  EXPECT_EQ(ins->pageCount(), 1);
  EXPECT_FALSE(shown(content.get(), "next_btn"));
  EXPECT_FALSE(shown(content.get(), "prev_btn"));
  ins->destroy();
}

// The game's text is read once, on the first page; the card holds what it shows, the
// page arrows stand clear of the picture and of the screen's edge, and every page
// keeps its card and picture on screen.
TEST_F(Instructions, TheGamesTextShowsOnceAndThePageArrowsStandClearOfThePicture) {
  for (const char* id : {"game3", "game9", "game10"}) {
    SCOPED_TRACE(id);
    auto* gs = showGame(id);
    auto* ins = gs->instructionsController();
    auto content = clipAt(ins->clip.get(), "content_mc");
    // With at least three pages there is a middle one where both arrows show, and stepping back
    // once from the last page doesn't yet reach the first.
    ASSERT_GT(ins->pageCount(), 2);
    // A missing part is reported by its path and gives an empty rectangle, so the other checks go
    // on instead of reading through null.
    const auto bounds = [&](const char* path) {
      auto o = content->childByPath(path);
      EXPECT_TRUE(o) << path;
      return o ? o->getBounds(&rt->stage()) : platform::display::Rect{};
    };
    // Stage pixels for one unit of a layout 320 wide. A stage of 640 gives 2, so the 8 units kept
    // free at the edges are 16 pixels.
    const double k = rt->stage().stageWidth() / 320.0;
    double firstCard = 0;
    for (int page = 1; page <= ins->pageCount(); ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(ins->page(), page);
      EXPECT_EQ(shown(content.get(), "instructions_txt"), page == 1);
      const auto card = bounds("card_panel"), title = bounds("title_txt"), picture = bounds("picture_panel");
      EXPECT_TRUE(card.contains(title.x + title.width / 2, title.y + title.height / 2));
      if (page == 1) {
        // Page 1 is always visited first, so its height is known before the later pages are
        // compared with it.
        firstCard = card.height;
        const auto text = bounds("instructions_txt");
        EXPECT_LE(text.y + 1, card.y + card.height) << "the text ends inside its card";
      } else {
        // Without the instructions the card has to shrink to less than 60% of its first height; a
        // card of 200 would have to be under 120.
        EXPECT_LT(card.height, firstCard * 0.6) << "a card with the title alone is no taller than it needs";
      }
      EXPECT_GE(picture.y, card.y + card.height) << "the picture stands below the card";
      for (const char* arrow : {"next_btn", "prev_btn"}) {
        // The first page has no arrow back and the last none forward, and a hidden arrow's place
        // doesn't matter.
        if (!shown(content.get(), arrow)) continue;
        const auto a = bounds(arrow);
        // An arrow is clear of the picture if it lies wholly below it, to its right or to its
        // left. Touching edges are allowed; lying above it isn't accepted.
        const bool apart = a.y >= picture.y + picture.height || a.x >= picture.x + picture.width ||
                           a.x + a.width <= picture.x;
        EXPECT_TRUE(apart) << arrow << " covers the picture";
        EXPECT_GE(a.x, 8 * k) << arrow;
        EXPECT_LE(a.x + a.width, rt->stage().stageWidth() - 8 * k) << arrow;
      }
      // The last page has no next arrow to tap, so the loop ends there without moving on.
      if (page < ins->pageCount()) tap(clipAt(content.get(), "next_btn"));
    }
    // Back to the first page, the text returns.
    tap(clipAt(content.get(), "prev_btn"));
    // The tap before this only goes from the last page to the one before it. It is show() that
    // returns to page 1 and has to restore both the text and the card's full height.
    ins->show();
    EXPECT_TRUE(shown(content.get(), "instructions_txt"));
    EXPECT_NEAR(bounds("card_panel").height, firstCard, 0.01);
  }
}

TEST_F(Instructions, PlayStartsTheGameWithTheHudShown) {
  auto* gs = showGame("game8");
  auto* ins = gs->instructionsController();
  tap(clipAt(ins->clip.get(), "content_mc/play_btn"));
  EXPECT_EQ(game->begins, 1);
  EXPECT_FALSE(ins->clip->visible());
  // Starting the game switches the overlay to its second mode while it is hidden. When it is
  // opened again during play it offers only the long back button in place of play, as the last two
  // checks show.
  EXPECT_TRUE(ins->inGameMode());
  EXPECT_TRUE(gs->hud()->visible());
  EXPECT_TRUE(gs->gameLayer()->visible());
  EXPECT_EQ(count("event", "game_started"), 1u);
  EXPECT_FALSE(shown(ins->clip.get(), "content_mc/play_btn"));
  EXPECT_TRUE(shown(ins->clip.get(), "content_mc/long_back_btn"));
}

TEST_F(Instructions, BackLeavesBeforePlayAndStoresNothing) {
  auto* gs = showGame("game8");
  TestGame* g = game;
  tap(clipAt(gs->instructionsController()->clip.get(), "content_mc/back_btn"));
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  EXPECT_EQ(g->begins, 0);
  // Waits well past the change of screen, so a start that was merely delayed would still be caught
  // by the checks that follow.
  rt->advance(3);
  // Leaving before play must not count as a play, and no timed start may have been recorded
  // either.
  EXPECT_EQ(UserData::instance().getGame("game8")->plays, 0);
  EXPECT_TRUE(recorded("timed_start").empty());
}

}  // namespace
}  // namespace bltest
