#include "brightleaf/clipcontrollers/StartScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"

namespace brightleaf::clipcontrollers {

void StartScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  createButton(childClip(clip.get(), "content_mc/start_btn"), [] {
    if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::NEW_PROFILE_SCREEN);
  });
  // The line is read once the screen has settled in front of the child.
  _tweens.delayedCall(READ_DELAY, [] { data::VoiceData::readAloud(data::VoiceData::PROMPT_START); });
}

void StartScreenController::destroy() {
  _tweens.destroy();
  cobalt::utils::Sounds::sharedInstance().stopVoice();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
