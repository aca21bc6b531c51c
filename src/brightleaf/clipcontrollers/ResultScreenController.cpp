/*
 * Presents the outcome of a play on two pages. display() wires the buttons and hides everything;
 * show() fills both pages from the results, schedules the celebration and the continue button, and
 * reveals the clip. Continue turns to the second page and starts a chain in which each step
 * launches the next: fades, the score counting down into brain points, the progress bar, then
 * unlockCheck(), which opens the unlocked games or offers replay and exit. The chain runs on one
 * tween manager whose callbacks use this object, so destroy() stops it before the base class
 * finishes.
 */
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/ClipUtils.hpp"
#include "quokka/utils/MathUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::DisplayObjectPtr;
using platform::display::TextField;
using quokka::animation::Ease;
using quokka::animation::PropertyRecord;
using quokka::animation::TweenVars;
using quokka::utils::TextFieldUtils;

namespace {
constexpr const char* kCountSound = "KT_UI_SFX_Scoreboard_PointsAppear";
constexpr const char* kAwardSound = "KT_UI_SFX_PersonalBest_Award_Gold2";

// Pads a single digit, so 7 becomes "07", in step with the "00" the count starts from. Negative
// and longer numbers are left as they are.
std::string twoDigits(int v) {
  return v >= 0 && v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}
}  // namespace

// The game controller is borrowed, not owned, and destroy() forgets it. The tween manager exists
// from construction until destroy(), so a null one means this screen is finished; the timed steps
// test for that.
ResultScreenController::ResultScreenController(GameScreenController* gc, const std::string& /*title*/)
    : ScreenController("ResultScreen"),
      gameController(gc),
      _tweenManager(std::make_unique<quokka::animation::TweenManager>()) {}

// Covers a screen dropped without destroy(). After destroy() the manager has been moved out and
// there is nothing left to do.
ResultScreenController::~ResultScreenController() {
  if (_tweenManager) _tweenManager->destroy();
}

data::RuleTable ResultScreenController::layoutData() const {
  return data::LayoutData::resultScreenLayout();
}

DisplayObjectPtr ResultScreenController::child(const std::string& path) const {
  return clip ? clip->childByPath(path) : nullptr;
}

void ResultScreenController::fitSummaryCard() {
  // The first page's card ends below its last stat line (it is drawn for five), so a game
  // with one or two lines shows no empty half.
  auto names = std::dynamic_pointer_cast<TextField>(child("game_summary_mc/stats_name_txt"));
  auto values = std::dynamic_pointer_cast<TextField>(child("game_summary_mc/stats_value_txt"));
  auto card = std::dynamic_pointer_cast<platform::display::Shape>(child("game_summary_mc/card_panel"));
  if (!names || !card) return;
  // The shapes as first drawn are kept, and each fit stretches from them. Starting from the
  // current shape instead would add one fit on top of another.
  if (!_cardDrawn) {
    _cardDrawn = card->sharedGraphics();
    if (auto shadow =
            std::dynamic_pointer_cast<platform::display::Shape>(child("game_summary_mc/card_shadow")))
      _cardShadowDrawn = shadow->sharedGraphics();
  }
  constexpr double kPad = 18;
  // The taller column decides, since a value may take more height than its name.
  const double lines = std::max(names->textHeight(), values ? values->textHeight() : 0.0);
  // With no stat lines the text counts as having no height, and only the padding is left below its
  // top.
  const double bottom = names->y() + (names->text().empty() ? 0 : lines + 2 * TextField::kGutter) + kPad;
  const auto drawn = _cardDrawn->bounds();
  // The card can shrink but not grow. If it is drawn down to 260 and the text needs 180, the
  // change is -80; if the text needs 300, it is 0.
  const double by = std::min(0.0, bottom - (card->y() + drawn.y + drawn.height));
  card->setGraphics(quokka::utils::ClipUtils::stretchedDown(*_cardDrawn, by));
  if (auto shadow = std::dynamic_pointer_cast<platform::display::Shape>(child("game_summary_mc/card_shadow")))
    if (_cardShadowDrawn) shadow->setGraphics(quokka::utils::ClipUtils::stretchedDown(*_cardShadowDrawn, by));
}

void ResultScreenController::setShown(const std::string& path, bool on) {
  if (auto o = child(path)) o->setVisible(on);
}

