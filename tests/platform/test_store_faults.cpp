/*
 * Saves a KeyValueStore on an in-memory file system while single file steps fail or the power goes
 * out, then reopens it to see what survived. The main test records the steps of one clean save
 * through the beforeStep hook, then repeats the save on a new file system for each pair of
 * recorded step and failure mode. A hook returns 0 to let a step go on, or a negative errno value
 * to fail it. The remaining tests damage the file or make it unreadable before the store opens.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/log/Log.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

using platform::store::KeyValueStore;
using platform::store::MemoryFileOps;
using Step = MemoryFileOps::Step;
using Json = nlohmann::ordered_json;

const std::string kPath = "/data/BrightleafProfilesData.json";

// A store of a few KiB, so that a save takes several writes.
Json storeWith(int profiles, int plays) {
  Json j{{"version", "1.0.0"}, {"soundEnabled", true}, {"activeUserProfileID", "user_1"}};
  Json list = Json::array();
  for (int p = 0; p < profiles; ++p) {
    Json games = Json::array();
    // The play count is all that differs between the old and new data, so a file mixing bytes of
    // both could still parse. Only comparing with both whole records finds that.
    for (int g = 0; g < 9; ++g) games.push_back({{"id", "game" + std::to_string(g)}, {"plays", plays}});
    list.push_back({{"id", "user_" + std::to_string(p)}, {"games", games}});
  }
  j["userProfiles"] = list;
  return j;
}

// The recording hook and the failing hook share this filter, so an index into the recorded steps
// means the same step in both.
bool interruptible(Step s) {
  return s == Step::Create || s == Step::Write || s == Step::Fsync || s == Step::Close || s == Step::Rename ||
         s == Step::OpenDir || s == Step::DirFsync;
}

// Puts `data` as a durable store on a fresh file system.
void seed(MemoryFileOps& fs, const Json& data) {
  KeyValueStore s(kPath, &fs);
  s.data() = data;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(s.flush());
}

void expectOldOrNew(MemoryFileOps& fs, const Json& oldData, const Json& newData, const std::string& where) {
  KeyValueStore again(kPath, &fs);
  EXPECT_EQ(again.opened(), KeyValueStore::Opened::Loaded) << where;
  EXPECT_TRUE(again.data() == oldData || again.data() == newData) << where;
  EXPECT_TRUE(again.asidePath().empty()) << where;
}

class StoreFaults : public ::testing::Test {
 protected:
  void SetUp() override { platform::log::setStderr(false); }
  void TearDown() override { platform::log::setStderr(true); }
};

TEST_F(StoreFaults, EveryStepOfASaveCanFailOrLosePower) {
  const Json oldData = storeWith(6, 1);
  const Json newData = storeWith(6, 2);
  // More than 3000 bytes in chunks of 1024 need at least three writes, so one interruption falls
  // between the first and the last.
  ASSERT_GT(newData.dump(1, '\t').size(), 3000u);

  // The steps of one clean save.
  std::vector<Step> steps;
  {
    MemoryFileOps fs;
    fs.maxWriteChunk = 1024;
    seed(fs, oldData);
    KeyValueStore s(kPath, &fs);
    s.data() = newData;
    fs.beforeStep = [&](Step st) {
      if (interruptible(st)) steps.push_back(st);
      return 0;
    };
    ASSERT_TRUE(s.flush());
  }
  ASSERT_GE(std::count(steps.begin(), steps.end(), Step::Write), 3);

  enum class Mode { PowerLoss, Eio, Enospc };
  int points = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    for (Mode mode : {Mode::PowerLoss, Mode::Eio, Mode::Enospc}) {
      const std::string where =
          "step " + std::to_string(k) + " mode " + std::to_string(static_cast<int>(mode));
      MemoryFileOps fs;
      fs.maxWriteChunk = 1024;
      seed(fs, oldData);
      KeyValueStore s(kPath, &fs);
      s.data() = newData;
      std::size_t seen = 0;
      fs.beforeStep = [&](Step st) {
        // The counter moves only for interruptible steps: with k = 2, steps 0 and 1 pass, the
        // third fails, and whatever flush does afterwards goes through.
        if (!interruptible(st) || seen++ != k) return 0;
        if (mode == Mode::PowerLoss) {
          fs.powerLoss();
          fs.setDead(true);
          return -EIO;
        }
        return mode == Mode::Eio ? -EIO : -ENOSPC;
      };
      bool ok = s.flush();
      fs.beforeStep = nullptr;
      ++points;
      if (mode == Mode::PowerLoss) {
        fs.setDead(false);
        expectOldOrNew(fs, oldData, newData, where);
        continue;
      }
      // Closing the folder after its sync is the one step whose failure loses nothing.
      bool afterDirSync = k > 0 && steps[k - 1] == Step::DirFsync;
      // With the folder sync at index k - 1, step k closes the folder and flush must still report
      // success. At any other k it must report failure.
      EXPECT_EQ(ok, afterDirSync) << where;
      expectOldOrNew(fs, oldData, newData, where + " (running)");
      for (const std::string& n : fs.names())
        EXPECT_EQ(n.find(".tmp-"), std::string::npos) << where << " " << n;
      // The next flush tries again, from a new temporary file.
      EXPECT_TRUE(s.flush()) << where;
      // After a failed fsync, Linux may report success for a second one although the data was
      // lost, so a retry on the same file proves nothing.
      EXPECT_EQ(fs.fsyncRetriesAfterFailure(), 0) << where;
      fs.powerLoss();
      KeyValueStore again(kPath, &fs);
      EXPECT_EQ(again.data(), newData) << where;
    }
  }
  std::printf("store fault injection: %zu steps per save, %d interruption points covered\n", steps.size(),
              points);
}

TEST_F(StoreFaults, ADamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
  MemoryFileOps fs;
  fs.putDurable(kPath, "{\"version\": tr");
  // A read-only folder: no new name can be made for it in any way.
  fs.beforeStep = [](Step st) {
    return st == Step::Link || st == Step::Rename || st == Step::Create || st == Step::Unlink ? -EROFS : 0;
  };
  // The hook has to be in place by now, because the constructor already tries to move the damage
  // aside.
  KeyValueStore s(kPath, &fs);
  EXPECT_EQ(s.opened(), KeyValueStore::Opened::Damaged);
  EXPECT_FALSE(s.writable());
  s.data()["version"] = "1.0.0";
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(fs.contents(kPath), "{\"version\": tr");
}

TEST_F(StoreFaults, ADamagedFileIsMovedAsideDurably) {
  MemoryFileOps fs;
  fs.putDurable(kPath, "not json");
  KeyValueStore s(kPath, &fs);
  ASSERT_FALSE(s.asidePath().empty());
  // Nothing was flushed, so opening alone must have made the move durable.
  fs.powerLoss();
  EXPECT_EQ(fs.contents(s.asidePath()), "not json");
  EXPECT_FALSE(fs.contents(kPath));
  EXPECT_TRUE(s.data().empty());
}

TEST_F(StoreFaults, AnUnreadableFileIsLeftAlone) {
  MemoryFileOps fs;
  fs.putDurable(kPath, "{}");
  fs.beforeStep = [](Step st) { return st == Step::Read ? -EIO : 0; };
  KeyValueStore s(kPath, &fs);
  // With reads working again, the refused flush below comes from what opening found, not from a
  // new fault.
  fs.beforeStep = nullptr;
  EXPECT_EQ(s.opened(), KeyValueStore::Opened::Unreadable);
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(fs.contents(kPath), "{}");
}

}  // namespace
