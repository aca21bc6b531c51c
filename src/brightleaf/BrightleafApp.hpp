#pragma once
// The root object of the app: starts everything up, computes the one scale,
// routes between screens (exactly one shown at a time), keeps at most one alert,
// and answers the app's lifecycle.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/BackgroundScreenController.hpp"
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/ScreenLayout.hpp"
#include "platform/display/DisplayObject.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf {

class BrightleafApp : public platform::display::Container {
 public:
  // The app's name: window title, per-user folder, web requests.
  static constexpr const char* NAME = "Brightleaf";

  static constexpr const char* PROFILES_SCREEN = "Profiles Screen";
  static constexpr const char* NEW_PROFILE_SCREEN = "New Profile Screen";
  static constexpr const char* HOME_SCREEN = "Home Screen";
  static constexpr const char* MAIN_MENU_SCREEN = "Main Menu Screen";
  static constexpr const char* ABOUT_SCREEN = "About Screen";
  static constexpr const char* GAME_SCREEN = "Game Screen";
  static constexpr const char* GAME_UNLOCKED_SCREEN = "Game Unlocked Screen";
  static constexpr const char* CORNER_SCREEN = "Grown-ups Corner Screen";
  // How long the second copy's note stays before it fades (seconds), and its fade.
  static constexpr double SECOND_COPY_NOTE_SECONDS = 8;
  static constexpr double SECOND_COPY_NOTE_FADE = 0.6;

  using ScreenPtr = std::shared_ptr<clipcontrollers::ScreenController>;
  using ScreenFactory = std::function<ScreenPtr(const clipcontrollers::ScreenData&)>;

  BrightleafApp();
  ~BrightleafApp() override;

  // The root; set when it is constructed (null before and after its life).
  static BrightleafApp* instance();
  // The app's version number (read each time).
  static std::string version();

  clipcontrollers::SizeRecord size;
  ScreenPtr activeScreenController;
  std::shared_ptr<clipcontrollers::AlertScreenController> activeAlertController;
  clipcontrollers::BackgroundScreenController* background() const { return _background.get(); }
  bool initialised() const { return _initialised; }

  void displayScreen(const std::string& screenType, const clipcontrollers::ScreenData& screenData = {});
  void displayAlert(std::shared_ptr<clipcontrollers::AlertScreenController> alert,
                    quokka::ui::Callback onConfirm = {}, quokka::ui::Callback onCancel = {},
                    const clipcontrollers::ScreenData& data = {});

  // The controllers the routing table can build, by class name ("HomeScreenController", ...).
  // A name without a factory builds nothing; the screen is then simply absent.
  void registerController(const std::string& controllerName, ScreenFactory factory);
  bool hasController(const std::string& controllerName) const { return _factories.count(controllerName) > 0; }
  // Builds a controller by name (the routes of Routes.cpp call it); null, with a debug
  // line, for a name without a factory.
  ScreenPtr buildController(const std::string& controllerName, const clipcontrollers::ScreenData& data);

  // The screen type of the shown screen ("Home Screen", ...), empty when none.
  const std::string& shownScreenType() const { return _shownType; }
  // The controller class the last routing asked for, built or not ("StartScreenController", ...).
  const std::string& lastRoutedController() const { return _lastRouted; }

 private:
  void initialise();
  void onActivate();
  void onDeactivate();
  // The stage took a new size: the shown screen is fitted to it, evenly scaled.
  void fitToStage();
  // Before a screen is built: the size record, the scale and the background follow the stage.
  void layoutForStage();

  std::map<std::string, ScreenFactory> _factories;
  std::shared_ptr<clipcontrollers::BackgroundScreenController> _background;
  platform::display::ClipPtr _secondCopyNote;  // shown while another copy of the app holds the profiles
  quokka::animation::TweenManager _noteTweens;
  std::string _shownType;
  std::string _lastRouted;
  bool _initialised = false;
  platform::Ticker::Id _flushTick = 0;
};

// Registers every screen controller the app has (the table is in Routes.cpp).
void registerScreens(BrightleafApp& app);

}  // namespace brightleaf
