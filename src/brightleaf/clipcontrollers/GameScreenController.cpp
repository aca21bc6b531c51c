/*
 * Runs one play of a game, from laying out the screen to showing its result. display finds the HUD
 * parts, adds the overlays and then makes the game; after that the flow methods begin, pause,
 * resume and end the play, and gameEnded leads to showResult after a short wait. The HUD
 * operations share one tween manager, which moves the score, the countdown, the timer bar and the
 * delayed result. It exists from display until destroy, so methods that test it do nothing outside
 * that span. The width of the timer bar is itself the record of the time left.
 */
#include "brightleaf/clipcontrollers/GameScreenController.hpp"

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/ClipUtils.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::ClipPtr;
using platform::display::TextField;
using quokka::animation::PropertyRecord;
using quokka::animation::TweenVars;
using quokka::utils::TextFieldUtils;

namespace {
// Falls back to a 320 by 568 screen when no app is running, so the layout sums still have a size
// to work with.
SizeRecord appSize() {
  return BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
}

// Null when the parent is missing, the path leads nowhere or the child is not a text field, so
// callers test the result before writing to it.
std::shared_ptr<TextField> textOf(const platform::display::Container* parent, const std::string& path) {
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<TextField>(parent->childByPath(path));
}

void setShown(const platform::display::DisplayObjectPtr& o, bool on) {
  if (o) o->setVisible(on);
}
}  // namespace

GameScreenController::GameScreenController() : ScreenController("GameScreen") {
  // `current` is the number drawn and `target` the score it is heading for; they differ while
  // setScore animates.
  _score = std::make_shared<PropertyRecord>();
  _score->add("current", 0).add("target", 0);
}

GameScreenController::~GameScreenController() {
  // destroy leaves both pointers null, so a screen that was already destroyed is not taken down a
  // second time here.
  if (_tweenManager || game) destroy();
}

data::RuleTable GameScreenController::layoutData() const {
  return data::LayoutData::gameScreenLayout();
}

