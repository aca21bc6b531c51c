// The home screen and its list over the real artwork.
#include <cmath>

#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "test_profiles_fixture.hpp"

namespace {

using namespace bltest;
using brightleaf::clipcontrollers::HomeListClipController;
using brightleaf::clipcontrollers::HomeOptions;
using brightleaf::clipcontrollers::HomeScreenController;
using brightleaf::clipcontrollers::ScreenController;
using brightleaf::clipcontrollers::ScreenData;
using brightleaf::data::GameView;

// Stands in for the game screen: remembers the game it was opened with.
class GameScreenStub : public ScreenController {
 public:
  // Passes a fresh Clip to the base class and keeps a reference to the caller's string, so that
  // string must outlive the stub. The fixture lends its own openedGame.
  explicit GameScreenStub(std::string& opened)
      : ScreenController(std::make_shared<platform::display::Clip>()), _opened(opened) {}
  brightleaf::data::RuleTable layoutData() const override { return {}; }
  // The string changes only when the screen data holds a GameView. Any other kind of data leaves
  // it as it was, so an empty openedGame means that no game was handed over.
  void display(const ScreenData& d) override {
    ScreenController::display(d);
    if (const auto* v = std::get_if<GameView>(&d)) _opened = v->id;
  }

 private:
  std::string& _opened;
};

// Shared steps for the home screen tests: a profile, the opened screen, and lookups of the list's
// rows, fields and tweens. openedGame is filled by the stub when a tap reaches the game screen.
class HomeScreen : public ScreensTest {
 protected:
  // start() has to come first, since the controller is registered on the app it makes. Registering
  // the stub under the game screen's name lets a tap on a game finish without a real game. The
  // given xp decides which games are open from the start.
  void startWithProfile(int xp) {
    start();
    app->registerController("GameScreenController", [this](const ScreenData&) {
      return std::make_shared<GameScreenStub>(openedGame);
    });
    store().createUserProfile("Mia", "Avatar03", 0, xp);
    store().getUnlockedGameIDs();  // take the announcements out of the way
  }
  // Takes the controller from whatever is shown after the change of screen. A test that opens the
  // screen twice has to use the newly returned pointer.
  HomeScreenController* openHome(const ScreenData& data = {}) {
    app->displayScreen(BrightleafApp::HOME_SCREEN, data);
    return shown<HomeScreenController>();
  }
  // Keeps the rows in child order and skips the profile and the panels, which have other names.
  // Index i therefore matches store().getGames()[i], as the first test checks row by row.
  std::vector<ClipPtr> items() const {
    std::vector<ClipPtr> out;
    auto list = screenChild("content_mc/list_mc");
    for (const auto& k : list->children()) {
      if (k->name() == "game_list_item_mc")
        out.push_back(std::dynamic_pointer_cast<platform::display::Clip>(k));
    }
    return out;
  }
  static std::string subtitle(const ClipPtr& item) {
    return field(item.get(), "content_mc/subtitleField")->text();
  }
  // Reads the position from a separate new copy of the artwork, so the layout and tweens of the
  // screen being tested can't influence the expected value.
  static double drawnY(const std::string& path) {
    return platform::art::ArtLibrary::shared().create("HomeScreen")->childByPath(path)->y();
  }
  // Gives null both when the target has no tween and when it has several. A non-null result thus
  // also proves that nothing else is animating the same clip.
  const quokka::animation::Tween* onlyTween(const platform::display::DisplayObjectPtr& target) {
    auto t = tweensOf(shown<HomeScreenController>()->list()->tweens(), target);
    return t.size() == 1 ? t[0] : nullptr;
  }
  std::string openedGame;
};

TEST_F(HomeScreen, ANewProfileSeesNoPanelsAndTheGamesWithTheirLockStates) {
  startWithProfile(0);
  ASSERT_NE(openHome(), nullptr);
  EXPECT_EQ(rt->platform().device().frameRate(), 60);
  auto list = screenChild("content_mc/list_mc");
  EXPECT_EQ(list->childByName("unlock_mc"), nullptr);
  EXPECT_EQ(list->childByName("challenge_mc"), nullptr);
  EXPECT_EQ(field(list.get(), "profile_mc/content_mc/name_txt")->text(), "Mia");
  EXPECT_EQ(field(list.get(), "profile_mc/content_mc/points_txt")->text(), "0 brain points");
  EXPECT_EQ(std::dynamic_pointer_cast<platform::display::Clip>(list->childByPath("profile_mc/content_mc"))
                ->currentLabel(),
            "Avatar03");

  const auto games = items();
  ASSERT_EQ(games.size(), 9u);
  // Without panels the first row stands 170 above the drawn place of the challenge panel. That is
  // 270 - 170 = 100, the start of the rows that the scroll test's table counts from.
  const double firstY = drawnY("content_mc/list_mc/challenge_mc") - 170;
  // At 0 points two games are open and unplayed. Only the next one to unlock tells its price;
  // those after it just say that they are locked.
  const std::vector<std::string> subtitles{
      "New!", "New!", "30 points to unlock", "Locked", "Locked", "Locked", "Locked", "Locked", "Locked"};
  const auto views = store().getGames();
  ASSERT_EQ(views.size(), games.size()) << "a row for every game of the table";
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(views[i].id);
    EXPECT_EQ(games[i]->symbol(), i % 2 == 0 ? "GameListItemOdd" : "GameListItemEven");
    EXPECT_EQ(field(games[i].get(), "content_mc/titleField")->text(), views[i].title);
    EXPECT_EQ(subtitle(games[i]), subtitles[i]);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::display::Clip>(games[i]->childByPath("content_mc/icon_mc"))
                  ->currentLabel(),
              views[i].id);
    EXPECT_EQ(games[i]->childByPath("content_mc/locked_mc")->visible(), !views[i].unlocked);
    EXPECT_TRUE(HomeListClipController::buttonOf(games[i].get())->enabled()) << "a locked game answers too";
    EXPECT_TRUE(games[i]->drawAsLayer());
    // Slides in one after another from alternate sides, the first from the left, starting after 0.4 seconds.
    const auto* t = onlyTween(games[i]);
    ASSERT_NE(t, nullptr);
    // Row 0 starts at 0.4 s and row 8 at 0.4 + 8 x 0.2 = 2.0 s.
    EXPECT_NEAR(t->delay, 0.4 + 0.2 * static_cast<double>(i), 1e-9);
    EXPECT_NEAR(t->duration, 0.5, 1e-9);
    // Even rows begin one screen width to the left and odd rows one to the right; the change must
    // bring both to exactly 0.
    EXPECT_NEAR(t->beginProp("x"), (i % 2 == 0 ? -1 : 1) * app->size.screenWidth, 1e-9);
    EXPECT_NEAR(t->beginProp("x") + t->changeProp("x"), 0, 1e-9);
    rt->advance(0);  // nothing moves yet
  }
  // The last row starts at 2.0 s and takes 0.5 s, so after 3 s all of them are at rest and their
  // places can be compared.
  rt->advance(3);
  for (std::size_t i = 0; i < games.size(); ++i)
    EXPECT_NEAR(games[i]->y(), firstY + 120.0 * static_cast<double>(i), 1e-9);
  EXPECT_NEAR(games[0]->x(), 0, 1e-9);
}

