/*
 * Plays rounds of a spelling game, in which scrambled letter tiles are tapped or dragged into a
 * row of slots, and checks what the game reports. Most tests start with play(), which deals from a
 * fixed seed, then move tiles through tapLetters() or dragTo() and step the clock with
 * rt->advance() until the game has reacted. The expected letters are read from the game itself
 * through word(), tiles() and slots(), so few tests depend on which word a seed deals. Other tests
 * load word lists from files, switch language or save pictures of play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game5.hpp"
#include "brightleaf/games/GameFixture.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "support/InLanguage.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::data::UserData;
using brightleaf::games::Game5;

// GoogleTest builds a new fixture for each test and calls SetUp() before its body and TearDown()
// after it. A test that needs several games therefore calls TearDown() and then SetUp() itself, in
// that order, before each further one.
class Game5Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();  // the real game
  }

  // Returns the running game, or null after recording a failure, so callers check the pointer with
  // ASSERT_TRUE before using it. The screen's game member owns the object; don't keep the pointer
  // across a TearDown().
  Game5* play(int difficulty = 0, std::uint64_t seed = 1) {
    // Seeding comes before the start and the deal, so that what they draw follows from the seed.
    rt->platform().random().reseed(seed);
    start();
    // Difficulty is raised a step at a time and before the game is shown, because the game has to
    // find it in place when it picks its first word.
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game5");
    auto* gs = showGame("game5", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game5*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Redodedarado for number 5";
    if (g) rt->advance(0.4);  // the tiles have popped in
    return g;
  }

  // The tile showing a letter that is still in the tray.
  static std::size_t trayTile(Game5* g, char letter) {
    // A slot below 0 means the tile is in the tray. Tiles already placed are skipped, which is
    // what makes doubled letters work: for "egg" the second g finds the other g tile.
    for (std::size_t i = 0; i < g->tiles().size(); ++i) {
      if (g->tiles()[i].letter == letter && g->tiles()[i].slot < 0) return i;
    }
    ADD_FAILURE() << "no tile " << letter << " in the tray";
    // ADD_FAILURE doesn't stop the test, so a usable index is still needed; the test carries on
    // with tile 0 and is reported as failed.
    return 0;
  }

  // Taps the letters of a text, in order, as a finger would.
  void tapLetters(Game5* g, const std::string& letters) {
    // Each tile is looked up just before its tap, since the tap before it has changed which tiles
    // are left in the tray.
    for (char c : letters) tap(g->tiles()[trayTile(g, c)].face);
  }

  // Drags a tile over a slot and lets go there.
  void dragTo(Game5* g, std::size_t tile, std::size_t slot) {
    const auto& t = g->tiles()[tile];
    // The tile is put 10 across and 12 up from the slot's own position, so the game has to match a
    // drop that is near the slot and not exactly on it.
    t.clip->setPosition(g->slots()[slot]->x() + 10, Game5::SLOT_Y - 12);
    // Calls the drop handler directly, without pointer events. AFingerTapsOrDragsATile covers the
    // path from the pointer.
    g->onTileDropped(tile);
    rt->advance(0.2);
  }

  // A word of the list with other letters than the word shown, in the tray's order.
  static std::string wrongOrder(Game5* g) {
    std::string s;
    for (const auto& t : g->tiles()) s += t.letter;
    // next_permutation visits every distinct order only when it starts from the sorted one. For
    // "cat" the first try is "act"; if that is in the list, the next is "atc". Other words of the
    // list are passed over too, so the row returned is no word at all.
    std::sort(s.begin(), s.end());
    do {
      if (s != g->word() && std::find(g->words().begin(), g->words().end(), s) == g->words().end()) return s;
    } while (std::next_permutation(s.begin(), s.end()));
    ADD_FAILURE() << "every order of " << g->word() << " is a word";
    return s;
  }
};

// Every text of a clip on every one of its frames, lower-cased and joined.
std::string allTexts(platform::display::Clip& clip) {
  std::string out;
  // The lambda calls itself for nested containers, so it needs a named std::function that it can
  // capture by reference; an auto variable couldn't be used inside its own initializer.
  std::function<void(const platform::display::DisplayObject&)> walk = [&](const auto& o) {
    // The line break keeps the end of one field and the start of the next from joining into a word
    // that neither shows.
    if (const auto* t = dynamic_cast<const platform::display::TextField*>(&o)) out += t->text() + "\n";
    if (const auto* c = dynamic_cast<const platform::display::Container*>(&o))
      for (const auto& ch : c->children()) walk(*ch);
  };
  // Frames are numbered from 1 and may hold different children, so the whole tree is walked again
  // on each one. The clip is left on its last frame.
  for (int f = 1; f <= clip.totalFrames(); ++f) {
    clip.gotoAndStop(f);
    walk(clip);
  }
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which a plain char can have for accented letters.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return out;
}

// The rules and the pages of the instructions name the same ways to move a letter.
TEST_F(Game5Test, TheRulesAndThePagesSayTheSame) {
  const auto* text = UserData::gameText("game5");
  ASSERT_TRUE(text);
  std::string rules = text->instructions;
  std::transform(rules.begin(), rules.end(), rules.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  auto pages = platform::art::ArtLibrary::shared().create(text->instructionsSymbol);
  ASSERT_TRUE(pages);
  const std::string shown = allTexts(*pages);
  // Both texts are lower-cased by now, so "Tap" at the start of a sentence counts as well.
  for (const char* way : {"tap", "drag"}) {
    SCOPED_TRACE(way);
    EXPECT_NE(shown.find(way), std::string::npos) << "the pages show it";
    EXPECT_NE(rules.find(way), std::string::npos) << "so the rules say it";
  }
}

TEST_F(Game5Test, TheTilesAreTheWordsLettersScrambled) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // The first pass ends the game environment that GoogleTest had already set up, and the last
    // one is left for GoogleTest to tear down, so the calls stay paired.
    TearDown();
    SetUp();
    Game5* g = play(0, seed);
    ASSERT_TRUE(g);
    std::string shown;
    for (const auto& t : g->tiles()) shown += t.letter;
    EXPECT_NE(shown, g->word()) << "never shown already spelled";
    // Sorting both strings compares the letters as a multiset: a missing, extra or wrongly doubled
    // letter shows up, whatever the order of the tiles.
    std::string a = shown, b = g->word();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(g->slots().size(), g->word().size());
    // spelled() holds one character per slot, with a space for an empty one, so a fresh
    // three-letter word reads as three spaces.
    EXPECT_EQ(g->spelled(), std::string(g->word().size(), ' '));
    for (const auto& t : g->tiles()) {
      const auto txt = textAt(t.face.get(), "letter_txt");
      // Tiles store their letter in lower case while the face shows the capital: 'c' is drawn as
      // "C".
      EXPECT_EQ(txt, std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t.letter)))));
    }
  }
}

TEST_F(Game5Test, TappingTheRightLettersMakesTheWordAndScores) {
  Game5* g = play(0);
  ASSERT_TRUE(g);
  const std::string first = g->word();
  tapLetters(g, first.substr(0, 2));
  EXPECT_EQ(g->spelled().substr(0, 2), first.substr(0, 2)) << "each tap fills the next free slot";
  // A tapped letter in the row goes back to the tray.
  const std::size_t second = static_cast<std::size_t>(
      std::find_if(g->tiles().begin(), g->tiles().end(), [](const auto& t) { return t.slot == 1; }) -
      g->tiles().begin());
  // The second letter sits in slot 1; tapping it there empties that slot, and the next taps fill
  // slots 1 and 2 from the tray.
  tap(g->tiles()[second].face);
  EXPECT_EQ(g->tiles()[second].slot, -1);
  tapLetters(g, first.substr(1));
  EXPECT_EQ(g->spelled(), first);
  EXPECT_EQ(g->wordsMade(), 1);
  EXPECT_EQ(g->score, 75) << "25 a letter, nothing more at difficulty 0";
  // Any one of the three sounds may play, so the counts are added: exactly one in total.
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralSuccessOpt1") + soundsNamed("KT_UI_SFX_GeneralSuccessOpt2") +
                soundsNamed("KT_UI_SFX_GeneralSuccessOpt3"),
            1u);
  EXPECT_TRUE(g->locked()) << "no taps while the word is praised";
  rt->advance(1.2);
  EXPECT_FALSE(g->locked());
  EXPECT_NE(g->word(), first) << "the next word, not the same again";
  EXPECT_EQ(g->spelled(), std::string(g->word().size(), ' '));
  // The artwork has everything the game looks for.
  for (const auto& l : platform::log::recent()) {
    EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game5Test, DraggingLettersIntoSlotsMakesTheWord) {
  Game5* g = play(0, 4);
  ASSERT_TRUE(g);
  const std::string w = g->word();
  // Drag the letters in from the last slot to the first.
  for (std::size_t s = w.size(); s-- > 0;) dragTo(g, trayTile(g, w[s]), s);
  EXPECT_EQ(g->wordsMade(), 1);
  EXPECT_EQ(g->score, 75);
}

TEST_F(Game5Test, AFingerTapsOrDragsATile) {
  Game5* g = play(0, 6);
  ASSERT_TRUE(g);
  auto& stage = rt->stage();
  auto at = [](const platform::display::ClipPtr& c) { return c->localToGlobal({0, 0}); };
  // A tap: press and let go on the tile.
  const std::size_t first = 0;
  auto p = at(g->tiles()[first].clip);
  // Press and release share one point with no move between them, which is what makes this a tap.
  stage.pointerDown(1, p.x, p.y, true);
  stage.pointerUp(1, p.x, p.y, true);
  rt->advance(0.3);
  EXPECT_EQ(g->tiles()[first].slot, 0);
  // A drag: press on another tile, move it over the last slot, let go there.
  const std::size_t second = 1;
  p = at(g->tiles()[second].clip);
  const auto target = at(g->slots().back());
  stage.pointerDown(2, p.x, p.y, true);
  // The pointer goes a tenth of the way each step, with a frame run after each move so the game
  // can follow; at i = 10 it is exactly on the target.
  for (int i = 1; i <= 10; ++i) {
    stage.pointerMove(2, p.x + (target.x - p.x) * i / 10, p.y + (target.y - p.y) * i / 10, true);
    rt->frame();
  }
  stage.pointerUp(2, target.x, target.y, true);
  rt->advance(0.3);
  EXPECT_EQ(g->tiles()[second].slot, static_cast<int>(g->slots().size()) - 1);
  EXPECT_EQ(g->tiles()[first].slot, 0) << "the drag did not also tap";
}

TEST_F(Game5Test, DroppingOnAFullSlotSwapsAndAwayFromSlotsGoesHome) {
  Game5* g = play(0, 2);
  ASSERT_TRUE(g);
  const std::string w = g->word();
  const std::size_t a = trayTile(g, w[1]);
  dragTo(g, a, 0);  // the wrong letter in the first slot
  const std::size_t b = trayTile(g, w[0]);
  dragTo(g, b, 1);
  // Tile a leaves slot 0 for slot 1, where b lies, so b moves to slot 0. The third slot is still
  // empty throughout, so the row isn't judged yet.
  dragTo(g, a, 1);  // swaps with b
  EXPECT_EQ(g->tiles()[a].slot, 1);
  EXPECT_EQ(g->tiles()[b].slot, 0);
  // Let go far from every slot: back to the tray.
  g->tiles()[a].clip->setPosition(0, 200);
  // The handler reads where the clip is now, so the position has to be set before the call.
  g->onTileDropped(a);
  rt->advance(0.3);
  EXPECT_EQ(g->tiles()[a].slot, -1);
  EXPECT_DOUBLE_EQ(g->tiles()[a].clip->x(), g->tiles()[a].homeX);
  EXPECT_DOUBLE_EQ(g->tiles()[a].clip->y(), Game5::TILE_Y);
}

TEST_F(Game5Test, AWrongRowReturnsTheTilesAndScoresNothing) {
  Game5* g = play(0, 3);
  ASSERT_TRUE(g);
  const std::string w = g->word();
  const std::string wrong = wrongOrder(g);
  tapLetters(g, wrong);
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->wordsMade(), 0);
  EXPECT_TRUE(g->locked());
  EXPECT_EQ(soundsNamed("KT_ScienceLab_SFX_IncorrectSelectionOpt1") +
                soundsNamed("KT_ScienceLab_SFX_IncorrectSelectionOpt2"),
            1u);
  // One second outlasts the lock and the tiles' way back, so their positions can be compared
  // exactly.
  rt->advance(1);
  EXPECT_FALSE(g->locked());
  EXPECT_EQ(g->word(), w) << "the same word to try again";
  for (const auto& t : g->tiles()) {
    EXPECT_EQ(t.slot, -1);
    EXPECT_DOUBLE_EQ(t.clip->y(), Game5::TILE_Y);
  }
  tapLetters(g, w);
  EXPECT_EQ(g->wordsMade(), 1);
}

TEST_F(Game5Test, EveryWordMadeGivesTimeBack) {
  Game5* g = play(0);
  ASSERT_TRUE(g);
  auto* gs = screen();
  rt->advance(10);
  // Read right before the taps, so the difference is the three seconds given back; the tolerance
  // leaves room for the little time the taps may take.
  const double before = gs->getTimeRemaining();
  tapLetters(g, g->word());
  EXPECT_EQ(g->wordsMade(), 1);
  EXPECT_NEAR(gs->getTimeRemaining(), before + 3, 0.1);
  rt->advance(1.2);
  tapLetters(g, g->word());
  EXPECT_LE(gs->getTimeRemaining(), 60) << "never beyond the time limit";
}

TEST_F(Game5Test, TheTimerRunningOutEndsTheGameOnceAndTheResultFollows) {
  Game5* g = play(0);
  ASSERT_TRUE(g);
  tapLetters(g, g->word());
  rt->advance(1.2);
  auto* gs = screen();
  EXPECT_GT(gs->getTimeRemaining(), 57);
  // The word made gave time back; the timer runs out when what remains is used up.
  rt->advance(gs->getTimeRemaining() - 0.4);
  EXPECT_FALSE(g->ended());
  rt->advance(0.5);
  ASSERT_TRUE(g->ended());
  const auto stops = recorded("timed_stop").size();
  EXPECT_GT(stops, 0u);
  // Both ways of ending are called again by hand; the number of recorded stops must stay as it
  // was.
  g->endQuestion();
  g->end();
  EXPECT_EQ(recorded("timed_stop").size(), stops) << "ended once";
  EXPECT_TRUE(g->locked()) << "no letters move after the end";
  rt->advance(2.1);
  EXPECT_TRUE(gs->resultShown());
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].challengeID, "redodedarado30Correct");
  EXPECT_EQ(stats[0].name, "Words made");
  EXPECT_EQ(std::get<double>(stats[0].value), 1);
}

TEST_F(Game5Test, DifficultyPicksLongerWordsAndAddsPoints) {
  struct Case {
    int difficulty, shortest, longest;
  } cases[] = {{0, 3, 3}, {2, 3, 3}, {4, 3, 4}, {7, 4, 4}, {10, 4, 5}, {13, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    EXPECT_EQ(Game5::wordLengths(c.difficulty), std::make_pair(c.shortest, c.longest));
  }
  // A word scores 25 points a letter and 5 more per difficulty step.
  struct Play {
    int difficulty;
    std::size_t letters;
    // At difficulty 7 a four-letter word gives 4 * 25 + 7 * 5 = 135, and at 13 a five-letter word
    // gives 5 * 25 + 13 * 5 = 190. Both difficulties allow a single length, so every word dealt is
    // worth the same.
    int pointsPerWord;
  } plays[] = {{7, 4, 135}, {13, 5, 190}};
  for (const Play& p : plays) {
    SCOPED_TRACE(p.difficulty);
    TearDown();
    SetUp();
    Game5* g = play(p.difficulty);
    ASSERT_TRUE(g);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(g->word().size(), p.letters) << g->word();
      tapLetters(g, g->word());
      rt->advance(1.2);
      EXPECT_EQ(g->score, i * p.pointsPerWord);
    }
  }
}

TEST_F(Game5Test, TheWordListIsReadAndAMissingOrEmptyOneFallsBack) {
  const auto list = Game5::loadWordList(std::string(BL_ASSET_DIR) + "/words/redodedarado.txt");
  EXPECT_GE(list.size(), 200u);
  for (const auto& w : list) {
    EXPECT_TRUE(w.size() >= 3 && w.size() <= 5) << w;
    EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << w;
  }
  const auto lists = std::filesystem::temp_directory_path() / "bl_game5_words";
  std::filesystem::create_directories(lists);
  {
    // Of these lines "  Cat " is trimmed and lower-cased and "sun" is kept. The comment, the blank
    // line, "xy" (too short), "dog!" (not all letters), "elephant" (too long) and the second "cat"
    // are dropped. The unnamed stream closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(lists / "mixed.txt") << "# comment\n  Cat \r\n\nxy\ndog!\nelephant\nsun\ncat\n";
    std::ofstream(lists / "empty.txt") << "# nothing\n\n";
  }
  EXPECT_EQ(Game5::loadWordList((lists / "mixed.txt").string()), (std::vector<std::string>{"cat", "sun"}));
  for (const char* name : {"missing.txt", "empty.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Game5::loadWordList((lists / name).string()), Game5::builtInWords());
    bool logged = false;
    for (const auto& l : platform::log::recent())
      logged = logged || l.text.find((lists / name).string()) != std::string::npos;
    EXPECT_TRUE(logged);
  }
  std::filesystem::remove_all(lists);

  // A game without its list still plays.
  const std::string assets = platform::Platform::current().assetDir();
  // The folder was just removed, so no list can be found below it. The real folder is put back
  // before the ASSERT, which would otherwise leave the test early with the wrong one still set.
  platform::Platform::current().setAssetDir((lists / "nowhere").string());
  Game5* g = play(0);
  platform::Platform::current().setAssetDir(assets);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->words(), Game5::builtInWords());
  EXPECT_EQ(g->word().size(), 3u);
  tapLetters(g, g->word());
  EXPECT_EQ(g->wordsMade(), 1);
}

// In French, Spanish and German the game plays that language's own list: every word dealt
// is one of it, its tiles spell it, and spelling it scores. Over many seeds per language.
TEST_F(Game5Test, EachLanguagePlaysItsOwnWords) {
  struct Case {
    const char* language;
    std::vector<const char*> some;  // words of its list
  } cases[] = {
      {"fr", {"chat", "chien", "lune", "pomme", "lapin"}},
      {"es", {"gato", "perro", "luna", "casa", "flor"}},
      {"de", {"hund", "katze", "haus", "maus", "sonne"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const auto list =
        Game5::loadWordList(std::string(BL_ASSET_DIR) + "/words/" + c.language + "/redodedarado.txt");
    EXPECT_GE(list.size(), 90u);
    for (const char* w : c.some) EXPECT_NE(std::find(list.begin(), list.end(), w), list.end()) << w;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      TearDown();
      SetUp();
      const bltest::InLanguage inLanguage(c.language);
      // The seeds 1 to 20 taken modulo 14 cover every difficulty from 0 to 13, so words of each
      // length range are dealt.
      Game5* g = play(static_cast<int>(seed % 14), seed);
      ASSERT_TRUE(g);
      EXPECT_FALSE(g->inEnglishInstead());
      const std::string word = g->word();
      ASSERT_NE(std::find(list.begin(), list.end(), word), list.end()) << word << " is not of the list";
      std::string tiles;
      for (const auto& t : g->tiles()) tiles += t.letter;
      std::string sortedWord = word;
      std::sort(tiles.begin(), tiles.end());
      std::sort(sortedWord.begin(), sortedWord.end());
      EXPECT_EQ(tiles, sortedWord) << "the tiles spell " << word;
      if (seed == 1) {
        tapLetters(g, word);
        EXPECT_EQ(g->wordsMade(), 1) << word;
      }
    }
  }
}

// A language without a list of its own yet plays the English words and says so.
TEST_F(Game5Test, ALanguageWithoutAListPlaysInEnglishAndSaysSo) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "words");
  // Links to the real art and sounds let the game show normally, while the words folder holds just
  // the English list and nothing for German.
  fs::create_directory_symlink(fs::path(BL_ASSET_DIR) / "art", assets / "art");
  fs::create_directory_symlink(fs::path(BL_ASSET_DIR) / "sounds", assets / "sounds");
  std::ofstream(assets / "words" / "redodedarado.txt") << "cat\ndog\nsun\n";
  rt->platform().setAssetDir(assets.string());
  const bltest::InLanguage inGerman("de");
  Game5* g = play();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->inEnglishInstead());
  EXPECT_EQ(g->words(), (std::vector<std::string>{"cat", "dog", "sun"}));
  // The note itself speaks the child's language.
  EXPECT_EQ(textAt(screen()->messageClip().get(), "message_txt"),
            platform::i18n::tr(brightleaf::data::Vocabulary::IN_ENGLISH));
}

// Pictures of play for people to look at: build/<preset>/screenshots/redodedarado_*.png.
TEST_F(Game5Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  auto shot = [&](const std::string& name) {
    EXPECT_TRUE(rt->screenshot((out / ("redodedarado_" + name + ".png")).string()));
  };
  start();
  // Shown without the second argument that play() passes, so that the instructions are what the
  // picture catches.
  showGame("game5");
  rt->advance(1);
  shot("instructions");
  TearDown();
  SetUp();
  Game5* g = play(4, 5);
  ASSERT_TRUE(g);
  shot("start");
  const std::string w = g->word();
  // Difficulty 4 deals words of three or four letters, so two taps leave at least one slot open
  // for this picture.
  tapLetters(g, w.substr(0, 2));
  rt->advance(0.3);
  shot("placing");
  tapLetters(g, w.substr(2));
  rt->advance(0.3);
  shot("right");
  // Together with the 0.3 seconds above this outlasts the praise, so the next word is dealt and
  // unlocked before its tiles are tapped.
  rt->advance(1);
  tapLetters(g, wrongOrder(g));
  rt->advance(0.2);
  shot("wrong");
  rt->advance(Game5::TIME_LIMIT);
  shot("end");

  // A tablet's wider screen.
  TearDown();
  // The size is changed between TearDown() and SetUp(), so that the new stage is built with it.
  width = 768;
  height = 1024;
  SetUp();
  g = play(13, 2);
  ASSERT_TRUE(g);
  tap(g->tiles()[trayTile(g, g->word()[0])].face);
  rt->advance(0.3);
  shot("tablet");
}

}  // namespace