void GameScreenController::display(const ScreenData& displayData) {
  // 1. Lay out.
  ScreenController::display(displayData);
  // 2. The screen's tweens and the game view.
  _tweenManager = std::make_unique<quokka::animation::TweenManager>();
  // Without a game view there is nothing to build. returnHome may end this screen, so the method
  // returns straight after it and touches no member.
  if (const auto* view = std::get_if<data::GameView>(&displayData)) {
    gameData = *view;
  } else {
    platform::log::error("game screen shown without a game view");
    returnHome("no game view");
    return;
  }
  // 3. The HUD at rest.
  _hud = childClip(clip.get(), "hud_mc");
  _gameLayer = childClip(clip.get(), "game_layer_mc");
  _message = childClip(clip.get(), "message_mc");
  _timer = childClip(_hud.get(), "timer_mc");
  _timerFill = childClip(_timer.get(), "fill_mc");
  _turns = childClip(_hud.get(), "turns_mc");
  _strikes = childClip(_hud.get(), "strikes_mc");
  _scoreText = textOf(_hud.get(), "score_txt");
  _timeText = textOf(_hud.get(), "time_txt");
  _messageText = textOf(_message.get(), "message_txt");
  if (_scoreText) _scoreText->setText("0");
  setShown(_timeText, false);
  setShown(_strikes, false);
  setShown(_timer, false);
  setShown(_turns, false);
  setShown(_message, false);
  // Taken before any message is shown, because showMessage changes the field's width, height,
  // position and font size.
  if (_messageText) {
    _messageTextBox = {_messageText->x(), _messageText->y(), _messageText->width(), _messageText->height()};
    _messageTextSize = _messageText->defaultTextFormat().size;
  }
  for (const char* name : {"box_shadow", "box_panel"})
    if (auto box = std::dynamic_pointer_cast<platform::display::Shape>(_message ? _message->childByName(name)
                                                                                : nullptr))
      _messageBox.push_back({box, box->sharedGraphics()});
  // The panel is measured in the message clip's own coordinates, the same ones the text field is
  // placed in.
  if (auto panel = _message ? _message->childByName("box_panel") : nullptr)
    _messageBoxRect = panel->getBounds(_message.get());
  // Half the layer's size is added to its corner, so the message starts over the middle of the
  // play area until placeMessageOver moves it.
  if (_message && _gameLayer) {
    _message->setPosition(_gameLayer->x() + _gameLayer->width() / 2,
                          _gameLayer->y() + _gameLayer->height() / 2);
  }
  _score->set("current", 0);
  _score->set("target", 0);
  // 4. The pause button.
  createButton(childClip(_hud.get(), "pause_btn"), [this] { pauseGame(); });
  // 5. The overlays: pause menu, then instructions, then result on top.
  _pauseController = std::make_shared<PauseScreenController>(this);
  // Children added later lie on top, so the order of these three blocks decides which overlay
  // covers which.
  if (_pauseController->clip) clip->addChild(_pauseController->clip);
  _pauseController->display();
  _instructionsController = std::make_shared<InstructionsScreenController>(this, gameData);
  if (_instructionsController->clip) clip->addChild(_instructionsController->clip);
  _instructionsController->display(gameData.skipInstructions);
  _resultScreenController = std::make_shared<ResultScreenController>(this, gameData.title);
  if (_resultScreenController->clip) clip->addChild(_resultScreenController->clip);
  _resultScreenController->display();
  // 6. The play area in base-canvas units, centred on the game's origin.
  const double k = appSize().scale;
  // The layer is measured before the game's scene goes into it, so the scene cannot affect the
  // size.
  const double lw = _gameLayer ? _gameLayer->width() : appSize().screenWidth;
  const double lh = _gameLayer ? _gameLayer->height() : appSize().screenHeight;
  // Dividing by the scale lets a game work in the same units on every screen. A layer of 640 by
  // 800 at scale 2 gives 320 by 400, so the bounds run from -160 to 160 across and from -200 to
  // 200 down.
  const double w = lw / k, h = lh / k;
  const games::Game::Bounds bounds{-w / 2, -h / 2, w, h};
  // 7. The game.
  _createdDifficulty = data::UserData::instance().getDifficulty(gameData.id);
  game = games::Game::create(gameData.number, this, bounds, _createdDifficulty);
  // create gives null for a number it has no game for; the overlays are already in place then, and
  // destroy takes them down with the screen.
  if (!game) {
    returnHome("no game for number " + std::to_string(gameData.number) + " (" + gameData.id + ")");
    return;
  }
  // 8. The scene in the centre of the play area.
  if (game->clip && _gameLayer) {
    // Undoes the conversion above: with a layer 640 wide at scale 2, the game's x of -160 lands at
    // 320 - 320 = 0, the layer's left edge. The layer was in the clip before the overlays, so the
    // scene stays beneath them.
    game->clip->setPosition(lw / 2, lh / 2);
    game->clip->setScaleX(k);
    game->clip->setScaleY(k);
    _gameLayer->addChild(game->clip);
  }
  // 9. Straight into play, or after the instructions.
  if (gameData.skipInstructions) {
    beginGame();
  } else {
    // hideInstructions shows both again; it does not start the play, which takes a separate call
    // to beginGame.
    setShown(_hud, false);
    setShown(_gameLayer, false);
  }
}

void GameScreenController::returnHome(const std::string& why) {
  platform::log::debug("game screen: {}; back to the home route", why);
  // The last thing this screen does: the app destroys it.
  if (auto* app = BrightleafApp::instance()) app->displayScreen(BrightleafApp::HOME_SCREEN);
}

// Leaves the play paused when the screen is deactivated. If it is already paused, the first pause
// time stands.
void GameScreenController::deactivate() {
  pauseGame();
}

// Takes the game down first, while the overlays and the tween manager still exist for anything it
// calls on its controller. Each object is destroyed at once but freed later through releaseLater,
// since the call may come from one of their own callbacks. The base class goes last.
void GameScreenController::destroy() {
  gameData = {};
  onTimerUpdate = nullptr;
  if (game) {
    game->destroy();
    // A game may be destroyed from inside its own callback.
    releaseLater(std::shared_ptr<games::Game>(std::move(game)));
  }
  // The list holds its own references, so the overlays outlive the loop whatever happens to the
  // members meanwhile.
  for (std::shared_ptr<ScreenController> overlay :
       {std::static_pointer_cast<ScreenController>(_pauseController),
        std::static_pointer_cast<ScreenController>(_instructionsController),
        std::static_pointer_cast<ScreenController>(_resultScreenController)}) {
    if (!overlay) continue;
    overlay->destroy();
    releaseLater(overlay);
  }
  _pauseController.reset();
  _instructionsController.reset();
  _resultScreenController.reset();
  if (_tweenManager) {
    _tweenManager->destroy();
    releaseLater(std::shared_ptr<quokka::animation::TweenManager>(std::move(_tweenManager)));
  }
  ScreenController::destroy();
}

// ---- flow ----

