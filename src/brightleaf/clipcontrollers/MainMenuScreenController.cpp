#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

using analytics::Analytics;
using data::UserData;
using platform::display::Bitmap;

namespace {

struct PromoCache {
  std::shared_ptr<Bitmap> picture;
  std::optional<std::string> link;
};

PromoCache& promoCache() {
  static PromoCache cache;
  return cache;
}

std::optional<std::string>& promoBaseOverride() {
  static std::optional<std::string> url;
  return url;
}

void route(const char* screen) {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(screen);
}

}  // namespace

// The fetches of this menu in progress (present only while running).
struct MainMenuScreenController::Fetches {};

MainMenuScreenController::MainMenuScreenController()
    : ScreenController("MainMenuScreen"), _soundEnabled(UserData::instance().getSoundEnabled()) {}

MainMenuScreenController::~MainMenuScreenController() = default;

const std::string& MainMenuScreenController::promoBaseUrl() {
  static const std::string fromBuild = build_config::kPromoBaseUrl;
  return promoBaseOverride() ? *promoBaseOverride() : fromBuild;
}

void MainMenuScreenController::setPromoBaseUrl(std::optional<std::string> url) { promoBaseOverride() = std::move(url); }

const std::shared_ptr<Bitmap>& MainMenuScreenController::cachedPicture() { return promoCache().picture; }
const std::optional<std::string>& MainMenuScreenController::cachedLink() { return promoCache().link; }

void MainMenuScreenController::resetPromoCache() {
  PromoCache& c = promoCache();
  if (c.picture && c.picture->parent()) c.picture->parent()->removeChild(c.picture.get());
  c = PromoCache{};
}

data::RuleTable MainMenuScreenController::layoutData() const { return data::LayoutData::mainMenuScreenLayout(); }

void MainMenuScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  _menu = childClip(clip.get(), "menu_mc");
  _reset = childClip(clip.get(), "reset_mc");
  _link = childClip(clip.get(), "link_mc");

  _soundButton = createButton(childClip(_menu.get(), "sound_btn"), [this] { toggleSound(); });
  if (_soundButton) {
    _soundButton->setPlayDefaultSound(false);
    _soundButton->onDown = [this] {
      if (_soundEnabled) cobalt::utils::Sounds::sharedInstance().play("KT_UI_SFX_Button_Opt2PushDown");
    };
    setSoundButtonFrames();
  }
  createButton(childClip(_menu.get(), "about_btn"), [this] { showAbout(); });
  createButton(childClip(_menu.get(), "reset_btn"), [this] { showDeleteConfirmation(); });
  createButton(childClip(_menu.get(), "back_btn"), [] { route(BrightleafApp::HOME_SCREEN); });
  if (ButtonPtr b = createButton(childClip(clip.get(), "background_mc"), [] { route(BrightleafApp::HOME_SCREEN); })) {
    b->setPlayDefaultSound(false);
  }

  if (_reset) _reset->setVisible(false);
  createButton(childClip(_reset.get(), "confirm_btn"), [this] { confirmDelete(); });
  createButton(childClip(_reset.get(), "cancel_btn"), [this] { cancelDelete(); });

  setUpBanner();
  startFetches();
  Analytics::sharedInstance().logEvent("main_menu_viewed");
}

void MainMenuScreenController::setSoundButtonFrames() {
  if (!_soundButton) return;
  if (_soundEnabled) {
    _soundButton->setFrames({"on_up", "on_down", "on_up"});
  } else {
    _soundButton->setFrames({"off_up", "off_down", "off_up"});
  }
}

void MainMenuScreenController::toggleSound() {
  _soundEnabled = !_soundEnabled;
  UserData::instance().setSoundEnabled(_soundEnabled);
  setSoundButtonFrames();
  if (_soundEnabled) {
    cobalt::utils::Sounds::sharedInstance().play("KT_UI_SFX_Button_Opt2Release");
    Analytics::sharedInstance().logEvent("main_menu_sound_on");
  } else {
    Analytics::sharedInstance().logEvent("main_menu_sound_off");
  }
}

void MainMenuScreenController::showAbout() {
  Analytics::sharedInstance().logEvent("credits_screen_viewed");
  route(BrightleafApp::ABOUT_SCREEN);
}

void MainMenuScreenController::showDeleteConfirmation() {
  if (_menu) _menu->setVisible(false);
  if (_reset) _reset->setVisible(true);
  Analytics::sharedInstance().logEvent("delete_player_profile_screen_viewed");
}

void MainMenuScreenController::confirmDelete() {
  UserData& ud = UserData::instance();
  ud.deleteActiveProfile();
  Analytics::sharedInstance().playerProfileDeleted(static_cast<int>(ud.getUserProfiles().size()));
  route(BrightleafApp::PROFILES_SCREEN);
}

void MainMenuScreenController::cancelDelete() {
  if (_menu) _menu->setVisible(true);
  if (_reset) _reset->setVisible(false);
  Analytics::sharedInstance().logEvent("player_profile_delete_cancelled");
}

void MainMenuScreenController::setUpBanner() {}
void MainMenuScreenController::startFetches() {}
void MainMenuScreenController::cancelFetches() {}
void MainMenuScreenController::openBanner() {}
bool MainMenuScreenController::pictureFetchRunning() const { return false; }
bool MainMenuScreenController::linkFetchRunning() const { return false; }

void MainMenuScreenController::destroy() {
  cancelFetches();
  _menu.reset();
  _reset.reset();
  _link.reset();
  _soundButton.reset();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
