/*
 * Gives every game its shared machinery: lifecycle, score, scene artwork, prompts, buttons, drags
 * and tweens. The constructor only stores its arguments and makes the tween manager; begin()
 * starts the analytics, and end() stops them and tells the controller. Timed work goes through the
 * game's own tween manager, so pause() can freeze it together with the onTick hook. destroy()
 * gives up the manager, and from then on the tween methods do nothing or return null. The
 * controller may be null at any point, so each use of it is guarded.
 */
#include "brightleaf/games/Game.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/data/VoiceData.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::games {

using clipcontrollers::GameScreenController;
using platform::display::ClipPtr;
using platform::display::DisplayObject;

namespace {
// The `clip` field of dragged objects: which drag object moves them.
std::unordered_map<const DisplayObject*, std::weak_ptr<quokka::ui::DragAndDrop>>& dragFields() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::unordered_map<const DisplayObject*, std::weak_ptr<quokka::ui::DragAndDrop>> value;
  };
  return platform::Platform::current().state<Slot>().value;
}
}  // namespace

// Only builds the game. Play starts when the new owner calls begin(), so a game can be set up and
// inspected before any analytics or tweens run.
std::unique_ptr<Game> Game::create(int gameNumber, GameScreenController* controller, const Bounds& bounds,
                                   int difficulty) {
  const data::GameMaker* maker = data::findGameMaker(gameNumber);
  if (!maker) return nullptr;
  return (*maker)(controller, bounds, difficulty);
}

Game::Game(GameScreenController* c, const Bounds& b, int d)
    : controller(c), bounds(b), difficulty(d), _tweenManager(std::make_unique<TweenManager>()) {}

// A virtual call made from a destructor reaches only Game::destroy(), never an override, because
// the derived part is already gone. Games with cleanup of their own therefore need destroy()
// called before deletion. A null manager shows that this has happened, so the base cleanup doesn't
// run twice.
Game::~Game() {
  if (_tweenManager) destroy();
}

// The name and difficulty are kept as text because end() must stop the timed event with the same
// pair that started it, even if the public difficulty field changes during play.
void Game::begin() {
  const std::string title = controller ? controller->gameData.title : std::string();
  _readableGameID = analytics::Analytics::timedGameName(title);
  _startDifficulty = std::to_string(difficulty);
  _begun = true;
  analytics::Analytics::sharedInstance().startTimedGame(_readableGameID, _startDifficulty);
}

// The flag stops onTick and the manager stops tweens and delayed calls. Clip timelines and sounds
// belong to neither, so a game that uses them has to halt them in its override.
void Game::pause() {
  _paused = true;
  if (_tweenManager) _tweenManager->pauseAll();
  analytics::Analytics::sharedInstance().logEvent("pause_menu_viewed");
}

void Game::resume() {
  _paused = false;
  if (_tweenManager) _tweenManager->resumeAll();
  analytics::Analytics::sharedInstance().logEvent("pause_menu_resume_game");
}

void Game::end() {
  // A play ends once: a game that ends itself and is then quit from the pause
  // menu during the result delay must not stop its timed events twice.
  if (_ended) return;
  // Set before gameEnded() is called, so a call to end() from within that call returns at once.
  // Overrides test ended() themselves before calling the base, since the early return here gives
  // them no sign. A game that never began has no timed event to stop.
  _ended = true;
  if (_begun) analytics::Analytics::sharedInstance().stopTimedGame(_readableGameID, _startDifficulty);
  if (controller) controller->gameEnded();
}

// Ticking stops first, because the ticker's callback holds a bare `this`. Moving the manager out
// leaves _tweenManager null, which is what the tween methods and the destructor test. The
// controller is cleared too, so callbacks that check it find null. A second call does no harm:
// each step copes with what is already released.
void Game::destroy() {
  stopTicking();
  _buttons.destroy();
  if (_tweenManager) {
    _tweenManager->destroy();
    // Destroyed from inside one of its own callbacks, it must outlive the pass.
    clipcontrollers::releaseLater(std::shared_ptr<TweenManager>(std::move(_tweenManager)));
  }
  controller = nullptr;
  bounds = {};
  clip.reset();
}

// A second call while ticking changes nothing, so onTick can't run twice a frame. The callback
// stays registered during a pause and merely skips onTick.
void Game::startTicking() {
  if (_tick) return;
  _tick = platform::Platform::current().ticker().add([this](double seconds) {
    if (!_paused) onTick(seconds);
  });
}

// An id of 0 means not ticking, so this can be called at any time, and startTicking() works again
// afterwards.
void Game::stopTicking() {
  if (_tick) platform::Platform::current().ticker().remove(_tick);
  _tick = 0;
}

