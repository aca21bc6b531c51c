/*
 * Runs the main menu: the sound switch, the ways to other screens, the confirmed deletion of a
 * profile and the promotion banner. Deleting, the corner screen and the banner's link pass through
 * one shared parental gate, which runs the step stored for it once it is solved. The banner's
 * picture and link are fetched separately into a cache that outlives the menu. setUpBanner() is
 * called on display and after each arrival and attaches whatever the cache holds by then, so the
 * order of arrival does not matter.
 */
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/http/UrlCheck.hpp"
#include "platform/image/ImageDecode.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

using analytics::Analytics;
using data::UserData;
using platform::display::Bitmap;

namespace {

// An unset link means none has arrived yet and a menu may ask for it. A set link with an empty
// openableLink was refused, and it is not fetched again while the cache lasts.
struct PromoCache {
  std::shared_ptr<Bitmap> picture;
  std::optional<std::string> link;
  // The link as the browser may open it; empty when the link text was refused.
  std::string openableLink;
};

PromoCache& promoCache() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    PromoCache value;
  };
  return platform::Platform::current().state<Slot>().value;
}

// Unset means the address from the build applies. Set to an empty text, it turns the banner
// fetches off. This local Slot is a different type from the one in promoCache(), so the two states
// stay apart.
std::optional<std::string>& promoBaseOverride() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::optional<std::string> value;
  };
  return platform::Platform::current().state<Slot>().value;
}

void route(const char* screen) {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(screen);
}

}  // namespace

// The fetches of this menu in progress (a handle is active only while running).
// The client goes with the menu, so nothing of it outlives the screen.
struct MainMenuScreenController::Fetches {
  // Declared first so that it is destroyed last, after the handles and the decoder.
  platform::http::HttpClient client;
  platform::http::RequestHandle picture;
  platform::http::RequestHandle link;
  std::unique_ptr<platform::image::AsyncDecode> decoding;  // the picture, decoded off the frame tick
};

MainMenuScreenController::MainMenuScreenController()
    : ScreenController("MainMenuScreen"), _soundEnabled(UserData::instance().getSoundEnabled()) {}

// Defined here because destroying the pointer to Fetches needs the complete type.
MainMenuScreenController::~MainMenuScreenController() = default;

// The reference may point into the override, so it should not be kept across setPromoBaseUrl();
// startFetches() takes a copy.
const std::string& MainMenuScreenController::promoBaseUrl() {
  static const std::string fromBuild = build_config::kPromoBaseUrl;
  return promoBaseOverride() ? *promoBaseOverride() : fromBuild;
}

// Changes only where later fetches go; a picture or link already cached stays.
void MainMenuScreenController::setPromoBaseUrl(std::optional<std::string> url) {
  promoBaseOverride() = std::move(url);
}

const std::shared_ptr<Bitmap>& MainMenuScreenController::cachedPicture() {
  return promoCache().picture;
}
const std::optional<std::string>& MainMenuScreenController::cachedLink() {
  return promoCache().link;
}
const std::string& MainMenuScreenController::openableLink() {
  return promoCache().openableLink;
}

// The picture is taken off its banner before the cache lets go of it, or it would stay on display
// there.
void MainMenuScreenController::resetPromoCache() {
  PromoCache& c = promoCache();
  if (c.picture && c.picture->parent()) c.picture->parent()->removeChild(c.picture.get());
  c = PromoCache{};
}

data::RuleTable MainMenuScreenController::layoutData() const {
  return data::LayoutData::mainMenuScreenLayout();
}

void MainMenuScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  _menu = childClip(clip.get(), "menu_mc");
  _reset = childClip(clip.get(), "reset_mc");
  _link = childClip(clip.get(), "link_mc");

  _soundButton = createButton(childClip(_menu.get(), "sound_btn"), [this] { toggleSound(); });
  if (_soundButton) {
    // The button makes its own sounds. Switching off sounds on the press and is silent on release;
    // switching on is silent on the press and sounds on release.
    _soundButton->setPlayDefaultSound(false);
    _soundButton->onDown = [this] {
      if (_soundEnabled) cobalt::utils::Sounds::sharedInstance().play("KT_UI_SFX_Button_Opt2PushDown");
    };
    setSoundButtonFrames();
  }
  createButton(childClip(_menu.get(), "about_btn"), [this] { showAbout(); });
  createButton(childClip(_menu.get(), "reset_btn"),
               [this] { behindGate([this] { showDeleteConfirmation(); }); });
  createButton(childClip(_menu.get(), "corner_btn"),
               [this] { behindGate([] { route(BrightleafApp::CORNER_SCREEN); }); });
  createButton(childClip(_menu.get(), "back_btn"), [] { route(BrightleafApp::HOME_SCREEN); });
  // A tap beside the menu leads home like the back button, but without the button sound.
  if (ButtonPtr b =
          createButton(childClip(clip.get(), "background_mc"), [] { route(BrightleafApp::HOME_SCREEN); })) {
    b->setPlayDefaultSound(false);
  }

  if (_reset) _reset->setVisible(false);
  createButton(childClip(_reset.get(), "confirm_btn"), [this] { confirmDelete(); });
  createButton(childClip(_reset.get(), "cancel_btn"), [this] { cancelDelete(); });

  // Cached parts are shown at once; the fetches then ask only for what the cache lacks.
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

