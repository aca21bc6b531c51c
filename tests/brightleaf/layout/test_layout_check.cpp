// The layout check: every screen, and the phases of every game of the registry,
// at seven screen sizes of phones and tablets and in each language the app speaks
// (the system's language, which every screen then shows), through the layout audit.
// A fault fails the test naming the screen, the size, the language and the objects,
// unless it is a known exception below (with the reason it stays).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "brightleaf/AppHarness.hpp"
#include "brightleaf/AppMain.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/layout/LayoutAudit.hpp"
#include "brightleaf/layout/ShownTexts.hpp"

namespace bltest {
namespace {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::data::UserData;
using layout::Fault;

struct ScreenSize {
  int width, height;
};

struct Case {
  ScreenSize size;
  const char* language;  // a code of platform::i18n::kLanguages
};

// A fault the app still has, on purpose or for now: which screen (a prefix of the
// screen's name in this walk), which check and an object named in the fault.
struct KnownException {
  const char* screen;
  const char* check;
  const char* object;
  const char* reason;
};

constexpr KnownException kKnown[] = {
    // Pictures, not texts to read.
    {"", "text-size", "icon_mc \"", "the letters on a game's icon are part of its picture"},
    {"", "contrast", "icon_mc \"", "the letters on a game's icon are part of its picture"},
    // Still to mend: texts on game pieces; each names why it measures low.
    {"Vuzeva Dezi: instructions", "contrast", "content_mc/animation_mc \"",
     "the line boxes of the big numbers reach past the white bibs in the game's own pictures"},
    {"Davevi Riz Arodiv", "contrast", "hint_mc/hint_txt",
     "the step numbers on the shapes fade with their shape"},
    {"Zoz Aruza Rore", "contrast", "game_layer_mc/value_txt",
     "the shown letter or number on its coloured card"},
    {"Vuzeva Dezi", "contrast", "valueField/field", "the values on the characters' shirts"},
    // The page arrow stands beside "Play!", under the whole card rather than under its picture.
    {"Zedozuv: instructions", "outside-panel", "content_mc/next_btn & content_mc/picture_panel",
     "the arrow lines up with the instructions card, which is wider than the picture"},
    // Game boards whose pieces stand closer than 8 points (never overlapping): the games' own spacing.
    {"Redodedarado", "target-gap", "tileContainer/face", "the letter tiles stand 5 points apart"},
    {"Dedi Zazudeve", "target-gap", "game_layer_mc/answers", "the answer cards stand closer than 8 points"},
    {"Vuviro Varu", "target-gap", "gridContainer", "the grid cells stand closer than 8 points"},
    {"Zedozuv", "target-gap", "zedozuv_mc", "the letter balls touch while they roll"},
    {"Vuzeva Dezi", "target-gap", "charactersLayer", "the children offered stand close, never overlapping"},
    // German only: the arrow stands clear beside the picture card on the drawn page (looked at),
    // but the card's bounds, with the longer caption, reach its row; still to measure.
    {"Davevi Riz Arodiv: instructions", "outside-panel", "content_mc/next_btn & content_mc/picture_panel",
     "the arrow lines up with the instructions card, beside the picture"},
    // Translations still too long for their place (the wording is being shortened).
    {"Ruzo'z Iza Doroza", "text-clipped", "items_clip \"Charbon\"", "French wording to shorten"},
    {"Zoz Aruza Rore: instructions", "text-size", "animation_mc \"Buchstaben\"", "German wording to shorten"},
};

class LayoutCheck : public ::testing::TestWithParam<Case>, protected AppHarness {
 protected:
  void SetUp() override {
    // The system speaks the language: the start screen and every child without a choice follow it.
    const char* saved = std::getenv("LC_ALL");
    _savedLocale = saved ? saved : "";
    ::setenv("LC_ALL", (std::string(GetParam().language) + ".UTF-8").c_str(), 1);
    openHarness(GetParam().size.width, GetParam().size.height, "bl_layout");
    brightleaf::data::clearGameOverrides();
  }
  void TearDown() override {
    closeHarness();
    ::setenv("LC_ALL", _savedLocale.c_str(), 1);
  }

