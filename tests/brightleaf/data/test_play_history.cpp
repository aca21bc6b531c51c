// The play history: written at every completed play, read back, durable at
// every step of an append, a damaged tail kept aside, bounded, and removed with
// its profile; the corner's figures and the CSV export come from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "DataFixture.hpp"
#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/Progress.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace bltest {
namespace {

using brightleaf::data::ChildProgress;
using brightleaf::data::PlayHistory;
using brightleaf::data::PlayRecord;
using brightleaf::data::UserData;
using platform::store::MemoryFileOps;
using Step = MemoryFileOps::Step;

// Tests a log of completed plays at two levels: through UserData on files in the fixture's folder,
// and directly on PlayHistory over an in-memory file system whose steps can be made to fail. The
// direct tests mostly follow one path: put raw bytes in place, construct a history, which loads
// and repairs them, then compare its plays, its aside path and the bytes left in the file. A
// second history built on the same file system stands for the next launch and shows what really
// reached the file. The constructor's last argument says whether this instance may write. The
// closing tests check what is derived from the plays: running figures, a child's progress and the
// CSV export.
constexpr const char* kPath = "/data/BrightleafPlayHistory.jsonl";

// The score tells plays apart in the assertions, while the fixed values are relied on elsewhere:
// the CSV tests look for 2, 61.5 and 9 in a row, and the figures test adds up 61.5 s a play. The
// wrong count is left unset.
PlayRecord play(const std::string& profile, int score, std::int64_t t = 1773576000000LL) {
  PlayRecord p;
  p.profileID = profile;
  p.gameID = "game1";
  p.timeMs = t;
  p.score = score;
  p.difficulty = 2;
  p.seconds = 61.5;
  p.correct = 9;
  return p;
}

class PlayHistoryTest : public DataFixture {
 protected:
  std::string historyPath() const { return (dir / PlayHistory::FILE_NAME).string(); }
  // Creates a profile and plays `gameID` once with `score`.
  void finish(UserData& ud, const std::string& gameID, int score) {
    // The play goes to whichever profile is active, so a caller sets one first. The empty list
    // means the game reported no stats, and 42 comes back as the play's seconds.
    ud.gameComplete(gameID, score, {}, {42});
  }
};

TEST_F(PlayHistoryTest, EveryCompletedPlayIsWrittenAndReadBackAfterARestart) {
  std::string id;
  {
    // This instance is destroyed at the end of the block, so the plays checked after it can come
    // only from disk. The id is declared outside to survive it.
    auto ud = open();
    id = ud->createUserProfile("Ann", "avatar1", 1).id;
    ud->setActiveProfile(id);
    finish(*ud, "game8", 1100);
    clock->advance(60000);
    finish(*ud, "game5", 300);
    // Gameplay that is quit or restarted never reaches gameComplete; a game the
    // profile does not have is not a completed play either.
    ud->gameComplete("nogame", 500, {});
    ASSERT_EQ(ud->history().plays().size(), 2u);
  }
  auto ud = open();
  const auto plays = ud->history().playsOf(id);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].gameID, "game8");
  EXPECT_EQ(plays[0].score, 1100);
  EXPECT_EQ(plays[0].difficulty, 0);  // the difficulty it was played at, before the raise
  EXPECT_DOUBLE_EQ(plays[0].seconds, 42);
  EXPECT_EQ(plays[1].timeMs, kEpoch + 60000);
  // Nothing in a line names the device or the child.
  const std::string text = fileText(historyPath());
  EXPECT_EQ(text.find("Ann"), std::string::npos);
}

// A stat is matched by its name and its floating value stored as a whole count. A count the game
// did not report stays unset instead of becoming 0, so "not reported" and "none wrong" remain
// different.
TEST_F(PlayHistoryTest, CorrectAndWrongCountsComeFromTheGamesStats) {
  auto ud = open();
  ud->setActiveProfile(ud->createUserProfile("Ann", "avatar1", 1).id);
  brightleaf::data::StatRecord correct;
  correct.name = "Correct answers";
  correct.value = 12.0;
  ud->gameComplete("game8", 800, {correct});
  ASSERT_EQ(ud->history().plays().size(), 1u);
  EXPECT_EQ(ud->history().plays()[0].correct, 12);
  EXPECT_EQ(ud->history().plays()[0].wrong, std::nullopt);
}

