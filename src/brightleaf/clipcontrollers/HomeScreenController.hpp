#pragma once
// The home screen: one scrolling list with the player, the next game to unlock,
// the challenge and every game; it can scroll to a game and play its unlock.
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/ListScreenController.hpp"
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/ScrollingListClipController.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/ui/Scroller.hpp"

namespace brightleaf::clipcontrollers {

class HomeListClipController : public ScrollingListClipController {
 public:
  static constexpr double ITEM_HEIGHT = 120;
  // Space the challenge panel and the unlock panel take in the list.
  static constexpr int CHALLENGE_SPACE = 125;
  static constexpr int UNLOCK_SPACE = 170;
  static constexpr double PANEL_START_SCALE = 0.5;
  static constexpr const char* UNLOCK_SOUND = "KT_UI_SFX_Global_Unlock";
  static constexpr double UNLOCK_SOUND_VOLUME = 0.7;

  HomeListClipController(platform::display::ClipPtr clip, ScreenController* parent, std::string targetGameID,
                         bool animateIn, bool showTargetGameUnlock);

  // The item scrolled to, or null.
  const platform::display::ClipPtr& targetItem() const { return _target; }

 private:
  void build();
  void tweenPanelIn(const platform::display::ClipPtr& panel, double delay);

  std::string _targetGameID;
  bool _animateIn;
  bool _showUnlock;
  platform::display::ClipPtr _target;
};

class HomeScreenController : public ListScreenController<HomeListClipController> {
 public:
  HomeScreenController() : ListScreenController("HomeScreen") {}
  data::RuleTable layoutData() const override { return data::LayoutData::homeScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  std::string controllerName() const override { return "HomeScreenController"; }
};

}  // namespace brightleaf::clipcontrollers