// Text passes through unchanged. An infinite or undefined number, such as an average over no
// answers, shows as a dash.
std::string ResultScreenController::statValueText(const std::variant<double, std::string>& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  const double d = std::get<double>(value);
  if (!std::isfinite(d)) return "-";
  return platform::i18n::number(d, 6);
}

void ResultScreenController::display(const ScreenData& displayData) {
  // The second page's buttons stand in the card's column at any width: laid out on their own they
  // would move apart from it on a wider screen.
  const auto card = child("total_summary_mc");
  // The offsets from the card are measured here, before the base class lays the screen out,
  // because afterwards the drawn spacing is lost.
  std::vector<std::pair<platform::display::DisplayObjectPtr, double>> column;
  const double cardWidth = card ? card->width() : 0;
  for (const char* name : {"replay_btn", "exit_btn"})
    if (auto b = child(name); b && card) column.emplace_back(b, b->x() - card->x());
  ScreenController::display(displayData);
  // Each offset grows with the card: a button 40 from the edge of a card 400 wide stands 60 from
  // it once the card is 600 wide.
  for (const auto& [b, dx] : column)
    b->setX(card->x() + dx * (cardWidth > 0 ? card->width() / cardWidth : 1));
  createButton(childClip(clip.get(), "continue_btn"), [this] { continueSelected(); });
  createButton(childClip(clip.get(), "replay_btn"), [this] { replaySelected(); });
  createButton(childClip(clip.get(), "exit_btn"), [this] { exitSelected(); });
  // Each of these waits for its moment: continue for show(), the challenge headline for
  // celebrate(), the second page for continueSelected(), and replay and exit for unlockCheck().
  for (const char* name :
       {"continue_btn", "replay_btn", "exit_btn", "challenge_complete_mc", "total_summary_mc"}) {
    setShown(name, false);
  }
  if (auto score = childClip(clip.get(), "game_score_mc")) score->gotoAndStop(1);
  if (auto confetti = childClip(clip.get(), "confetti_mc")) confetti->gotoAndStop(1);
  hide();
}

void ResultScreenController::hide() {
  if (clip) clip->setVisible(false);
}

// The stage listener captures this object and must not outlive it. Clearing the game controller
// also turns a late replay press into nothing.
void ResultScreenController::destroy() {
  gameController = nullptr;
  if (auto* stage = platform::Platform::current().stage(); stage && _saveState)
    stage->removeEventListener(_saveState);
  _saveState = 0;
  if (_tweenManager) {
    _tweenManager->destroy();
    // This may be running inside one of the manager's own callbacks, as when unlockCheck() opens
    // another screen. Freeing the manager here would destroy it under the code still using it.
    releaseLater(std::shared_ptr<quokka::animation::TweenManager>(std::move(_tweenManager)));
  }
  ScreenController::destroy();
}

// Gives how far the points have come from the previous unlock to this game's. With unlocks at 200
// and 500, 350 points give 0.5. A missing previous unlock counts as 0.
double ResultScreenController::progressOf(const data::GameView& game, int xp, bool capAtOne) const {
  const double last = game.lastUnlockXP.value_or(0);
  const double next = game.unlockXP;
  if (capAtOne && next <= xp) return 1;
  // With no distance between the two unlocks the division below has no meaning, so the bar is
  // simply full or empty.
  if (next - last <= 0) return xp >= next ? 1 : 0;
  return std::clamp((xp - last) / (next - last), 0.0, 1.0);
}

