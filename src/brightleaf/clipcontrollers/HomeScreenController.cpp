/*
 * Builds the home screen's list of profile, panels and game rows, and brings it in with staggered
 * entrances. HomeScreenController::display makes sure of a challenge and then creates the list
 * controller, whose constructor runs the whole build. One ListState passes through the steps: its
 * offset says where the rows begin and shrinks when a panel is dropped, and its slot spaces the
 * entrances 0.2 seconds apart. Scrolling is set up last because it measures the finished list, and
 * only a list long enough to scroll is moved to its target game.
 */
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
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
using platform::display::TextField;
using quokka::animation::Ease;
using quokka::animation::TweenVars;
using quokka::utils::TextFieldUtils;
using Align = TextFieldUtils::AutoSize;

namespace {
// Does nothing when no app is running.
void route(const char* screen, const ScreenData& data = {}) {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(screen, data);
}
}  // namespace

HomeListClipController::HomeListClipController(ClipPtr c, ScreenController* parent, std::string targetGameID,
                                               bool animateIn, bool showTargetGameUnlock)
    : ScrollingListClipController(std::move(c), parent, "home list"),
      _targetGameID(std::move(targetGameID)),
      _animateIn(animateIn),
      _showUnlock(showTargetGameUnlock) {
  // Comes after the members are set, since the build reads the target, the animation flag and the
  // unlock flag.
  build();
}

void HomeListClipController::tweenPanelIn(const ClipPtr& panel, double delay) {
  const double w = panel->width(), h = panel->height();
  std::weak_ptr<platform::display::Clip> weak = panel;
  // Runs from the values given here to the ones the panel has now, so the panel must already be in
  // its final place. Callers hide it first and the first update shows it, which keeps it from
  // appearing at rest during the delay. The weak pointer keeps the callback from holding the panel
  // alive.
  _tweens.tweenFrom(panel, 0.5,
                    TweenVars{}
                        .to("x", panel->x() + w * PANEL_START_SCALE / 2)
                        .to("y", panel->y() + h * PANEL_START_SCALE / 2)
                        .to("scaleX", PANEL_START_SCALE)
                        .to("scaleY", PANEL_START_SCALE)
                        .withDelay(delay)
                        .withEase(&Ease::backOut)
                        .withOnUpdate([weak] {
                          if (auto p = weak.lock()) p->setVisible(true);
                        }));
}

void HomeListClipController::build() {
  if (!clip) return;
  ListState s;
  s.list = childClip(clip.get(), "list_mc");
  if (!s.list) {
    platform::log::error("HomeScreen has no content_mc/list_mc; the home list stays empty");
    return;
  }
  const data::ProfileRecord* profile = data::UserData::instance().getActiveUserProfile();
  // Without an active profile the list is built as for a player with no points.
  s.xp = profile ? profile->xp : 0;

  auto profilesButton = childClip(clip.get(), "profiles_btn");
  createButton(profilesButton, [] { route(BrightleafApp::PROFILES_SCREEN); });

  auto challengePanel = childClip(s.list.get(), "challenge_mc");
  auto unlockPanel = childClip(s.list.get(), "unlock_mc");
  // Taken from the drawn place of the challenge panel, as if both panels were present; the steps
  // below subtract the space of one that is missing.
  s.gamesOffset = static_cast<int>((challengePanel ? challengePanel->y() : 0) + CHALLENGE_SPACE);

  showProfile(s);
  s.next = data::UserData::instance().getNextGameToUnlock();
  showUnlockPanel(unlockPanel, s);
  // A player without points, or with no next game, gets no unlock panel. The offset was worked out
  // before the challenge panel moves, so both need the same shift. It must happen before
  // showChallengePanel, whose entrance ends at the panel's place at that moment.
  if (s.xp == 0 || !s.next) {
    s.gamesOffset -= UNLOCK_SPACE;
    if (challengePanel) challengePanel->setY(challengePanel->y() - UNLOCK_SPACE);
    if (unlockPanel) s.list->removeChild(unlockPanel.get());
  }
  showChallengePanel(challengePanel, s);
  addGameItems(s);
  tweenButtonsIn(profilesButton);

  double minY = 0, scrollHeight = 0;
  // Needs the rows in place, since it measures the list, and the target that addGameItems finds.
  // When it returns false no scroller is attached, so scrollToTarget must not run.
  if (makeScrollable(minY, scrollHeight) && _target) scrollToTarget(minY, scrollHeight, s.slot);
}

