// Laying out a whole screen: a screen of panels with buttons, pictures and text
// fields (about the size of the busiest menu screen), laid out for a 720 x 1280 display.
#include <benchmark/benchmark.h>

#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "brightleaf/data/LayoutData.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"

namespace {

using namespace platform::display;

// Builds a new tree on each call: the background, then twelve panels holding six shapes and three
// text fields each, so 1 + 12 * (1 + 9) = 121 objects below the root.
std::shared_ptr<Clip> makeScreen() {
  auto screen = std::make_shared<Clip>();
  auto bg = std::make_shared<Shape>();
  bg->editGraphics().beginFill(0x88CCEE);
  bg->editGraphics().drawRect(0, 0, 320, 568);
  screen->addChild(bg);
  const char* names[] = {"content_mc", "panel_mc", "menu_mc", "reset_mc", "link_mc", "hud_mc"};
  for (int p = 0; p < 12; ++p) {
    auto panel = std::make_shared<Clip>();
    // Six names serve twelve panels, so each occurs twice: p = 1 and p = 7 both give "panel_mc".
    panel->setName(names[p % 6]);
    // The last panel starts at y = 10 + 11 * 45 = 505; its 40-high shapes end at 545, inside the
    // 568-high background.
    panel->setPosition(10, 10 + p * 45);
    for (int i = 0; i < 6; ++i) {
      auto s = std::make_shared<Shape>();
      s->editGraphics().beginFill(0xFFFFFF);
      s->editGraphics().drawRoundRect(i * 50, 0, 46, 40, 8);
      panel->addChild(s);
    }
    for (int i = 0; i < 3; ++i) {
      auto t = std::make_shared<TextField>();
      platform::text::TextFormat f;
      f.size = 14;
      t->setDefaultTextFormat(f);
      t->setWidth(90);
      t->setHeight(20);
      // Numbers run on across panels, so no two labels match: the last is 11 * 3 + 2 = 35.
      t->setText("Label " + std::to_string(p * 3 + i));
      t->setPosition(i * 100, 10);
      panel->addChild(t);
    }
    screen->addChild(panel);
  }
  return screen;
}

void BM_LayoutWholeScreen(benchmark::State& state) {
  const auto size = brightleaf::clipcontrollers::makeSizeRecord(720, 1280);
  const auto table = brightleaf::data::LayoutData::mainMenuScreenLayout();
  for (auto _ : state) {
    // Every pass lays out a newly built tree, never one already laid out, and building it stays
    // out of the measured time.
    state.PauseTiming();
    auto screen = makeScreen();
    state.ResumeTiming();
    brightleaf::clipcontrollers::layoutScreen(*screen, table, size);
    benchmark::DoNotOptimize(screen.get());
  }
}
BENCHMARK(BM_LayoutWholeScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