// The setting is stored before the release sound is requested, so the request is made under the
// new state.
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

// An open gate takes the key and closes; the screen's own handling comes only after that.
bool MainMenuScreenController::escapePressed() {
  if (_gate && _gate->isOpen()) {
    _gate->leave();
    return true;
  }
  return ScreenController::escapePressed();
}

// This and the next two key handlers return false until behindGate() has made a gate, and from
// then on what the gate answers.
bool MainMenuScreenController::typedWithoutFocus(const std::string& text) {
  return _gate && _gate->typeDigits(text);
}

bool MainMenuScreenController::backspacePressed() {
  return _gate && _gate->eraseKey();
}

bool MainMenuScreenController::enterPressed() {
  return _gate && _gate->enterKey();
}

// The gate is built once and its callbacks look up _afterGate when they run, so each call only
// replaces the pending step. Leaving the gate clears the step and brings the menu back.
void MainMenuScreenController::behindGate(std::function<void()> then) {
  _afterGate = std::move(then);
  if (!_gate) {
    _gate = std::make_shared<corner::ParentalGate>(
        [this] {
          // The step behind the gate may leave this screen; it runs last.
          auto next = std::move(_afterGate);
          // The step is moved to a local and the member cleared first, so it runs once and stays
          // alive while it does.
          _afterGate = nullptr;
          // The menu returns before the step runs, because the step may hide it again, as
          // showDeleteConfirmation() does.
          if (_menu) _menu->setVisible(true);
          if (next) next();
        },
        [this] {
          _afterGate = nullptr;
          if (_menu) _menu->setVisible(true);
        });
  }
  // The menu steps back while the gate asks, so only the gate's keys are there to tap.
  if (_menu) _menu->setVisible(false);
  // Without a running app, a size of 320 by 568 lets the gate open all the same.
  const SizeRecord size =
      BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
  if (clip) _gate->open(*clip, size);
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
  // The profiles are counted after the deletion, so the event carries the number left: deleting
  // one of three reports 2.
  Analytics::sharedInstance().playerProfileDeleted(static_cast<int>(ud.getUserProfiles().size()));
  route(BrightleafApp::PROFILES_SCREEN);
}

void MainMenuScreenController::cancelDelete() {
  if (_menu) _menu->setVisible(true);
  if (_reset) _reset->setVisible(false);
  Analytics::sharedInstance().logEvent("player_profile_delete_cancelled");
}

// Can be called repeatedly. If the picture comes first, it is attached and the banner has no
// button yet; when the link follows, the parent check skips the attaching and only the button is
// added.
void MainMenuScreenController::setUpBanner() {
  if (!_link) return;
  PromoCache& c = promoCache();
  if (c.picture && c.picture->parent() != _link.get()) {
    // The one cached picture moves to the newest menu, sized to the drawn banner area.
    if (c.picture->parent()) c.picture->parent()->removeChild(c.picture.get());
    // The area is measured before the picture is added, so the picture does not count towards its
    // own target size.
    const platform::display::Rect area = _link->getBounds(_link.get());
    const auto& bitmap = c.picture->data();
    if (bitmap && bitmap->width > 0 && bitmap->height > 0) {
      c.picture->setPosition(area.x, area.y);
      // Width and height are scaled separately to fill the area: a bitmap 600 wide in an area of
      // 300 gets 0.5. The size check above keeps an empty bitmap out of the division.
      c.picture->setScaleX(area.width / bitmap->width);
      c.picture->setScaleY(area.height / bitmap->height);
    }
    _link->addChild(c.picture);
  }
  // An empty banner area lets taps through to the area around the menu; a picture catches them.
  _link->setMouseEnabled(c.picture != nullptr);
  // _linkIsButton keeps later calls from making a second button on the same clip.
  if (c.picture && c.link && !_linkIsButton) {
    if (c.openableLink.empty()) {
      platform::log::debug("promotion banner: link refused, the picture stays without a link");
      return;
    }
    createButton(_link, [this] { openBanner(); });
    _linkIsButton = true;
  }
}

