// The store against hostile conditions: a second copy of the app, files nested
// without limit or with keys twice, damage with a last good store to fall back
// on, folders without hard links, leftovers of crashes, and things in the
// store's place that are no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/log/Log.hpp"
#include "platform/store/JsonCheck.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

namespace fs = std::filesystem;
using platform::store::KeyValueStore;
using platform::store::MemoryFileOps;
using Opened = KeyValueStore::Opened;
using Step = MemoryFileOps::Step;
using Json = nlohmann::ordered_json;

const std::string kPath = "/data/BrightleafProfilesData.json";

class StoreHardening : public ::testing::Test {
 protected:
  void SetUp() override { platform::log::setStderr(false); }
  void TearDown() override { platform::log::setStderr(true); }
};

// Two loops build the text, so the helper itself does not recurse at a depth of 100000; nested(2,
// "1") gives [[1]].
std::string nested(int depth, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "[";
  s += inner;
  for (int i = 0; i < depth; ++i) s += "]";
  return s;
}

// Adds one for a name that contains the part, however often it occurs in it.
int countNames(const MemoryFileOps& fs, const std::string& part) {
  int n = 0;
  for (const std::string& name : fs.names()) n += name.find(part) != std::string::npos;
  return n;
}

TEST_F(StoreHardening, TheTextCheckRefusesWhatWouldCrashOrSilentlyDropData) {
  struct Case {
    std::string text;
    bool ok;
    const char* why;
  };
  const std::string deepProfile =
      R"({"version":"1","userProfiles":[{"id":"a","x":)" + nested(100000, "1") + "}]}";
  // The outer record counts as a level: with 63 arrays inside, the depth is 64 and passes, with 64
  // it is 65 and is refused. A text that starts with an array is refused for that, however deep it
  // goes.
  const std::vector<Case> cases = {
      {R"({"version":"1","userProfiles":[{"id":"a","games":[{"id":"game8"}]}]})", true, ""},
      {"{\"a\":" + nested(63, "1") + "}", true, ""},
      {"{\"a\":" + nested(64, "1") + "}", false, "deeper"},
      {deepProfile, false, "deeper"},
      {nested(100000, ""), false, "not a record"},
      {R"({"userProfiles":[{"id":"a"}],"userProfiles":[]})", false, "twice"},
      {R"({"p":[{"id":"a","id":"b"}]})", false, "twice"},
      {R"({"p":[{"id":"a"},{"id":"b"}]})", true, ""},  // the same key in two records is fine
      {"[1,2]", false, "not a record"},
      {"\"text\"", false, "not a record"},
      {R"({"a":1} {"b":2})", false, "not valid"},
      {R"({"a":tru})", false, "not valid"},
      {"", false, "not valid"},
  };
  for (const Case& c : cases) {
    auto r = platform::store::checkJsonObject(c.text);
    // Some of these texts are over 200000 characters long, so a failure prints only the start.
    EXPECT_EQ(r.ok, c.ok) << c.text.substr(0, 60);
    if (!c.ok) {
      EXPECT_NE(r.reason.find(c.why), std::string::npos) << r.reason;
    }
  }
}

TEST_F(StoreHardening, DamageIsKeptAsideAndTheLastGoodStoreIsRead) {
  const Json first{{"version", "1"}, {"plays", 1}};
  const Json second{{"version", "1"}, {"plays", 2}};
  const std::vector<std::pair<const char*, std::string>> damage = {
      {"deep nesting in a profile", R"({"userProfiles":[{"id":"a","x":)" + nested(100000, "1") + "}]}"},
      {"deep nesting at the top", nested(100000, "")},
      {"a key twice", R"({"userProfiles":[{"id":"Bo"}],"userProfiles":[]})"},
      {"not JSON", "{\"version\": tr"},
      {"too large", std::string(platform::store::kMaxStoreBytes + 1, ' ')},
  };
  for (const auto& [what, bytes] : damage) {
    MemoryFileOps fs;
    {
      // The inner scope closes this store before its file is damaged, so the one opened later has
      // to read from the file system.
      KeyValueStore s(kPath, &fs);
      s.data() = first;
      ASSERT_TRUE(s.flush());
      s.data() = second;
      ASSERT_TRUE(s.flush());
    }
    // The last good store is one save behind: after saving plays 1 and then plays 2, .prev holds
    // 1. That is also what the restore below returns.
    EXPECT_EQ(Json::parse(*fs.contents(kPath + ".prev")), first) << what;
    fs.putDurable(kPath, bytes);
    KeyValueStore s(kPath, &fs);
    EXPECT_EQ(s.opened(), Opened::Restored) << what;
    EXPECT_EQ(s.data(), first) << what;
    ASSERT_FALSE(s.asidePath().empty()) << what;
    EXPECT_EQ(fs.contents(s.asidePath()), bytes) << what;
    // Saving may go on because the damaged bytes already have a name of their own and cannot be
    // overwritten.
    EXPECT_TRUE(s.writable()) << what;
    // The next save writes the restored data back as the store.
    EXPECT_TRUE(s.flush()) << what;
    EXPECT_EQ(Json::parse(*fs.contents(kPath)), first) << what;
  }
}