// The prompt starts invisible and is shut off from the mouse, children included, so that it can't
// take taps meant for what lies under it. A scene without a prompt is left as it is.
void Game::createScene(const std::string& symbol) {
  _sceneSymbol = symbol;
  clip = art().create(symbol);
  if (auto prompt = clip ? clip->childByName(PROMPT_CLIP) : nullptr) {
    prompt->setAlpha(0);
    prompt->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<platform::display::Container>(prompt)) c->setMouseChildren(false);
  }
}

void Game::showPlayingInEnglish() {
  if (!controller) return;
  controller->showMessage(platform::i18n::tr(data::Vocabulary::IN_ENGLISH));
  // Runs on the game's manager, so a pause also stretches the time the message stays up. The
  // controller is tested again because destroy() may have cleared it in between.
  delayedCall(3, [this] {
    if (controller) controller->hideMessage();
  });
}

void Game::showScenePrompt(double seconds) {
  auto prompt = clip ? clip->childByName(PROMPT_CLIP) : nullptr;
  if (!prompt) return;
  readPrompt(prompt);
  // The second tween starts only when the first is done, so the two never pull at alpha together.
  // With the default of 3 seconds the prompt is fully shown at 0.3 s, starts to fade at 3.3 s and
  // is gone at 3.6 s.
  tweenTo(prompt, 0.3, TweenVars{}.to("alpha", 1).withOnComplete([this, prompt, seconds] {
    tweenTo(prompt, 0.3, TweenVars{}.to("alpha", 0).withDelay(seconds));
  }));
}

// The result is never null, so callers can add children to it or move it without a test. With no
// scene at all the new clip is still returned, but it has no parent.
ClipPtr Game::layer(const char* name) {
  auto c = clipcontrollers::ClipController::childClip(clip.get(), name);
  if (!c) {
    platform::log::error("{} has no {}; using an empty layer",
                         _sceneSymbol.empty() ? "the scene" : _sceneSymbol, name);
    c = std::make_shared<platform::display::Clip>();
    c->setName(name);
    if (clip) clip->addChild(c);
  }
  return c;
}

ClipPtr Game::showRightAnswer(const platform::display::DisplayObjectPtr& target, double seconds) {
  platform::display::Container* parent = target ? target->parent() : nullptr;
  if (!parent || !art().has("right_answer_glow")) return nullptr;
  ClipPtr glow = art().create("right_answer_glow");
  glow->setMouseEnabled(false);
  // Bounds are taken in the parent's coordinates because the glow becomes a sibling of the target.
  glow->setMouseChildren(false);
  // The symbol is drawn in a 100 x 100 box; it reaches a little past the answer's edges.
  const auto b = target->getBounds(parent);
  glow->setPosition(b.x + b.width / 2, b.y + b.height / 2);
  // A target 200 wide and 80 high gives scales of 2.6 and 0.92, a glow of 260 by 92. The floor of
  // 1 keeps a target with empty bounds from giving a scale of 0.
  glow->setScaleX(std::max(b.width, 1.0) * 1.3 / 100);
  glow->setScaleY(std::max(b.height, 1.0) * 1.15 / 100);
  glow->setAlpha(0);
  // Inserting at the target's own index pushes the target one place up, so the glow lies directly
  // behind it.
  parent->addChildAt(glow, parent->indexOf(target.get()));
  // A quarter of the time at most, so the wait between the fades can't turn negative. For 1.2 s
  // the fades take 0.25 s each with 0.7 s between them; for 0.6 s they take 0.15 s with 0.3 s
  // between.
  const double fade = std::min(0.25, seconds / 4);
  // The callbacks hold the glow weakly, so they don't keep it alive, and they cope with a caller
  // that has already removed it.
  std::weak_ptr<platform::display::Clip> weak = glow;
  tweenTo(glow, fade, TweenVars{}.to("alpha", 1).withOnComplete([this, weak, fade, seconds] {
    auto g = weak.lock();
    if (!g) return;
    tweenTo(g, fade, TweenVars{}.to("alpha", 0).withDelay(seconds - 2 * fade).withOnComplete([weak] {
      if (auto gone = weak.lock(); gone && gone->parent()) gone->parent()->removeChild(gone.get());
    }));
  }));
  return glow;
}

// The insert into _promptsRead both tests and records the text. It comes after the letter test, so
// a text without letters is neither read nor recorded.
void Game::readPrompt(const platform::display::DisplayObjectPtr& shown) {
  // The voice is keyed by the English wording of what shows.
  const std::string text = platform::i18n::english(data::VoiceData::shownText(shown.get()));
  if (!data::VoiceData::hasLetter(text) || !_promptsRead.insert(text).second) return;
  readMessage(text);
}

void Game::readMessage(const std::string& text) {
  if (controller) data::VoiceData::readAloud(data::VoiceData::promptKey(controller->gameData.id, text));
}