// The player's avatar, name and brain points.
void HomeListClipController::showProfile(const ListState& s) {
  const data::ProfileRecord* profile = data::UserData::instance().getActiveUserProfile();
  auto panel = childClip(s.list.get(), "profile_mc/content_mc");
  if (!panel || !profile) return;
  // An avatar the art has no frame for leaves the clip on its present frame.
  if (panel->hasLabel(profile->avatar)) panel->gotoAndStop(profile->avatar);
  fitName(panel.get(), "name_txt", profile->displayName, Align::Left, TextFieldUtils::VERTICAL_ALIGN_BOTTOM);
  // English says "brain points" at any count, as it always has; other languages have their forms.
  fitText(
      panel.get(), "points_txt",
      platform::i18n::trnf("{points} brain points", "{points} brain points", s.xp, fmt::arg("points", s.xp)),
      Align::Left, TextFieldUtils::VERTICAL_ALIGN_TOP);
}

// The next game to unlock, the points it still needs and the progress towards it.
void HomeListClipController::showUnlockPanel(const ClipPtr& panel, ListState& s) {
  if (!panel) return;
  panel->setVisible(false);
  if (!s.next) return;
  const int missing = s.next->unlockXP - s.xp;
  // Progress counts from the previous unlock, not from zero. With unlocks at 100 and 300 and 150
  // points, 150 are missing and the bar stands at 50 / 200 = 0.25. If the two unlocks leave no
  // span the bar is full, which also avoids dividing by zero.
  const int last = s.next->lastUnlockXP.value_or(0);
  const double span = s.next->unlockXP - last;
  const double progress = span > 0 ? std::clamp((s.xp - last) / span, 0.0, 1.0) : 1.0;
  auto content = childClip(panel.get(), "content_mc");
  fitText(content.get(), "pointsField", std::to_string(missing), Align::Right,
          TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  fitText(content.get(), "titleField", s.next->title, Align::Center, TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  auto fill = content ? content->childByPath("rank_progress_mc/fill_mc") : nullptr;
  auto shadow = content ? content->childByPath("rank_progress_mc/shadow_mc") : nullptr;
  if (fill) {
    fill->setScaleX(progress);
    // Read after the scaling, so the shadow lands at the end of the filled part.
    if (shadow) shadow->setX(fill->width());
  }
  if (_animateIn) {
    // Takes the current slot and then moves on, while the challenge panel moves on first.
    tweenPanelIn(panel, s.slot * 0.2);
    ++s.slot;
  } else {
    panel->setVisible(true);
  }
}

// The active challenge, which starts its game; without one the panel goes.
void HomeListClipController::showChallengePanel(const ClipPtr& panel, ListState& s) {
  if (!panel) return;
  panel->setVisible(false);
  const std::optional<data::ChallengeData> challenge = data::UserData::instance().getActiveChallenge();
  if (!challenge) {
    // The rows close up over the gap, which works because they are placed after this method.
    s.gamesOffset -= CHALLENGE_SPACE;
    s.list->removeChild(panel.get());
    return;
  }
  auto content = childClip(panel.get(), "content_mc");
  fitText(content.get(), "description_txt", platform::i18n::tr(challenge->description()), Align::Left,
          TextFieldUtils::VERTICAL_ALIGN_TOP);
  fitText(content.get(), "points_value_txt", fmt::format("+{}", data::UserData::BRAIN_POINTS_CHALLENGE_VALUE),
          Align::Center, TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  const std::optional<data::GameView> game = data::UserData::instance().getGame(challenge->gameID());
  // The callback holds its own copy of the game view, as it runs long after this method has
  // returned.
  auto button = createButton(panel, [game] {
    if (game) route(BrightleafApp::GAME_SCREEN, ScreenData{*game});
  });
  if (!game) {
    platform::log::warn("challenge {}: game {} has no view; the panel does nothing", challenge->id(),
                        challenge->gameID());
    if (button) button->setEnabled(false);
  }
  // Done before the delay is worked out: from slot 1 the panel takes slot 2 and starts at 0.4
  // seconds, together with the first game row.
  ++s.slot;
  if (_animateIn) {
    tweenPanelIn(panel, s.slot * 0.2);
  } else {
    panel->setVisible(true);
  }
}

// The lock of a locked game shakes, with its sound, when the game is tapped.
void HomeListClipController::shakeLock(const ClipPtr& lock, double x) {
  // The sound plays even if the row has no lock clip. `x` is the lock's resting place as read when
  // the list was built, so repeated taps cannot make it drift.
  cobalt::utils::Sounds::sharedInstance().play(LOCKED_SOUND);
  if (!lock) return;
  // A tap while it shakes starts the shake again from where the lock rests.
  _tweens.killTweensOf(lock);
  lock->setX(x);
  double at = 0;
  // Five tweens queued by growing delays: full swing one way, then the other, 60 percent each way,
  // and back to rest. The offsets count from the resting place, not from where the last swing
  // ended.
  for (const double dx : {LOCK_SHAKE, -LOCK_SHAKE, LOCK_SHAKE * 0.6, -LOCK_SHAKE * 0.6, 0.0}) {
    _tweens.tweenTo(lock, LOCK_SHAKE_STEP,
                    TweenVars{}.to("x", x + dx).withDelay(at).withEase(&Ease::sineInOut));
    at += LOCK_SHAKE_STEP;
  }
}

// One item per game, odd and even ones coming in from opposite sides.
void HomeListClipController::addGameItems(ListState& s) {
  const double screenWidth = BrightleafApp::instance() ? BrightleafApp::instance()->size.screenWidth : 320;
  double y = s.gamesOffset;
  int index = 1;
  std::vector<std::pair<std::shared_ptr<TextField>, std::string>> titles;
  for (const data::GameView& game : data::UserData::instance().getGames()) {
    ClipPtr item =
        platform::art::ArtLibrary::shared().create(index % 2 == 0 ? "GameListItemEven" : "GameListItemOdd");
    item->setName("game_list_item_mc");
    item->setY(y);
    s.list->addChild(item);
    y += ITEM_HEIGHT;
    auto content = childClip(item.get(), "content_mc");
    if (auto icon = childClip(content.get(), "icon_mc")) {
      // A game without its own icon frame shows the first one.
      if (icon->hasLabel(game.id)) {
        icon->gotoAndStop(game.id);
      } else {
        icon->gotoAndStop(1);
      }
    }
    fitText(content.get(), "titleField", game.title, Align::Left, TextFieldUtils::VERTICAL_ALIGN_TOP);
    if (auto t = content ? std::dynamic_pointer_cast<TextField>(content->childByName("titleField")) : nullptr)
      titles.push_back({t, game.title});
    if (game.id == _targetGameID) _target = item;
    // A copy for the button's callback, which outlives this pass of the loop.
    const data::GameView view = game;
    std::string subtitle = platform::i18n::tr("Locked");
    auto locked = childClip(content.get(), "locked_mc");
    // Holds the lock still; scrollToTarget plays it when an unlock is to be shown.
    if (locked) locked->stop();
    if (game.unlocked) {
      createButton(item, [view] { route(BrightleafApp::GAME_SCREEN, ScreenData{view}); });
      if (locked) locked->setVisible(false);
      subtitle = game.plays == 0 ? platform::i18n::tr("New!")
                                 : platform::i18n::trf("Best: {score}", fmt::arg("score", game.bestScore));
    } else {
      // A locked game answers a tap with its lock, not with a button's sound.
      auto shake = [this, locked, x = locked ? locked->x() : 0] { shakeLock(locked, x); };
      if (auto button = createButton(item, shake)) button->setPlayDefaultSound(false);
      // Only the next game to unlock shows what it still needs, 150 for an unlock at 300 with 150
      // points; the other locked ones just say so.
      if (s.next && s.next->id == game.id)
        subtitle =
            platform::i18n::trf("{points} points to unlock", fmt::arg("points", s.next->unlockXP - s.xp));
    }
    fitText(content.get(), "subtitleField", subtitle, Align::Left, TextFieldUtils::VERTICAL_ALIGN_TOP);

    ++index;
    // The index has already moved on, so the first row, drawn as odd, sees 2 here and comes in
    // from the left; the second comes from the right.
    const double direction = index % 2 == 0 ? -1 : 1;
    item->setDrawAsLayer(true);
    if (_animateIn) {
      _tweens.tweenFrom(item, 0.5,
                        TweenVars{}
                            .to("x", item->x() + direction * screenWidth)
                            .withDelay(s.slot * 0.2)
                            .withEase(&Ease::sineOut));
      // Advances only when animating, so each row starts 0.2 seconds after the one before and the
      // final value tells scrollToTarget how long to wait.
      ++s.slot;
    }
  }

  // Every title at one size: that of the longest, shrunk to fit its row.
  double titleSize = 0;
  // A size of 0 marks the first title. Fields at 18, 14 and 16 give 14 for all.
  for (const auto& [t, title] : titles)
    titleSize =
        titleSize == 0 ? t->defaultTextFormat().size : std::min(titleSize, t->defaultTextFormat().size);
  for (const auto& [t, title] : titles) {
    auto format = t->defaultTextFormat();
    if (format.size == titleSize) continue;
    format.size = titleSize;
    t->setDefaultTextFormat(format);
    // Set again after the format, so that the text is drawn at the new size.
    t->setText(title);
  }
}

// The profiles and menu buttons slide in from their edges.
void HomeListClipController::tweenButtonsIn(const ClipPtr& profilesButton) {
  if (!_animateIn) return;
  if (profilesButton) {
    // Starts just outside the left edge, a full button width away; the menu button below starts
    // one width to the right of its place.
    _tweens.tweenFrom(profilesButton, 0.3,
                      TweenVars{}.to("x", -profilesButton->width()).withDelay(0.2).withEase(&Ease::sineOut));
  }
  if (auto menuButton = childClip(clip.get(), "menu_button_mc")) {
    _tweens.tweenFrom(
        menuButton, 0.3,
        TweenVars{}.to("x", menuButton->x() + menuButton->width()).withDelay(0.2).withEase(&Ease::sineOut));
  }
}

bool HomeListClipController::makeScrollable(double& minY, double& scrollHeight) {
  auto* bg = background();
  scrollHeight = bg ? listScrollHeight(*bg) : 0;
  // A list shorter than the visible height stays put, with its background's scroller detached and
  // minY left unchanged.
  if (!bg || clip->height() < scrollHeight) {
    if (bg) bg->setScroller(nullptr);
    return false;
  }
  const double scale = BrightleafApp::instance() ? BrightleafApp::instance()->size.scale : 1;
  const double scaleY = clip->scaleY() != 0 ? clip->scaleY() : 1;
  auto hitArea = std::make_shared<platform::display::Shape>();
  hitArea->setName("hit_area");
  // Fully transparent: it takes touches (hit tests ignore alpha) and the renderer skips it.
  hitArea->setAlpha(0);
  hitArea->editGraphics().beginFill(0xFFFFFF, 0);
  // Width and height are divided by the clip's scale because the shape is drawn inside the scaled
  // clip. The extra height leaves room below the last row.
  hitArea->editGraphics().drawRect(clip->x(), clip->y(),
                                   clip->width() / (clip->scaleX() != 0 ? clip->scaleX() : 1),
                                   clip->height() / scaleY + 80 * scale);
  hitArea->editGraphics().endFill();
  // At the very bottom, so the buttons on the rows above it get their taps first and it catches
  // those between them.
  clip->addChildAt(hitArea, 0);

  const double cx = clip->x(), cy = clip->y();
  const double bottom = clip->parent() ? clip->getBounds(clip->parent()).bottom() : cy + clip->height();
  // The highest place the list may move to, where its bottom meets the end of the visible area.
  // With the top at 0, the bottom at 1000 and 500 visible, it is -500, and the drag area reaches
  // from there down to 1000. The bottom is measured with the hit area already added.
  minY = cy - bottom + scrollHeight;
  attachScroller(platform::display::Rect{cx, minY, clip->width(), (cy + bottom) - minY});
  return true;
}

// Scrolls the list to the target game after the entrances, then plays its unlock.
void HomeListClipController::scrollToTarget(double minY, double scrollHeight, int slot) {
  if (_showUnlock) {
    // The game is already unlocked, so addGameItems hid its lock; it is shown again here to be
    // seen opening.
    if (auto locked = childClip(_target.get(), "content_mc/locked_mc")) locked->setVisible(true);
  }
  const double scale = BrightleafApp::instance() ? BrightleafApp::instance()->size.scale : 1;
  // Puts the row about a third of the way down, but not past the end of the list. A row at 610
  // with scale 1 and 300 visible gives -600 + 100 = -500; if minY is -400, the list stops there.
  // Truncated to a whole position.
  const double targetY = std::trunc(std::max(-(_target->y() - 10) * scale + scrollHeight / 3.0, minY));
  // Dragging is off until the move ends, so that the finger and the tween do not both set the
  // list's position.
  _scroller->setEnabled(false);
  std::weak_ptr<platform::display::Clip> weakTarget = _target;
  const bool showUnlock = _showUnlock;
  _tweens.tweenTo(clip, 1.0,
                  TweenVars{}
                      .to("y", targetY)
                      .withDelay(slot * 0.2)
                      .withEase(&Ease::sineInOut)
                      .withOnComplete([this, weakTarget, showUnlock] {
                        if (showUnlock) {
                          // The row may be gone when the scroll ends, hence the weak pointer; the
                          // sound plays either way.
                          if (auto t = weakTarget.lock()) {
                            if (auto locked = childClip(t.get(), "content_mc/locked_mc")) locked->play();
                          }
                          cobalt::utils::Sounds::sharedInstance().play(UNLOCK_SOUND, UNLOCK_SOUND_VOLUME);
                        }
                        if (_scroller) _scroller->setEnabled(true);
                      }));
}

void HomeScreenController::display(const ScreenData& displayData) {
  auto content = showListScreen(displayData);
  std::string target;
  bool showUnlock = false;
  // Any other display data, or none, shows the list without a target or an unlock.
  if (const auto* options = std::get_if<HomeOptions>(&displayData)) {
    target = options->targetGameID.value_or("");
    showUnlock = options->showUnlock;
  }
  data::UserData& ud = data::UserData::instance();
  // Comes before the list is made, because the list reads the active challenge while it builds.
  if (ud.checkNewChallengeNeeded()) ud.setNewChallenge();
  _list = std::make_shared<HomeListClipController>(content, this, target, true, showUnlock);
  createButton(childClip(content.get(), "menu_button_mc"), [] { route(BrightleafApp::MAIN_MENU_SCREEN); });
}

}  // namespace brightleaf::clipcontrollers