void GameScreenController::beginGame() {
  // The clock and the pause counters start afresh here, so time spent on the instructions, or a
  // pause taken during them, is not part of the play. startTimer comes last so that a time limit
  // set in the game's begin is already known; without a limit it does nothing.
  if (!game) return;
  game->begin();
  _playStartMs = platform::Platform::current().clock().millis();
  _pausedAtMs = -1;
  _pausedMs = 0;
  // The stored difficulty the game was made with (a replay's view still holds the one before; a
  // game that plays only part of the range keeps its own level in `difficulty`).
  analytics::Analytics::sharedInstance().gameStarted(gameData.title, _createdDifficulty);
  startTimer();
}

// Asks the overlays from the top down. Once the result is due on screen it alone answers, so
// Escape can no longer reach the pause menu.
bool GameScreenController::escapePressed() {
  auto over = [](const std::shared_ptr<ScreenController>& c) { return c && c->clip && c->clip->visible(); };
  if (_resultShown) return _resultScreenController && _resultScreenController->escapePressed();
  if (over(_pauseController)) return _pauseController->escapePressed();
  if (over(_instructionsController)) return _instructionsController->escapePressed();
  return pressFirstShown({"pause_btn"});
}

void GameScreenController::showInstructions() {
  if (_instructionsController) _instructionsController->show();
}

void GameScreenController::hideInstructions() {
  if (_instructionsController) _instructionsController->hide();
  setShown(_hud, true);
  setShown(_gameLayer, true);
}

void GameScreenController::pauseGame() {
  // Over the result there is no play left to pause.
  if (_resultShown) return;
  if (_pauseController) _pauseController->show();
  // Only the first of several pauses sets the time. Paused at 10000, again at 12000 and resumed at
  // 15000, the play has 5000 ms taken off.
  if (_pausedAtMs < 0) _pausedAtMs = platform::Platform::current().clock().millis();
  // The round timer is a tween of this manager, so it halts with the rest.
  if (_tweenManager) _tweenManager->pauseAll();
  if (game) game->pause();
}

void GameScreenController::resumeGame() {
  if (_pauseController) _pauseController->hide();
  // Without an open pause nothing is added, so an extra resume does not distort the play time.
  if (_pausedAtMs >= 0) _pausedMs += platform::Platform::current().clock().millis() - _pausedAtMs;
  _pausedAtMs = -1;
  if (_tweenManager) _tweenManager->resumeAll();
  if (game) game->resume();
}

void GameScreenController::endGame() {
  // The timer goes first, so it cannot run out and call endQuestion on a game that is ending.
  if (_tweenManager && _timerFill) _tweenManager->killTweensOf(_timerFill);
  if (game) game->end();
}

void GameScreenController::gameEnded() {
  // One result per play, however often the end is reported.
  if (_endPending || _resultShown || !_tweenManager) return;
  _endPending = true;
  // Fixed before the two-second wait, which therefore does not count. Started at 5000, ended at
  // 65000 with 10000 paused, the play lasted 50 seconds. If beginGame never ran, the length stays
  // 0.
  if (_playStartMs >= 0)
    _playSeconds =
        std::max(0.0, (platform::Platform::current().clock().millis() - _playStartMs - _pausedMs) / 1000.0);
  _tweenManager->delayedCall(2.0, quokka::ui::Callback::keyed(this, [this] { showResult(); }));
}

// Setting the shown flag as the pending one is cleared keeps gameEnded and pauseGame shut from
// here on. Tweens still running are killed so that nothing in the HUD moves behind the result.
void GameScreenController::showResult() {
  _endPending = false;
  _resultShown = true;
  hideMessage();
  if (_tweenManager) _tweenManager->killAll();
  if (!game) return;
  // The same stats go to the stored result and to the overlay, so the two agree.
  const std::vector<data::StatRecord> stats = game->getStats();
  const data::GameResultData result =
      data::UserData::instance().gameComplete(gameData.id, game->score, stats, {_playSeconds});
  if (_resultScreenController) _resultScreenController->show(stats, result);
}

// ---- HUD ----

void GameScreenController::showScore() {
  // Rounds down while the number runs: 12.7 on the way to 15 shows as 12.
  if (_scoreText)
    _scoreText->setText(std::to_string(static_cast<long long>(std::floor(_score->get("current")))));
}

void GameScreenController::setScore(double score, bool animated) {
  if (!_tweenManager) return;
  // A tween still running towards the old score would overwrite the new one.
  _tweenManager->killTweensOf(_score);
  _score->set("target", score);
  if (animated) {
    _tweenManager->tweenTo(_score, 0.3,
                           TweenVars{}.to("current", score).withOnUpdate([this] { showScore(); }));
  } else {
    _score->set("current", score);
    showScore();
  }
}

