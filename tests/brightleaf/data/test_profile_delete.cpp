// Deleting a child is one step: a kill at any file step of it either leaves the
// child whole or leaves nothing of it in the data folder (store, last good store,
// history, exports, kept copies). At start, what a crash left behind is finished,
// and plays and exports of profiles that no longer exist are removed. A play the
// store counts is always in the history.
#include <gtest/gtest.h>

#include <functional>

#include "DataFixture.hpp"
#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/Progress.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace bltest {
namespace {

using brightleaf::data::PlayHistory;
using brightleaf::data::UserData;
using platform::store::MemoryFileOps;

const std::string kStore = "/data/BrightleafProfilesData.json";
const std::string kHistory = "/data/BrightleafPlayHistory.jsonl";

// Counts the file steps that `run` takes.
std::size_t stepsOf(MemoryFileOps& fs, const std::function<void()>& run) {
  std::size_t steps = 0;
  fs.beforeStep = [&](MemoryFileOps::Step) {
    ++steps;
    return 0;
  };
  run();
  fs.beforeStep = nullptr;
  return steps;
}

// The power goes at file step `k` of `run`: nothing after it is done or kept. Then the device
// starts again.
void killedAtStep(MemoryFileOps& fs, std::size_t k, const std::function<void()>& run) {
  std::size_t seen = 0;
  fs.beforeStep = [&](MemoryFileOps::Step) {
    if (seen++ != k) return 0;
    fs.powerLoss();
    fs.setDead(true);
    return -EIO;
  };
  run();
  fs.beforeStep = nullptr;
  fs.setDead(false);
  fs.powerLoss();
}

class ProfileDelete : public DataFixture {
 protected:
  // Ann and Bo, each with a play, Ann's history exported: what a delete of Ann must clear away.
  void makeTwoChildren(MemoryFileOps& fs) {
    UserData u(kStore, &fs);
    ann = u.createUserProfile("Annabel", "Avatar01", 1).id;
    u.gameComplete("game8", 900, {}, {30});
    clock->advance(5);
    bo = u.createUserProfile("Bo", "Avatar02", 1).id;
    u.gameComplete("game8", 800, {}, {30});
    ASSERT_NE(brightleaf::data::exportHistoryCsv("/data", *u.getProfileByID(ann), u.history().plays(),
                                                 clock->wallMillis(), &fs),
              "");
  }
  // Files in the folder that still name Ann.
  std::vector<std::string> filesNamingAnn(const MemoryFileOps& fs) const {
    std::vector<std::string> out;
    for (const std::string& n : fs.names()) {
      const std::string bytes = fs.contents(n).value_or("");
      if (n.find(ann) != std::string::npos || bytes.find(ann) != std::string::npos ||
          bytes.find("Annabel") != std::string::npos)
        out.push_back(n);
    }
    return out;
  }
  // A launch that plays Radiridir once for the active child (Bo).
  static void playOnce(MemoryFileOps& fs) {
    UserData u(kStore, &fs);
    if (u.checkForActiveProfile()) u.gameComplete("game8", 1100, {}, {30});
  }
  std::string ann, bo;
};

TEST_F(ProfileDelete, AKillAtAnyStepOfADeleteFinishesOrUndoesIt) {
  std::size_t steps = 0;
  {
    MemoryFileOps fs;
    makeTwoChildren(fs);
    steps = stepsOf(fs, [&] { UserData(kStore, &fs).deleteProfile(ann); });
    EXPECT_EQ(filesNamingAnn(fs), std::vector<std::string>{}) << "a delete that runs through";
  }
  ASSERT_GT(steps, 10u);
  for (std::size_t k = 0; k < steps; ++k) {
    MemoryFileOps fs;
    makeTwoChildren(fs);
    killedAtStep(fs, k, [&] { UserData(kStore, &fs).deleteProfile(ann); });
    UserData after(kStore, &fs);
    const std::string where = "killed at step " + std::to_string(k);
    ASSERT_TRUE(after.getProfileByID(bo)) << where;
    EXPECT_EQ(after.history().playsOf(bo).size(), 1u) << where;
    if (after.getProfileByID(ann)) {
      EXPECT_EQ(after.history().playsOf(ann).size(), 1u) << where << ": undone, the child is whole";
    } else {
      EXPECT_EQ(filesNamingAnn(fs), std::vector<std::string>{}) << where << ": finished at start";
    }
  }
}

TEST_F(ProfileDelete, DamageAfterADeleteNeverBringsTheChildBack) {
  MemoryFileOps fs;
  makeTwoChildren(fs);
  UserData(kStore, &fs).deleteProfile(ann);
  fs.putDurable(kStore, "{damaged");
  UserData after(kStore, &fs);
  EXPECT_EQ(after.store().opened(), platform::store::KeyValueStore::Opened::Restored);
  EXPECT_EQ(after.getProfileByID(ann), nullptr);
  EXPECT_TRUE(after.getProfileByID(bo));
}

TEST_F(ProfileDelete, AtStartPlaysAndExportsOfProfilesThatNoLongerExistAreRemoved) {
  MemoryFileOps fs;
  makeTwoChildren(fs);
  // As an older version's delete left it: the store without Ann, her plays and export still there.
  {
    UserData u(kStore, &fs);
    auto& list = u.getUserProfiles();
    std::erase_if(list, [&](const auto& p) { return p.id == ann; });
    u.setActiveProfile(bo);
  }
  fs.putDurable("/data/history-" + ann + ".csv", "an earlier version's export");
  fs.putDurable("/data/history-" + bo + ".csv", "an earlier version's export");
  fs.putDurable("/data/Brightleaf \u2013 Bo \u2013 2026-03-15.csv.tmp", "torn export");
  UserData after(kStore, &fs);
  EXPECT_TRUE(after.history().playsOf(ann).empty());
  EXPECT_EQ(after.history().playsOf(bo).size(), 1u);
  EXPECT_FALSE(fs.contents("/data/history-" + ann + ".csv"));
  EXPECT_TRUE(fs.contents("/data/history-" + bo + ".csv"));
  EXPECT_FALSE(fs.contents("/data/Brightleaf \u2013 Bo \u2013 2026-03-15.csv.tmp"));
  EXPECT_EQ(fs.contents(kHistory)->find(ann), std::string::npos);
}

TEST_F(ProfileDelete, AStoreReadWithDefaultsOrRestoredDropsNoPlays) {
  for (const char* damage : {"restored", "defaults"}) {
    MemoryFileOps fs;
    makeTwoChildren(fs);
    if (std::string(damage) == "restored") {
      fs.putDurable(kStore, "{damaged");
      fs.putDurable(kStore + ".prev", R"({"version":"1","userProfiles":[]})");
    } else {
      fs.putDurable(kStore, R"({"version":"1","userProfiles":7})");
    }
    UserData after(kStore, &fs);
    EXPECT_EQ(after.history().plays().size(), 2u) << damage;
    EXPECT_TRUE(fs.contents("/data/Brightleaf \u2013 Annabel \u2013 2026-03-15.csv")) << damage;
  }
}

// A kill between the history's append and the store's save never leaves a play that the
// store counts missing from the history.
TEST_F(ProfileDelete, APlayTheStoreCountsIsAlwaysInTheHistory) {
  std::size_t steps = 0;
  {
    MemoryFileOps fs;
    makeTwoChildren(fs);
    steps = stepsOf(fs, [&] { playOnce(fs); });
    ASSERT_EQ(UserData(kStore, &fs).history().plays().size(), 3u) << "the play runs through";
  }
  for (std::size_t k = 0; k <= steps; ++k) {
    MemoryFileOps fs;
    makeTwoChildren(fs);
    killedAtStep(fs, k, [&] { playOnce(fs); });
    UserData after(kStore, &fs);
    ASSERT_TRUE(after.checkForActiveProfile());
    const auto game = after.getGame("game8");
    ASSERT_TRUE(game);
    EXPECT_GE(after.history().playsOf(bo).size(), static_cast<std::size_t>(game->plays))
        << "killed at step " << k;
  }
}

}  // namespace
}  // namespace bltest