// The games' titles stand at one size, the long ones whole within their rows, and
// not much smaller than drawn.
TEST_F(HomeScreen, EveryGameTitleHasOneSizeAndFitsItsRow) {
  startWithProfile(0);
  ASSERT_NE(openHome(), nullptr);
  rt->advance(3);
  // The set compares sizes exactly, so a single title shrunk on its own to fit would add a second
  // entry.
  std::set<double> sizes;
  for (const auto& item : items()) {
    auto title = field(item.get(), "content_mc/titleField");
    SCOPED_TRACE(title->text());
    sizes.insert(title->defaultTextFormat().size);
    // Both rectangles are taken in stage coordinates, so the screen's scale and the nesting of the
    // clips don't disturb the comparison.
    const auto row = item->childByPath("content_mc")->getBounds(&rt->stage());
    const auto t = title->getBounds(&rt->stage());
    EXPECT_GE(t.x, row.x);
    EXPECT_LE(t.x + t.width, row.x + row.width);
  }
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_GE(*sizes.begin(), 18.0);
}

TEST_F(HomeScreen, APlayerWithPointsSeesTheNextUnlockTheChallengeAndTheirBest) {
  startWithProfile(0);
  auto* p = store().getActiveUserProfile();
  // 45 points pass the 30 that game7 needs, and the fourth game opens at 120, which leaves the 75
  // points expected below.
  p->xp = 45;
  p->games[0].plays = 1;
  p->games[0].bestScore = 980;
  p->games[1].plays = 3;  // every open game played: a challenge can be drawn
  p->games[1].bestScore = 1200;
  ASSERT_EQ(store().getUnlockedGameIDs(), std::vector<std::string>{"game7"});
  // game7 has just opened, so it counts as played only while the challenge is drawn. Setting it
  // back to 0 afterwards is what makes its row read "New!" below.
  p->games[2].plays = 1;
  store().setNewChallenge();
  p->games[2].plays = 0;
  const auto challenge = store().getActiveChallenge();
  ASSERT_TRUE(challenge);

  ASSERT_NE(openHome(), nullptr);
  auto list = screenChild("content_mc/list_mc");
  auto unlock = std::dynamic_pointer_cast<platform::display::Clip>(list->childByName("unlock_mc"));
  auto panel = std::dynamic_pointer_cast<platform::display::Clip>(list->childByName("challenge_mc"));
  ASSERT_NE(unlock, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(field(unlock.get(), "content_mc/pointsField")->text(), "75");
  EXPECT_EQ(field(unlock.get(), "content_mc/titleField")->text(), "Zoz Aruza Rore");
  auto fill = unlock->childByPath("content_mc/rank_progress_mc/fill_mc");
  // The bar runs from the last unlock to the next one: (45 - 30) / (120 - 30) = 15 / 90 = 1/6.
  EXPECT_NEAR(fill->scaleX(), 1.0 / 6.0, 1e-12);
  // The shadow has to stand at the right end of the filled part, so it moves along with the fill.
  EXPECT_NEAR(unlock->childByPath("content_mc/rank_progress_mc/shadow_mc")->x(), fill->width(), 1e-9);
  EXPECT_EQ(field(panel.get(), "content_mc/description_txt")->text(), challenge->description());
  EXPECT_EQ(field(panel.get(), "content_mc/points_value_txt")->text(), "+30");

  const auto games = items();
  ASSERT_GE(games.size(), 4u);
  EXPECT_EQ(subtitle(games[0]), "Best: 980");
  EXPECT_EQ(subtitle(games[1]), "Best: 1200");
  EXPECT_EQ(subtitle(games[2]), "New!") << "Vuviro Varu is open now";
  EXPECT_EQ(subtitle(games[3]), "75 points to unlock");

  // The panels grow in from half size about their middles: the unlock panel at 0.2 s, the challenge at 0.6 s.
  struct Panel {
    ClipPtr clip;
    double delay;
  };
  for (const Panel& pp : {Panel{unlock, 0.2}, Panel{panel, 0.6}}) {
    SCOPED_TRACE(pp.clip->name());
    EXPECT_FALSE(pp.clip->visible()) << "hidden until its tween starts";
    const auto* t = onlyTween(pp.clip);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->delay, pp.delay, 1e-9);
    EXPECT_NEAR(t->duration, 0.5, 1e-9);
    EXPECT_NEAR(t->beginProp("scaleX"), 0.5, 1e-9);
    // The clip may already be scaled down for its tween, so dividing by the scale recovers its
    // full width.
    const double fullWidth = pp.clip->width() / pp.clip->scaleX();
    // For the middle to stay in place, a half-size panel has to start a quarter of its full width
    // further right. A panel 200 wide that ends at x = 0 starts at 50, where its 100 units have
    // the same middle, 100.
    EXPECT_NEAR(t->beginProp("x"), t->beginProp("x") + t->changeProp("x") + fullWidth * 0.25, 1e-9);
  }
  for (std::size_t i : {0u, 1u}) ASSERT_NE(onlyTween(games[i]), nullptr) << "row " << i << " slides in";
  // The first row starts together with the challenge panel, not after it, and the next follows at
  // the usual 0.2 s.
  EXPECT_NEAR(onlyTween(games[0])->delay, 0.6, 1e-9);
  EXPECT_NEAR(onlyTween(games[1])->delay, 0.8, 1e-9);
  // 0.25 s lies between the two starts, 0.2 and 0.6, so exactly one panel may be visible.
  rt->advance(0.25);
  EXPECT_TRUE(unlock->visible());
  EXPECT_FALSE(panel->visible());
  rt->advance(3);
  EXPECT_DOUBLE_EQ(panel->y(), drawnY("content_mc/list_mc/challenge_mc"));
  EXPECT_DOUBLE_EQ(panel->scaleX(), 1);
  // With the challenge panel in its drawn place the rows begin 125 below it, instead of moving up
  // as they do for a new profile.
  EXPECT_NEAR(games[0]->y(), panel->y() + 125, 1e-9);

  tap(*panel);
  EXPECT_EQ(openedGame, challenge->gameID()) << "the challenge panel opens its game";
}