TEST_F(PlayHistoryTest, DeletingAProfileRemovesItsPlaysOnly) {
  auto ud = open();
  const std::string a = ud->createUserProfile("Ann", "avatar1", 1).id;
  const std::string b = ud->createUserProfile("Bo", "avatar2", 1).id;
  ud->setActiveProfile(a);
  finish(*ud, "game8", 100);
  ud->setActiveProfile(b);
  finish(*ud, "game8", 200);
  // Ann is deleted while Bo is the active profile, so this covers removal of a profile that is not
  // active; the later call removes the active one.
  ud->deleteProfile(a);
  EXPECT_TRUE(ud->history().playsOf(a).empty());
  ASSERT_EQ(ud->history().playsOf(b).size(), 1u);
  ud->deleteActiveProfile();
  // The instance is closed before the folder is opened again, so the empty history below is read
  // from disk and not from memory.
  ud.reset();
  EXPECT_TRUE(open()->history().plays().empty());
  EXPECT_EQ(fileText(historyPath()), "");
}

// A clean run first records the steps of an append; the same append is then repeated once for each
// step, with the power cut at that step. Every restart must find the old plays, with or without
// the new one, and no torn line.
TEST(PlayHistoryFile, PowerCutAtEveryStepOfAnAppendLosesAtMostThatPlay) {
  // The steps of one clean append to a new file, then to an existing one.
  for (bool existing : {false, true}) {
    std::vector<Step> steps;
    {
      MemoryFileOps fs;
      if (existing) fs.putDurable(kPath, PlayHistory::toLine(play("p", 1)));
      PlayHistory h(kPath, &fs, true);
      // The hook is set after the constructor has run, so the steps of loading are not counted.
      // Returning 0 lets a step go ahead.
      fs.beforeStep = [&](Step s) {
        steps.push_back(s);
        return 0;
      };
      ASSERT_TRUE(h.append(play("p", 2)));
    }
    // With no steps recorded, the loop below would cut nothing and still pass.
    ASSERT_GE(steps.size(), 3u);
    // The bound is inclusive on purpose: at k equal to the number of steps the hook never cuts,
    // which gives the uninterrupted append to compare with.
    for (std::size_t k = 0; k <= steps.size(); ++k) {
      MemoryFileOps fs;
      if (existing) fs.putDurable(kPath, PlayHistory::toLine(play("p", 1)));
      {
        PlayHistory h(kPath, &fs, true);
        std::size_t seen = 0;
        fs.beforeStep = [&](Step) {
          // The counter is compared before it rises, so k = 2 lets two steps through and cuts the
          // third. It goes on rising afterwards, so the cut happens once.
          if (seen++ != k) return 0;
          fs.powerLoss();
          fs.setDead(true);
          return -EIO;
        };
        // The result is ignored because a cut at a late step can report failure although the play
        // is already durable; the check below accepts either outcome.
        h.append(play("p", 2));
      }
      fs.beforeStep = nullptr;
      fs.setDead(false);
      // When k equals the number of steps this is the first power loss of the round, so it proves
      // that a finished append was durable and not merely visible.
      fs.powerLoss();
      PlayHistory after(kPath, &fs, true);
      const std::string where = "existing " + std::to_string(existing) + " step " + std::to_string(k);
      std::vector<int> scores;
      for (const PlayRecord& p : after.plays()) scores.push_back(p.score);
      const std::vector<int> before = existing ? std::vector<int>{1} : std::vector<int>{};
      std::vector<int> with = before;
      with.push_back(2);
      EXPECT_TRUE(scores == before || scores == with) << where;
      if (k == steps.size()) {
        EXPECT_EQ(scores, with) << where;
      }
      // An aside path here would mean that the cut left a partial line in the history.
      EXPECT_EQ(after.asidePath(), "") << where;
    }
  }
}

// The three tails differ in kind: one has no newline at its end, one is not JSON, and one is valid
// JSON whose time is a string. Each must be set aside byte for byte.
TEST(PlayHistoryFile, ADamagedTailIsSkippedKeptAsideAndTheRestKept) {
  struct Case {
    const char* name;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {"torn last line", R"({"profile":"p","game":"ga)"},
      {"garbage line", "\x01\x02 not json\n"},
      {"a field of the wrong type",
       R"({"profile":"p","game":"game1","time":"x","score":1,"difficulty":0,"seconds":1})"
       "\n"},
  };
  for (const Case& c : cases) {
    MemoryFileOps fs;
    const std::string good = PlayHistory::toLine(play("p", 1)) + PlayHistory::toLine(play("q", 2));
    fs.putDurable(kPath, good + c.tail);
    PlayHistory h(kPath, &fs, true);
    EXPECT_EQ(h.plays().size(), 2u) << c.name;
    ASSERT_NE(h.asidePath(), "") << c.name;
    EXPECT_EQ(fs.contents(h.asidePath()), c.tail) << c.name;
    // Loading already cuts the file back to its good lines. If the torn tail stayed, the next
    // append would join it on the same line and be lost with it.
    EXPECT_EQ(fs.contents(kPath), good) << c.name;
    // The next play goes after the good ones.
    EXPECT_TRUE(h.append(play("p", 3))) << c.name;
    EXPECT_EQ(PlayHistory(kPath, &fs, true).plays().size(), 3u) << c.name;
  }
}

