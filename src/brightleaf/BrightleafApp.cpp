#include "brightleaf/BrightleafApp.hpp"

#include <algorithm>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/Routes.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "generated/build_config.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/Services.hpp"
#include "quokka/ui/Button.hpp"

namespace brightleaf {

using namespace clipcontrollers;
using cobalt::utils::Sounds;
using data::UserData;
using platform::display::Event;
using platform::display::EventType;

namespace {
// The root of the running app, kept by the app context (fresh for each run and test).
BrightleafApp*& rootSlot() {
  struct Slot {
    BrightleafApp* value = nullptr;
  };
  return platform::Platform::current().state<Slot>().value;
}
}  // namespace

BrightleafApp::BrightleafApp() {
  rootSlot() = this;
  platform::Platform::current().setAppName(NAME);
  addEventListener(EventType::AddedToStage, [this](Event&) {
    if (!_initialised) initialise();
  });
}

BrightleafApp::~BrightleafApp() {
  if (_flushTick) platform::Platform::current().ticker().remove(_flushTick);
  if (rootSlot() == this) rootSlot() = nullptr;
}

BrightleafApp* BrightleafApp::instance() {
  return rootSlot();
}

std::string BrightleafApp::version() {
  return appVersion();
}

void BrightleafApp::registerController(const std::string& controllerName, ScreenFactory factory) {
  _factories[controllerName] = std::move(factory);
}

void BrightleafApp::initialise() {
  _initialised = true;
  auto& platform = platform::Platform::current();
  platform::display::Stage* st = stage();
  // 1. Input arrives as individual touch points in unscaled stage pixels, origin top-left.
  // 2. The one scale of the artwork.
  size = makeSizeRecord(st ? st->stageWidth() : 320, st ? st->stageHeight() : 568);
  platform::log::info("screen {}x{}, scale {}, version {}", size.screenWidth, size.screenHeight, size.scale,
                      version());
  // Controllers released during a callback are freed at the start of the next frame.
  _flushTick = platform.ticker().addFollower([](double) { flushReleased(); });
  // 3. Activation, deactivation and the back key.
  if (st) {
    st->addEventListener(EventType::Activate, [this](Event&) { onActivate(); });
    st->addEventListener(EventType::Deactivate, [this](Event&) { onDeactivate(); });
    st->addEventListener(EventType::Resize, [this](Event&) { fitToStage(); });
    st->addEventListener(EventType::BackKey, [](Event& e) {
      // The back key is consumed and does nothing.
      e.preventDefault();
    });
    // A desktop's keys go to the shown screen (Escape, Enter, and text typed before any field has focus).
    st->addEventListener(EventType::KeyDown, [this](Event& e) {
      std::shared_ptr<clipcontrollers::ScreenController> shown = activeScreenController;
      if (!shown) return;
      if (e.key == platform::display::Key::Escape) shown->escapePressed();
      if (e.key == platform::display::Key::Enter) shown->enterPressed();
      if (e.key == platform::display::Key::Backspace && e.target.get() == e.currentTarget)
        shown->backspacePressed();
    });
    st->addEventListener(EventType::Wheel, [this](Event& e) {
      std::shared_ptr<clipcontrollers::ScreenController> shown = activeScreenController;
      if (shown) shown->wheelScrolled(e.scrollY);
    });
    st->addEventListener(EventType::UnclaimedText, [this](Event& e) {
      std::shared_ptr<clipcontrollers::ScreenController> shown = activeScreenController;
      if (shown) shown->typedWithoutFocus(e.text);
    });
  }
  // 4. Sound names resolve through the catalogue; voice keys through the voice bank,
  // whose recordings load when first spoken.
  data::AudioData::installResolver();
  data::VoiceData::installResolver();
  // 5. The stored sound setting; the profile store opens here.
  Sounds::sharedInstance().setSoundEnabled(UserData::instance().getSoundEnabled());
  // The texts from here on are in the active child's language, or the system's.
  platform::i18n::setLanguage(UserData::instance().activeLanguage());
  // 5b. A second copy of the app on the same profiles saves nothing, and says so over every screen.
  if (UserData::instance().store().lockedOut() && st) {
    _secondCopyNote = platform::art::ArtLibrary::shared().create("SecondCopyNote");
    _secondCopyNote->setMouseEnabled(false);
    _secondCopyNote->setMouseChildren(false);
    _secondCopyNote->setScaleX(size.scale);
    _secondCopyNote->setScaleY(size.scale);
    _secondCopyNote->setX(size.screenWidth / 2.0);
    st->addChild(_secondCopyNote);
    // It lies over the top of every screen (the player, the score, the pause button): read once, it
    // goes, so that it hides nothing a child needs. The log keeps saying why nothing is saved.
    _noteTweens.tweenTo(_secondCopyNote, SECOND_COPY_NOTE_FADE,
                        quokka::animation::TweenVars{}
                            .to("alpha", 0)
                            .withDelay(SECOND_COPY_NOTE_SECONDS)
                            .withOnComplete([note = _secondCopyNote] { note->setVisible(false); }));
  }
  // 6. Default button sounds.
  quokka::ui::Button::setDownSound("KT_UI_SFX_Button_Opt2PushDown");
  quokka::ui::Button::setUpSound("KT_UI_SFX_Button_Opt2Release");
  // 7. The background, lowest of all.
  _background = std::make_shared<BackgroundScreenController>();
  if (_background->clip) addChildAt(_background->clip, 0);
  _background->display();
  // 8. The first screen.
  displayScreen(UserData::instance().checkForActiveProfile() ? HOME_SCREEN : PROFILES_SCREEN);
  // 9. Analytics.
  analytics::Analytics::sharedInstance().start();
  // 10. Install attribution.
  auto& tracker = platform::services::installTracker();
  tracker.initialise(build_config::kTrackerAdvertiserId, build_config::kTrackerConversionKey);
  tracker.measureVisit();
  // 11. Push notifications.
  auto& push = platform::services::pushClient();
  if (!push.isSupported() || !push.notificationsAvailable()) {
    platform::log::debug("push notifications: not available on this platform");
  } else {
    push.initialise(build_config::kPushAppId, build_config::kPushSenderNumber, true);
    using platform::services::PushEvent;
    for (PushEvent ev :
         {PushEvent::AlertDismissed, PushEvent::ForegroundNotification, PushEvent::ResumedFromNotification,
          PushEvent::TokenRegistered, PushEvent::TokenFailed}) {
      push.subscribe(ev, [ev](const std::string& detail) {
        platform::log::debug("push: {} {}", platform::services::pushEventName(ev), detail);
      });
    }
    push.setTag("test", "false");
  }
}

BrightleafApp::ScreenPtr BrightleafApp::buildController(const std::string& controllerName,
                                                        const ScreenData& data) {
  _lastRouted = controllerName;
  auto it = _factories.find(controllerName);
  if (it == _factories.end()) {
    platform::log::debug("no screen {} in this build", controllerName);
    return nullptr;
  }
  return it->second(data);
}

void BrightleafApp::fitToStage() {
  const platform::display::Stage* st = stage();
  if (!st) return;
  const double w = st->stageWidth(), h = st->stageHeight();
  // What is shown stays as it was laid out, enlarged or shrunk evenly to fit: never stretched.
  // The free space lies beside it (centred) or below it, as the layout leaves it.
  const double k = std::min(w / size.screenWidth, h / size.screenHeight);
  setScaleX(k);
  setScaleY(k);
  setPosition((w - size.screenWidth * k) / 2, 0);
  if (_secondCopyNote) _secondCopyNote->setX(w / 2.0);
  platform::log::info("window {}x{}: the shown screen is fitted at {:.3f}; the next is laid out anew", w, h,
                      k);
}

void BrightleafApp::layoutForStage() {
  const platform::display::Stage* st = stage();
  if (!st || (st->stageWidth() == size.screenWidth && st->stageHeight() == size.screenHeight)) return;
  size = makeSizeRecord(st->stageWidth(), st->stageHeight());
  setScaleX(1);
  setScaleY(1);
  setPosition(0, 0);
  platform::log::info("screen {}x{}, scale {}", size.screenWidth, size.screenHeight, size.scale);
  // The background is laid out once, so it is made again for the new size.
  if (_background) {
    _background->destroy();
    releaseLater(_background);
  }
  _background = std::make_shared<BackgroundScreenController>();
  if (_background->clip) addChildAt(_background->clip, 0);
  _background->display();
}

void BrightleafApp::displayScreen(const std::string& screenType, const ScreenData& screenData) {
  platform::log::debug("{}", screenType);
  if (activeScreenController) {
    ScreenPtr old = std::move(activeScreenController);
    activeScreenController.reset();
    old->destroy();
    // The old screen may be the caller; it is freed next frame.
    releaseLater(old);
  }
  // A window that took a new size meanwhile: the new screen is laid out for it.
  layoutForStage();
  // In the active child's language (the system's before any child is chosen).
  platform::i18n::setLanguage(data::UserData::instance().activeLanguage());
  _shownType.clear();
  ScreenPtr next;
  if (const ScreenRoute* route = findRoute(screenType)) {
    next = route->show(*this, screenData);
  } else {
    platform::log::debug("unknown screen type '{}': no screen shown", screenType);
  }
  if (!next) return;
  // The screen shown, by its controller: a route may show another screen than its name says.
  platform::log::info("shown: {}", next->controllerName());
  activeScreenController = next;
  _shownType = screenType;
  if (next->clip) addChild(next->clip);
  next->display(screenData);
}

void BrightleafApp::displayAlert(std::shared_ptr<AlertScreenController> alert, quokka::ui::Callback onConfirm,
                                 quokka::ui::Callback onCancel, const ScreenData& data) {
  if (activeAlertController) {
    auto old = std::move(activeAlertController);
    activeAlertController.reset();
    old->destroy();
    releaseLater(old);
  }
  if (!alert) return;
  activeAlertController = alert;
  if (alert->clip) addChild(alert->clip);
  alert->display(data);
  alert->onConfirm = std::move(onConfirm);
  alert->onCancel = std::move(onCancel);
  std::weak_ptr<AlertScreenController> weak = alert;
  alert->onClose = [this, weak] {
    auto a = weak.lock();
    // Closes this very alert, and only while it is still the one shown.
    if (!a || a != activeAlertController) return;
    activeAlertController.reset();
    a->destroy();
    releaseLater(a);
  };
}

void BrightleafApp::onActivate() {
  platform::Platform::current().device().setKeepAwake(true);
  Sounds::sharedInstance().pauseSounds(false);
  analytics::Analytics::sharedInstance().start();
  if (activeScreenController) activeScreenController->activate();
}

void BrightleafApp::onDeactivate() {
  Sounds::sharedInstance().pauseSounds(true);
  if (activeScreenController) activeScreenController->deactivate();
  analytics::Analytics::sharedInstance().stop();
}

}  // namespace brightleaf