TEST_F(HomeScreen, UnlockedGamesOpenTheGameScreenAndLockedOnesShakeTheirLock) {
  startWithProfile(0);
  openHome();
  rt->advance(3);
  auto lock = items()[2]->childByPath("content_mc/locked_mc");
  // The resting place is noted before the first tap, because x changes while the lock shakes.
  const double rest = lock->x();
  // Drops what was recorded while the screen opened, so the counts below belong to the two taps
  // alone.
  recorder->clear();
  tap(*items()[2]);
  rt->advance(0.05);
  EXPECT_NE(lock->x(), rest) << "the lock shakes";
  // If the second shake took the shifted x as its starting point, the lock would come to rest in
  // the wrong place; the exact comparison below would show it.
  tap(*items()[2]);  // again while it shakes
  rt->advance(1.0);
  EXPECT_EQ(lock->x(), rest) << "and comes back to rest";
  int lockSounds = 0, buttonSounds = 0;
  for (const auto& r : recorder->started()) {
    lockSounds += r.name == HomeListClipController::LOCKED_SOUND;
    // rfind with position 0 matches only at the start of the name, so this counts every sound that
    // begins with the button prefix.
    buttonSounds += r.name.rfind("KT_UI_SFX_Button", 0) == 0;
  }
  EXPECT_EQ(lockSounds, 2) << "one sound a tap";
  EXPECT_EQ(buttonSounds, 0);
  EXPECT_EQ(openedGame, "");
  EXPECT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  // The second row is open even at 0 points, so the same kind of tap now has to reach the stub.
  tap(*items()[1]);
  EXPECT_EQ(openedGame, store().getGames()[1].id);
}