  double scale() const {
    const double w = GetParam().size.width, h = GetParam().size.height;
    return w / h < 320.0 / 568.0 ? w / 320.0 : h / 568.0;
  }
  std::string sizeName() const {
    return std::to_string(static_cast<int>(rt->stage().stageWidth())) + "x" +
           std::to_string(static_cast<int>(rt->stage().stageHeight())) + " in " + GetParam().language;
  }

  void start() {
    app = brightleaf::createApp();
    rt->stage().addChild(app);
    rt->advance(1.0);
  }

  platform::display::DisplayObject* find(const std::string& path) const {
    if (!app || !app->activeScreenController || !app->activeScreenController->clip) return nullptr;
    return app->activeScreenController->clip->childByPath(path).get();
  }

  // A press and release at the middle of an object, as a finger would.
  void tap(const platform::display::DisplayObject* obj, const std::string& what) {
    ASSERT_TRUE(obj) << what << " is not on " << app->shownScreenType();
    const auto b = obj->getBounds(&rt->stage());
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    rt->stage().pointerDown(7, x, y, true);
    rt->stage().pointerUp(7, x, y, true);
  }
  void tapPath(const std::string& path, double settle = 1.5) {
    tap(find(path), path);
    rt->advance(settle);
  }

  static bool known(const std::string& screen, const Fault& f) {
    for (const auto& k : kKnown) {
      if (screen.rfind(k.screen, 0) == 0 && f.check == k.check &&
          f.objects.find(k.object) != std::string::npos)
        return true;
    }
    return false;
  }

  // Audits what the stage shows now, as the screen `screen`.
  void look(const std::string& screen, std::vector<const platform::display::DisplayObject*> scroll = {}) {
    rt->frame();
    // After a resize the shown screen is fitted evenly: its points are the app's scale times that fit.
    const double k = app && app->initialised() ? app->size.scale * app->scaleX() : scale();
    layout::LayoutAudit audit(*rt, k);
    if (app) {
      EXPECT_EQ(app->scaleX(), app->scaleY()) << screen << ": never stretched";
    }
    if (app && app->scaleX() != 1)
      audit.setScreenArea({app->x() / k, app->y() / k, app->size.screenWidth * app->scaleX() / k,
                           app->size.screenHeight * app->scaleX() / k});
    audit.scrollRoots = std::move(scroll);
    ++looked;
    // BL_LAYOUT_SHOTS=DIR keeps a picture of every screen looked at, for review.
    if (const char* shots = std::getenv("BL_LAYOUT_SHOTS")) {
      std::string name = std::string(GetParam().language) + "_" + std::to_string(GetParam().size.width) +
                         "x" + std::to_string(GetParam().size.height) + "_" + screen;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
      fs::create_directories(shots);
      rt->screenshot((fs::path(shots) / (name + ".png")).string());
    }
    for (const Fault& f : audit.run()) {
      if (known(screen, f)) continue;
      ADD_FAILURE() << screen << " at " << sizeName() << ": " << f.check << ": " << f.objects << ": "
                    << f.detail;
    }
    checkTexts(screen);
  }

  // The message check on what the screen shows: every text an entry of the catalogue, or exempt.
  void checkTexts(const std::string& screen) {
    if (!_texts) _texts.emplace(std::string(BL_ASSET_DIR) + "/po/brightleaf.pot");
    std::vector<std::string> exempt{BrightleafApp::NAME};
    for (const auto& p : UserData::instance().getUserProfiles()) exempt.push_back(p.displayName);
    for (const auto& d : brightleaf::data::registry().games()) exempt.push_back(d.title);
    for (std::string_view code : platform::i18n::kLanguages)
      exempt.emplace_back(platform::i18n::nativeName(code));
    for (const std::string& t : _texts->strays(rt->stage(), exempt))
      ADD_FAILURE() << screen << " at " << sizeName() << ": \"" << t
                    << "\" is shown but is no entry of the message catalogue (wrap it in tr and run "
                       "scripts/extract-messages)";
  }

  std::vector<const platform::display::DisplayObject*> listOf() const {
    std::vector<const platform::display::DisplayObject*> out;
    if (auto* h = dynamic_cast<brightleaf::clipcontrollers::HomeScreenController*>(
            app->activeScreenController.get()))
      if (h->list() && h->list()->clip) out.push_back(h->list()->clip.get());
    if (auto* p = dynamic_cast<brightleaf::clipcontrollers::ProfilesScreenController*>(
            app->activeScreenController.get()))
      if (p->list() && p->list()->clip) out.push_back(p->list()->clip.get());
    return out;
  }

