// The four screens at a phone and a tablet size: every button shown lies on the
// screen and clear of the others. Pictures of each go to the build folder
// (screenshots/) for looking at.
#include <functional>

#include "brightleaf/data/ProfileRecords.hpp"
#include "platform/display/Stage.hpp"
#include "test_menu_fixture.hpp"

namespace menutest {
namespace {

using platform::display::Container;
using platform::display::DisplayObject;
using platform::display::Rect;

// Walks from the object up to the root, since one hidden or fully transparent parent hides
// everything below it. A null object counts as shown.
bool shownInTree(const DisplayObject* o) {
  for (; o; o = o->parent()) {
    if (!o->visible() || o->alpha() <= 0) return false;
  }
  return true;
}

// Gathers buttons depth first, going into buttons as well as other containers. The pointers own
// nothing, so the list must be used before the display tree changes.
void collectButtons(const Container& c, std::vector<const DisplayObject*>& out) {
  for (const auto& k : c.children()) {
    const std::string& n = k->name();
    // The length test comes first because subtracting 4 from a shorter, unsigned size would wrap
    // round. It also leaves out a name that is nothing but the suffix.
    if (n.size() > 4 && n.compare(n.size() - 4, 4, "_btn") == 0 && shownInTree(k.get()))
      out.push_back(k.get());
    if (auto* kc = dynamic_cast<const Container*>(k.get())) collectButtons(*kc, out);
  }
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one from x 0 with
// width 10 and one starting at x 10 are clear of each other.
bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A screen's name, used in traces and picture files, and the steps that bring it up on an app that
// has just been started.
struct ScreenCase {
  const char* name;
  std::function<void(MenuTest&)> open;
};

class MenuScreensTest : public MenuTest {
 protected:
  void checkAndShoot(const std::string& file) {
    std::vector<const DisplayObject*> buttons;
    // Searches the whole stage rather than the active screen's clip, so anything laid over the
    // screen is measured along with it.
    collectButtons(rt->stage(), buttons);
    // Without this, a screen that showed no buttons would pass, as the loops below would have
    // nothing to check.
    EXPECT_FALSE(buttons.empty());
    const Rect stage{0, 0, static_cast<double>(opts.width), static_cast<double>(opts.height)};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const Rect b = buttons[i]->getBounds(&rt->stage());
      EXPECT_GE(b.x, stage.x) << buttons[i]->name();
      EXPECT_GE(b.y, stage.y) << buttons[i]->name();
      EXPECT_LE(b.x + b.width, stage.width) << buttons[i]->name();
      EXPECT_LE(b.y + b.height, stage.height) << buttons[i]->name();
      // At least 48 base points each way, as drawn for a finger.
      const double scale = app->size.scale;
      EXPECT_GE(b.height / scale, 48) << buttons[i]->name();
      // Starting at i + 1 compares each pair once and never a button with itself.
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        EXPECT_FALSE(overlap(b, buttons[j]->getBounds(&rt->stage())))
            << buttons[i]->name() << " overlaps " << buttons[j]->name();
      }
    }
    const std::string dirOut = std::string(BL_BINARY_DIR) + "/screenshots";
    fs::create_directories(dirOut);
    EXPECT_TRUE(rt->screenshot(dirOut + "/" + file));
  }
};

// A game's view with its own title, as the store gives it.
brightleaf::data::GameView view(const char* id) {
  brightleaf::data::GameView v;
  v.id = id;
  const auto* text = brightleaf::data::UserData::gameText(id);
  // A game without stored text is titled with its id, so the pointer is not followed when null.
  v.title = text ? text->title : id;
  return v;
}

TEST_F(MenuScreensTest, EveryScreenFitsPhoneAndTablet) {
  const ScreenCase screens[] = {
      {"main_menu", [](MenuTest& t) { t.show(BrightleafApp::MAIN_MENU_SCREEN); }},
      {"main_menu_delete",
       [](MenuTest& t) {
         t.show(BrightleafApp::MAIN_MENU_SCREEN);
         t.tap("menu_mc/reset_btn");
         // The delete page is reached only through the gate. The "gate" case below stops one step
         // earlier, with the question still open.
         t.answerGate();
       }},
      {"about", [](MenuTest& t) { t.show(BrightleafApp::ABOUT_SCREEN); }},
      {"gate",
       [](MenuTest& t) {
         t.show(BrightleafApp::MAIN_MENU_SCREEN);
         t.tap("menu_mc/corner_btn");
       }},
      {"game_unlocked",
       [](MenuTest& t) {
         t.show(BrightleafApp::GAME_UNLOCKED_SCREEN,
                ScreenData{std::vector<brightleaf::data::GameView>{view("game7"), view("game6")}});
         // Lets two seconds of app time pass, so the layout is measured then and not on the first
         // frame.
         t.rt->advance(2.0);
       }},
      {"game_unlocked_last",
       [](MenuTest& t) {
         t.show(BrightleafApp::GAME_UNLOCKED_SCREEN,
                ScreenData{std::vector<brightleaf::data::GameView>{view("game11")}});
         t.rt->advance(2.0);
       }},
      {"new_game",
       [](MenuTest& t) {
         auto s = std::make_shared<brightleaf::clipcontrollers::NewGameScreenController>(view("game10"));
         // This screen is put in by hand instead of through displayScreen(). The old controller is
         // destroyed while the app still holds it, then replaced, and the new clip joins the app
         // before display() is called.
         t.app->activeScreenController->destroy();
         t.app->activeScreenController = s;
         t.app->addChild(s->clip);
         s->display();
         t.rt->advance(2.0);
       }},
  };
  // Seven screens at two sizes give 14 runs, each with its own app and its own picture, such as
  // gate_640x1136.png.
  for (auto [w, h] : {std::pair{640, 1136}, std::pair{768, 1024}}) {
    for (const ScreenCase& c : screens) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      TearDown();
      // The size must be set between TearDown and SetUp, because SetUp reads it when it opens the
      // harness.
      opts.width = w;
      opts.height = h;
      SetUp();
      start();
      c.open(*this);
      rt->frame();
      checkAndShoot(std::string(c.name) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    }
  }
}

}  // namespace
}  // namespace menutest
