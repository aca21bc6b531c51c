#pragma once
// Redodedarado: a timed word-building game. Each round shows a short word's
// letters scrambled as tiles under a row of empty slots; the player taps tiles
// (each goes to the next free slot) or drags them into slots. A full row that
// spells a word of the list scores and brings the next word; any other full row
// sends the tiles back. The game ends when the timer runs out.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brightleaf/games/Game.hpp"

namespace brightleaf::games {

class Game5 : public Game {
 public:
  static constexpr double TIME_LIMIT = 60;
  // Seconds each word made gives back to the timer (never beyond the time limit), so
  // that a quick speller can reach the 30 words of the challenge.
  static constexpr double BONUS_SECONDS_PER_WORD = 3;
  static constexpr int POINTS_PER_LETTER = 25;
  static constexpr int POINTS_PER_DIFFICULTY = 5;
  static constexpr double TILE_SPACING = 60;
  static constexpr double SLOT_Y = -110;
  static constexpr double TILE_Y = 100;
  // A dropped tile goes into the nearest slot within this distance.
  static constexpr double SNAP_DISTANCE = 44;

  struct Tile {
    platform::display::ClipPtr clip;  // what moves; dragged as a whole
    platform::display::ClipPtr face;  // tapped; shows the letter and the frames
    DragAndDropPtr drag;
    char letter = 0;
    double homeX = 0;  // its place in the tray
    int slot = -1;     // the slot it fills, or -1 in the tray
  };

  Game5(clipcontrollers::GameScreenController* controller, const Bounds& bounds, int difficulty);
  ~Game5() override;

  void begin() override;
  void end() override;
  void endQuestion() override;
  std::vector<data::StatRecord> getStats() override;
  void destroy() override;

  // The words of a list file: lower-case words of 3 to 5 letters, one a line. Other
  // lines are skipped with a warning; a missing or empty list gives the built-in words.
  static std::vector<std::string> loadWordList(const std::string& path);
  static const std::vector<std::string>& builtInWords();
  // The shortest and longest word a difficulty asks for.
  static std::pair<int, int> wordLengths(int difficulty);

  // State, read by tests.
  const std::string& word() const { return _word; }
  const std::vector<Tile>& tiles() const { return _tiles; }
  const std::vector<platform::display::ClipPtr>& slots() const { return _slots; }
  const std::vector<std::string>& words() const { return _words; }
  // Whether the player's language has no list yet and the game plays the English words.
  bool inEnglishInstead() const { return _inEnglishInstead; }
  // The letters in the slots, a space for an empty one.
  std::string spelled() const;
  int wordsMade() const { return _wordsMade; }
  bool locked() const { return _locked; }

  // What a tile does when tapped, and when let go after a drag at its current place.
  void onTileTapped(std::size_t index);
  void onTileDropped(std::size_t index);

 private:
  void nextWord();
  std::string pickWord();
  void clearRound();
  void placeInSlot(std::size_t index, int slot);
  void sendHome(std::size_t index);
  void moveTile(Tile& t, double x, double y);
  void checkRow();
  // The HUD's message, over the "Make a word!" bubble: clear of the tray and the caterpillar.
  void say(const std::string& message);
  void showFace(const Tile& t, const std::string& label);
  int tileInSlot(int slot) const;

  platform::display::ClipPtr _slotLayer, _tileLayer;
  std::vector<std::string> _words;
  bool _inEnglishInstead = false;
  std::set<std::string> _wordSet;
  std::set<std::string> _used;
  std::string _word;
  std::vector<Tile> _tiles;
  std::vector<platform::display::ClipPtr> _slots;
  int _wordsMade = 0;
  bool _locked = true;
  bool _over = false;
};

}  // namespace brightleaf::games
