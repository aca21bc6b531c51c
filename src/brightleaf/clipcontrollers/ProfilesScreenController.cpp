/*
 * Builds the list of players inside a content clip and, once one is chosen, animates it away
 * before going home. The list's constructor does all the building: one item for each profile, the
 * add button below them, a clear backdrop behind, and a scroller if the content fills the space.
 * selectProfile() makes the player active at once, locks the buttons and the scroller, then fades
 * the other items and slides the chosen one up; the end of that slide opens the home screen. The
 * screen's own display() only prepares the content and hands it to the list.
 */
#include "brightleaf/clipcontrollers/ProfilesScreenController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::ClipPtr;
using quokka::animation::Ease;
using quokka::animation::TweenVars;
using quokka::utils::TextFieldUtils;

ProfilesListClipController::ProfilesListClipController(ClipPtr c, ScreenController* parent)
    : ScrollingListClipController(std::move(c), parent, "profiles list") {
  build();
}

void ProfilesListClipController::build() {
  if (!clip) return;
  auto list = childClip(clip.get(), "list_mc");
  auto addButton = childClip(clip.get(), "add_btn");
  if (!list) platform::log::error("ProfilesScreen has no content_mc/list_mc; the list stays empty");

  // Most brain points first; equal points keep the store's order.
  std::vector<data::ProfileRecord> profiles = data::UserData::instance().getUserProfiles();
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const data::ProfileRecord& a, const data::ProfileRecord& b) { return a.xp > b.xp; });

  double y = 0;
  for (const data::ProfileRecord& profile : profiles) {
    ClipPtr item = platform::art::ArtLibrary::shared().create("PlayerProfileClip");
    item->setName(fmt::format("profileListItem_{}", profile.avatar));
    item->setX(0);
    item->setY(y);
    y += ITEM_HEIGHT;
    if (auto content = childClip(item.get(), "content_mc")) {
      // The avatar's name is also a frame label in the item's art. An unknown avatar falls back to
      // the first frame, so the player can still be chosen.
      if (content->hasLabel(profile.avatar)) {
        content->gotoAndStop(profile.avatar);
      } else {
        platform::log::warn("profile {}: no picture for avatar '{}'", profile.id, profile.avatar);
        content->gotoAndStop(1);
      }
      fitName(content.get(), "name_txt", profile.displayName, TextFieldUtils::AutoSize::Left,
              TextFieldUtils::VERTICAL_ALIGN_BOTTOM);
      // English says "brain points" at any count, as it always has; other languages have their forms.
      fitText(content.get(), "points_txt",
              platform::i18n::trnf("{points} brain points", "{points} brain points", profile.xp,
                                   fmt::arg("points", profile.xp)),
              TextFieldUtils::AutoSize::Left, TextFieldUtils::VERTICAL_ALIGN_TOP);
    }
    if (list) list->addChild(item);
    // The handler outlives this loop, so it keeps its own copy of the id. It holds the item weakly
    // so as not to keep it alive, and an item that is gone locks to null, which selectProfile()
    // ignores.
    const std::string id = profile.id;
    std::weak_ptr<platform::display::Clip> weakItem = item;
    createButton(item, [this, id, weakItem] { selectProfile(id, weakItem.lock()); });
  }

  if (addButton) {
    // The button moves down one pitch for each profile: three players push it 3 * 120 = 360 below
    // its drawn place.
    addButton->setY(addButton->y() + ITEM_HEIGHT * static_cast<double>(profiles.size()));
    createButton(addButton, [] {
      if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::NEW_PROFILE_SCREEN);
    });
  } else {
    platform::log::error("ProfilesScreen has no content_mc/add_btn");
  }

  // A clear backdrop so that touches in the gaps between items still reach the list.
  const double scaleY = clip->scaleY() != 0 ? clip->scaleY() : 1;
  auto hitArea = std::make_shared<platform::display::Shape>();
  hitArea->setName("hit_area");
  // Fully transparent: it takes touches (hit tests ignore alpha) and the renderer skips it.
  hitArea->setAlpha(0);
  hitArea->editGraphics().beginFill(0xFFFFFF, 0);
  // The rectangle is in the clip's own units, so the outer size is divided by the scale: 600 wide
  // at scale 1.5 is drawn 400 wide.
  hitArea->editGraphics().drawRect(0, clip->y(), clip->width() / (clip->scaleX() != 0 ? clip->scaleX() : 1),
                                   clip->height() / scaleY + 40);
  hitArea->editGraphics().endFill();
  // Index 0 puts the backdrop behind the items, which therefore get their touches first.
  clip->addChildAt(hitArea, 0);

  auto* bg = background();
  const double scrollHeight = bg ? listScrollHeight(*bg) : 0;
  // Content shorter than the visible height has nothing to scroll.
  if (clip->height() < scrollHeight || !bg) return;

  const double cx = clip->x(), cy = clip->y(), ch = clip->height();
  // The rectangle covers the clip's whole travel. With y 100, height 1000 and a visible height of
  // 600 it runs from -300, the top when fully scrolled up, to 1100, the bottom at rest.
  attachScroller(platform::display::Rect{cx, cy - ch + scrollHeight, clip->width(), 2 * ch - scrollHeight});
}

void ProfilesListClipController::selectProfile(const std::string& profileID, const ClipPtr& chosen) {
  if (!clip || !chosen) return;
  data::UserData::instance().setActiveProfile(profileID);
  analytics::Analytics::sharedInstance().playerProfileSelected();

  if (auto title = clip->childByName("title_txt")) title->setVisible(false);
  if (auto add = clip->childByName("add_btn")) add->setVisible(false);
  // A second tap or a drag during the animation would fight the slide or choose another player.
  disableAllButtons();
  if (_scroller) _scroller->setEnabled(false);

  auto list = childClip(clip.get(), "list_mc");
  double scrollDelay = 0.3;
  if (list) {
    const int n = list->numChildren();
    for (int i = 0; i < n; ++i) {
      auto child = list->childAt(i);
      child->setDrawAsLayer(true);
      if (child != chosen) {
        _tweens.tweenTo(child, 0.3, TweenVars{}.to("alpha", 0).withDelay(0.05 * i));
      }
    }
    // The slide waits for the last possible fade to end. With four items the last one starts at
    // 0.15 and takes 0.3, so the delay is 0.45.
    scrollDelay = 0.05 * std::max(0, n - 1) + 0.3;
  }

  // The clip and the item inside it both move to 0, so the distance seen is the sum of their
  // offsets: an item at 360 in a clip at -60 travels 300, which takes half a second at 600.
  const double duration = std::abs(chosen->y() + clip->y()) / SLIDE_SPEED;
  _tweens.tweenTo(clip, duration, TweenVars{}.to("y", 0).withDelay(scrollDelay).withEase(&Ease::sineInOut));
  // Both slides share delay, duration and ease, so they end together and one completion handler is
  // enough.
  _tweens.tweenTo(chosen, duration,
                  TweenVars{}.to("y", 0).withDelay(scrollDelay).withEase(&Ease::sineInOut).withOnComplete([] {
                    if (auto* bg = background()) bg->setScroller(nullptr);
                    // The route destroys this list; nothing of it is touched after the call.
                    if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
                  }));
}

void ProfilesScreenController::display(const ScreenData& displayData) {
  // The content must exist first, because the list builds itself into it on construction. With no
  // content it builds nothing.
  auto content = showListScreen(displayData);
  _list = std::make_shared<ProfilesListClipController>(content, this);
  analytics::Analytics::sharedInstance().logEvent("player_profile_list_viewed");
}

}  // namespace brightleaf::clipcontrollers