  int looked = 0;

 private:
  std::string _savedLocale;
  std::optional<layout::ShownTexts> _texts;
};

// The menu screens as a new user meets them: first run, a new profile with the
// longest name allowed, home, the main menu with its delete confirmation, about,
// the profiles list and both announcements.
TEST_P(LayoutCheck, MenuScreens) {
  start();
  look("Start");
  tapPath("content_mc/start_btn");
  look("New profile: avatars");
  tapPath("avatars_mc/avatar03_btn");
  look("New profile: name");
  tapPath("name_mc/nameField", 0.3);
  rt->stage().textInput("Maximiliana Wolfensteinz");  // 24 characters, the most a name may have
  rt->advance(0.5);
  look("New profile: name typed");
  tapPath("name_mc/play_btn", 4.0);
  ASSERT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
  look("Home", listOf());
  tapPath("content_mc/menu_button_mc");
  ASSERT_EQ(app->shownScreenType(), BrightleafApp::MAIN_MENU_SCREEN);
  look("Main menu");
  tapPath("menu_mc/reset_btn");
  look("Main menu: grown-ups' gate");
  {
    // A grown-up answers the gate; the delete confirmation follows.
    auto* menu = dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(
        app->activeScreenController.get());
    ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen());
    const int answer = menu->gate()->first() * menu->gate()->second();
    for (char c : std::to_string(answer)) tapPath(std::string("gate_mc/panel_mc/key") + c + "_btn");
    tapPath("gate_mc/panel_mc/ok_btn");
  }
  look("Main menu: delete confirmation");
  tapPath("reset_mc/cancel_btn");
  tapPath("menu_mc/about_btn");
  ASSERT_EQ(app->shownScreenType(), BrightleafApp::ABOUT_SCREEN);
  look("About");
  UserData::instance().createUserProfile("Jo", "Avatar05", 0, 0);
  app->displayScreen(BrightleafApp::PROFILES_SCREEN);
  rt->advance(2.0);
  look("Profiles", listOf());

