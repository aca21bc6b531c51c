/*
 * Gives a screen its default behaviour. Displaying it runs resize, which reads the rules from
 * layoutData afresh and lays out the clip, while Escape is turned into a press of a visible button
 * through pressFirstShown. A derived screen supplies its own rules and may replace the list of
 * names that Escape tries.
 */
#include "brightleaf/clipcontrollers/ScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

ScreenController::ScreenController(const std::string& symbol)
    : ClipController(platform::art::ArtLibrary::shared().create(symbol)) {}

ScreenController::ScreenController(platform::display::ClipPtr c) : ClipController(std::move(c)) {}

data::RuleTable ScreenController::layoutData() const {
  platform::log::debug("{}: no layout rules given; everything stretches in proportion", controllerName());
  return {};
}

void ScreenController::display(const ScreenData&) {
  resize();
}

bool ScreenController::escapePressed() {
  return pressFirstShown({"cancel_btn", "close_btn", "no_btn", "long_back_btn", "back_btn"});
}

bool ScreenController::pressFirstShown(std::initializer_list<const char*> names) {
  // A button inside a hidden container is passed over, because the walk goes up through the
  // parents and stops at the first one that is not visible.
  auto shown = [](const platform::display::DisplayObject* o) {
    if (!o || !o->onStage()) return false;
    for (; o; o = o->parent())
      if (!o->visible()) return false;
    return true;
  };
  for (const char* name : names) {
    for (const ButtonPtr& b : _buttons) {
      if (!b || !b->enabled() || !b->clip() || b->clip()->name() != name || !shown(b->clip().get())) continue;
      // Copies: the press may end this screen, or rebuild its buttons (and their callbacks) as it runs.
      const quokka::ui::Callback down = b->onDown, up = b->onUp;
      if (down) down();
      if (up) up();
      return true;
    }
  }
  return false;
}

void ScreenController::resize() {
  if (!clip) return;
  // With no app running, the base canvas of 320 by 568 stands in.
  const SizeRecord size =
      BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
  layoutScreen(*clip, layoutData(), size);
}

}  // namespace brightleaf::clipcontrollers