void Game::setText(const platform::display::DisplayObjectPtr& field, const std::string& text) {
  if (auto tf = std::dynamic_pointer_cast<platform::display::TextField>(field)) {
    quokka::utils::TextFieldUtils::shrinkToFit(*tf, platform::i18n::tr(text),
                                               quokka::utils::TextFieldUtils::AutoSize::Center,
                                               quokka::utils::TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  }
}

// Fractions are cut off towards zero before adding: 12.7 points add 12.
void Game::addPoints(double points, bool animated) {
  score += static_cast<int>(std::trunc(points));
  if (controller) controller->setScore(score, animated);
}

// The cut-off happens before the subtraction and the floor after it: with a score of 10, deducting
// 25.9 takes off 25 and leaves 0.
void Game::deductPoints(double points, bool animated) {
  score = std::max(score - static_cast<int>(std::trunc(points)), 0);
  if (controller) controller->setScore(score, animated);
}

Game::ButtonPtr Game::createButton(const ClipPtr& buttonClip, Callback onUp) {
  return _buttons.createButton(buttonClip, std::move(onUp));
}

void Game::destroyButton(const ClipPtr& buttonClip) {
  _buttons.destroyButton(buttonClip);
}

void Game::setAllButtonsEnabled(bool enabled) {
  for (const auto& b : _buttons.buttons()) b->setEnabled(enabled);
}

// The caller must keep the returned pointer. The map holds only a weak one, so the drag object
// dies with its last owner. A second call for the same object replaces the entry, and
// dragAndDropOf() then finds the newer one.
Game::DragAndDropPtr Game::createDragAndDrop(const platform::display::DisplayObjectPtr& object,
                                             Callback onDown) {
  if (!object) {
    platform::log::warn("createDragAndDrop: no object given");
    return nullptr;
  }
  auto d = std::make_shared<quokka::ui::DragAndDrop>(object);
  d->onDown = std::move(onDown);
  // Entries of drags that are gone would keep their memory (and their object's address) for good.
  std::erase_if(dragFields(), [](const auto& entry) { return entry.second.expired(); });
  dragFields()[object.get()] = d;
  return d;
}

// The key is a bare address and is never dereferenced here. An entry whose drag object has died is
// erased on the way and reported as null.
Game::DragAndDropPtr Game::dragAndDropOf(const DisplayObject* object) {
  auto it = dragFields().find(object);
  if (it == dragFields().end()) return nullptr;
  auto d = it->second.lock();
  if (!d) dragFields().erase(it);
  return d;
}

// This and the methods below pass straight to the manager while there is one. After destroy() they
// return null or do nothing, so a late callback may still call them, but the returned tween must
// be tested before use.
quokka::animation::Tween* Game::tweenTo(const TweenTarget& object, double duration, const TweenVars& vars,
                                        TweenOptions options) {
  return _tweenManager ? _tweenManager->tweenTo(object, duration, vars, options) : nullptr;
}
quokka::animation::Tween* Game::tweenFrom(const TweenTarget& object, double duration, const TweenVars& vars,
                                          TweenOptions options) {
  return _tweenManager ? _tweenManager->tweenFrom(object, duration, vars, options) : nullptr;
}
void Game::pauseTweensOf(const TweenTarget& object) {
  if (_tweenManager) _tweenManager->pauseTweensOf(object);
}
void Game::resumeTweensOf(const TweenTarget& object) {
  if (_tweenManager) _tweenManager->resumeTweensOf(object);
}
void Game::killTweensOf(const TweenTarget& object, bool complete) {
  if (_tweenManager) _tweenManager->killTweensOf(object, complete);
}
quokka::animation::Tween* Game::delayedCall(double delay, Callback func, bool kill) {
  return _tweenManager ? _tweenManager->delayedCall(delay, std::move(func), kill) : nullptr;
}
// A callback is found by its key, so only one made with a known key, as with Callback::keyed in
// Game10, can be picked out later.
void Game::pauseDelayedCallsTo(Callback::Key func) {
  if (_tweenManager) _tweenManager->pauseDelayedCallsTo(func);
}
void Game::resumeDelayedCallsTo(Callback::Key func) {
  if (_tweenManager) _tweenManager->resumeDelayedCallsTo(func);
}
void Game::killDelayedCallsTo(Callback::Key func) {
  if (_tweenManager) _tweenManager->killDelayedCallsTo(func);
}
void Game::pauseAllTweens() {
  if (_tweenManager) _tweenManager->pauseAll();
}
void Game::resumeAllTweens() {
  if (_tweenManager) _tweenManager->resumeAll();
}
void Game::killAllTweens(bool complete) {
  if (_tweenManager) _tweenManager->killAll(complete);
}

}  // namespace brightleaf::games