// The mouse wheel and a touchpad move the list as a finger does, and stop at its ends.
TEST_F(HomeScreen, TheWheelScrollsTheListWithinItsEnds) {
  startWithProfile(0);
  HomeScreenController* s = openHome();
  rt->advance(3);
  auto content = screenChild("content_mc");
  // The scroller's bounds->y is the smallest y the content may have, reached when the list is
  // scrolled to its bottom; top is the y it starts from.
  const double top = content->y(), lowest = s->list()->scroller()->bounds->y;
  // The wheel turns over the middle of an open game's row, the place where a scroll mistaken for a
  // press would open something.
  const auto b = items()[0]->getBounds(&rt->stage());
  const double x = b.x + b.width / 2, y = b.y + b.height / 2;
  rt->stage().wheel(x, y, -100);  // towards the user: the list moves up
  EXPECT_NEAR(content->y(), top - 100, 1e-6);
  rt->stage().wheel(x, y, 30);
  EXPECT_NEAR(content->y(), top - 70, 1e-6);
  // A turn far larger than the list, to show that the content is held at the limit. The opposite
  // turn further down does the same for the top.
  rt->stage().wheel(x, y, -100000);
  EXPECT_NEAR(content->y(), lowest, 1e-6) << "the list's bottom stops at the screen's";
  rt->stage().wheel(x, y, 100000);
  EXPECT_NEAR(content->y(), top, 1e-6);
  rt->advance(1);
  EXPECT_EQ(openedGame, "") << "scrolling opens no game";
}