TEST(PlayHistoryFile, ATailThatCannotBeKeptAsideIsNeverOverwritten) {
  MemoryFileOps fs;
  const std::string bytes = PlayHistory::toLine(play("p", 1)) + "{broken";
  fs.putDurable(kPath, bytes);
  // Failing just the Create step as a full disk would means the copy of the damaged tail cannot be
  // made, while other steps still succeed.
  fs.beforeStep = [](Step s) { return s == Step::Create ? -ENOSPC : 0; };
  PlayHistory h(kPath, &fs, true);
  // The hook is removed before the append, so the refusal below comes from what loading decided
  // and not from another failing step.
  fs.beforeStep = nullptr;
  EXPECT_FALSE(h.writable());
  EXPECT_FALSE(h.append(play("p", 2)));
  EXPECT_EQ(fs.contents(kPath), bytes);
}

TEST(PlayHistoryFile, ASecondCopyOfTheAppWritesNothing) {
  MemoryFileOps fs;
  PlayHistory h(kPath, &fs, false);
  EXPECT_FALSE(h.append(play("p", 1)));
  // No value at all, as opposed to an empty string, shows that the file was not even created.
  EXPECT_EQ(fs.contents(kPath), std::nullopt);
}

// One rule, in memory and in the file: never more than the bound, at every write.
TEST(PlayHistoryFile, NeverHoldsMoreThanTheBoundPerProfileDroppingTheOldestFirst) {
  // A literal, so a change to the bound that the class keeps fails this test until the number here
  // is changed too.
  constexpr std::size_t kBound = 1000;
  MemoryFileOps fs;
  PlayHistory h(kPath, &fs, true);
  // The oldest line in the file belongs to another profile. It must outlast all the plays dropped
  // for "p", since the bound is counted per profile and not over the whole file.
  h.append(play("q", 7));
  for (std::size_t i = 0; i < kBound + 150; ++i) {
    ASSERT_TRUE(h.append(play("p", static_cast<int>(i))));
    // Checking starts at i = 999, when "p" reaches 1000 plays. From then on the file must hold
    // 1001 lines after each append: 1000 of "p" and one of "q".
    if (i + 1 < kBound) continue;
    const std::string text = *fs.contents(kPath);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(kBound + 1))
        << "after play " << i;
    ASSERT_EQ(h.playsOf("p").size(), kBound) << "after play " << i;
  }
  PlayHistory after(kPath, &fs, true);
  const auto p = after.playsOf("p");
  ASSERT_EQ(p.size(), kBound);
  // The scores run from 0 to 1149, so the newest 1000 are 150 to 1149.
  EXPECT_EQ(p.front().score, 150);
  EXPECT_EQ(p.back().score, static_cast<int>(kBound + 149));
  EXPECT_EQ(after.playsOf("q").size(), 1u);
}

TEST(PlayHistoryFile, ABadLineIsSkippedAloneAndEveryLaterPlayCounts) {
  MemoryFileOps fs;
  // The JSON is cut short but the newline is there, so the damage ends with this line and the next
  // one can be read.
  const std::string bad = "{\"profile\":\"p\",\"gam\n";
  fs.putDurable(kPath, PlayHistory::toLine(play("p", 1)) + bad + PlayHistory::toLine(play("p", 2)) +
                           "\x01garbage\n" + PlayHistory::toLine(play("q", 3)));
  PlayHistory h(kPath, &fs, true);
  std::vector<int> scores;
  for (const PlayRecord& p : h.plays()) scores.push_back(p.score);
  EXPECT_EQ(scores, (std::vector<int>{1, 2, 3}));
  ASSERT_NE(h.asidePath(), "");
  // Damaged lines from different places in the file end up in one aside file, in their original
  // order, and the good lines between them are not copied there.
  EXPECT_EQ(fs.contents(h.asidePath()), bad + "\x01garbage\n");
  EXPECT_EQ(PlayHistory(kPath, &fs, true).plays().size(), 3u) << "the file is rewritten without them";
}