TEST_F(StoreHardening, WithoutALastGoodStoreDamageStartsEmpty) {
  MemoryFileOps fs;
  fs.putDurable(kPath, R"({"a":1,"a":2})");
  // This is an array and not a record, so the fallback is refused as well and the result is
  // Damaged instead of Restored.
  fs.putDurable(kPath + ".prev", nested(1000, ""));
  KeyValueStore s(kPath, &fs);
  EXPECT_EQ(s.opened(), Opened::Damaged);
  EXPECT_TRUE(s.data().empty());
  EXPECT_EQ(fs.contents(kPath + ".prev"), nested(1000, "")) << "a damaged last good store is left alone";
}

TEST_F(StoreHardening, ASecondCopyOfTheAppReadsButNeverWrites) {
  MemoryFileOps fs;
  fs.putDurable(kPath, R"({"userProfiles":[{"id":"Bo"}]})");
  // The lock is a file of its own beside the store. A lock on the store file would stay with the
  // old file once a save renames a new one into its place.
  fs.heldElsewhere = {kPath + ".lock"};
  KeyValueStore s(kPath, &fs);
  EXPECT_TRUE(s.lockedOut());
  EXPECT_FALSE(s.writable());
  EXPECT_EQ(s.opened(), Opened::Loaded);
  s.data()["userProfiles"] = Json::array();
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(s.lastFlushOk());
  EXPECT_EQ(fs.contents(kPath), R"({"userProfiles":[{"id":"Bo"}]})");
}

// Where the file system gives no lock, a lock file naming the process stands in; with none of
// either kind this copy saves nothing, so it can never overwrite another copy's saves.
TEST_F(StoreHardening, WithoutAFileLockALockFileNamingTheProcessDecides) {
  struct Case {
    const char* what;
    int lockError;
    std::optional<std::string> pidFile;  // what the lock file holds before opening (none: no file)
    int createError;                     // the lock file cannot be made
    bool lockedOut;
  };
  const std::string running = "4242\n";
  const std::vector<Case> cases = {
      {"no locks on this file system", -ENOLCK, std::nullopt, 0, false},
      {"locks not supported", -EOPNOTSUPP, std::nullopt, 0, false},
      {"a folder in the lock's place", -EISDIR, std::nullopt, 0, false},
      {"a link in the lock's place", -ELOOP, std::nullopt, 0, false},
      {"another running copy holds the lock file", -ENOLCK, running, 0, true},
      {"the copy that made the lock file is gone", -ENOLCK, std::string("99999\n"), 0, false},
      {"a lock file torn by a crash", -ENOLCK, std::string(""), 0, false},
      {"no lock file can be made either", -ENOLCK, std::nullopt, -EROFS, true},
  };
  for (const Case& c : cases) {
    MemoryFileOps fs;
    fs.putDurable(kPath, R"({"userProfiles":[{"id":"Bo"}]})");
    fs.lockError = c.lockError;
    fs.runningElsewhere = {4242};
    if (c.pidFile) fs.putDurable(kPath + ".lock-pid", *c.pidFile);
    if (c.createError) fs.beforeStep = [&](Step st) { return st == Step::Create ? c.createError : 0; };
    {
      KeyValueStore s(kPath, &fs);
      EXPECT_EQ(s.lockedOut(), c.lockedOut) << c.what;
      s.data()["userProfiles"] = Json::array();
      EXPECT_EQ(s.flush(), !c.lockedOut) << c.what;
      if (!c.lockedOut) {
        EXPECT_EQ(fs.contents(kPath + ".lock-pid"), std::to_string(::getpid()) + "\n") << c.what;
      }
    }
    if (c.lockedOut) {
      EXPECT_EQ(fs.contents(kPath), R"({"userProfiles":[{"id":"Bo"}]})") << c.what;
      EXPECT_EQ(fs.contents(kPath + ".lock-pid"), c.pidFile) << c.what << ": another's lock is left alone";
    } else {
      EXPECT_FALSE(fs.contents(kPath + ".lock-pid")) << c.what << ": released on closing";
    }
  }
}

