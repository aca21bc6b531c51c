#include "brightleaf/clipcontrollers/StartScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"

namespace brightleaf::clipcontrollers {

void StartScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  createButton(childClip(clip.get(), "content_mc/start_btn"), [] {
    if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::NEW_PROFILE_SCREEN);
  });
}

}  // namespace brightleaf::clipcontrollers