// Every number read from the file is range-checked before it becomes an int or a time.
TEST(PlayHistoryFile, NumbersOutOfTheirRangeMakeTheLineDamaged) {
  // The braces are left out so that a case can add one more field before closing the object.
  const std::string good =
      R"("profile":"p","game":"game1","time":1773576000000,"score":5,"difficulty":2,"seconds":61.5)";
  struct Case {
    const char* what;
    std::string line;
  };
  // Each line has one bad field. Values such as 1e300 must be refused before conversion, because
  // in C++ converting a floating value that does not fit an integer type is undefined behaviour.
  // Values such as -1 would fit the type and are refused by range alone. A bad optional count
  // spoils the whole line instead of being treated as absent.
  const std::vector<Case> cases = {
      {"time 1e300", R"({"profile":"p","game":"game1","time":1e300,"score":5,"difficulty":2,"seconds":1})"},
      {"time before 1970",
       R"({"profile":"p","game":"game1","time":-5,"score":5,"difficulty":2,"seconds":1})"},
      {"score 1e30", R"({"profile":"p","game":"game1","time":1,"score":1e30,"difficulty":2,"seconds":1})"},
      {"score past 64 bits",
       R"({"profile":"p","game":"game1","time":1,"score":18446744073709551615,"difficulty":2,"seconds":1})"},
      {"difficulty -1", R"({"profile":"p","game":"game1","time":1,"score":5,"difficulty":-1,"seconds":1})"},
      {"seconds 1e300",
       R"({"profile":"p","game":"game1","time":1,"score":5,"difficulty":2,"seconds":1e300})"},
      {"correct 1e30", "{" + good + R"(,"correct":1e30})"},
      {"wrong -3", "{" + good + R"(,"wrong":-3})"},
      {"correct of the wrong type", "{" + good + R"(,"correct":"9"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayHistory::fromLine(c.line), std::nullopt) << c.what;
    MemoryFileOps fs;
    // The damaged line comes first, so the good play after it also shows that reading goes on past
    // a refused number.
    fs.putDurable(kPath, c.line + "\n" + PlayHistory::toLine(play("p", 1)));
    PlayHistory h(kPath, &fs, true);
    EXPECT_EQ(h.plays().size(), 1u) << c.what;
    EXPECT_EQ(fs.contents(h.asidePath()), c.line + "\n") << c.what;
  }
  // The counts are optional but a zero is a real value: wrong must read back as 0, not as unset.
  const auto read = PlayHistory::fromLine("{" + good + R"(,"correct":12,"wrong":0})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->timeMs, 1773576000000LL);
  EXPECT_EQ(read->correct, 12);
  EXPECT_EQ(read->wrong, 0);
}

TEST(PlayHistoryFile, AHistoryOverEightMegabytesIsTrimmedOnLoadAndWrittenAgain) {
  MemoryFileOps fs;
  std::string bytes;
  // Fills 9 MiB with plays of another profile before the 1200 of "p". The file must still be read
  // line by line, not moved aside whole as one over MAX_FILE_BYTES is.
  for (int i = 0; bytes.size() < (9u << 20); ++i) bytes += PlayHistory::toLine(play("gone", i));
  for (int i = 0; i < 1200; ++i) bytes += PlayHistory::toLine(play("p", i));
  fs.putDurable(kPath, bytes);
  PlayHistory h(kPath, &fs, true);
  ASSERT_TRUE(h.writable());
  EXPECT_TRUE(h.keepOnly({"p"}));
  ASSERT_EQ(h.plays().size(), 1000u);
  // Of the scores 0 to 1199 the last 1000 stay, so the first one left is 200.
  EXPECT_EQ(h.plays().front().score, 200) << "the oldest beyond the bound go";
  EXPECT_TRUE(h.append(play("p", 5000)));
  // The append drops one more old play, and the file now holds 1000 short lines, so the 9 MiB of
  // the other profile are gone from disk as well as from memory.
  EXPECT_LT(fs.contents(kPath)->size(), 1u << 20);
  EXPECT_EQ(PlayHistory(kPath, &fs, true).playsOf("p").back().score, 5000);
}

TEST(PlayHistoryFile, AFileTooLargeToReadIsMovedAsideWholeAndANewOneStarts) {
  MemoryFileOps fs;
  // One byte over the limit is the smallest size that must be refused. The content has no newline,
  // so nothing in it could be read as a play.
  const std::string huge(PlayHistory::MAX_FILE_BYTES + 1, 'x');
  fs.putDurable(kPath, huge);
  PlayHistory h(kPath, &fs, true);
  ASSERT_NE(h.asidePath(), "");
  EXPECT_EQ(fs.contents(h.asidePath())->size(), huge.size());
  EXPECT_TRUE(h.append(play("p", 1)));
  EXPECT_EQ(fs.contents(kPath), PlayHistory::toLine(play("p", 1)));
}

TEST(PlayHistoryFile, LeftoversOfAKillAreRemovedAndAKeptCopyIsNotWrittenTwice) {
  MemoryFileOps fs;
  const std::string tail = "{torn";
  fs.putDurable(kPath, PlayHistory::toLine(play("p", 1)) + tail);
  // The files planted here cover each kind of leftover: a temporary file, an empty aside file, two
  // aside files with the same bytes as the present tail, and one with different bytes that must be
  // kept because it may be the sole copy.
  fs.putDurable(std::string(kPath) + ".tmp-3", PlayHistory::toLine(play("p", 1)));
  fs.putDurable(std::string(kPath) + ".damaged-1", "");
  fs.putDurable(std::string(kPath) + ".damaged-2", tail);
  fs.putDurable(std::string(kPath) + ".damaged-3", tail);
  fs.putDurable(std::string(kPath) + ".damaged-4", "other bytes");
  PlayHistory h(kPath, &fs, true);
  std::vector<std::string> names;
  for (const std::string& n : fs.names())
    if (n.find("PlayHistory") != std::string::npos) names.push_back(n);
  const std::string base = kPath;
  EXPECT_EQ(names, (std::vector<std::string>{base, base + ".damaged-2", base + ".damaged-4"}));
  // Since the tail matches an existing aside file, that file is reported and no new one is
  // written. Without this, a launch that is killed before the history is rewritten would add
  // another copy each time.
  EXPECT_EQ(h.asidePath(), base + ".damaged-2") << "the damaged tail was already kept";
  EXPECT_EQ(fs.contents(kPath), PlayHistory::toLine(play("p", 1)));
}

// A history as the app writes it today reads back as the same plays and is written again byte for
// byte: the compact records in memory change nothing in the file.
TEST(PlayHistoryFile, AStoredHistoryReadsAndWritesTheSameBytes) {
  // Binary mode stops newline translation on Windows, which would break the comparison byte for
  // byte.
  std::ifstream in(std::string(BL_TEST_FIXTURES) + "/store/BrightleafPlayHistory.jsonl", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  // A fixture that cannot be opened also gives an empty string, and every comparison below would
  // then pass without testing anything.
  ASSERT_FALSE(bytes.empty());
  MemoryFileOps fs;
  fs.putDurable(kPath, bytes);
  PlayHistory h(kPath, &fs, true);
  EXPECT_EQ(h.asidePath(), "") << "no line read as damaged";
  std::string again;
  for (const PlayRecord& p : h.plays()) again += PlayHistory::toLine(p);
  EXPECT_EQ(again, bytes);
  // A rewrite (a profile removed) keeps every other line as it was.
  ASSERT_TRUE(h.removeProfile("gone"));
  std::string kept;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"gone\"") == std::string::npos) kept += line + "\n";
  EXPECT_EQ(fs.contents(kPath), kept);
  EXPECT_EQ(PlayHistory(kPath, &fs, true).plays(), h.plays());
}

// A profile's figures are worked out as plays are added and dropped; they are always those of its
// plays as read afresh from the file, whatever came before: plays over several days, a clock set
// back, plays of another profile, the bound reached, another profile removed.
TEST(PlayHistoryFile, FiguresFollowThePlaysAsTheyAreAddedAndDropped) {
  constexpr std::int64_t kDay = 86400000LL, kNoon = 1773576000000LL;
  MemoryFileOps fs;
  PlayHistory h(kPath, &fs, true);
  const auto expectLikeAfresh = [&](const char* when) {
    // Opened without the right to write, so reading the file again for comparison cannot change it
    // under the live history.
    const PlayHistory afresh(kPath, &fs, false);
    for (const char* id : {"p", "q"}) {
      const auto& live = h.figuresOf(id);
      const auto& read = afresh.figuresOf(id);
      EXPECT_EQ(live.plays, read.plays) << when << " " << id;
      EXPECT_EQ(live.recentScores, read.recentScores) << when << " " << id;
      EXPECT_EQ(live.dayTenths, read.dayTenths) << when << " " << id;
    }
  };
  for (int i = 0; i < 30; ++i) {
    // Plays cycle over four days, and play 17 steps back: it would fall one day after kNoon, and
    // nine days less puts it eight days before.
    PlayRecord p = play("p", i, kNoon + (i % 4) * kDay - (i == 17 ? 9 * kDay : 0));
    p.gameID = i % 3 ? "game1" : "game2";
    ASSERT_TRUE(h.append(p));
    ASSERT_TRUE(h.append(play("q", 100 + i, kNoon)));
  }
  expectLikeAfresh("after appends");
  const auto& p = h.figuresOf("p");
  EXPECT_EQ(p.plays, 30u);
  // These are the last ten scores of "game1", whose plays are those with i not divisible by 3. The
  // order is that of adding, not of time: 17 keeps its place although its clock time is the
  // earliest of all.
  EXPECT_EQ(*p.recentOf("game1"), (std::vector<int>{16, 17, 19, 20, 22, 23, 25, 26, 28, 29}));
  // A game without plays gives a null pointer, not an empty list, so callers must test before they
  // dereference.
  EXPECT_EQ(p.recentOf("game3"), nullptr);
  // 61.5 s a play: seven or eight plays a day on the four days, one play nine days back.
  EXPECT_DOUBLE_EQ(p.minutesOn(brightleaf::data::localDay(kNoon)), 8 * 61.5 / 60);
  // Day one gets i = 1, 5, 9, 13, 21, 25 and 29; play 17 would have been the eighth but was moved
  // back.
  EXPECT_DOUBLE_EQ(p.minutesOn(brightleaf::data::localDay(kNoon + kDay)), 7 * 61.5 / 60);
  EXPECT_DOUBLE_EQ(p.minutesOn(brightleaf::data::localDay(kNoon - 8 * kDay)), 61.5 / 60);
  EXPECT_DOUBLE_EQ(p.minutesOn(brightleaf::data::localDay(kNoon - kDay)), 0);

  // These plays alone fill the bound, so the 30 earlier ones of "q" must all be dropped and their
  // time taken off the day they were played on.
  for (std::size_t i = 0; i < PlayHistory::MAX_PLAYS_PER_PROFILE; ++i)
    ASSERT_TRUE(h.append(play("q", static_cast<int>(i), kNoon + kDay)));
  expectLikeAfresh("after the bound");
  EXPECT_EQ(h.figuresOf("q").plays, PlayHistory::MAX_PLAYS_PER_PROFILE);
  // The comparison with 0 leaves no room for a rounding remainder, which adding and subtracting
  // fractions of a minute could leave behind.
  EXPECT_DOUBLE_EQ(h.figuresOf("q").minutesOn(brightleaf::data::localDay(kNoon)), 0)
      << "the oldest plays dropped with their time";
  ASSERT_TRUE(h.removeProfile("p"));
  expectLikeAfresh("after a removal");
  EXPECT_EQ(h.figuresOf("p").plays, 0u);
  EXPECT_TRUE(h.figuresOf("p").recentScores.empty());
}

TEST_F(PlayHistoryTest, ChildProgressComesFromTheHistory) {
  auto ud = open();
  auto& profile = ud->createUserProfile("Ann", "avatar1", 1);
  const std::string id = profile.id;
  ud->setActiveProfile(id);
  // Eight days ago (outside the week), then two plays today.
  clock->setEpoch(kEpoch - 8 * 86400000LL);
  finish(*ud, "game8", 100);
  clock->setEpoch(kEpoch);
  finish(*ud, "game8", 1200);
  finish(*ud, "game5", 50);
  const ChildProgress c = brightleaf::data::childProgress(*ud->getProfileByID(id),
                                                          ud->history().figuresOf(id), clock->wallMillis());
  EXPECT_EQ(c.totalPlays, 3);
  // Two plays of 42 s today make 1.4 minutes. The play eight days ago counts towards the total of
  // 3 but not towards the week.
  EXPECT_DOUBLE_EQ(c.minutesThisWeek, 2 * 42 / 60.0);
  ASSERT_EQ(c.days.size(), 7u);
  // The seven days run from oldest to newest, with today last.
  EXPECT_DOUBLE_EQ(c.days.back().minutes, 2 * 42 / 60.0);
  EXPECT_DOUBLE_EQ(c.days.front().minutes, 0);
  ASSERT_EQ(c.games.size(), 2u);
  // The order of the games is not part of what is promised here, so the entry is looked up by its
  // id.
  const auto& g8 = c.games[0].gameID == "game8" ? c.games[0] : c.games[1];
  // Recent scores are not limited to the week: the 100 from eight days ago is still listed, oldest
  // first.
  EXPECT_EQ(g8.recentScores, (std::vector<int>{100, 1200}));
  EXPECT_EQ(g8.plays, 2);
  EXPECT_EQ(g8.bestScore, 1200);
  EXPECT_EQ(g8.medal, "silver");
  EXPECT_EQ(g8.difficulty, 1);
  EXPECT_EQ(c.brainPoints, ud->getProfileByID(id)->xp);
}

// Plays before the history began (or trimmed from it) still count: the figures of plays come from
// the child's records, the history gives only the times and the recent scores.
TEST_F(PlayHistoryTest, PlaysInAllComeFromTheRecordsNotTheHistory) {
  auto ud = open();
  auto& profile = ud->createUserProfile("Ann", "avatar1", 1);
  const std::string id = profile.id;
  ud->setActiveProfile(id);
  finish(*ud, "game8", 300);
  // A copy, so the changed count of plays exists just for this calculation and the stored profile
  // stays as it was.
  brightleaf::data::ProfileRecord p = *ud->getProfileByID(id);
  for (auto& g : p.games)
    if (g.id == "game5") g.plays = 3;  // played before there was a history
  const ChildProgress c =
      brightleaf::data::childProgress(p, ud->history().figuresOf(id), clock->wallMillis());
  // One recorded play of "game8" and the three set by hand for "game5", which have no history
  // lines.
  EXPECT_EQ(c.totalPlays, 4);
  const auto g5 =
      std::find_if(c.games.begin(), c.games.end(), [](const auto& g) { return g.gameID == "game5"; });
  ASSERT_NE(g5, c.games.end());
  EXPECT_EQ(g5->plays, 3);
  EXPECT_TRUE(g5->recentScores.empty());
  // With no history at all, the same count.
  EXPECT_EQ(
      brightleaf::data::childProgress(p, brightleaf::data::PlayFigures{}, clock->wallMillis()).totalPlays, 4);
}

TEST(HistoryCsv, HeaderOneRowPerPlayAndQuoting) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"Ann", "Ann"},
                                         {"Ann, Bo", "\"Ann, Bo\""},
                                         {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                         {"Zoë-Ann", "Zoë-Ann"}})
    EXPECT_EQ(brightleaf::data::csvField(c.in), c.out) << c.in;

  brightleaf::data::ProfileRecord profile;
  profile.id = "p";
  profile.displayName = "O'Neil, Jo";
  // The play of "other" must be left out of the export, so three plays give a header and two rows.
  std::vector<PlayRecord> plays = {play("p", 10), play("other", 20), play("p", 30)};
  // Clearing one count and setting the other checks that an unset value leaves an empty cell, so
  // the columns after it do not shift.
  plays[2].correct.reset();
  plays[2].wrong = 3;
  const std::string csv = brightleaf::data::historyCsv(profile, plays);
  std::vector<std::string> rows;
  // Text after the last line break is not collected, so finding three rows also proves that the
  // last row ends with CRLF.
  for (std::size_t pos = 0, end; (end = csv.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    rows.push_back(csv.substr(pos, end - pos));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "player,game,date,time,score,difficulty,seconds,correct,wrong");
  EXPECT_EQ(rows[1].substr(0, 13), "\"O'Neil, Jo\",");
  // The comma after 9 is followed by the empty wrong cell, which is last in the row.
  EXPECT_NE(rows[1].find(",10,2,61.5,9,"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2].substr(rows[2].size() - 13), ",30,2,61.5,,3") << rows[2];
}

