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
  build();
}

void HomeListClipController::tweenPanelIn(const ClipPtr& panel, double delay) {
  const double w = panel->width(), h = panel->height();
  std::weak_ptr<platform::display::Clip> weak = panel;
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
  data::UserData& ud = data::UserData::instance();
  const data::ProfileRecord* profile = ud.getActiveUserProfile();
  auto list = childClip(clip.get(), "list_mc");
  if (!list) {
    platform::log::error("HomeScreen has no content_mc/list_mc; the home list stays empty");
    return;
  }
  const double scale = BrightleafApp::instance() ? BrightleafApp::instance()->size.scale : 1;
  const double screenWidth = BrightleafApp::instance() ? BrightleafApp::instance()->size.screenWidth : 320;
  const int xp = profile ? profile->xp : 0;
  int d = 1;

  auto profilesButton = childClip(clip.get(), "profiles_btn");
  createButton(profilesButton, [] { route(BrightleafApp::PROFILES_SCREEN); });

  auto challengePanel = childClip(list.get(), "challenge_mc");
  auto unlockPanel = childClip(list.get(), "unlock_mc");
  int gamesOffset = static_cast<int>((challengePanel ? challengePanel->y() : 0) + CHALLENGE_SPACE);

  if (auto panel = childClip(list.get(), "profile_mc/content_mc"); panel && profile) {
    if (panel->hasLabel(profile->avatar)) panel->gotoAndStop(profile->avatar);
    fitName(panel.get(), "name_txt", profile->displayName, Align::Left,
            TextFieldUtils::VERTICAL_ALIGN_BOTTOM);
    fitText(panel.get(), "points_txt", fmt::format("{} brain points", xp), Align::Left,
            TextFieldUtils::VERTICAL_ALIGN_TOP);
  }

  const std::optional<data::GameView> next = ud.getNextGameToUnlock();
  if (unlockPanel) {
    unlockPanel->setVisible(false);
    if (next) {
      const int missing = next->unlockXP - xp;
      const int last = next->lastUnlockXP.value_or(0);
      const double span = next->unlockXP - last;
      const double progress = span > 0 ? std::clamp((xp - last) / span, 0.0, 1.0) : 1.0;
      auto content = childClip(unlockPanel.get(), "content_mc");
      fitText(content.get(), "pointsField", std::to_string(missing), Align::Right,
              TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
      fitText(content.get(), "titleField", next->title, Align::Center, TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
      auto fill = content ? content->childByPath("rank_progress_mc/fill_mc") : nullptr;
      auto shadow = content ? content->childByPath("rank_progress_mc/shadow_mc") : nullptr;
      if (fill) {
        fill->setScaleX(progress);
        if (shadow) shadow->setX(fill->width());
      }
      if (_animateIn) {
        tweenPanelIn(unlockPanel, d * 0.2);
        ++d;
      } else {
        unlockPanel->setVisible(true);
      }
    }
  }
  if (xp == 0 || !next) {
    gamesOffset -= UNLOCK_SPACE;
    if (challengePanel) challengePanel->setY(challengePanel->y() - UNLOCK_SPACE);
    if (unlockPanel) list->removeChild(unlockPanel.get());
  }

  if (challengePanel) {
    challengePanel->setVisible(false);
    const std::optional<data::ChallengeData> challenge = ud.getActiveChallenge();
    if (!challenge) {
      gamesOffset -= CHALLENGE_SPACE;
      list->removeChild(challengePanel.get());
    } else {
      auto content = childClip(challengePanel.get(), "content_mc");
      fitText(content.get(), "description_txt", challenge->description(), Align::Left,
              TextFieldUtils::VERTICAL_ALIGN_TOP);
      fitText(content.get(), "points_value_txt",
              fmt::format("+{}", data::UserData::BRAIN_POINTS_CHALLENGE_VALUE), Align::Center,
              TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
      const std::optional<data::GameView> game = ud.getGame(challenge->gameID());
      auto button = createButton(challengePanel, [game] {
        if (game) route(BrightleafApp::GAME_SCREEN, ScreenData{*game});
      });
      if (!game) {
        platform::log::warn("challenge {}: game {} has no view; the panel does nothing", challenge->id(),
                            challenge->gameID());
        if (button) button->setEnabled(false);
      }
      ++d;
      if (_animateIn) {
        tweenPanelIn(challengePanel, d * 0.2);
      } else {
        challengePanel->setVisible(true);
      }
    }
  }

  double y = gamesOffset;
  int index = 1;
  std::vector<std::pair<std::shared_ptr<TextField>, std::string>> titles;
  for (const data::GameView& game : ud.getGames()) {
    ClipPtr item =
        platform::art::ArtLibrary::shared().create(index % 2 == 0 ? "GameListItemEven" : "GameListItemOdd");
    item->setName("game_list_item_mc");
    item->setY(y);
    list->addChild(item);
    y += ITEM_HEIGHT;
    auto content = childClip(item.get(), "content_mc");
    if (auto icon = childClip(content.get(), "icon_mc")) {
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
    const data::GameView view = game;
    auto button = createButton(item, [view] { route(BrightleafApp::GAME_SCREEN, ScreenData{view}); });
    if (button) button->setEnabled(game.unlocked);

    std::string subtitle = "Locked";
    auto locked = childClip(content.get(), "locked_mc");
    if (locked) locked->stop();
    if (game.unlocked) {
      if (locked) locked->setVisible(false);
      subtitle = game.plays == 0 ? "New!" : fmt::format("Best: {}", game.bestScore);
    } else if (next && next->id == game.id) {
      subtitle = fmt::format("{} points to unlock", next->unlockXP - xp);
    }
    fitText(content.get(), "subtitleField", subtitle, Align::Left, TextFieldUtils::VERTICAL_ALIGN_TOP);

    ++index;
    const double direction = index % 2 == 0 ? -1 : 1;
    item->setDrawAsLayer(true);
    if (_animateIn) {
      _tweens.tweenFrom(item, 0.5,
                        TweenVars{}
                            .to("x", item->x() + direction * screenWidth)
                            .withDelay(d * 0.2)
                            .withEase(&Ease::sineOut));
      ++d;
    }
  }

  // Every title at one size: that of the longest, shrunk to fit its row.
  double titleSize = 0;
  for (const auto& [t, title] : titles)
    titleSize =
        titleSize == 0 ? t->defaultTextFormat().size : std::min(titleSize, t->defaultTextFormat().size);
  for (const auto& [t, title] : titles) {
    auto format = t->defaultTextFormat();
    if (format.size == titleSize) continue;
    format.size = titleSize;
    t->setDefaultTextFormat(format);
    t->setText(title);
  }

  auto menuButton = childClip(clip.get(), "menu_button_mc");
  if (_animateIn) {
    if (profilesButton) {
      _tweens.tweenFrom(
          profilesButton, 0.3,
          TweenVars{}.to("x", -profilesButton->width()).withDelay(0.2).withEase(&Ease::sineOut));
    }
    if (menuButton) {
      _tweens.tweenFrom(
          menuButton, 0.3,
          TweenVars{}.to("x", menuButton->x() + menuButton->width()).withDelay(0.2).withEase(&Ease::sineOut));
    }
  }

  auto* bg = background();
  const double scrollHeight = bg ? listScrollHeight(*bg) : 0;
  if (!bg || clip->height() < scrollHeight) {
    if (bg) bg->setScroller(nullptr);
    return;
  }

  const double scaleY = clip->scaleY() != 0 ? clip->scaleY() : 1;
  auto hitArea = std::make_shared<platform::display::Shape>();
  hitArea->setName("hit_area");
  // Fully transparent: it takes touches (hit tests ignore alpha) and the renderer skips it.
  hitArea->setAlpha(0);
  hitArea->editGraphics().beginFill(0xFFFFFF, 0);
  hitArea->editGraphics().drawRect(clip->x(), clip->y(),
                                   clip->width() / (clip->scaleX() != 0 ? clip->scaleX() : 1),
                                   clip->height() / scaleY + 80 * scale);
  hitArea->editGraphics().endFill();
  clip->addChildAt(hitArea, 0);

  const double cx = clip->x(), cy = clip->y();
  const double bottom = clip->parent() ? clip->getBounds(clip->parent()).bottom() : cy + clip->height();
  const double minY = cy - bottom + scrollHeight;
  attachScroller(platform::display::Rect{cx, minY, clip->width(), (cy + bottom) - minY});

  if (_target) {
    if (_showUnlock) {
      if (auto locked = childClip(_target.get(), "content_mc/locked_mc")) locked->setVisible(true);
    }
    const double targetY = std::trunc(std::max(-(_target->y() - 10) * scale + scrollHeight / 3.0, minY));
    _scroller->setEnabled(false);
    std::weak_ptr<platform::display::Clip> weakTarget = _target;
    const bool showUnlock = _showUnlock;
    _tweens.tweenTo(clip, 1.0,
                    TweenVars{}
                        .to("y", targetY)
                        .withDelay(d * 0.2)
                        .withEase(&Ease::sineInOut)
                        .withOnComplete([this, weakTarget, showUnlock] {
                          if (showUnlock) {
                            if (auto t = weakTarget.lock()) {
                              if (auto locked = childClip(t.get(), "content_mc/locked_mc")) locked->play();
                            }
                            cobalt::utils::Sounds::sharedInstance().play(UNLOCK_SOUND, UNLOCK_SOUND_VOLUME);
                          }
                          if (_scroller) _scroller->setEnabled(true);
                        }));
  }
}

void HomeScreenController::display(const ScreenData& displayData) {
  auto content = showListScreen(displayData);
  std::string target;
  bool showUnlock = false;
  if (const auto* options = std::get_if<HomeOptions>(&displayData)) {
    target = options->targetGameID.value_or("");
    showUnlock = options->showUnlock;
  }
  data::UserData& ud = data::UserData::instance();
  if (ud.checkNewChallengeNeeded()) ud.setNewChallenge();
  _list = std::make_shared<HomeListClipController>(content, this, target, true, showUnlock);
  createButton(childClip(content.get(), "menu_button_mc"), [] { route(BrightleafApp::MAIN_MENU_SCREEN); });
}

}  // namespace brightleaf::clipcontrollers
