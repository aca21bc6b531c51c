#pragma once
// Zedozuv: an arm keeps throwing lettered marbles into a circle of ten slots.
// The player taps marbles to spell a word in the order tapped and presses the
// solve button; an accepted word clears its marbles and scores more the longer
// it is. Every third word makes the throws come faster. The game ends when a
// throw is due and no slot is free.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game.hpp"
#include "brightleaf/games/zedozuv/Marble.hpp"
#include "platform/display/TextField.hpp"

namespace brightleaf::games {

class Game9 : public Game {
 public:
  using Marble = zedozuv::Marble;
  using MarblePtr = std::shared_ptr<Marble>;
  using Point = platform::display::Point;

  static constexpr int ANSWERS_PER_LEVEL = 3;
  static constexpr int POINTS_PER_LETTER = 10;
  static constexpr int MAX_DIFFICULTY = 12;
  static constexpr int MAX_START_LEVEL = 6;
  // The ten slots in the marble container's space, and where the marbles come from.
  inline static const std::vector<Point> SLOTS = {{-62, -69}, {-1, -80}, {66, -65}, {-102, 2}, {-33, 7},
                                                  {35, -5},   {102, -6}, {-70, 65}, {-3, 83},  {62, 58}};
  static constexpr Point THROW_ORIGIN = {100, 100};
  static constexpr const char* TICK_LOOP = "KT_ShortFuse_SFX_CounterTicking_LOOP";

  Game9(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);

  void begin() override;
  void pause() override;
  void resume() override;
  void end() override;
  void endQuestion() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // One throw: a marble to a free slot, or the end sequence when none is free.
  void addMarble();
  void onMarbleTapped(const MarblePtr& marble);
  void onSolveClick();
  // Shows the selected word and says whether it is accepted.
  bool checkSpelling();
  void addCorrectPoints(const std::string& word);
  void wordOutroComplete();
  double getThrowRate() const;
  std::optional<Point> getOpenPosition();
  void deselectAllZedozuv();
  void startTickingLoop();
  void stopTickingLoop();

  // The letter pool for the next throw, from the letters on the board (before the throw), in
  // a language's letters (English unless given).
  static std::vector<std::string> letterPool(const std::vector<std::string>& board,
                                             const data::Letters& letters = data::Letters::english());
  // The letter thrown next: from the pool, one with which the board can spell a word when
  // the pool has one (else any letter of the language that does, else the pool's).
  static std::string dealLetter(const std::vector<std::string>& board, const data::Vocabulary& vocab);
  // The points of an accepted word (in English letters, a difficult letter scores more).
  static int wordPoints(const std::string& word, const data::Letters& letters = data::Letters::english());
  static bool isDifficult(const std::string& letter) { return data::Letters::english().isDifficult(letter); }

  // State, read by tests and by the player bot.
  int level() const { return difficulty; }
  int wordsFound() const { return _wordsFound; }
  int longestWord() const { return _longestWord; }
  int maxZedozuv() const { return _maxZedozuv; }
  bool tickSFXPlaying() const { return _tickSFXPlaying; }
  bool ending() const { return _ending; }
  const std::vector<MarblePtr>& zedozuv() const { return _zedozuv; }
  const std::vector<MarblePtr>& selectedZedozuv() const { return _selectedZedozuv; }
  const std::vector<Point>& openPositions() const { return _openPositions; }
  const data::Vocabulary& vocabulary() const { return _vocab; }
  const ButtonPtr& solveButton() const { return _solveButton; }
  platform::display::ClipPtr container() const { return _container; }
  // The word the selection spells.
  std::string selectedWord() const;

 private:
  void setFaces(const char* face);
  const void* throwKey() const { return &_throwKeyTag; }
  void scheduleThrow(double delay);
  void scatter();

  int _maxZedozuv = 10;
  int _wordsFound = 0;
  int _longestWord = 0;
  ButtonPtr _solveButton;
  bool _tickSFXPlaying = false;
  data::Vocabulary _vocab;
  std::vector<Point> _openPositions;
  std::vector<MarblePtr> _zedozuv;
  std::vector<MarblePtr> _selectedZedozuv;
  MarblePtr _blank;
  bool _ending = false;
  char _throwKeyTag = 0;

  platform::display::ClipPtr _solveClip, _arm, _container;
  std::shared_ptr<platform::display::TextField> _answer;
  platform::display::DisplayObjectPtr _instructions;
};

}  // namespace brightleaf::games