void GameScreenController::showStrikes() {
  setShown(_strikes, true);
  setStrikes(0);
}

void GameScreenController::setStrikes(int strikes) {
  // With 2 strikes, marks 1 and 2 are on and 3 is off; a count above 3 lights all three and 0
  // clears them.
  for (int i = 1; i <= 3; ++i) {
    if (auto mark = childClip(_strikes.get(), "strike" + std::to_string(i) + "_mc")) {
      mark->gotoAndStop(i <= strikes ? "on" : "off");
    }
  }
}

// Fills the bar and shows it but does not start it; that is left to startTimer. An earlier
// countdown is killed first, as it would go on shrinking the refilled bar.
void GameScreenController::setTimeLimit(double seconds) {
  if (_tweenManager && _timerFill) _tweenManager->killTweensOf(_timerFill);
  _timeLimit = seconds;
  setShown(_timer, true);
  if (_timerFill) _timerFill->setScaleX(1);
}

// Shrinks the bar from its present width to nothing in the given seconds. Callers keep the width
// equal to the remaining share of the limit, because getTimeRemaining reads the time back from it.
// A negative time counts as 0.
void GameScreenController::runTimer(double remaining) {
  if (!_tweenManager || !_timerFill) return;
  _tweenManager->tweenTo(_timerFill, std::max(remaining, 0.0),
                         TweenVars{}
                             .to("scaleX", 0)
                             .withOnUpdate([this] {
                               if (onTimerUpdate) onTimerUpdate(getTimeRemaining());
                             })
                             .withOnComplete([this] { timerComplete(); }));
}

void GameScreenController::startTimer() {
  if (!_timeLimit || !_timerFill) return;
  // Starts from where the bar stands, so it also continues after stopTimer: at 0.4 of a 60-second
  // limit it runs for 24 seconds.
  runTimer(getTimeRemaining());
}

void GameScreenController::stopTimer() {
  // The tween is gone but the bar keeps its width. pauseTimer, in contrast, keeps the tween for
  // resumeTimer.
  if (_tweenManager && _timerFill) _tweenManager->killTweensOf(_timerFill);
}

void GameScreenController::pauseTimer() {
  if (_tweenManager && _timerFill) _tweenManager->pauseTweensOf(_timerFill);
}

void GameScreenController::resumeTimer() {
  if (_tweenManager && _timerFill) _tweenManager->resumeTweensOf(_timerFill);
}

double GameScreenController::getTimeRemaining() const {
  if (!_timeLimit || !_timerFill) return 0;
  return _timerFill->scaleX() * *_timeLimit;
}

void GameScreenController::addBonusTime(double seconds) {
  // A limit of 0 is refused because the bar's width is found by dividing by it.
  if (!_timeLimit || !_timerFill || *_timeLimit <= 0) return;
  stopTimer();
  // The bonus cannot lift the time above the limit: 50 seconds left of 60 plus 20 gives 60 and a
  // full bar. The old tween is stopped first and a new one started, so the timer runs afterwards
  // even if it was stopped before.
  const double remaining = std::min(getTimeRemaining() + seconds, *_timeLimit);
  _timerFill->setScaleX(remaining / *_timeLimit);
  runTimer(remaining);
}

void GameScreenController::timerComplete() {
  stopTimer();
  // Running out of time ends the question, not the play; what follows is up to the game.
  if (game) game->endQuestion();
}

void GameScreenController::showCountdown() {
  if (!_tweenManager) return;
  if (_timeText) {
    _timeText->setVisible(true);
    _tweenManager->tweenTo(_timeText, 0.5, TweenVars{}.to("alpha", 1));
  }
  // A new record each time, so counting starts from 0; the text itself changes at the next
  // setCountdown.
  _countdown = std::make_shared<PropertyRecord>();
  _countdown->add("current", 0).add("target", 0);
}

void GameScreenController::hideCountdown() {
  // Fades the text only. The record stays, so setCountdown still works while it is hidden.
  if (_tweenManager && _timeText) _tweenManager->tweenTo(_timeText, 0.5, TweenVars{}.to("alpha", 0));
}

void GameScreenController::showCountdownValue() {
  if (!_countdown) return;
  // Rounding up below keeps 1 on screen until the count truly reaches 0; values under 0 are held
  // there.
  if (_countdown->get("current") < 0) _countdown->set("current", 0);
  if (_timeText)
    _timeText->setText(std::to_string(static_cast<long long>(std::ceil(_countdown->get("current")))));
}

