#pragma once
// The base of every mini-game: a score that never goes below 0 and is mirrored
// on the HUD, buttons the game owns, a tween manager of its own (so pausing the
// game freezes all of its animations and delayed calls at once), a per-frame
// hook that pauses with the game, the scene's layers, the sound player and the
// artwork, a streak counter, and the analytics calls that frame one play.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/data/StatRecord.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Ticker.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Geometry.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/ui/Button.hpp"
#include "quokka/ui/Callback.hpp"
#include "quokka/ui/DragAndDrop.hpp"

namespace brightleaf::clipcontrollers {
class GameScreenController;
}

namespace brightleaf::games {

using quokka::animation::TweenManager;
using quokka::animation::TweenOptions;
using quokka::animation::TweenTarget;
using quokka::animation::TweenVars;
using quokka::ui::Callback;

class Game {
 public:
  // The play area in game units, centred on the game's origin.
  using Bounds = platform::display::Rect;
  using ButtonPtr = std::shared_ptr<quokka::ui::Button>;
  using DragAndDropPtr = std::shared_ptr<quokka::ui::DragAndDrop>;
  // The child of a scene that holds the prompt of a game whose scene shows none otherwise.
  static constexpr const char* PROMPT_CLIP = "prompt_mc";

  // A new game for a game number (none for a number without a game).
  static std::unique_ptr<Game> create(int gameNumber, clipcontrollers::GameScreenController* controller,
                                      const Bounds& bounds, int difficulty);

  Game(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);
  virtual ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  clipcontrollers::GameScreenController* controller = nullptr;
  Bounds bounds;
  int score = 0;
  platform::display::ClipPtr clip;
  int difficulty = 0;

  // Lifecycle; games override these and call the base.
  virtual void begin();
  virtual void pause();
  virtual void resume();
  virtual void end();
  virtual void endQuestion() {}
  virtual std::vector<data::StatRecord> getStats() { return {}; }
  virtual void destroy();

  // Points; the HUD score follows at once.
  void addPoints(double points, bool animated = true);
  void deductPoints(double points, bool animated = true);

  // Buttons the game owns, and drag objects it does not keep.
  ButtonPtr createButton(const platform::display::ClipPtr& buttonClip, Callback onUp);
  void destroyButton(const platform::display::ClipPtr& buttonClip);
  void setAllButtonsEnabled(bool enabled);
  static DragAndDropPtr createDragAndDrop(const platform::display::DisplayObjectPtr& object, Callback onDown);
  // The drag object stored on an object by createDragAndDrop, or null.
  static DragAndDropPtr dragAndDropOf(const platform::display::DisplayObject* object);

  // Tweens and delayed calls on the game's own manager.
  quokka::animation::Tween* tweenTo(const TweenTarget& object, double duration, const TweenVars& vars,
                                    TweenOptions options = {});
  quokka::animation::Tween* tweenFrom(const TweenTarget& object, double duration, const TweenVars& vars,
                                      TweenOptions options = {});
  void pauseTweensOf(const TweenTarget& object);
  void resumeTweensOf(const TweenTarget& object);
  void killTweensOf(const TweenTarget& object, bool complete = false);
  quokka::animation::Tween* delayedCall(double delay, Callback func, bool kill = false);
  void pauseDelayedCallsTo(Callback::Key func);
  void resumeDelayedCallsTo(Callback::Key func);
  void killDelayedCallsTo(Callback::Key func);
  void pauseAllTweens();
  void resumeAllTweens();
  void killAllTweens(bool complete = false);

  // The per-frame hook: after startTicking(), onTick runs every frame while the game
  // is not paused, until stopTicking() or destroy().
  void startTicking();
  void stopTicking();
  virtual void onTick(double /*seconds*/) {}
  bool paused() const { return _paused; }

  const std::string& readableGameID() const { return _readableGameID; }
  const std::vector<ButtonPtr>& buttons() const { return _buttons.buttons(); }
  TweenManager* tweenManager() { return _tweenManager.get(); }
  bool ended() const { return _ended; }

 protected:
  static cobalt::utils::Sounds& sounds() { return cobalt::utils::Sounds::sharedInstance(); }
  static platform::art::ArtLibrary& art() { return platform::art::ArtLibrary::shared(); }
  // The scene `clip` made from its symbol (a placeholder, logged, when it is missing).
  void createScene(const std::string& symbol);
  // The child clip of the scene by that name, or (logged) an empty one added in its place.
  platform::display::ClipPtr layer(const char* name);
  // After a wrong answer: the shared `right_answer_glow` laid behind `target` (in its parent,
  // centred on it and stretched over it), faded in and out over `seconds` on the game's own
  // tweens and then removed. Touches no timing or score. Null when there is nothing to mark.
  platform::display::ClipPtr showRightAnswer(const platform::display::DisplayObjectPtr& target,
                                             double seconds = 1.2);
  // Puts text (its English wording; shown in the player's language) into a text field of the
  // artwork, shrunk to fit its drawn box and centred both ways (nothing when not a text field).
  static void setText(const platform::display::DisplayObjectPtr& field, const std::string& text);
  // Reads aloud (with the read-aloud setting on) what a prompt shows now: a text field's text,
  // or a clip's caption. Each prompt is read the first time it shows in a play only; texts
  // without a letter ("3/10") are never read. The text must be among the descriptor's prompts.
  void readPrompt(const platform::display::DisplayObjectPtr& shown);
  // Reads a message (a descriptor prompt) each time it shows: feedback such as "Try again!".
  void readMessage(const std::string& text);
  // Says, as the game's message for 3 s, that it plays its English words: the player's
  // language has no word list good enough for children yet.
  void showPlayingInEnglish();
  // The scene's own prompt (its child PROMPT_CLIP, hidden until then): faded in and read
  // aloud, then faded out after `seconds`, on the game's own tweens.
  void showScenePrompt(double seconds = 3);

  // The buttons made through createButton, in order of creation (each also on its clip as `button`).
  clipcontrollers::ClipController _buttons;
  std::unique_ptr<TweenManager> _tweenManager;
  int _currentStreak = 0;
  std::string _readableGameID;

 private:
  std::string _startDifficulty;  // the difficulty text the timed events began with
  std::string _sceneSymbol;
  std::set<std::string> _promptsRead;
  bool _begun = false;
  bool _ended = false;
  bool _paused = false;
  platform::Ticker::Id _tick = 0;
};

}  // namespace brightleaf::games
