/*
 * Runs a word game in which letter marbles land one by one in free slots and the player taps them
 * in order to spell a word. Each throw picks a slot and a letter and then schedules the next
 * throw, so the game keeps itself going without a frame tick. A solved word frees its slots,
 * scores, and restarts the throwing after a short outro. A throw that finds no free slot starts
 * the ending: a blank marble flies in, the rest scatter, and the game ends. The ending flag and
 * the base's ended state are what late taps and throws check before acting.
 */
#include "brightleaf/games/Game9.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/ChallengeData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games {

using platform::i18n::trNoop;

using clipcontrollers::ClipController;
using platform::display::Clip;
using platform::display::ClipPtr;
using platform::display::TextField;
using quokka::animation::Ease;
using quokka::utils::MathUtils;

namespace {

// The names in these four constants also stand in the descriptor's sound list below; keep the two
// in step.
const std::vector<std::string> kLand = {"KT_SFX_Zedozuv_Land_opt2", "KT_SFX_Zedozuv_Land_opt3",
                                        "KT_SFX_Zedozuv_Land_opt4"};
const std::vector<std::string> kClick = {"KT_SFX_Zedozuv_Click_opt1", "KT_SFX_Zedozuv_Click_opt2",
                                         "KT_SFX_Zedozuv_Click_opt3", "KT_SFX_Zedozuv_Click_opt4",
                                         "KT_SFX_Zedozuv_Click_opt5"};
constexpr const char* kScatter = "KT_SFX_Zedozuv_HitScatter_opt2";
constexpr const char* kThrow = "KT_SFX_Zedozuv_Throw";

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// ids of the two stat challenges must match the challengeID strings set in getStats().
const data::GameDescriptor& game9Descriptor() {
  using data::ChallengeData;
  static const data::GameDescriptor d{
      .number = 9,
      .id = "game9",
      .title = "Zedozuv",
      .instructions =
          trNoop("Tap the marbles to make a word with any letters.\n\nAs you get better, the marbles come "
                 "faster.\n\nKeep making words before the marbles fill the circle!"),
      .forGrownUps = trNoop(
          "Word building: the child taps rolling letter marbles to make words before they fill the circle."),
      .tablePlace = 6,
      .unlocked = false,
      .unlockXP = 650,
      .challenges =
          {
              {"zedozuvHighScore", ChallengeData::TYPE_HIGHSCORE, trNoop("Beat your best score in Zedozuv")},
              {"zedozuv30Correct", ChallengeData::TYPE_STAT_MINIMUM, trNoop("Spell 30 words in Zedozuv"), 30},
              {"zedozuv5Letters", ChallengeData::TYPE_STAT_MINIMUM, trNoop("Make a 5 letter word in Zedozuv"),
               5},
          },
      .statLabels = {trNoop("Words found"), trNoop("Longest word (letters)")},
      .sceneSymbol = "Game9Clip",
      .instructionsSymbol = "Game9InstructionsClip",
      .sounds = {"KT_SFX_Zedozuv_Click_opt1", "KT_SFX_Zedozuv_Click_opt2", "KT_SFX_Zedozuv_Click_opt3",
                 "KT_SFX_Zedozuv_Click_opt4", "KT_SFX_Zedozuv_Click_opt5", "KT_SFX_Zedozuv_HitScatter_opt2",
                 "KT_SFX_Zedozuv_Land_opt1", "KT_SFX_Zedozuv_Land_opt2", "KT_SFX_Zedozuv_Land_opt3",
                 "KT_SFX_Zedozuv_Land_opt4", "KT_SFX_Zedozuv_Roll_opt1", "KT_SFX_Zedozuv_Throw"},
      .scenePrompts = {"instructions_txt"},
      .make = data::makeGame<Game9>,
  };
  return d;
}

// The scene has to be created before its children are looked up. A missing button or answer field
// is logged and left null, which is why later code tests both before use. The starting level is
// clamped here, while wordOutroComplete() can raise it during play up to MAX_DIFFICULTY.
Game9::Game9(clipcontrollers::GameScreenController* screen, const Bounds& b, int diff)
    : Game(screen, b, diff) {
  createScene("Game9Clip");
  difficulty = std::clamp(diff, 0, MAX_START_LEVEL);
  _solveClip = ClipController::childClip(clip.get(), "solve_btn");
  _arm = ClipController::childClip(clip.get(), "arm_mc");
  _container = layer("zedozuv_mc");
  _answer = std::dynamic_pointer_cast<TextField>(clip->childByName("answer_txt"));
  _instructions = clip->childByName("instructions_txt");
  if (!_solveClip) platform::log::error("Game9Clip has no solve_btn");
  if (!_answer) platform::log::error("Game9Clip has no answer_txt");
  if (_answer) {
    _answer->setText("");
    _answer->setMouseEnabled(false);
  }
  if (_instructions) _instructions->setMouseEnabled(false);
}

void Game9::begin() {
  Game::begin();
  readPrompt(_instructions);
  if (_vocab.inEnglishInstead()) showPlayingInEnglish();
  // Must be filled before the first addMarble(): with no open slot that call would end the game at
  // once.
  _openPositions = SLOTS;
  _maxZedozuv = static_cast<int>(SLOTS.size());
  if (_solveClip) {
    _solveButton = createButton(_solveClip, [this] { onSolveClick(); });
    setFaces("mystery");
    // Stays disabled until addMarble() has put a marble on the board.
    if (_solveButton) _solveButton->setEnabled(false);
  }
  if (_arm) {
    _arm->setMouseEnabled(false);
    _arm->setMouseChildren(false);
  }
  addMarble();
}

// Gives the seconds between throws, so a smaller result means a faster game: 4.0 at difficulty 0,
// 3.0 at 4 and 1.0 at 12.
double Game9::getThrowRate() const {
  return 4.0 - 3.0 * difficulty / 12.0;
}

// Draws a random free slot and takes it off the list, so two marbles can't share one.
// onSolveClick() puts it back when the marble is used in a word. Empty means the circle is full,
// which the caller treats as the end of the game.
std::optional<Game9::Point> Game9::getOpenPosition() {
  if (_openPositions.empty()) return std::nullopt;
  const auto i =
      static_cast<std::size_t>(MathUtils::randomInt(0, static_cast<int>(_openPositions.size()) - 1));
  const Point p = _openPositions[i];
  _openPositions.erase(_openPositions.begin() + static_cast<std::ptrdiff_t>(i));
  return p;
}

// Chooses which group of letters the next marble may come from, to keep the board spellable. The
// tests run in order and the first match wins; with none, the pool stays mixed.
std::vector<std::string> Game9::letterPool(const std::vector<std::string>& board,
                                           const data::Letters& letters) {
  const auto& vowels = letters.vowels;
  const auto& consonants = letters.consonants;
  std::vector<std::string> pool = consonants;
  pool.insert(pool.end(), vowels.begin(), vowels.end());
  const int n = static_cast<int>(board.size());
  // With fewer than two marbles there is no balance to correct, and the limit on repeats below is
  // skipped too.
  if (n < 2) return pool;
  std::map<std::string, int> shown;
  int v = 0, d = 0, c = 0;
  for (const auto& letter : board) {
    ++shown[letter];
    if (letters.isVowel(letter)) {
      ++v;
    } else if (letters.isDifficult(letter)) {
      ++d;
    } else {
      ++c;
    }
  }
  // For example, a, e, i, t gives v = 3 and c = 1 at n = 4, so a consonant follows. Seven marbles
  // with 2 vowels and 5 consonants call for a vowel. Seven with 3 vowels, 4 consonants and no
  // difficult letter call for a difficult one.
  if (c == 0 || (n > 3 && v > c)) {
    pool = consonants;
  } else if (v == 0 || (n > 6 && v < 3)) {
    pool = vowels;
  } else if (n == 7 && d == 0) {
    pool = letters.difficult;
  }
  // Drops letters already shown twice, or once for a difficult letter. This can empty the pool, a
  // case dealLetter() handles.
  std::erase_if(pool, [&](const std::string& letter) {
    auto it = shown.find(letter);
    const int count = it == shown.end() ? 0 : it->second;
    return count >= (letters.isDifficult(letter) ? 1 : 2);
  });
  return pool;
}

std::string Game9::dealLetter(const std::vector<std::string>& board, const data::Vocabulary& vocab) {
  const data::Letters& letters = vocab.letters();
  std::vector<std::string> pool = letterPool(board, letters);
  if (pool.empty()) {
    // The rules keep the pool filled; should they not, the mixed pool keeps the game going.
    platform::log::error("Zedozuv: no letter to throw; using the mixed letters");
    pool = letters.consonants;
    pool.insert(pool.end(), letters.vowels.begin(), letters.vowels.end());
  }
  const std::string letter =
      pool[static_cast<std::size_t>(MathUtils::randomInt(0, static_cast<int>(pool.size()) - 1))];
  if (board.empty()) return letter;
  // The board with the thrown letter should spell a word: the pick usually does; else each
  // distinct letter once, from a random start, the pool's and then the language's others.
  // When none does (a lone "c" left by a word), one that spells a word with one more marble.
  std::vector<std::string> after = board;
  after.push_back(letter);
  if (vocab.wordFrom(after)) return letter;
  // The first pick leads the list, so it is also the first one tried with a spare marble. The full
  // language lists were not filtered by letterPool(), so a letter from them may exceed the repeat
  // limit; being able to spell a word comes first.
  std::vector<std::string> candidates{letter};
  const std::vector<std::string>* sources[] = {&pool, &letters.consonants, &letters.vowels,
                                               &letters.difficult};
  for (const auto* from : sources) {
    const auto start = static_cast<std::size_t>(MathUtils::randomInt(0, static_cast<int>(from->size()) - 1));
    for (std::size_t i = 0; i < from->size(); ++i) {
      const std::string& candidate = (*from)[(start + i) % from->size()];
      if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
        candidates.push_back(candidate);
    }
  }
  // Every candidate is tried for a word that can be made now before any is accepted for a word
  // that needs one more marble.
  for (int spare = 0; spare <= 1; ++spare) {
    for (const std::string& candidate : candidates) {
      // Overwrites the last entry, so the board is tested with one thrown letter at a time.
      after.back() = candidate;
      if (vocab.wordFrom(after, spare)) return candidate;
    }
  }
  // No candidate helps even with a spare marble, so the first pick stands.
  return letter;
}

void Game9::scheduleThrow(double delay) {
  // One throw is ever pending: two words solved within the 0.7 s of an outro throw twice, and
  // without this each throw would go on scheduling its own next one at twice the rate.
  killDelayedCallsTo(throwKey());
  // The key lets onSolveClick() cancel the pending throw as well.
  delayedCall(delay, Callback([this] { addMarble(); }, throwKey()));
}

// Throws one marble and schedules the next. The full circle is noticed by the throw after the one
// that filled it, so the player still has that delay to make a word.
void Game9::addMarble() {
  if (_ending || ended()) return;
  const std::optional<Point> slot = getOpenPosition();
  if (!slot) {
    endQuestion();
    if (_solveButton) _solveButton->setEnabled(false);
    return;
  }
  std::vector<std::string> board;
  board.reserve(_zedozuv.size());
  for (const auto& m : _zedozuv) board.push_back(m->value());
  auto marble = std::make_shared<Marble>(dealLetter(board, _vocab), *slot);
  _zedozuv.push_back(marble);
  _container->addChild(marble->clip());
  // Held weakly so that neither the button nor the tween keeps a marble alive after a solved word
  // has dropped it.
  std::weak_ptr<Marble> weak = marble;
  if (auto btn = createButton(marble->clip(), [this, weak] {
        if (auto m = weak.lock()) onMarbleTapped(m);
      })) {
    btn->setPlayDefaultSound(false);
    // Taps stay off during the flight; the tween's completion turns them on, unless the ending has
    // begun by then.
    btn->setEnabled(false);
  }
  marble->clip()->setMouseEnabled(false);

  const double distance = std::hypot(slot->x - THROW_ORIGIN.x, slot->y - THROW_ORIGIN.y);
  // The flight time grows with distance to keep the average speed equal for all slots: 250 units
  // take 0.5 s.
  tweenFrom(marble->clip(), distance / 500,
            TweenVars{}
                .to("x", THROW_ORIGIN.x)
                .to("y", THROW_ORIGIN.y)
                .withEase(Ease::sineOut)
                .withOnComplete([this, weak] {
                  auto m = weak.lock();
                  if (!m || _ending) return;
                  if (auto btn = ClipController::buttonOf(m->clip().get())) btn->setEnabled(true);
                  m->clip()->setMouseEnabled(true);
                  sounds().playAny(kLand, 0.3);
                }));
  if (_arm) _arm->play();
  const std::size_t n = _zedozuv.size();
  // The count includes the marble just thrown. Counts of 1 to 4 bring the next after 0.4 s, so the
  // board fills quickly to five, and from there the difficulty sets the pace. A word that leaves
  // few marbles brings the quick refill back.
  scheduleThrow(n < 5 ? 0.4 : getThrowRate());
  if (n > 8) startTickingLoop();
  if (_solveButton) _solveButton->setEnabled(true);
}

// Toggles a marble. The order of selection is the order of the letters, and a second tap removes a
// letter from wherever it stands: c, a, t followed by a again leaves "ct".
void Game9::onMarbleTapped(const MarblePtr& marble) {
  if (!marble || _ending || ended()) return;
  if (marble->selected()) {
    marble->deselect();
    std::erase(_selectedZedozuv, marble);
  } else {
    marble->select();
    _selectedZedozuv.push_back(marble);
  }
  sounds().playAny(kClick);
  const bool accepted = checkSpelling();
  setFaces(_selectedZedozuv.empty() ? "mystery" : accepted ? "right" : "wrong");
}

std::string Game9::selectedWord() const {
  std::string word;
  for (const auto& m : _selectedZedozuv) word += m->value();
  return word;
}

// Shows the selected word as well as judging it, so each call also refreshes the answer field. A
// word passes with at least two letters, a dictionary hit and no hit in the second lookup.
bool Game9::checkSpelling() {
  const std::string word = selectedWord();
  if (_answer) {
    auto format = _answer->defaultTextFormat();
    format.size = 32;
    _answer->setDefaultTextFormat(format);
    _answer->setText(word);
    // Starts from size 32 on each call and shrinks a point at a time until the text leaves 10
    // units of the box free or reaches size 10. The text is set again after each format change,
    // before the width is read anew.
    while (_answer->textWidth() > _answer->boxWidth() - 10 && format.size > 10) {
      format.size -= 1;
      _answer->setDefaultTextFormat(format);
      _answer->setText(word);
    }
  }
  // Letters are counted through split() because the string's own size would count bytes.
  return data::Vocabulary::split(word).size() > 1 && _vocab.lookup(word) && !_vocab.lookupResctricted(word);
}

void Game9::onSolveClick() {
  if (_ending || ended()) return;
  if (checkSpelling()) {
    if (_instructions && _instructions->alpha() > 0) tweenTo(_instructions, 0.3, TweenVars{}.to("alpha", 0));
    // No marble should arrive during the outro; wordOutroComplete() starts the throwing again.
    killDelayedCallsTo(throwKey());
    ++_wordsFound;
    // Has to read the word before the selection is cleared at the end of this method.
    addCorrectPoints(selectedWord());
    stopTickingLoop();
    sounds().playAny(data::AudioData::GENERAL_SUCCESS);
    // The slots and the board entries are released at once, while the clips shrink on their own.
    // The selection still holds the marbles, so erasing them from the board inside this loop
    // doesn't destroy them.
    for (const auto& m : _selectedZedozuv) {
      _openPositions.push_back(m->position());
      std::erase(_zedozuv, m);
      destroyButton(m->clip());
      m->clip()->gotoAndStop(2);
      std::weak_ptr<Clip> weakClip = m->clip();
      tweenTo(m->clip(), 0.5,
              TweenVars{}
                  .to("scaleX", 0.05)
                  .to("scaleY", 0.05)
                  .withDelay(0.2)
                  .withEase(Ease::sineIn)
                  .withOnComplete([weakClip] {
                    if (auto c = weakClip.lock(); c && c->parent()) c->parent()->removeChild(c.get());
                  }));
    }
    // Matches the tween above: 0.2 s of delay plus 0.5 s of shrinking.
    delayedCall(0.7, [this] { wordOutroComplete(); });
  } else {
    if (_answer) _answer->setText("");
    setFaces("mystery");
    // With nothing selected the click just resets the display, without a sound.
    if (!_selectedZedozuv.empty()) sounds().play(kScatter);
    deselectAllZedozuv();
  }
  _selectedZedozuv.clear();
}

// The first letter earns one step, the second two, and so on up to the last but one. Four ordinary
// letters give 1 + 2 + 3 = 6 times POINTS_PER_LETTER, five give 10 times. Writing the test as i +
// 1 < size keeps an empty word from wrapping the unsigned size; it scores 0, as does a single
// letter.
int Game9::wordPoints(const std::string& word, const data::Letters& letters) {
  const auto split = data::Vocabulary::split(word);
  int points = 0;
  for (std::size_t i = 0; i + 1 < split.size(); ++i) {
    points += POINTS_PER_LETTER * static_cast<int>(i + 1);
    if (letters.isDifficult(split[i])) points += POINTS_PER_LETTER;
  }
  return points;
}

void Game9::addCorrectPoints(const std::string& word) {
  _longestWord = std::max(_longestWord, static_cast<int>(data::Vocabulary::split(word).size()));
  addPoints(wordPoints(word, _vocab.letters()));
}

void Game9::wordOutroComplete() {
  if (_answer) _answer->setText("");
  setFaces("mystery");
  // Raised before the throw below, so that throw already schedules its successor at the new pace.
  if (_wordsFound % ANSWERS_PER_LEVEL == 0 && difficulty < MAX_DIFFICULTY) ++difficulty;
  addMarble();
}

void Game9::deselectAllZedozuv() {
  for (const auto& m : _selectedZedozuv) m->deselect();
  _selectedZedozuv.clear();
}

void Game9::startTickingLoop() {
  // addMarble() calls this on each throw past eight marbles; the flag keeps a second loop from
  // starting over the first.
  if (_tickSFXPlaying) return;
  _tickSFXPlaying = true;
  sounds().playSound(std::string(TICK_LOOP), std::string(TICK_LOOP), 0.5, true);
}

void Game9::stopTickingLoop() {
  _tickSFXPlaying = false;
  sounds().clearChannel(TICK_LOOP);
}

// Builds the three frame labels from one face name: "right" becomes right_up, right_down and
// right_disabled.
void Game9::setFaces(const char* face) {
  if (!_solveButton) return;
  const std::string f = face;
  _solveButton->setFrames({f + "_up", f + "_down", f + "_disabled"});
}

void Game9::endQuestion() {
  Game::endQuestion();
  if (_ending) return;
  // Set before the animations start, so that taps, solve clicks and throws are ignored from here
  // on and a second call doesn't repeat the sequence.
  _ending = true;
  deselectAllZedozuv();
  setAllButtonsEnabled(false);
  for (const auto& m : _zedozuv) m->clip()->setMouseEnabled(false);
  _blank = std::make_shared<Marble>("", THROW_ORIGIN);
  _blank->clip()->setMouseEnabled(false);
  _container->addChild(_blank->clip());
  stopTickingLoop();
  sounds().play(kThrow);
  ClipPtr blank = _blank->clip();
  // The blank marble grows on its way in and shrinks back as it drops, 0.5 s each, and scatter()
  // follows as it lands.
  tweenTo(blank, 0.5,
          TweenVars{}
              .to("x", 70)
              .to("y", 70)
              .to("scaleX", 2.5)
              .to("scaleY", 2.5)
              .withEase(Ease::sineOut)
              .withOnComplete([this, blank] {
                tweenTo(blank, 0.5,
                        TweenVars{}
                            .to("x", 40)
                            .to("y", 40)
                            .to("scaleX", 1)
                            .to("scaleY", 1)
                            .withEase(Ease::sineIn)
                            .withOnComplete([this] { scatter(); }));
              }));
}

// Multiplying both coordinates by k pushes a marble straight away from the container's origin:
// (50, -30) with k = 2 goes to (100, -60) in 0.8 s. The longest flight is 0.4 * 2.4 = 0.96 s, so
// all are over before end() comes at 1.4 s.
void Game9::scatter() {
  for (const auto& m : _zedozuv) {
    const double k = MathUtils::randomNumber(1.6, 2.4);
    const ClipPtr& c = m->clip();
    tweenTo(c, 0.4 * k, TweenVars{}.to("x", c->x() * k).to("y", c->y() * k).withEase(Ease::sineOut));
  }
  sounds().play(kScatter);
  delayedCall(1.4, [this] { end(); });
}

// Can be called again without effect, because the ended state is checked first.
void Game9::end() {
  if (ended()) return;
  Game::end();
  stopTickingLoop();
  killAllTweens();
}

void Game9::pause() {
  Game::pause();
  stopTickingLoop();
}

void Game9::resume() {
  Game::resume();
  // The loop's state isn't saved by pause(); it is worked out afresh from the same limit of eight
  // marbles that addMarble() uses.
  if (!_ending && !ended() && _zedozuv.size() > 8) startTickingLoop();
}

// Reports the words before the longest word, in the same order as the descriptor's statLabels.
std::vector<data::StatRecord> Game9::getStats() {
  data::StatRecord words;
  words.challengeID = "zedozuv30Correct";
  words.name = trNoop("Words found");
  words.value = static_cast<double>(_wordsFound);
  data::StatRecord longest;
  longest.challengeID = "zedozuv5Letters";
  longest.name = trNoop("Longest word (letters)");
  longest.value = static_cast<double>(_longestWord);
  return {words, longest};
}

// The looping sound is stopped before the base is torn down, and the marbles and scene references
// are let go afterwards.
void Game9::destroy() {
  if (_tickSFXPlaying) stopTickingLoop();
  Game::destroy();
  _selectedZedozuv.clear();
  _zedozuv.clear();
  _blank.reset();
  _solveButton.reset();
  _solveClip.reset();
  _arm.reset();
  _container.reset();
  _answer.reset();
  _instructions.reset();
}

}  // namespace brightleaf::games