// A crash between a save's two renames leaves the last good store as a second name of the store;
// the next save must not leave its temporary name behind (a rename between two names of one file
// does nothing).
TEST_F(StoreHardening, ASaveAfterACrashBetweenItsRenamesLeavesNoTemporaryFile) {
  MemoryFileOps fs;
  fs.putDurable(kPath, R"({"version":"1"})");
  ASSERT_EQ(fs.link(kPath, kPath + ".prev"), 0);
  KeyValueStore s(kPath, &fs);
  s.data()["version"] = "2";
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(countNames(fs, ".tmp"), 0);
  EXPECT_EQ(fs.contents(kPath + ".prev"), R"({"version":"1"})");
}

TEST_F(StoreHardening, StoresOfOneProcessShareItsLock) {
  MemoryFileOps fs;
  KeyValueStore a(kPath, &fs);
  {
    // Under flock, a second open of the lock file conflicts with the first even within one
    // process, so both stores must use one lock and closing this one must not release it.
    KeyValueStore b(kPath, &fs);
    EXPECT_FALSE(b.lockedOut());
    EXPECT_TRUE(b.flush());
  }
  EXPECT_TRUE(a.flush()) << "the lock outlives the second store";
}

TEST_F(StoreHardening, AFolderWithoutHardLinksStillSaves) {
  MemoryFileOps fs;
  fs.beforeStep = [](Step st) { return st == Step::Link ? -EPERM : 0; };
  // A wrong-typed value makes the store keep a copy aside: that must not stop saving.
  fs.putDurable(kPath, R"({"version":1})");
  KeyValueStore s(kPath, &fs);
  // A number as version is still valid JSON, so the store loads it. The complaint about the type
  // comes from the caller, through keepCopyAside.
  ASSERT_EQ(s.opened(), Opened::Loaded);
  EXPECT_TRUE(s.keepCopyAside("a value had the wrong type"));
  EXPECT_TRUE(s.writable());
  s.data()["version"] = "2";
  EXPECT_TRUE(s.flush());
  s.data()["version"] = "3";
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(Json::parse(*fs.contents(kPath))["version"], "3");
  // Each save passes the text it replaces on to .prev, here without a link: after "2" and then
  // "3", .prev holds "2".
  EXPECT_EQ(Json::parse(*fs.contents(kPath + ".prev"))["version"], "2");
  EXPECT_EQ(fs.contents(s.asidePath()), R"({"version":1})");

  // A damaged file is kept aside by a plain copy.
  fs.putDurable(kPath, "not json");
  KeyValueStore d(kPath, &fs);
  EXPECT_EQ(d.opened(), Opened::Restored);
  EXPECT_EQ(fs.contents(d.asidePath()), "not json");
  // A copy leaves the original where it was, so the damaged file must also be removed from the
  // store's name.
  EXPECT_FALSE(fs.contents(kPath));
  EXPECT_EQ(countNames(fs, ".tmp-"), 0);
}

TEST_F(StoreHardening, LeftoversAreRemovedAndIdenticalCopiesNotRepeated) {
  MemoryFileOps fs;
  fs.putDurable(kPath + ".tmp-123-0", "half a save");
  fs.putDurable(kPath + ".prev.tmp-99-4", "half a previous");
  fs.putDurable("/data/someone-elses.tmp-1-1", "not ours");
  fs.putDurable(kPath, R"({"version":1})");
  for (int launch = 0; launch < 3; ++launch) {
    KeyValueStore s(kPath, &fs);
    // No launch saves, so all three find the same bytes and ask for the same copy; one .kept- file
    // must serve them all.
    s.keepCopyAside("a value had the wrong type");  // as every launch would, until a save
  }
  // The one name left belongs to another file in the folder. Only leftovers that begin with this
  // store's own name may be deleted.
  EXPECT_EQ(countNames(fs, ".tmp-"), 1);
  EXPECT_TRUE(fs.contents("/data/someone-elses.tmp-1-1"));
  EXPECT_EQ(countNames(fs, ".kept-"), 1);

  fs.putDurable(kPath, "damaged the same way");
  for (int launch = 0; launch < 3; ++launch) {
    KeyValueStore s(kPath, &fs);
    // By now the constructor has moved the damage away, so this puts the same bytes back for the
    // next round to find.
    fs.putDurable(kPath, "damaged the same way");  // damaged again before the next launch
  }
  EXPECT_EQ(countNames(fs, ".damaged-"), 1);
}