void GameScreenController::setCountdown(double count, bool animated) {
  if (!_tweenManager) return;
  // Makes the record so that the call still works, but does not reveal the text as showCountdown
  // would.
  if (!_countdown) {
    platform::log::warn("setCountdown before showCountdown");
    _countdown = std::make_shared<PropertyRecord>();
    _countdown->add("current", 0).add("target", 0);
  }
  _tweenManager->killTweensOf(_countdown);
  _countdown->set("target", count);
  if (animated) {
    _tweenManager->tweenTo(_countdown, 0.3,
                           TweenVars{}.to("current", count).withOnUpdate([this] { showCountdownValue(); }));
  } else {
    _countdown->set("current", count);
    showCountdownValue();
  }
}

void GameScreenController::setTurns(int turns) {
  if (!_turns) return;
  // Hiding the row here also keeps a count of 0 away from the division below.
  if (turns < 1) {
    _turns->setVisible(false);
    return;
  }
  while (_turns->numChildren() > 1) _turns->removeChildAt(_turns->numChildren() - 1);
  const SizeRecord size = appSize();
  const double s = 2 * size.scale;
  // Counters share the width left by a gap on both sides of each. At width 320, scale 1 and 4
  // turns, the gap is 2 and each counter is (320 - 10) / 4 = 77.5 wide.
  const double c = (size.screenWidth - (turns + 1) * s) / turns;
  for (int i = 0; i < turns; ++i) {
    ClipPtr counter = platform::art::ArtLibrary::shared().create("TurnClip");
    if (!counter) continue;
    const double drawnHeight = counter->height();
    // Laid from right to left, so the last one added is the leftmost: in the example above the
    // first sits at 240.5 and the fourth at 2.
    counter->setX(size.screenWidth - s - c - i * (s + c));
    counter->setWidth(c);
    counter->setHeight(drawnHeight * size.scale);
    _turns->addChild(counter);
  }
  _turns->setVisible(true);
}

void GameScreenController::turnCompleted() {
  // Takes the counter added last. The first child is not a counter and stays, as it does in
  // setTurns.
  if (_turns && _turns->numChildren() > 1) _turns->removeChildAt(_turns->numChildren() - 1);
}

void GameScreenController::showMessage(const std::string& message) {
  if (_messageText) {
    // From the drawn box each time, so one message never moves or shrinks the next.
    auto& t = *_messageText;
    auto format = t.defaultTextFormat();
    format.size = _messageTextSize;
    t.setDefaultTextFormat(format);
    // Automatic sizing is off so that the width and height set here hold, and the text is set
    // after the width and font so that its measured height fits them.
    t.setAutoSize(TextFieldUtils::AutoSize::None);
    t.setX(_messageTextBox.x);
    t.setWidth(_messageTextBox.width);
    t.setText(platform::i18n::tr(message));
    // The text's lines in the middle of the box, which grows downwards for more lines.
    const double textHeight = t.textHeight() + 2 * platform::display::TextField::kGutter;
    // With a box 60 high the room is 52. Text 44 high fits and sits 8 below the box's top; text 80
    // high makes the box grow by 28 and sits 4 below the top.
    const double room = std::max(0.0, _messageBoxRect.height - 8);
    const double grow = std::max(0.0, textHeight - room);
    t.setHeight(textHeight);
    t.setY(_messageBoxRect.y + (_messageBoxRect.height + grow - textHeight) / 2);
    // Stretched from the stored drawing each time, or put back to it when no growth is needed.
    for (const auto& [box, drawn] : _messageBox)
      box->setGraphics(grow > 0 ? quokka::utils::ClipUtils::stretchedDown(*drawn, grow) : drawn);
  }
  setShown(_message, true);
}

void GameScreenController::placeMessageOver(const platform::display::DisplayObject& spot) {
  // The spot and the message may have different parents, so the centre goes through stage
  // coordinates and both must be attached. The new place stays for later messages.
  if (!_message || !_message->parent() || !spot.stage()) return;
  const auto b = spot.getBounds(spot.stage());
  const auto p =
      _message->parent()->globalToLocal(platform::display::Point{b.x + b.width / 2, b.y + b.height / 2});
  _message->setPosition(p.x, p.y);
}

void GameScreenController::hideMessage() {
  setShown(_message, false);
}

}  // namespace brightleaf::clipcontrollers