TEST_F(HomeScreen, ADragThatScrollsTheListOpensNoGame) {
  startWithProfile(0);
  openHome();
  rt->advance(3);
  auto content = screenChild("content_mc");
  const double before = content->y();
  const auto b = items()[0]->getBounds(&rt->stage());
  const double x = b.x + b.width / 2, y = b.y + b.height / 2;
  rt->stage().pointerDown(3, x, y, true);
  // Ten steps of 40 with a frame before each make a drag of 400 upwards, which the list sees as
  // movement over time and not as one jump.
  for (int i = 1; i <= 10; ++i) {
    rt->frame();
    rt->stage().pointerMove(3, x, y - 40.0 * i, true);
  }
  rt->stage().pointerUp(3, x, y - 400, true);
  rt->advance(1);
  EXPECT_LT(content->y(), before - 100) << "the list followed the finger";
  EXPECT_EQ(openedGame, "") << "the scroll cancelled the item's press";
  // The background has to hold the very same scroller object as the list, not one of its own.
  EXPECT_EQ(app->background()->scroller(), shown<HomeScreenController>()->list()->scroller());
}

TEST_F(HomeScreen, TheWholeListCanBeScrolledIntoView) {
  for (const auto& [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    SCOPED_TRACE(w);
    // The screen size has to be set before SetUp, and the framework has already run SetUp once for
    // this test. Each turn therefore ends the previous setup first; the last one is left to the
    // framework's own TearDown.
    TearDown();
    screenWidth = w;
    screenHeight = h;
    SetUp();
    startWithProfile(0);
    HomeScreenController* s = openHome();
    ASSERT_NE(s->list()->scroller(), nullptr);
    auto content = screenChild("content_mc");
    // The distance from the content's origin to its lowest edge, in the parent's units. At 640 x
    // 1136 it is 2483, so the lowest y is 1136 - 2483 = -1347.
    const double extent = content->getBounds(content->parent()).bottom() - content->y();
    // At the lowest scroll position the list's bottom meets the screen's bottom.
    EXPECT_NEAR(s->list()->scroller()->bounds->y + extent, h, 1e-6);
  }
}

TEST_F(HomeScreen, ReturningFromAnUnlockScrollsToTheGameAndPlaysItsUnlock) {
  startWithProfile(0);
  // Exactly the 30 points that game7 costs, so reaching the price is enough to unlock it.
  store().getActiveUserProfile()->xp = 30;
  ASSERT_EQ(store().getUnlockedGameIDs(), std::vector<std::string>{"game7"});
  HomeScreenController* s = openHome(ScreenData{HomeOptions{"game7", true}});
  ASSERT_NE(s, nullptr);
  auto* list = s->list();
  ASSERT_NE(list->scroller(), nullptr) << "nine games are taller than the screen";
  EXPECT_EQ(app->background()->scroller(), list->scroller());
  // The player can't scroll while the list is moving by itself. The scroller is enabled again by
  // the time the unlock plays.
  EXPECT_FALSE(list->scroller()->enabled());
  const ClipPtr target = list->targetItem();
  ASSERT_EQ(target, items()[2]);
  auto lock = std::dynamic_pointer_cast<platform::display::Clip>(target->childByPath("content_mc/locked_mc"));
  EXPECT_TRUE(lock->visible()) << "the lock is back on for the show";
  EXPECT_FALSE(lock->isPlaying());

  auto content = screenChild("content_mc");
  const double scrollHeight = 1136;
  // The third game stands at 510, below the two panels: -(510 - 10) x 2 + 1136 / 3 = -621.33,
  // the fraction cut.
  EXPECT_DOUBLE_EQ(target->y(), 510);
  const double expectedY = -621;
  const auto* t = onlyTween(content);
  ASSERT_NE(t, nullptr);
  // 0.2 s after the last of the nine games starts: the unlock panel took 0.2, the games 0.4 to 2.0.
  EXPECT_NEAR(t->delay, 2.2, 1e-9);
  EXPECT_NEAR(t->duration, 1.0, 1e-9);
  EXPECT_NEAR(t->beginProp("y") + t->changeProp("y"), expectedY, 1e-9);

  // The scroll runs from 2.2 to 3.2 s. At 3.1 s no sound may have started yet; at 3.3 s the list
  // has arrived and the unlock is playing.
  rt->advance(3.1);
  EXPECT_EQ(recorder->started().size(), 0u);
  rt->advance(0.2);
  EXPECT_NEAR(content->y(), expectedY, 1e-9);
  // The item sits about a third of the way down the screen.
  const double itemTop = target->getBounds(target->stage()).y;
  // At scale 2 the item's top is at 510 x 2 - 621 = 399, against 1136 / 3 + 20 = 398.67. The
  // tolerance leaves room for artwork that doesn't begin exactly at the item's origin.
  EXPECT_NEAR(itemTop, scrollHeight / 3 + 10 * app->size.scale, 5.0);
  EXPECT_TRUE(lock->isPlaying());
  const auto sounds = recorder->started();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "KT_UI_SFX_Global_Unlock");
  EXPECT_EQ(sounds[0].channel, "KT_UI_SFX_Global_Unlock");
  EXPECT_NEAR(sounds[0].startVolume, 0.7, 1e-9);
  EXPECT_TRUE(list->scroller()->enabled());
  rt->advance(1.5);
  EXPECT_FALSE(lock->isPlaying()) << "the unlock animation ends on its last frame";
}