TEST_F(StoreHardening, SomethingThatIsNoRegularFileIsDamage) {
  MemoryFileOps fs;
  fs.putSpecial(kPath);
  KeyValueStore s(kPath, &fs);
  EXPECT_EQ(s.opened(), Opened::Damaged);
  EXPECT_FALSE(s.asidePath().empty());
  // The save succeeds because the special file was moved away first, which left the name free.
  EXPECT_TRUE(s.flush());
}

// The real file system: a FIFO and a link to a device in the store's place, and a lock another process holds.
class StoreOnDisk : public StoreHardening {
 protected:
  void SetUp() override {
    StoreHardening::SetUp();
    // The process id keeps test runs at the same time apart, and the removal below clears what an
    // earlier process with the same id left.
    dir = fs::temp_directory_path() / ("bl_store_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "BrightleafProfilesData.json").string();
  }
  void TearDown() override {
    fs::remove_all(dir);
    StoreHardening::TearDown();
  }
  fs::path dir;
  std::string path;
};

TEST_F(StoreOnDisk, AFifoOrADeviceInTheStoresPlaceNeitherHangsNorAborts) {
  for (const char* kind : {"fifo", "link to /dev/zero", "folder"}) {
    // Removes the regular file saved in the round before. For a symbolic link this deletes the
    // link and not its target.
    fs::remove_all(path);
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else if (std::string(kind) == "folder") {
      fs::create_directory(path);
    } else {
      fs::create_symlink("/dev/zero", path);
    }
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a plain
    // open and read would hang or fill memory here.
    KeyValueStore s(path);
    EXPECT_EQ(s.opened(), Opened::Damaged) << kind;
    EXPECT_FALSE(s.asidePath().empty()) << kind;
    s.data()["version"] = "1";
    EXPECT_TRUE(s.flush()) << kind;
    // The check follows links, so it would fail if the link to the device were still in place and
    // the save had gone through it.
    EXPECT_TRUE(fs::is_regular_file(path)) << kind;
  }
}

TEST_F(StoreOnDisk, AFolderOrALinkInTheLocksPlaceFallsBackToALockFileNamingTheProcess) {
  for (const char* kind : {"folder", "link"}) {
    fs::remove_all(path + ".lock");
    fs::remove_all(path + ".lock-pid");
    if (std::string(kind) == "folder") {
      fs::create_directory(path + ".lock");
    } else {
      fs::create_symlink(dir / "elsewhere", path + ".lock");
    }
    {
      // The process that made the lock file still runs (our parent): nothing may be saved.
      std::ofstream(path + ".lock-pid") << ::getppid() << "\n";
      KeyValueStore second(path);
      EXPECT_TRUE(second.lockedOut()) << kind;
      EXPECT_FALSE(second.flush()) << kind;
    }
    fs::remove(path + ".lock-pid");
    {
      KeyValueStore first(path);
      EXPECT_FALSE(first.lockedOut()) << kind;
      EXPECT_TRUE(first.flush()) << kind;
      std::ifstream in(path + ".lock-pid");
      long pid = 0;
      in >> pid;
      EXPECT_EQ(pid, ::getpid()) << kind;
    }
    EXPECT_FALSE(fs::exists(path + ".lock-pid")) << kind;
    EXPECT_FALSE(fs::exists(dir / "elsewhere")) << kind << ": nothing is made through the link";
  }
}

TEST_F(StoreOnDisk, ALockHeldByAnotherCopyMakesThisOneReadOnly) {
  {
    // This store must be gone before the test takes the lock itself, or the flock below would fail
    // at once because of LOCK_NB.
    KeyValueStore first(path);
    first.data()["profile"] = "Bo";
    ASSERT_TRUE(first.flush());
  }
  // Another copy of the app: its own open file description of the lock file.
  int other = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  {
    KeyValueStore second(path);
    EXPECT_TRUE(second.lockedOut());
    EXPECT_EQ(second.data()["profile"], "Bo");
    second.data()["profile"] = "lost";
    EXPECT_FALSE(second.flush());
  }
  ::close(other);
  // Closing the only descriptor released the lock, so this store may write. Reading "Bo" shows
  // that the refused edit did not reach the disk.
  KeyValueStore third(path);
  EXPECT_FALSE(third.lockedOut());
  EXPECT_EQ(third.data()["profile"], "Bo");
}

}  // namespace