// Cells a spreadsheet would run as formulas are made text, and control characters are dropped.
TEST(HistoryCsv, NoCellRunsAsAFormulaOrCarriesAControlCharacter) {
  struct Case {
    std::string in, out;
  };
  // The order of the steps matters. Control characters go first, so "\t=1" is seen as starting
  // with "=" and gets its apostrophe; quoting comes last, so the apostrophe lands inside the
  // quotes. A sign further in, as in "a=b", is harmless and stays. U+0085 takes two bytes in UTF-8
  // and both must go, while of an escape sequence just the control byte is dropped.
  const std::vector<Case> cases = {
      {"=1+2", "'=1+2"},
      {"+SUM(A1)", "'+SUM(A1)"},
      {"-2+3", "'-2+3"},
      {"@cmd", "'@cmd"},
      {"\t=1", "'=1"},
      {"\r=1", "'=1"},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"two\nlines", "twolines"},
      {"bell\x07\x1b[31m", "bell[31m"},
      {"del\x7f", "del"},
      {"c1\xc2\x85next", "c1next"},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(brightleaf::data::csvField(c.in), c.out) << c.in;

  // A history line's game id reaches the export when no game has it.
  brightleaf::data::ProfileRecord profile;
  profile.id = "p";
  profile.displayName = "=cmd|' /C calc'!A0";
  PlayRecord injected = play("p", 10);
  injected.gameID = "@SUM(1+1)";
  const std::string csv = brightleaf::data::historyCsv(profile, {injected});
  const std::string row = csv.substr(csv.find("\r\n") + 2);
  // The date column starts with the year, so cutting there leaves the name and game cells. Both
  // must have been made text.
  EXPECT_EQ(row.substr(0, row.find(",2026")), "'=cmd|' /C calc'!A0,'@SUM(1+1)") << row;
}