// Target y = the larger of -(item y - 10) x scale + scroll height / 3 and the lowest scroll
// position (content y - list bottom + scroll height), the fraction cut; the scroll height is
// the screen's (the background's fill reaches past the screen's edges).
TEST_F(HomeScreen, TheListScrollsToItsTargetByTheRule) {
  struct Case {
    int width, height;
    const char* game;
    double itemY;   // a new profile's list: no panels, the games 120 apart from 100
    double lowest;  // 1136 - 2483 at scale 2; 1024 - 2238.2 at 1024 / 568
    double targetY;
  } cases[] = {
      {640, 1136, "game7", 340, -1347, -281},         // -660 + 378.67
      {640, 1136, "game4", 460, -1347, -521},         // -900 + 378.67
      {640, 1136, "game11", 1060, -1347, -1347},      // -2100 + 378.67 is past the lowest
      {768, 1024, "game7", 340, -1214.197183, -253},  // -594.93 + 341.33
      {768, 1024, "game4", 460, -1214.197183, -469},  // -811.27 + 341.33
      {768, 1024, "game11", 1060, -1214.197183, -1214},
  };
  // Each case needs its own app at its own size, so the fixture is ended and set up again by hand.
  // The size fields must be assigned between the two calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.game);
    TearDown();
    screenWidth = c.width;
    screenHeight = c.height;
    SetUp();
    startWithProfile(0);
    HomeScreenController* s = openHome(ScreenData{HomeOptions{c.game, false}});
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->list()->targetItem(), nullptr);
    EXPECT_DOUBLE_EQ(s->list()->targetItem()->y(), c.itemY);
    EXPECT_NEAR(s->list()->scroller()->bounds->y, c.lowest, 1e-6);
    const auto* t = onlyTween(screenChild("content_mc"));
    ASSERT_NE(t, nullptr);
    // The fraction is cut towards zero, not rounded: game7 at 768 x 1024 gives -594.93 + 341.33 =
    // -253.60 and must end at -253, where rounding would give -254.
    EXPECT_DOUBLE_EQ(t->beginProp("y") + t->changeProp("y"), c.targetY);
  }
}

TEST_F(HomeScreen, ATargetWithoutTheUnlockOnlyScrollsAndAnUnknownTargetIsIgnored) {
  startWithProfile(0);
  HomeScreenController* s = openHome(ScreenData{HomeOptions{"game9", false}});
  ASSERT_NE(s->list()->targetItem(), nullptr);
  // Fails only if the lock is showing on a game that is already open; a locked game may keep its
  // lock.
  EXPECT_FALSE(s->list()->targetItem()->childByPath("content_mc/locked_mc")->visible() &&
               store().getGame("game9")->unlocked);
  rt->advance(4);
  EXPECT_TRUE(recorder->started().empty());

  // An unknown id must leave the screen as if no target had been given, even with the unlock asked
  // for: no target row, no scroll tween, and a scroller that is enabled at once.
  s = openHome(ScreenData{HomeOptions{"game99", true}});
  EXPECT_EQ(s->list()->targetItem(), nullptr);
  EXPECT_TRUE(s->list()->scroller()->enabled());
  EXPECT_EQ(onlyTween(screenChild("content_mc")), nullptr);
}

}  // namespace
