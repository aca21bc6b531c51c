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

void ScreenController::resize() {
  if (!clip) return;
  const SizeRecord size =
      BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
  layoutScreen(*clip, layoutData(), size);
}

}  // namespace brightleaf::clipcontrollers
