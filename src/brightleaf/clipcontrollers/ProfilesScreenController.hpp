#pragma once
// The profiles screen: a scrolling list of the players on this device, most
// brain points first, and a button for a new player. Choosing a player slides
// their item to the top while the others fade out, then goes home.
#include <memory>

#include "brightleaf/clipcontrollers/ListScreenController.hpp"
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/ScrollingListClipController.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/ui/Scroller.hpp"

namespace brightleaf::clipcontrollers {

class ProfilesListClipController : public ScrollingListClipController {
 public:
  // Item pitch and the speed of the chosen item's slide to the top.
  static constexpr double ITEM_HEIGHT = 120;
  static constexpr double SLIDE_SPEED = 600;

  ProfilesListClipController(platform::display::ClipPtr clip, ScreenController* parent);

 private:
  void build();
  void selectProfile(const std::string& profileID, const platform::display::ClipPtr& item);
};

class ProfilesScreenController : public ListScreenController<ProfilesListClipController> {
 public:
  ProfilesScreenController() : ListScreenController("ProfilesScreen") {}
  data::RuleTable layoutData() const override { return data::LayoutData::profilesScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  std::string controllerName() const override { return "ProfilesScreenController"; }
};

}  // namespace brightleaf::clipcontrollers
