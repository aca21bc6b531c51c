#pragma once
// A full screen: one artwork clip laid out for the device when displayed, with
// activation hooks for the app's lifecycle.
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/data/LayoutData.hpp"
#include "brightleaf/data/ProfileRecords.hpp"

namespace brightleaf::clipcontrollers {

// What announcements pass to the home route.
struct HomeOptions {
  std::optional<std::string> targetGameID;
  bool showUnlock = false;
};

// The data a screen is shown with: none, a game view (game screen), home options
// (home route), or a list of game views (unlock announcement).
using ScreenData = std::variant<std::monostate, data::GameView, HomeOptions, std::vector<data::GameView>>;

class ScreenController : public ClipController {
 public:
  // Makes a new instance of the screen's artwork symbol.
  explicit ScreenController(const std::string& symbol);
  explicit ScreenController(platform::display::ClipPtr clip);

  // The screen's layout rules, new at each reading.
  virtual data::RuleTable layoutData() const;
  virtual void activate() {}
  virtual void deactivate() {}
  // Shows the screen; every screen calls the base first so the layout is done.
  virtual void display(const ScreenData& displayData = {});
  void resize();
  // The screen type this controller was routed for (for the debug log and the driver).
  virtual std::string controllerName() const { return "ScreenController"; }

  // Keys of a desktop. Escape does what the screen's visible back, close or "No" button
  // does (the same as tapping it), and nothing where there is none, as the back key.
  virtual bool escapePressed();
  virtual bool enterPressed() { return false; }
  // Backspace while no field has the focus.
  virtual bool backspacePressed() { return false; }
  // A mouse wheel or touchpad scroll that no list took (stage pixels; positive: content down).
  virtual bool wheelScrolled(double /*scrollY*/) { return false; }
  // Text typed while no field has the focus.
  virtual bool typedWithoutFocus(const std::string& /*text*/) { return false; }

 protected:
  // Runs the first shown and enabled button of this controller over a clip with one of
  // the names (in the order given) as a tap would; false when none is shown.
  bool pressFirstShown(std::initializer_list<const char*> names);
};

}  // namespace brightleaf::clipcontrollers
