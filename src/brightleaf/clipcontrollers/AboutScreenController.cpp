/*
 * Wires up the about screen: the back button and the background both lead to the main menu, and
 * the credits receive the app's version. A missing credits clip or version field is only logged as
 * a warning.
 */
#include "brightleaf/clipcontrollers/AboutScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

namespace {
// Does nothing without an app root. Otherwise displayScreen destroys the about screen's controller
// while its button callback may still be running, so the object is released later.
void showMainMenu() {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::MAIN_MENU_SCREEN);
}
}  // namespace

AboutScreenController::AboutScreenController() : ScreenController("AboutScreen") {}

data::RuleTable AboutScreenController::layoutData() const {
  return data::LayoutData::aboutScreenLayout();
}

void AboutScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  platform::display::ClipPtr contents = childClip(clip.get(), "contents_mc");
  createButton(childClip(contents.get(), "back_btn"), showMainMenu);
  // The background acts as a second, silent way back; createButton may return null, hence the
  // test.
  if (ButtonPtr b = createButton(childClip(clip.get(), "background_mc"), showMainMenu))
    b->setPlayDefaultSound(false);
  platform::display::ClipPtr credits = childClip(contents.get(), "credits_mc");
  if (credits) {
    // Touches on the credits go through to the area behind them.
    credits->setMouseEnabled(false);
    credits->setMouseChildren(false);
    // The cast yields null for an absent child and for one that is not a text field, so both reach
    // the warning.
    if (auto version =
            std::dynamic_pointer_cast<platform::display::TextField>(credits->childByName("version_txt"))) {
      version->setText(
          platform::i18n::trf("version {version}", fmt::arg("version", BrightleafApp::version())));
    } else {
      platform::log::warn("about screen: version_txt missing");
    }
  } else {
    platform::log::warn("about screen: credits_mc missing");
  }
}

}  // namespace brightleaf::clipcontrollers