// Fills both pages and starts the timed steps. It needs display() to have run and does nothing
// once the screen is destroyed.
void ResultScreenController::show(const std::vector<data::StatRecord>& stats,
                                  const data::GameResultData& results) {
  if (!clip || !_tweenManager) return;
  // 1. The score.
  if (auto scoreClip = childClip(clip.get(), "game_score_mc")) scoreClip->gotoAndPlay(1);
  if (auto t = std::dynamic_pointer_cast<TextField>(child("game_score_mc/score_mc/score_txt"))) {
    TextFieldUtils::shrinkToFit(*t, std::to_string(results.gameScore()), TextFieldUtils::AutoSize::Center,
                                TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  }
  setShown("game_score_mc/medal_mc", false);
  // 2. Best score, or the new-best stamp to come.
  if (results.isNewBest()) {
    setShown("game_summary_mc/best_title_txt", false);
    setShown("game_summary_mc/best_value_txt", false);
    // The stamp is made transparent rather than hidden, because stampIn() brings it in by raising
    // its alpha.
    if (auto stamp = child("game_summary_mc/new_best_mc")) stamp->setAlpha(0);
  } else {
    setShown("game_summary_mc/new_best_mc", false);
    if (auto t = std::dynamic_pointer_cast<TextField>(child("game_summary_mc/best_value_txt"))) {
      TextFieldUtils::shrinkToFit(*t, std::to_string(results.bestScore()), TextFieldUtils::AutoSize::Right,
                                  TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
    }
  }
  // 3. The stat lines that have a name.
  std::string names, values;
  for (const auto& s : stats) {
    if (!s.name) continue;
    // Both columns break their lines together, so each value stays level with its name.
    if (!names.empty()) {
      names += "\n";
      values += "\n";
    }
    names += platform::i18n::tr(*s.name);
    values += statValueText(s.value);
  }
  if (auto t = std::dynamic_pointer_cast<TextField>(child("game_summary_mc/stats_name_txt"))) {
    t->setAutoSize(TextField::AutoSize::Left);
    t->setText(names);
  }
  if (auto t = std::dynamic_pointer_cast<TextField>(child("game_summary_mc/stats_value_txt")))
    t->setText(values);
  // The card is measured against the two texts, so this must follow them both.
  fitSummaryCard();
  // 4. What the second page counts.
  _gameScore = results.gameScore();
  _totalScore = results.totalScore();
  // The total is treated as already holding these points. With a total of 350 and 50 earned, the
  // bar below starts from 300 and later fills to 350.
  _gameXPEarned = results.scoreXP() + results.baseXP();
  _totalXP = results.totalXP();
  // 5. The earned brain points and their label.
  if (auto t = std::dynamic_pointer_cast<TextField>(child("total_summary_mc/points_value_txt"))) {
    TextFieldUtils::shrinkToFit(*t, std::to_string(_gameXPEarned), TextFieldUtils::AutoSize::Right,
                                TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  }
  if (auto t = std::dynamic_pointer_cast<TextField>(child("total_summary_mc/points_label_txt"))) {
    TextFieldUtils::shrinkToFit(*t, t->text(), TextFieldUtils::AutoSize::Left,
                                TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  }
  // 6. The games whose progress is shown: the ones just unlocked, then the next to unlock.
  _unlockProgressGames.clear();
  auto& ud = data::UserData::instance();
  for (const std::string& id : results.unlockedGames()) {
    if (auto v = ud.getGame(id)) {
      _unlockProgressGames.push_back(*v);
    } else {
      platform::log::warn("result: unknown unlocked game '{}' left out", id);
    }
  }
  if (auto next = ud.getNextGameToUnlock()) _unlockProgressGames.push_back(*next);
  // Just one of the two panels shows: progress towards a game, or the keep-playing note when no
  // game is left to show.
  setShown("total_summary_mc/unlock_mc", !_unlockProgressGames.empty());
  setShown("total_summary_mc/keep_playing_mc", _unlockProgressGames.empty());
  // 7. The progress before this play.
  if (!_unlockProgressGames.empty()) {
    // The bar and the title follow the first game in the list, so a game just unlocked comes
    // before the next one to unlock.
    const data::GameView& first = _unlockProgressGames.front();
    if (auto fill = child("total_summary_mc/unlock_mc/content_mc/rank_progress_mc/fill_mc")) {
      fill->setScaleX(progressOf(first, _totalXP - _gameXPEarned, false));
    }
    if (auto t =
            std::dynamic_pointer_cast<TextField>(child("total_summary_mc/unlock_mc/content_mc/titleField"))) {
      TextFieldUtils::shrinkToFit(*t, platform::i18n::trf("Next game: {game}", fmt::arg("game", first.title)),
                                  TextFieldUtils::AutoSize::Center, TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
    }
  }
  // 8. The celebration, at the next frame.
  const bool newBest = results.isNewBest();
  const bool challenge = results.completedChallenge();
  // The flags are copied into the call, since the results belong to the caller and may be gone
  // when it runs.
  _tweenManager->delayedCall(0, [this, newBest, challenge] { celebrate(newBest, challenge); });
  // 9. Continue, once the celebration has had its moment.
  _tweenManager->delayedCall(newBest || challenge ? 2.0 : 0.0, [this] { setShown("continue_btn", true); });
  // 10. A play that could not be saved says so, kindly (the next save tries again). The browser's
  // storage may refuse it only after the save has returned, or take it with a later save.
  setShown("save_note_mc", !results.saved());
  // The listener is added once, even if show() runs again. It ignores saves while the screen is
  // hidden, and a later good save takes the note away.
  if (auto* stage = platform::Platform::current().stage(); stage && !_saveState)
    _saveState =
        stage->addEventListener(platform::display::EventType::SaveState, [this](platform::display::Event&) {
          if (clip && clip->visible())
            setShown("save_note_mc", !data::UserData::instance().store().lastFlushOk());
        });
  // 11. Shown.
  clip->setVisible(true);
}

// Runs only for a new best or a completed challenge. When both happen the confetti and the sound
// still play once, and the two headlines are read as one list.
void ResultScreenController::celebrate(bool newBest, bool challenge) {
  if (!newBest && !challenge) return;
  if (auto confetti = childClip(clip.get(), "confetti_mc")) confetti->gotoAndPlay(1);
  if (newBest) stampIn(child("game_summary_mc/new_best_mc"));
  if (challenge) setShown("challenge_complete_mc", true);
  cobalt::utils::Sounds::sharedInstance().play(kAwardSound);
  // The headlines are read as they show, the new best first.
  std::vector<std::string> said;
  if (newBest) said.push_back(data::VoiceData::RESULT_NEW_BEST);
  if (challenge) said.push_back(data::VoiceData::RESULT_CHALLENGE);
  data::VoiceData::readAloud(said);
}

// Drops an object in from five times its size with a random tilt of up to 15 degrees. Without an
// object or a manager it returns and onComplete is not called.
void ResultScreenController::stampIn(const DisplayObjectPtr& object, double delay,
                                     quokka::ui::Callback onComplete) {
  if (!object || !_tweenManager) return;
  // The current scale is taken as the landing scale: an object at 0.8 starts at 4 and ends at 0.8.
  // Calling this again in mid-flight would make it land too large.
  const double sx = object->scaleX(), sy = object->scaleY();
  object->setScaleX(sx * 5);
  object->setScaleY(sy * 5);
  object->setAlpha(0);
  object->setRotation(quokka::utils::MathUtils::randomNumber(-15, 15));
  _tweenManager->tweenTo(object, 0.3,
                         TweenVars{}
                             .to("scaleX", sx)
                             .to("scaleY", sy)
                             .to("alpha", 1)
                             .to("rotation", 0)
                             .withEase(&Ease::sineIn)
                             .withDelay(delay)
                             .withOnComplete(std::move(onComplete)));
}

void ResultScreenController::continueSelected() {
  if (!_tweenManager) return;
  // 1. The second page.
  setShown("continue_btn", false);
  setShown("game_summary_mc", false);
  setShown("total_summary_mc", true);
  // 2. What is counted.
  _counter = std::make_shared<PropertyRecord>();
  // The tween moves these two numbers together, one falling to 0 as the other rises to the points
  // earned, and countUpdate() copies them to the screen.
  _counter->add("gameScore", _gameScore).add("brainPoints", 0);
  // 3. Label and value fade in from nothing.
  auto label = child("total_summary_mc/points_label_txt");
  auto value = child("total_summary_mc/points_value_txt");
  if (label) label->setAlpha(0);
  if (value) value->setAlpha(0);
  if (auto t = std::dynamic_pointer_cast<TextField>(value)) t->setText("00");
  // 4. The brain-points icon spins and grows in.
  if (auto icon = child("total_summary_mc/points_icon_mc")) {
    icon->setScale(0.1);
    icon->setRotation(-90);
    _tweenManager->tweenTo(icon, 0.4, TweenVars{}.to("rotation", 0).withEase(&Ease::sineOut));
    _tweenManager->tweenTo(icon, 0.6, TweenVars{}.to("scaleX", 1).to("scaleY", 1).withEase(&Ease::backOut));
  }
  // 5 and 6. Fades, then the count.
  if (label) _tweenManager->tweenTo(label, 0.4, TweenVars{}.to("alpha", 1).withDelay(0.5));
  // The count takes longer for a higher score, up to two seconds. A score of zero or less takes no
  // time beyond the delay.
  const double d = std::min(_gameScore / POINTS_PER_SECOND, 2.0);
  // This runs later, after the fade, so it checks again that the screen has not been destroyed
  // meanwhile.
  auto startCount = [this, d] {
    if (!_tweenManager) return;
    _tweenManager->tweenTo(_counter, std::max(d, 0.0),
                           TweenVars{}
                               .to("gameScore", 0)
                               .to("brainPoints", _gameXPEarned)
                               .withDelay(0.5)
                               .withOnUpdate([this] { countUpdate(); })
                               .withOnComplete([this] { countComplete(); }));
  };
  if (value) {
    _tweenManager->tweenTo(value, 0.4, TweenVars{}.to("alpha", 1).withDelay(0.7).withOnComplete(startCount));
  } else {
    // The fade above ends at 0.7 + 0.4 = 1.1 seconds, so without a value field the count still
    // starts at the same moment.
    _tweenManager->delayedCall(1.1, startCount);
  }
}

void ResultScreenController::countUpdate() {
  if (!_counter) return;
  if (auto t = std::dynamic_pointer_cast<TextField>(child("game_score_mc/score_mc/score_txt"))) {
    // The tween passes through fractions, which are cut rather than rounded: 12.9 shows as 12, so
    // a rising count does not reach its final number early.
    t->setText(std::to_string(static_cast<int>(std::trunc(_counter->get("gameScore")))));
  }
  if (auto t = std::dynamic_pointer_cast<TextField>(child("total_summary_mc/points_value_txt"))) {
    t->setText(twoDigits(static_cast<int>(std::trunc(_counter->get("brainPoints")))));
  }
  cobalt::utils::Sounds::sharedInstance().play(kCountSound, 0.2);
}

// Fills the bar to the new total, then checks for unlocks. Each early exit calls unlockCheck()
// too, because nothing else brings up the buttons that lead off this page.
void ResultScreenController::countComplete() {
  if (_unlockProgressGames.empty() || !_tweenManager) {
    unlockCheck();
    return;
  }
  const double progress = progressOf(_unlockProgressGames.front(), _totalXP, true);
  // The fill takes longer for a larger total but stays between 0.3 and 1.8 seconds.
  const double duration = std::max(0.3, std::min(_totalXP / BRAIN_POINTS_PER_SECOND, 1.8));
  auto fill = child("total_summary_mc/unlock_mc/content_mc/rank_progress_mc/fill_mc");
  if (!fill) {
    unlockCheck();
    return;
  }
  _tweenManager->tweenTo(
      fill, duration,
      TweenVars{}
          .to("scaleX", progress)
          .withDelay(0.2)
          .withOnUpdate([] { cobalt::utils::Sounds::sharedInstance().play(kCountSound, 0.2); })
          .withOnComplete([this] { unlockCheck(); }));
}

void ResultScreenController::unlockCheck() {
  // The games go into a local list, which stays valid while the app destroys this overlay. The
  // next game to unlock is still locked and so is left out.
  std::vector<data::GameView> unlocked;
  for (const auto& g : _unlockProgressGames) {
    if (g.unlocked) unlocked.push_back(g);
  }
  if (!unlocked.empty()) {
    // The last thing done here: the app destroys the game screen and this overlay.
    if (auto* app = BrightleafApp::instance())
      app->displayScreen(BrightleafApp::GAME_UNLOCKED_SCREEN, unlocked);
    return;
  }
  // Reached only when nothing was unlocked; otherwise the route above has already left this
  // screen.
  setShown("replay_btn", true);
  setShown("exit_btn", true);
}

void ResultScreenController::replaySelected() {
  if (!gameController) return;
  // The view is a copy because the route may destroy the game controller it came from. The flag is
  // set on both, so the replay goes straight into play.
  data::GameView view = gameController->gameData;
  view.skipInstructions = true;
  gameController->gameData.skipInstructions = true;
  analytics::Analytics::sharedInstance().logEvent("game_results_replay_game");
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::GAME_SCREEN, view);
}

void ResultScreenController::exitSelected() {
  analytics::Analytics::sharedInstance().logEvent("game_results_exit");
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
}

}  // namespace brightleaf::clipcontrollers