// The file is named for the child and the day, with what a file name cannot hold made safe.
TEST(HistoryCsv, ExportIsNamedForTheChildAndTheDayAndDurable) {
  const std::int64_t day = 1773576000000LL;  // 15 March 2026, midday
  struct Case {
    std::string name, file;
  };
  // A forbidden character becomes one underscore, and so does each byte of broken UTF-8: the cut
  // sequence of two bytes gives two. Dots and spaces are trimmed at the ends but kept inside, and
  // a name with nothing useful left, such as "../..", falls back to "player". The cap counts
  // letters, not bytes: 39 letters and one two-byte letter fit, and the 41st letter is dropped
  // whole.
  for (const Case& c : std::vector<Case>{
           {"Ann", "Brightleaf \u2013 Ann \u2013 2026-03-15.csv"},
           {"Zo\u00eb O'Neil", "Brightleaf \u2013 Zo\u00eb O'Neil \u2013 2026-03-15.csv"},
           {"a/b\\c:d*e?\"f<g>h|i", "Brightleaf \u2013 a_b_c_d_e__f_g_h_i \u2013 2026-03-15.csv"},
           {"two\nlines", "Brightleaf \u2013 two_lines \u2013 2026-03-15.csv"},
           {"..hidden. ", "Brightleaf \u2013 hidden \u2013 2026-03-15.csv"},
           {"", "Brightleaf \u2013 player \u2013 2026-03-15.csv"},
           // Letters of any script are the child's name; a reserved device name cannot form.
           {"\u0645\u0631\u064a\u0645 \u5b50",
            "Brightleaf \u2013 \u0645\u0631\u064a\u0645 \u5b50 \u2013 2026-03-15.csv"},
           {"CON", "Brightleaf \u2013 CON \u2013 2026-03-15.csv"},
           // C1 controls, a lone continuation byte, a cut sequence and an overlong slash.
           {"a\u0085b\x80"
            "c\xe2\x82",
            "Brightleaf \u2013 a_b_c__ \u2013 2026-03-15.csv"},
           {"x\xc0\xafy", "Brightleaf \u2013 x__y \u2013 2026-03-15.csv"},
           {"a/../b", "Brightleaf \u2013 a_.._b \u2013 2026-03-15.csv"},
           {"../..", "Brightleaf \u2013 player \u2013 2026-03-15.csv"},
           // Capped at 40 letters, never inside one.
           {std::string(39, 'a') + "\u00e9\u00e9",
            "Brightleaf \u2013 " + std::string(39, 'a') + "\u00e9 \u2013 2026-03-15.csv"},
       })
    EXPECT_EQ(brightleaf::data::exportFileName(c.name, day), c.file) << c.name;

  MemoryFileOps fs;
  brightleaf::data::ProfileRecord profile;
  profile.id = "abc123";
  profile.displayName = "Ann";
  const std::string path =
      brightleaf::data::exportHistoryCsv("/docs", profile, {play("abc123", 5)}, day, &fs);
  EXPECT_EQ(path, "/docs/Brightleaf \u2013 Ann \u2013 2026-03-15.csv");
  ASSERT_TRUE(fs.contents(path));
  EXPECT_NE(fs.contents(path)->find(",5,2,"), std::string::npos);
  // Discards whatever was not made durable, so a file merely written and not synced would be
  // missing here.
  fs.powerLoss();
  EXPECT_TRUE(fs.contents(path)) << "the export is durable";
}

}  // namespace
}  // namespace bltest