void MainMenuScreenController::startFetches() {
  // Slashes at the end are cut off, so a base with or without them joins the paths in the same
  // way.
  std::string base = promoBaseUrl();
  if (base.empty()) return;  // no promotion server configured: no banner
  while (!base.empty() && base.back() == '/') base.pop_back();
  const PromoCache& c = promoCache();
  if (!_fetches) _fetches = std::make_unique<Fetches>();
  // Between the end of the download and the end of the decoding the handle is idle and the cache
  // still empty; the decoder check prevents a second download in that time. After a failure all
  // three are clear, so the next display tries again.
  if (!c.picture && !_fetches->picture.active() && !_fetches->decoding) {
    _fetches->picture = _fetches->client.get(base + BANNER_PICTURE_PATH, platform::http::Limits::picture(),
                                             [this](platform::http::Response r) { onPicture(std::move(r)); });
  }
  if (!c.link && !_fetches->link.active()) {
    _fetches->link = _fetches->client.get(base + BANNER_LINK_PATH, platform::http::Limits::linkText(),
                                          [this](platform::http::Response r) { onLink(std::move(r)); });
  }
}

// The callbacks hold this screen's bare pointer, which is why destroy() drops the fetches before
// anything else.
void MainMenuScreenController::onPicture(platform::http::Response response) {
  _fetches->picture = {};
  if (!response.ok) {
    platform::log::debug("promotion banner: no picture ({})", response.reason);
    return;
  }
  _fetches->decoding = std::make_unique<platform::image::AsyncDecode>(
      std::move(response.body),
      [this](platform::image::DecodeResult decoded) { onDecoded(std::move(decoded)); });
}

// The result is held by value, so it survives the reset of the decoder that delivered it.
void MainMenuScreenController::onDecoded(platform::image::DecodeResult decoded) {
  // The decoder calling back touches nothing of itself afterwards, so it may go now.
  if (_fetches) _fetches->decoding.reset();
  if (!decoded) {
    platform::log::warn("promotion banner: picture not shown: {}", decoded.reason);
    return;
  }
  auto picture = std::make_shared<Bitmap>(decoded.bitmap);
  picture->setName("banner_picture");
  promoCache().picture = std::move(picture);
  setUpBanner();
}

void MainMenuScreenController::onLink(platform::http::Response response) {
  // A failed request leaves the cached link unset, so a later menu asks again.
  if (!response.ok) {
    _fetches->link.cancel();
    _fetches->link = {};
    platform::log::debug("promotion banner: no link ({})", response.reason);
    return;
  }
  _fetches->link = {};
  PromoCache& c = promoCache();
  c.link = platform::http::withHttpPrefix(response.body);
  const platform::http::LinkCheck check = platform::http::checkLink(*c.link);
  if (check) {
    c.openableLink = check.url;
  } else {
    c.openableLink.clear();
    platform::log::debug("promotion banner: link not opened: {}", check.reason);
  }
  setUpBanner();
}

// Requests whose result is not cached yet are cancelled one by one; the reset then drops the
// client and a decoder that may still be there.
void MainMenuScreenController::cancelFetches() {
  if (!_fetches) return;
  const PromoCache& c = promoCache();
  if (_fetches->picture.active() && !c.picture) _fetches->picture.cancel();
  if (_fetches->link.active() && !c.link) _fetches->link.cancel();
  _fetches.reset();
}

void MainMenuScreenController::openBanner() {
  const PromoCache& c = promoCache();
  if (c.openableLink.empty()) return;
  // Logged before the gate opens, so taps that end at the gate count too.
  Analytics::sharedInstance().logEvent("main_menu_promo_selected");
  // A link out of a children's app goes through the parental gate first.
  behindGate([] {
    // The link is read again after the gate, as the cache may have been reset in the meantime.
    const std::string& link = promoCache().openableLink;
    if (!link.empty()) platform::Platform::current().device().openUrl(link);
  });
}

// Decoding counts as part of the fetch, so this stays true until the picture is ready or has
// failed.
bool MainMenuScreenController::pictureFetchRunning() const {
  return _fetches && (_fetches->picture.active() || _fetches->decoding);
}
bool MainMenuScreenController::linkFetchRunning() const {
  return _fetches && _fetches->link.active();
}

// The banner area is released only after the picture has been taken off it, and the base class is
// torn down last.
void MainMenuScreenController::destroy() {
  cancelFetches();
  if (_gate) {
    _gate->destroy();
    // The gate may be what is leaving this screen (its right answer): it goes next frame.
    releaseLater(std::move(_gate));
  }
  // The cached picture outlives this menu; it must not keep pointing at a banner area that goes.
  const auto& picture = promoCache().picture;
  if (picture && _link && picture->parent() == _link.get()) _link->removeChild(picture.get());
  _menu.reset();
  _reset.reset();
  _link.reset();
  _soundButton.reset();
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
