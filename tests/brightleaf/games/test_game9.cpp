/*
 * Plays Game9 from the first throw to the result screen and checks its levels, throw timing, word
 * checking, scores and sounds, then the word lists behind it. Tests wait for marbles to land, tap
 * them to spell a word and press the solve button; an accepted word frees slots and brings a new
 * throw after a short outro. Most play with generated lists in which any two letters form a word,
 * because the letters come at random, while the language tests and part of the pictures use the
 * real ones. The lists and the letter rules are also tested directly, without a game on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game9.hpp"
#include "brightleaf/games/GameFixture.hpp"
#include "quokka/utils/MathUtils.hpp"
#include "support/InLanguage.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::clipcontrollers::ClipController;
using brightleaf::data::UserData;
using brightleaf::data::Vocabulary;
using brightleaf::games::Game9;

// Replaces whatever the file held. Lines are written as given, so a test can put a carriage return
// or stray blanks into a list on purpose.
void writeLines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
}

// Plays the real game. With `anyPair` the word lists are a fixture in which every two
// letters make a word and every three letters make a restricted word, so tests can spell
// from whatever the random throws bring; otherwise the game's own lists.
class Game9Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();
  }

  // Builds an asset directory of its own in which art and sounds are links to the real ones and
  // only the word lists differ. Creating a link that already exists throws, so this may run just
  // once for each test directory. It must come before the game is opened, which is when the lists
  // are needed.
  void useFixtureWords() {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "words");
    fs::create_directory_symlink(fs::path(BL_ASSET_DIR) / "art", assets / "art");
    fs::create_directory_symlink(fs::path(BL_ASSET_DIR) / "sounds", assets / "sounds");
    // The loops give 26 x 26 = 676 pairs and 26 x 26 x 26 = 17,576 triples.
    std::vector<std::string> pairs, triples;
    for (char a = 'a'; a <= 'z'; ++a) {
      for (char b = 'a'; b <= 'z'; ++b) {
        pairs.push_back({a, b});
        for (char c = 'a'; c <= 'z'; ++c) triples.push_back({a, b, c});
      }
    }
    // The triples go into both lists. A restricted word is thus also a known one, so its refusal
    // can only come from the restricted list and not from the word being missing.
    std::vector<std::string> all = pairs;
    all.insert(all.end(), triples.begin(), triples.end());
    writeLines(assets / "words" / "zedozuv.txt", all);
    writeLines(assets / "words" / "zedozuv-restricted.txt", triples);
    rt->platform().setAssetDir(assets.string());
  }

  // Opens the game at the given difficulty. Word lists, seed and difficulty are all set before
  // showGame, since the first marble is already thrown when it returns. Pass anyPair as false for
  // the real lists, or when the test has built the fixture lists itself.
  Game9* play(int difficulty, bool anyPair = true, std::uint64_t seed = 1) {
    if (anyPair) useFixtureWords();
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game9");
    auto* gs = showGame("game9", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game9*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Zedozuv for number 9";
    return g;
  }

  // Runs frames until the board holds n marbles (all landed) or the game ends.
  void waitForMarbles(Game9* g, std::size_t n) {
    // The limit of 3000 frames keeps a stalled game from hanging the test. The assertion after the
    // loop leaves only this helper, so a caller runs on after a failure here.
    for (int i = 0; i < 3000 && g->zedozuv().size() < n && !g->ending(); ++i) rt->frame();
    ASSERT_GE(g->zedozuv().size(), n);
    rt->advance(0.5);  // the last one lands
  }

  // Runs frames until the next throw has happened; returns the seconds it took.
  double untilNextThrow(Game9* g) {
    // Also stops when the end sequence begins, so for a full circle the result is the time until
    // the game ends. It reads the platform's clock, which the frames move on, not real time.
    const std::size_t before = g->zedozuv().size();
    const double t0 = rt->platform().clock().millis();
    for (int i = 0; i < 3000 && g->zedozuv().size() == before && !g->ending(); ++i) rt->frame();
    return (rt->platform().clock().millis() - t0) / 1000.0;
  }

  // The index is a place in the current board, not a fixed marble: once a word is taken off, those
  // behind move up. With at(), a bad index throws instead of reading past the end.
  void tapMarble(Game9* g, std::size_t i) { tap(g->zedozuv().at(i)->clip()); }
  void solve(Game9* g) { tap(ClipController::childClip(g->clip.get(), "solve_btn")); }

  // Spells two landed marbles and solves (every pair is a word in the fixture).
  void makeWord(Game9* g) {
    // Any two landed marbles do, so the first two are taken. Advancing past the outro leaves the
    // answer cleared and the next marble thrown, ready for another call.
    waitForMarbles(g, 2);
    tapMarble(g, 0);
    tapMarble(g, 1);
    solve(g);
    rt->advance(0.75);  // the outro
  }

  std::string faces(Game9* g) const {
    auto c = ClipController::childClip(g->clip.get(), "solve_btn");
    return c ? c->currentFrameLabel() : "";
  }
  std::string answer(Game9* g) const { return textAt(g->clip.get(), "answer_txt"); }
  std::size_t gameSounds() const {
    std::size_t n = 0;
    for (const auto& s : recorder->started()) {
      // rfind with position 0 matches only at the start of the name, so this counts the game's own
      // effects and the success sounds, and leaves out other interface sounds such as a button
      // click.
      if (s.name.rfind("KT_SFX_Zedozuv", 0) == 0 || s.name.rfind("KT_UI_SFX_GeneralSuccess", 0) == 0) ++n;
    }
    return n;
  }
};

TEST_F(Game9Test, TheDifficultySetsTheStartingLevelAndTheThrowInterval) {
  // The interval falls by 0.25 s a level from 4 s: level 3 gives 4 - 0.75 = 3.25 and level 6 gives
  // 2.5. Difficulties above 6 still start at level 6.
  struct Case {
    int difficulty, level;
    double interval;
  } cases[] = {{0, 0, 4}, {3, 3, 3.25}, {6, 6, 2.5}, {7, 6, 2.5}, {13, 6, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game9* g = play(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->level(), c.level);
    EXPECT_DOUBLE_EQ(g->getThrowRate(), c.interval);
    EXPECT_EQ(g->maxZedozuv(), 10);
    // Five marbles 0.4 s apart, then the interval.
    EXPECT_EQ(g->zedozuv().size(), 1u);
    // Throws are seen only at whole frames, so the tolerance has to cover the rounding to a frame.
    for (int i = 2; i <= 5; ++i) EXPECT_NEAR(untilNextThrow(g), 0.4, 0.04) << i;
    EXPECT_NEAR(untilNextThrow(g), c.interval, 0.04);
    EXPECT_EQ(g->zedozuv().size(), 6u);
    // The start is reported with the child's difficulty, not the part of the range the game plays.
    int reported = -1;
    // Goes through all records and keeps the last match. The -1 set beforehand stays if no start
    // was reported, and equals none of the cases.
    for (const auto& r : events->records())
      if (r.value("type", "") == "event" && r.value("name", "") == "game_started")
        reported = r["params"].value("difficulty", -1);
    EXPECT_EQ(reported, c.difficulty);
  }
}

TEST_F(Game9Test, EveryThirdWordRaisesTheLevelUpToTwelve) {
  Game9* g = play(6);
  // From level 6, word 18 reaches level 12. Words 19 to 21 go on to where a thirteenth level would
  // come, so the cap is really put to the test.
  for (int word = 1; word <= 21; ++word) {
    SCOPED_TRACE(word);
    makeWord(g);
    ASSERT_EQ(g->wordsFound(), word);
    EXPECT_EQ(g->level(), std::min(12, 6 + word / 3));
  }
  // Twelve levels take 12 x 0.25 = 3 s off the 4 s interval.
  EXPECT_DOUBLE_EQ(g->getThrowRate(), 1);
  EXPECT_FALSE(g->ending());
  EXPECT_EQ(g->score, 21 * 10 + 10 * 0) << "pairs score 10 (no difficult first letter in this seed)";
}

TEST_F(Game9Test, AFullCircleEndsTheGameOnlyWhenTheNextThrowFindsNoSlot) {
  for (bool saveIt : {false, true}) {
    SCOPED_TRACE(saveIt);
    TearDown();
    SetUp();
    Game9* g = play(12);  // level 6: 2.5 s
    waitForMarbles(g, 10);
    EXPECT_TRUE(g->openPositions().empty());
    EXPECT_FALSE(g->ending()) << "a full circle alone does not end the game";
    std::set<std::pair<double, double>> slots;
    // Positions collect in a set, where two marbles sharing a slot would leave fewer than ten
    // entries.
    for (const auto& m : g->zedozuv()) slots.insert({m->position().x, m->position().y});
    EXPECT_EQ(slots.size(), 10u) << "every marble has its own slot";
    if (saveIt) {
      tapMarble(g, 3);
      tapMarble(g, 7);
      solve(g);
      // The word leaves eight marbles and the outro's throw makes nine. The throw after that is
      // due 2.5 s later, beyond these 3 s, so nine also shows that the old throw did not come as
      // well.
      rt->advance(3);
      EXPECT_FALSE(g->ending()) << "the word cancelled the throw that would have ended it";
      EXPECT_EQ(g->zedozuv().size(), 9u);
      continue;
    }
    // The next throw is due 2.5 s after the tenth.
    const double wait = untilNextThrow(g);
    EXPECT_NEAR(wait, 2.0, 0.05) << "2.5 s after the tenth throw, 0.5 s of which waitForMarbles ran";
    ASSERT_TRUE(g->ending());
    EXPECT_FALSE(g->solveButton()->enabled());
    for (const auto& m : g->zedozuv()) EXPECT_FALSE(ClipController::buttonOf(m->clip().get())->enabled());
    EXPECT_FALSE(g->tickSFXPlaying());
    EXPECT_EQ(soundsNamed("KT_SFX_Zedozuv_Throw"), 1u);
    // Read before the marbles scatter. The later comparison uses absolute values because a marble
    // may fly out on either side.
    const double x = g->zedozuv()[0]->clip()->x();
    // Each chained step (0.5 s, 0.5 s, 1.4 s) starts inside the frame that finished the one
    // before, so the end may come up to a frame per step early.
    rt->advance(2.2);
    EXPECT_FALSE(g->ended());
    EXPECT_GT(std::abs(g->zedozuv()[0]->clip()->x()), std::abs(x) * 1.5) << "scattered outwards";
    // Brings the total to 2.45 s, just past the 2.4 s of the three steps together.
    rt->advance(0.25);
    EXPECT_TRUE(g->ended()) << "2.4 s after the end sequence began";
    rt->advance(2.1);
    EXPECT_TRUE(screen()->resultShown());
    for (const auto& l : platform::log::recent()) EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
  }
}

TEST_F(Game9Test, TheSolveButtonAndTheFacesOfASelection) {
  Game9* g = play(0);
  waitForMarbles(g, 5);
  EXPECT_EQ(faces(g), "mystery_up");
  // Nothing selected: no word, mystery faces, no game sound.
  const std::size_t before = gameSounds();
  // Solving with nothing selected must not be taken for a wrong word, which would play the scatter
  // sound. Comparing the count before and after shows that.
  solve(g);
  EXPECT_EQ(answer(g), "");
  EXPECT_EQ(faces(g), "mystery_up");
  EXPECT_EQ(gameSounds(), before);
  // One letter is never a word, two are (in the fixture), three are restricted here.
  const std::string a = g->zedozuv()[0]->value(), b = g->zedozuv()[1]->value(), c = g->zedozuv()[2]->value();
  // The letters were read beforehand because the expected answers below are built from them in the
  // order of tapping, not in the order on the board.
  tapMarble(g, 0);
  EXPECT_EQ(answer(g), a);
  EXPECT_EQ(faces(g), "wrong_up");
  tapMarble(g, 1);
  EXPECT_EQ(faces(g), "right_up");
  tapMarble(g, 2);
  EXPECT_EQ(answer(g), a + b + c);
  EXPECT_EQ(faces(g), "wrong_up") << "a restricted word is rejected";
  // Deselecting the middle letter takes it out of the word wherever it stood.
  tapMarble(g, 1);
  EXPECT_EQ(answer(g), a + c);
  EXPECT_EQ(faces(g), "right_up");
  EXPECT_FALSE(g->zedozuv()[1]->selected());
  tapMarble(g, 1);
  EXPECT_EQ(answer(g), a + c + b) << "tapped in another order, another word";
  // Taking out the first and third letters leaves only the second, and a single letter is no word,
  // so the button goes back to its wrong face.
  tapMarble(g, 0);
  tapMarble(g, 2);
  EXPECT_EQ(faces(g), "wrong_up");
  EXPECT_EQ(answer(g), b);
  // Each click plays one of five variants, so only their sum is certain. There were seven taps:
  // three to select, then one out, one back in and two out.
  EXPECT_EQ(soundsNamed("KT_SFX_Zedozuv_Click_opt1") + soundsNamed("KT_SFX_Zedozuv_Click_opt2") +
                soundsNamed("KT_SFX_Zedozuv_Click_opt3") + soundsNamed("KT_SFX_Zedozuv_Click_opt4") +
                soundsNamed("KT_SFX_Zedozuv_Click_opt5"),
            7u);
  // A rejected word scatters the selection.
  solve(g);
  // A refused word costs nothing: the selection is dropped, while the score and the number of
  // words stay as they were.
  EXPECT_EQ(answer(g), "");
  EXPECT_EQ(faces(g), "mystery_up");
  EXPECT_EQ(soundsNamed("KT_SFX_Zedozuv_HitScatter_opt2"), 1u);
  EXPECT_TRUE(g->selectedZedozuv().empty());
  for (const auto& m : g->zedozuv()) EXPECT_FALSE(m->selected());
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->wordsFound(), 0);
}

TEST_F(Game9Test, AnAcceptedWordClearsItsMarblesAndThrowsAnew) {
  Game9* g = play(0);
  waitForMarbles(g, 6);
  auto inst = g->clip->childByName("instructions_txt");
  ASSERT_TRUE(inst);
  EXPECT_DOUBLE_EQ(inst->alpha(), 1);
  // Both marbles are kept here because they leave the board as soon as the word is solved, and the
  // test still looks at their clips and slots afterwards.
  const auto first = g->zedozuv()[0], second = g->zedozuv()[4];
  const std::string word = first->value() + second->value();
  tapMarble(g, 0);
  tapMarble(g, 4);
  solve(g);
  EXPECT_EQ(g->wordsFound(), 1);
  EXPECT_EQ(g->longestWord(), 2);
  EXPECT_EQ(g->zedozuv().size(), 4u);
  // Six marbles had taken six of the ten slots; the word gives two back, so 4 + 2 = 6 are open.
  EXPECT_EQ(g->openPositions().size(), 6u);
  EXPECT_EQ(g->openPositions().back(), second->position()) << "slots go back to the end of the list";
  EXPECT_EQ(first->clip()->currentFrame(), 2) << "the vanishing frame";
  EXPECT_FALSE(ClipController::buttonOf(first->clip().get()));
  EXPECT_EQ(soundsNamed("KT_UI_SFX_GeneralSuccessOpt1") + soundsNamed("KT_UI_SFX_GeneralSuccessOpt2") +
                soundsNamed("KT_UI_SFX_GeneralSuccessOpt3"),
            1u);
  // Marbles picked during the outro stay picked; the outro still clears the word.
  rt->advance(0.3);
  EXPECT_DOUBLE_EQ(inst->alpha(), 0);
  // Index 0 now means the marble that was at index 1, since the first one left the board when the
  // word was solved.
  tapMarble(g, 0);
  EXPECT_EQ(faces(g), "wrong_up");
  rt->advance(0.45);
  EXPECT_EQ(first->clip()->parent(), nullptr) << "shrunk and taken off the board";
  EXPECT_NEAR(first->clip()->scaleX(), 0.05, 1e-9);
  // The end of the outro clears the answer and the button's face even though a marble picked
  // meanwhile is still selected, as the check below shows. The display and the selection may
  // differ at this point.
  EXPECT_EQ(answer(g), "");
  EXPECT_EQ(faces(g), "mystery_up");
  EXPECT_TRUE(g->zedozuv()[0]->selected());
  // Four were left after the word, and the throw at the end of the outro makes five without
  // waiting for the 4 s interval.
  EXPECT_EQ(g->zedozuv().size(), 5u) << "a throw at once";
  EXPECT_EQ(g->score, Game9::wordPoints(word));
  const auto stats = g->getStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].name, "Words found");
  EXPECT_EQ(stats[0].challengeID, "zedozuv30Correct");
  EXPECT_EQ(std::get<double>(stats[0].value), 1);
  EXPECT_EQ(stats[1].name, "Longest word (letters)");
  EXPECT_EQ(stats[1].challengeID, "zedozuv5Letters");
  EXPECT_EQ(std::get<double>(stats[1].value), 2);
}

TEST_F(Game9Test, TwoWordsWithinAnOutroLeaveOneThrowPending) {
  Game9* g = play(0);
  waitForMarbles(g, 8);
  tapMarble(g, 0);
  tapMarble(g, 1);
  solve(g);
  rt->advance(0.3);
  // The second word is spelt while the first one's outro still runs, so two outros overlap and
  // each ends with a throw: 8 - 2 - 2 + 2 = 6.
  tapMarble(g, 0);
  tapMarble(g, 1);
  solve(g);
  EXPECT_EQ(g->wordsFound(), 2);
  rt->advance(1.0);  // both outros have thrown
  EXPECT_EQ(g->zedozuv().size(), 6u);
  // From now on one throw every 4 s, not two.
  const std::size_t before = g->zedozuv().size();
  // Just over two intervals of 4 s. If each outro had left its own throw pending, about four
  // marbles would arrive here instead of two.
  rt->advance(8.1);
  EXPECT_EQ(g->zedozuv().size(), before + 2);
}

TEST_F(Game9Test, WordScores) {
  // Without a bonus the points are ten for each pair of letters, n(n - 1) / 2 x 10: two letters
  // give 10, four give 60 and ten give 450. The words here that begin with j or z score more, such
  // as jam with 40 against 30 for box, while the x in box and wax adds nothing.
  struct Case {
    const char* word;
    int points;
  } cases[] = {{"box", 30},     {"jam", 40},         {"wax", 30},        {"at", 10},
               {"zoo", 40},     {"jazz", 80},        {"cats", 60},       {"zebra", 110},
               {"jumped", 160}, {"abcdefghij", 450}, {"jabcdefghi", 460}};
  for (const auto& c : cases) EXPECT_EQ(Game9::wordPoints(c.word), c.points) << c.word;
}

TEST_F(Game9Test, AMarbleInFlightCannotBeTapped) {
  // The effects' own volumes: no prompt is read over them.
  UserData::instance().setReadAloudEnabled(false);
  Game9* g = play(0);
  // Taken straight after opening, with no time advanced, so the first marble is still at its
  // starting point (100, 100).
  const auto m = g->zedozuv()[0];
  auto btn = ClipController::buttonOf(m->clip().get());
  ASSERT_TRUE(btn);
  EXPECT_FALSE(btn->enabled());
  EXPECT_FALSE(m->clip()->mouseEnabled());
  EXPECT_DOUBLE_EQ(m->clip()->x(), 100);
  EXPECT_DOUBLE_EQ(m->clip()->y(), 100);
  rt->advance(0.05);
  EXPECT_FALSE(btn->enabled());
  // A marble flies in a straight line at 500 units a second, so the time is the distance divided
  // by 500: a slot 150 across and 200 down is 250 away and takes 0.5 s. As 0.05 s have already
  // passed, advancing by the whole flight leaves a small margin.
  const double flight = std::hypot(m->position().x - 100, m->position().y - 100) / 500;
  rt->advance(flight);
  EXPECT_TRUE(btn->enabled());
  EXPECT_TRUE(m->clip()->mouseEnabled());
  EXPECT_DOUBLE_EQ(m->clip()->x(), m->position().x);
  // The landing sound is picked from several variants, so the counts are added up. More than one
  // is allowed because further marbles may have landed too.
  EXPECT_GE(soundsNamed("KT_SFX_Zedozuv_Land_opt2") + soundsNamed("KT_SFX_Zedozuv_Land_opt3") +
                soundsNamed("KT_SFX_Zedozuv_Land_opt4"),
            1u)
      << "the first marble has landed";
  for (const auto& s : recorder->started()) {
    if (s.name.find("Land") != std::string::npos) {
      EXPECT_DOUBLE_EQ(s.startVolume, 0.3);
    }
  }
}

TEST_F(Game9Test, TheTickingLoopPlaysWhileNineOrTenMarblesAreOnTheBoard) {
  // The effects' own volumes: no prompt is read over them.
  UserData::instance().setReadAloudEnabled(false);
  // A high difficulty gives the 2.5 s interval, which fills the board sooner.
  Game9* g = play(12);
  waitForMarbles(g, 8);
  EXPECT_FALSE(g->tickSFXPlaying());
  waitForMarbles(g, 9);
  EXPECT_TRUE(g->tickSFXPlaying());
  EXPECT_EQ(soundsNamed(Game9::TICK_LOOP), 1u);
  for (const auto& s : recorder->started()) {
    if (s.name == Game9::TICK_LOOP) {
      EXPECT_TRUE(s.repeat);
      EXPECT_DOUBLE_EQ(s.startVolume, 0.5);
    }
  }
  g->pause();
  EXPECT_FALSE(g->tickSFXPlaying());
  // Five seconds would hold two throws at this level, so an unchanged count shows that the pause
  // holds the throws back.
  rt->advance(5);
  EXPECT_EQ(g->zedozuv().size(), 9u) << "paused: no throws";
  g->resume();
  EXPECT_TRUE(g->tickSFXPlaying());
  tapMarble(g, 0);
  tapMarble(g, 1);
  solve(g);
  // Solving takes the board from nine to seven at once, so the loop stops with the word and does
  // not wait for the outro.
  EXPECT_FALSE(g->tickSFXPlaying());
  rt->advance(0.75);
  EXPECT_EQ(g->zedozuv().size(), 8u) << "7 left and one thrown";
  EXPECT_FALSE(g->tickSFXPlaying());
  waitForMarbles(g, 9);
  EXPECT_TRUE(g->tickSFXPlaying());
  // The loop is started anew each time: on reaching nine, on resuming, and on reaching nine again
  // after the word.
  EXPECT_EQ(soundsNamed(Game9::TICK_LOOP), 3u);
}

TEST_F(Game9Test, TheLetterRulesNeverLeaveThePoolEmpty) {
  // Over many seeds and whole games of throws, the pool follows the rules.
  auto isVowel = [](const std::string& l) {
    return l == "a" || l == "e" || l == "i" || l == "o" || l == "u";
  };
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    // No game is opened here. letterPool works from the letters on the board alone, so the test
    // keeps its own board and draws from the pool.
    rt->platform().random().reseed(seed);
    std::vector<std::string> board;
    // In every third seed a word is imitated by dropping the three oldest letters. The condition
    // on the throw number holds for 3 and 7, but at 3 the board has only three letters, so the
    // drop happens at 7 alone and leaves four.
    for (int throwNo = 0; throwNo < 10; ++throwNo) {
      const auto pool = Game9::letterPool(board);
      ASSERT_FALSE(pool.empty()) << "seed " << seed << " throw " << throwNo;
      const int n = static_cast<int>(board.size());
      int v = 0, d = 0, c = 0;
      // The conditional expression yields one of the three counters itself, not a copy, so the
      // increment applies to the counter chosen. Difficult letters are counted apart from the
      // other consonants.
      for (const auto& l : board) (isVowel(l) ? v : Game9::isDifficult(l) ? d : c)++;
      // The rules exclude one another and are tried in this order. One consonant with three vowels
      // calls for consonants; seven letters with five consonants and two vowels call for vowels;
      // seven with four consonants, three vowels and no difficult letter call for a difficult one.
      // With fewer than two letters none applies.
      const bool consonants = n >= 2 && (c == 0 || (n > 3 && v > c));
      const bool vowels = n >= 2 && !consonants && (v == 0 || (n > 6 && v < 3));
      const bool difficult = n >= 2 && !consonants && !vowels && n == 7 && d == 0;
      for (const auto& l : pool) {
        if (consonants) {
          EXPECT_FALSE(isVowel(l) || Game9::isDifficult(l)) << l;
        }
        if (vowels) {
          EXPECT_TRUE(isVowel(l)) << l;
        }
        if (difficult) {
          EXPECT_TRUE(Game9::isDifficult(l)) << l;
        }
        if (!consonants && !vowels && !difficult) {
          EXPECT_FALSE(Game9::isDifficult(l)) << l;
        }
        const auto shown = std::count(board.begin(), board.end(), l);
        // A letter still in the pool may be drawn next, so it must be below its limit now: two on
        // the board for ordinary letters, one for difficult ones.
        EXPECT_LT(shown, Game9::isDifficult(l) ? 1 : 2) << l << " is on the board too often";
      }
      const std::string letter = pool[static_cast<std::size_t>(
          quokka::utils::MathUtils::randomInt(0, static_cast<int>(pool.size()) - 1))];
      seen.insert(letter);
      // Now and then a word takes marbles off the board.
      if (board.size() >= 4 && seed % 3 == 0 && throwNo % 4 == 3)
        board.erase(board.begin(), board.begin() + 3);
      board.push_back(letter);
    }
  }
  EXPECT_TRUE(seen.count("a") && seen.count("z") && seen.count("b")) << "all classes come up";
  // The first pools: the mixed 22 entries; "a", "e" and "o" twice.
  EXPECT_EQ(Game9::letterPool({}).size(), 22u);
  // The sizes fit together: 14 ordinary consonants and 8 vowel entries, which are five vowels with
  // three of them doubled, make the mixed 22. The 7 difficult letters complete the alphabet: 14 +
  // 5 + 7 = 26.
  EXPECT_EQ(Game9::letterPool({"a", "e"}).size(), 14u) << "no consonant yet: consonants only";
  EXPECT_EQ(Game9::letterPool({"b", "c"}).size(), 8u) << "no vowel yet: vowels only";
  EXPECT_EQ(Game9::letterPool({"b", "a", "c", "e", "d", "o", "f"}).size(), 7u)
      << "seven without a difficult one";
  // Two vowels against two consonants trigger no special rule, so the pool is the mixed one, less
  // the letter that has reached its limit.
  EXPECT_EQ(Game9::letterPool({"b", "a", "b", "e"}).size(), 22u - 1u) << "b twice is taken out";
}

// The real word list: what a child spells is accepted, the rest is not.
TEST(Vocabulary, TheGamesWordList) {
  // These tests use no fixture, so each creates its own runtime, and does so before the
  // Vocabulary.
  platform::headless::HeadlessRuntime rt(platform::headless::HeadlessOptions{});
  const Vocabulary v;
  EXPECT_GT(v.size(), 20000u);
  const char* accepted[] = {
      // the game's own examples
      "cat", "dog", "zebra", "jumped", "went", "box", "jam", "wax", "at",
      // everyday words of a six-year-old
      "mum", "dad", "mom", "sun", "moon", "star", "tree", "frog", "fish", "ball", "toy", "toys", "cake",
      "milk", "bed", "red", "blue", "green", "book", "school", "happy", "sad", "big", "little", "jump", "run",
      "ran", "saw", "said", "like", "look", "come", "came", "you", "they", "she", "we", "play", "played",
      "fox", "zoo", "zip", "quiz", "van", "kite", "yak", "egg", "hen", "pig", "cow", "duck", "is", "it", "in",
      "on", "up", "go", "no", "me", "my", "an", "ox"};
  for (const char* w : accepted) {
    EXPECT_TRUE(v.lookup(w)) << w;
    // Being listed is not enough to be accepted in play, so everyday words are also checked
    // against the restricted list.
    EXPECT_FALSE(v.lookupResctricted(w)) << w;
  }
  const char* rejected[] = {
      // proper nouns, abbreviations, possessives, letters and noises, too long, not lower case
      "london", "paris", "tuesday", "emma", "monday",      "usa", "tv",          "etc", "mph",
      "cat's",  "cs",    "ms",      "nth",  "psst",        "brr", "a",           "i",   "x",
      "",       "zzzz",  "qqq",     "xyz",  "aaaaaaaaaaa", "Cat", "unbelievable"};
  for (const char* w : rejected) EXPECT_FALSE(v.lookup(w)) << w;
  // Rude, unkind and frightening words are listed but restricted.
  for (const char* w : {"damn", "crap", "stupid", "idiot", "kill", "dead", "gun", "blood", "hate", "sexy"}) {
    // Both must hold: the word is known to the list, and it is the second lookup that keeps it out
    // of the game.
    EXPECT_TRUE(v.lookup(w)) << w;
    EXPECT_TRUE(v.lookupResctricted(w)) << w;
  }
  for (const auto& l : platform::log::recent()) EXPECT_LT(l.level, platform::log::Level::Warn) << l.text;
}

TEST(Vocabulary, BadListsAreLoggedAndTheGameKeepsAList) {
  platform::headless::HeadlessRuntime rt(platform::headless::HeadlessOptions{});
  // The bad lists below log on purpose, so printing is turned off to keep the test output
  // readable. It is turned on again at the end, since the setting would otherwise carry over to
  // later tests.
  platform::log::setStderr(false);
  platform::log::clearRecent();
  // mkdtemp writes the name it makes over the six X characters, so the template must be a string
  // that can be changed.
  std::string tmpl = (fs::temp_directory_path() / "bl_vocab_XXXXXX").string();
  const fs::path d = mkdtemp(tmpl.data());
  // The first list mixes usable and unusable lines. Blanks, capitals and a carriage return are
  // tidied away, so "  Cat " counts as cat, while a line of two words and a word of eleven letters
  // are dropped, and "two" is not picked out of its line.
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> in, out;
    bool logged;
  } cases[] = {
      {{"# comment", "", "  Cat ", "dog\r", "two words", "café", "abcdefghijk"},
       {"cat", "dog"},
       {"two", "abcdefghijk"},
       true},
      {{"# only a comment"}, {"cat", "sun"}, {"zebra"}, true},  // empty: the built-in words
  };
  int n = 0;
  for (const auto& c : cases) {
    // Cleared for every list, so that a message from the one before cannot pass for this one's.
    platform::log::clearRecent();
    const fs::path words = d / ("w" + std::to_string(++n) + ".txt");
    writeLines(words, c.lines);
    const Vocabulary v(words.string(), (d / "none.txt").string());
    for (const auto& w : c.in) EXPECT_TRUE(v.lookup(w)) << w;
    for (const auto& w : c.out) EXPECT_FALSE(v.lookup(w)) << w;
    EXPECT_FALSE(v.lookupResctricted("cat")) << "no restricted list: nothing restricted";
    EXPECT_EQ(!platform::log::recent().empty(), c.logged);
  }
  const Vocabulary missing((d / "missing.txt").string(), (d / "none.txt").string());
  EXPECT_TRUE(missing.lookup("cat")) << "a missing list plays the built-in words";
  fs::remove_all(d);
  platform::log::setStderr(true);
}

// A child playing in French, Spanish or German gets that language's marbles and scores with
// a word of that language spelt from them (the tests of the lists themselves are in
// test_zedozuv_languages.cpp). Pictures: build/<preset>/screenshots/zedozuv_<lang>.png.
TEST_F(Game9Test, InAnotherLanguageTheMarblesAndTheWordsAreThatLanguages) {
  const auto out = fs::path(BL_BINARY_DIR) / "screenshots";
  fs::create_directories(out);
  for (const char* language : {"fr", "es", "de"}) {
    SCOPED_TRACE(language);
    TearDown();
    SetUp();
    // Made after SetUp and before play, because the game takes its vocabulary from the language in
    // force when it opens. As a local of the loop body it lasts for the whole turn.
    const bltest::InLanguage inLanguage(language);
    // Plays with the real lists. The seed matters: the first seven marbles must allow a word in
    // each language, which the assertion on wordFrom checks.
    Game9* g = play(0, false, 7);
    ASSERT_EQ(g->vocabulary().language(), language);
    waitForMarbles(g, 7);
    const auto& letters = g->vocabulary().letters();
    std::vector<std::string> board;
    for (const auto& m : g->zedozuv()) {
      board.push_back(m->value());
      EXPECT_TRUE(letters.isVowel(m->value()) || letters.isDifficult(m->value()) ||
                  std::count(letters.consonants.begin(), letters.consonants.end(), m->value()))
          << m->value() << " is not a letter of the language";
    }
    const auto word = g->vocabulary().wordFrom(board);
    ASSERT_TRUE(word) << ::testing::PrintToString(board);
    // Marks the marbles already tapped. A word with a double letter needs two marbles, and tapping
    // the same one again would deselect it.
    std::vector<bool> used(board.size());
    // The word is split by the vocabulary and not by characters, since an accented letter may take
    // more than one byte. The marble's letter is folded before comparing because the word is held
    // in folded form.
    for (const auto& letter : Vocabulary::split(*word)) {
      for (std::size_t i = 0; i < board.size(); ++i) {
        if (!used[i] && letters.fold(board[i]) == letter) {
          used[i] = true;
          tapMarble(g, i);
          break;
        }
      }
    }
    rt->advance(0.2);
    EXPECT_EQ(faces(g), "right_up") << *word;
    EXPECT_TRUE(rt->screenshot((out / ("zedozuv_" + std::string(language) + ".png")).string()));
    solve(g);
    EXPECT_EQ(g->wordsFound(), 1) << *word;
  }
}

// Where the player's language has no word list good enough yet, the game says so and plays
// the English words.
TEST_F(Game9Test, WithoutAGoodListInTheLanguageItSaysSoAndPlaysInEnglish) {
  // Called here and not through play, because the French files must be added to the same directory
  // before the game opens.
  useFixtureWords();
  const fs::path fr = dir / "assets" / "words" / "fr";
  fs::create_directories(fr);
  writeLines(fr / "zedozuv.txt", {"chat"});
  // The list has a single word and the letters file says it is not ready, so the game has to turn
  // to the English lists.
  writeLines(fr / "letters.txt", {"vowels a", "consonants c h t", "ready no"});
  const bltest::InLanguage inFrench("fr");
  Game9* g = play(0, false);
  EXPECT_TRUE(g->vocabulary().inEnglishInstead());
  EXPECT_TRUE(g->vocabulary().lookup("ab")) << "the English (fixture) words";
  // The note itself speaks the child's language.
  EXPECT_EQ(textAt(screen()->messageClip().get(), "message_txt"), platform::i18n::tr(Vocabulary::IN_ENGLISH));
  rt->advance(3.5);
  EXPECT_FALSE(screen()->messageClip()->visible()) << "the note goes after 3 s";
}

// Pictures of play for people to look at: build/<preset>/screenshots/zedozuv_*.png.
TEST_F(Game9Test, ScreenshotsOfPlay) {
  const auto out = fs::path(BL_BINARY_DIR) / "screenshots";
  fs::create_directories(out);
  for (auto [w, h, suffix] : {std::tuple{640, 1136, ""}, std::tuple{768, 1024, "_tablet"}}) {
    // The suffix is captured as a new variable because a name from a structured binding cannot be
    // captured directly before C++20.
    auto shot = [&, suffix = std::string(suffix)](const std::string& name) {
      EXPECT_TRUE(rt->screenshot((out / ("zedozuv_" + name + suffix + ".png")).string()));
    };
    TearDown();
    // The size is changed between TearDown and SetUp, so it is already in place when the new
    // fixture is set up.
    width = w;
    height = h;
    SetUp();
    // The instruction pages before a first play.
    start();
    // Without the second argument, which play() gives as true, the instruction pages come up
    // before the game.
    auto* gs = showGame("game9");
    rt->advance(1.5);
    shot("instructions1");
    for (int p = 2; p <= 3; ++p) {
      ASSERT_TRUE(gs->instructionsController());
      // The button is looked up again for each page, so the tap goes to the one now on show.
      tap(clipAt(clipAt(gs->instructionsController()->clip.get(), "content_mc").get(), "next_btn"));
      rt->advance(0.5);
      shot("instructions" + std::to_string(p));
    }
    TearDown();
    SetUp();
    Game9* g = play(0, false, 4);
    rt->advance(0.3);
    shot("start");
    waitForMarbles(g, 6);
    // A real word from the board if there is one of two or three letters.
    std::vector<std::size_t> found;
    const auto& ms = g->zedozuv();
    // Tries ordered triples of different marbles, 6 x 5 x 4 = 120 for six, and stops all three
    // loops at the first word. Only spellings of three letters are tried.
    for (std::size_t i = 0; i < ms.size() && found.empty(); ++i)
      for (std::size_t j = 0; j < ms.size() && found.empty(); ++j)
        for (std::size_t k = 0; k < ms.size() && found.empty(); ++k)
          if (i != j && j != k && i != k &&
              g->vocabulary().lookup(ms[i]->value() + ms[j]->value() + ms[k]->value()))
            found = {i, j, k};
    ASSERT_FALSE(found.empty());
    for (auto i : found) tapMarble(g, i);
    rt->advance(0.2);
    shot("right");
    solve(g);
    // Partway through the outro, while the marbles of the word are still shrinking.
    rt->advance(0.4);
    shot("vanish");
    rt->advance(0.5);
    // The outro is over by now, so it cannot clear this selection before the picture is taken. One
    // letter alone shows the wrong face.
    tapMarble(g, 0);
    rt->advance(0.2);
    shot("wrong");
    solve(g);
    waitForMarbles(g, 10);
    shot("full");
    gs = screen();
    gs->pauseGame();
    rt->advance(0.5);
    shot("pause");
    TearDown();
    SetUp();
    // Goes back to the fixture lists so that any two marbles make a word. Three words from level 3
    // are enough to reach level 4.
    g = play(3, true, 5);
    for (int i = 0; i < 3; ++i) makeWord(g);
    rt->advance(0.2);
    shot("level");
    waitForMarbles(g, 10);
    // With the circle full, the end comes when the next throw is due, so the frames run until
    // then, 200 at most.
    for (int i = 0; i < 200 && !g->ending(); ++i) rt->frame();
    rt->advance(1.2);
    shot("end");
    // With the 1.2 s before, this makes 4.7 s, past the 2.4 s of the end sequence and the 2.1 s
    // after which the result is up.
    rt->advance(3.5);
    shot("result");
  }
}

}  // namespace
