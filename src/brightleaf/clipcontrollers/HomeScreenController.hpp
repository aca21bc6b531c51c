#pragma once
// The home screen: one scrolling list with the player, the next game to unlock,
// the challenge and every game; it can scroll to a game and play its unlock.
#include <memory>
#include <optional>
#include <string>

#include "brightleaf/clipcontrollers/ListScreenController.hpp"
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/clipcontrollers/ScrollingListClipController.hpp"
#include "brightleaf/data/ProfileRecords.hpp"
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
  // A tap on a locked game: its lock shakes sideways (base points, seconds a swing), with this sound.
  static constexpr const char* LOCKED_SOUND = "KT_UI_SFX_GeneralFailOpt1";
  static constexpr double LOCK_SHAKE = 6;
  static constexpr double LOCK_SHAKE_STEP = 0.06;

  HomeListClipController(platform::display::ClipPtr clip, ScreenController* parent, std::string targetGameID,
                         bool animateIn, bool showTargetGameUnlock);

  // The item scrolled to, or null.
  const platform::display::ClipPtr& targetItem() const { return _target; }

 private:
  // What the steps of build() share while they fill the list from the top down.
  struct ListState {
    platform::display::ClipPtr list;
    int xp = 0;
    std::optional<data::GameView> next;  // the next game to unlock
    int gamesOffset = 0;                 // where the first game item goes
    int slot = 1;                        // the next entrance's place in the stagger
  };

  void build();
  void shakeLock(const platform::display::ClipPtr& lock, double restX);
  void showProfile(const ListState& s);
  void showUnlockPanel(const platform::display::ClipPtr& panel, ListState& s);
  void showChallengePanel(const platform::display::ClipPtr& panel, ListState& s);
  void addGameItems(ListState& s);
  void tweenButtonsIn(const platform::display::ClipPtr& profilesButton);
  // Scrolling when the list is taller than the screen; false when it fits.
  bool makeScrollable(double& minY, double& scrollHeight);
  void scrollToTarget(double minY, double scrollHeight, int slot);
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