  std::vector<brightleaf::data::GameView> fresh;
  for (const char* id : {"game7", "game6"})
    if (auto v = UserData::instance().getGame(id)) fresh.push_back(*v);
  app->displayScreen(BrightleafApp::GAME_UNLOCKED_SCREEN, fresh);
  rt->advance(2.5);
  look("Game unlocked");
  if (auto v = UserData::instance().getGame("game4")) {
    auto s = std::make_shared<brightleaf::clipcontrollers::NewGameScreenController>(*v);
    app->activeScreenController->destroy();
    app->activeScreenController = s;
    app->addChild(s->clip);
    s->display();
    rt->advance(2.5);
    look("New game");
  }
  EXPECT_GT(looked, 8);
}

// Every game of the registry: each page of its instructions, its play at a few
// moments (and after a first tap on one of its targets), the pause menu and both
// pages of the result.
TEST_P(LayoutCheck, Games) {
  start();
  UserData::instance().createUserProfile("Maximiliana Wolfensteinz", "Avatar03", 2, 0);
  for (const auto& d : brightleaf::data::registry().games()) {
    if (!brightleaf::data::findGameMaker(d.number)) continue;
    const std::string id = "game" + std::to_string(d.number);
    auto view = UserData::instance().getGame(id);
    if (!view) continue;
    const std::string title = view->title;
    rt->platform().random().reseed(7);
    app->displayScreen(BrightleafApp::GAME_SCREEN, *view);
    rt->advance(1.0);
    auto* gs =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    ASSERT_TRUE(gs) << id;
    auto* ins = gs->instructionsController();
    ASSERT_TRUE(ins) << id;
    for (int page = 1; page <= ins->pageCount(); ++page) {
      look(title + ": instructions page " + std::to_string(page));
      if (page < ins->pageCount()) {
        tap(ins->clip->childByPath("content_mc/next_btn").get(), "next_btn");
        rt->advance(1.0);
      }
    }
    tap(ins->clip->childByPath("content_mc/play_btn").get(), "play_btn");
    for (double t : {1.0, 3.0, 6.0}) {
      rt->advance(t == 1.0 ? 1.0 : t - (t == 3.0 ? 1.0 : 3.0));
      look(title + ": play at " + std::to_string(int(t)) + " s");
    }
    if (gs->game) {
      for (const auto& b : gs->game->buttons()) {
        if (b->enabled() && b->clip() && layout::shownOnStage(b->clip().get())) {
          tap(b->clip().get(), "a target of " + id);
          break;
        }
      }
      rt->advance(0.6);
      look(title + ": after a tap");
    }
    gs->pauseGame();
    rt->advance(0.6);
    look(title + ": pause menu");
    gs->resumeGame();
    rt->advance(0.3);
    if (gs->game) gs->game->end();
    rt->advance(3.5);
    ASSERT_TRUE(gs->resultShown()) << id;
    look(title + ": result");
    if (auto* r = gs->resultController()) {
      tap(r->clip ? r->clip->childByPath("continue_btn").get() : nullptr, "continue_btn");
      rt->advance(6.0);
      look(title + ": result, brain points");
    }
  }
  EXPECT_GT(looked, 20);
}

// The grown-ups' corner: its gate, the list of children, a child with no plays and one with two
// hundred (both pages of games), the settings, a child's settings before and after an export, and
// the delete confirmation.
TEST_P(LayoutCheck, CornerPages) {
  start();
  UserData& ud = UserData::instance();
  const std::string busy = ud.createUserProfile("Maximiliana Wolfensteinz", "Avatar03", 0, 45).id;
  const std::string fresh = ud.createUserProfile("Jo", "Avatar05", 0, 0).id;
  // Six children in all: the lists have a second page.
  for (const char* name : {"Ann", "Bo", "Cy", "WWWWWWWWWWWWWWWWWWWWWWWW"})
    ud.createUserProfile(name, "Avatar01", 0, 0);
  ud.setActiveProfile(busy);
  for (auto& g : ud.getActiveUserProfile()->games) g.unlocked = true;
  const char* games[] = {"game8", "game5", "game7", "game4", "game3", "game6", "game9"};
  auto* clock = rt->platform().manualClock();
  const std::int64_t now = clock->wallMillis();
  for (int i = 0; i < 200; ++i) {
    clock->setEpoch(now - (199 - i) * 4320000LL);
    ud.gameComplete(games[i % 7], 300 + (i * 37) % 1000, {}, {40.0 + i % 90});
  }
  clock->setEpoch(now);
  app->displayScreen(BrightleafApp::MAIN_MENU_SCREEN);
  rt->advance(1.5);
  auto* menu =
      dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(app->activeScreenController.get());
  ASSERT_TRUE(menu);
  // A child guessing three times: the gate waits, then asks again by itself.
  for (int i = 0; i < brightleaf::clipcontrollers::corner::ParentalGate::WRONG_BEFORE_WAIT; ++i) {
    tapPath("menu_mc/corner_btn");
    ASSERT_TRUE(menu->gate() && menu->gate()->isOpen());
    const int wrong = menu->gate()->first() * menu->gate()->second() + 1;
    for (char c : std::to_string(wrong)) tapPath(std::string("gate_mc/panel_mc/key") + c + "_btn", 0.2);
    tapPath("gate_mc/panel_mc/ok_btn");
  }
  tapPath("menu_mc/corner_btn");
  look("Corner: gate waiting after three wrong answers");
  rt->advance(brightleaf::clipcontrollers::corner::ParentalGate::WAIT_SECONDS);
  look("Corner: gate");
  {
    ASSERT_TRUE(menu->gate() && menu->gate()->isOpen());
    const int answer = menu->gate()->first() * menu->gate()->second();
    for (char c : std::to_string(answer)) tapPath(std::string("gate_mc/panel_mc/key") + c + "_btn", 0.2);
    tapPath("gate_mc/panel_mc/ok_btn");
  }
  auto* corner = dynamic_cast<brightleaf::clipcontrollers::corner::CornerScreenController*>(
      app->activeScreenController.get());
  ASSERT_TRUE(corner) << "the gate's right answer opens the corner";
  look("Corner: children");
  corner->showChild(busy);
  look("Corner: a child with 200 plays");
  corner->showChild(busy, 1);
  look("Corner: a child with 200 plays, more games");
  corner->showChild(busy, 0, true);
  look("Corner: a child with 200 plays, as a table");
  corner->showChildren(1);
  look("Corner: children, second page");
  corner->showChild(fresh);
  look("Corner: a child with no plays");
  corner->showSettings();
  look("Corner: settings");
  corner->showSettings(1);
  look("Corner: settings, second page");
  corner->showChildSettings(busy);
  look("Corner: a child's settings");
  tapPath("page_mc/export_btn", 0.5);
  ASSERT_FALSE(corner->exportedPath().empty());
  look("Corner: a child's settings, export done");
  corner->confirmDelete(busy);
  look("Corner: delete confirmation");
  {
    // A second copy of the app on the same folder: no export is offered.
    UserData::resetInstance();
    const std::string lock = rt->platform().dataDir() + "/BrightleafProfilesData.json.lock";
    const int first = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(UserData::instance().store().lockedOut());
    corner->showChildSettings(busy);
    look("Corner: a child's settings in a second copy");
    UserData::resetInstance();
    ::close(first);
  }
  EXPECT_EQ(looked, 14);
}

// The window resized during a game and on its result, to a landscape and to a narrower size: the shown
// screen keeps its layout, evenly fitted, and the next screen is laid out for the new size.
TEST_P(LayoutCheck, ResizedInPlayAndOnTheResult) {
  start();
  UserData::instance().createUserProfile("Maximiliana Wolfensteinz", "Avatar03", 2, 0);
  const ScreenSize to[] = {{GetParam().size.height, GetParam().size.width},
                           {GetParam().size.width * 3 / 4, GetParam().size.height}};
  for (const ScreenSize& size : to) {
    std::optional<brightleaf::data::GameView> view;
    for (int n = 1; n <= 11 && !view; ++n) {
      auto v = UserData::instance().getGame("game" + std::to_string(n));
      if (v && v->title == "Vuzeva Dezi") view = v;
    }
    ASSERT_TRUE(view);
    view->skipInstructions = true;
    app->displayScreen(BrightleafApp::GAME_SCREEN, *view);
    rt->advance(2.0);
    auto* gs =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    ASSERT_TRUE(gs);
    rt->resize(size.width, size.height);
    rt->advance(1.0);
    look("Vuzeva Dezi: play, resized");
    gs->pauseGame();
    rt->advance(0.6);
    look("Vuzeva Dezi: pause menu, resized");
    gs->resumeGame();
    if (gs->game) gs->game->end();
    rt->advance(3.5);
    ASSERT_TRUE(gs->resultShown());
    rt->resize(size.height, size.width);  // and again on the result
    rt->advance(0.5);
    look("Vuzeva Dezi: result, resized");
    tap(gs->resultController()->clip->childByPath("continue_btn").get(), "continue_btn");
    rt->advance(6.0);
    look("Vuzeva Dezi: result, brain points, resized");
    tap(gs->resultController()->clip->childByPath("exit_btn").get(), "exit_btn");
    rt->advance(3.0);
    ASSERT_EQ(app->shownScreenType(), BrightleafApp::HOME_SCREEN);
    EXPECT_EQ(app->scaleX(), 1) << "the next screen is laid out for the new size, not fitted";
    EXPECT_EQ(app->size.screenWidth, size.height);
    look("Home, laid out anew", listOf());
  }
}

std::vector<Case> everySizeInEveryLanguage() {
  const ScreenSize sizes[] = {{640, 1136},  {720, 1280},  {768, 1024}, {800, 1280},
                              {1080, 1920}, {1125, 2436}, {1536, 2048}};
  const char* locales[] = {"en_GB", "fr_FR", "es_ES", "de_DE"};
  std::vector<Case> out;
  for (const char* l : locales)
    for (const ScreenSize& s : sizes) out.push_back({s, l});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutCheck, ::testing::ValuesIn(everySizeInEveryLanguage()),
                         [](const auto& p) {
                           return std::string(p.param.language).substr(0, 2) + "_" +
                                  std::to_string(p.param.size.width) + "x" +
                                  std::to_string(p.param.size.height);
                         });

}  // namespace
}  // namespace bltest
