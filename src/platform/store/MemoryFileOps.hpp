#pragma once
// An in-memory file system behind FileOps that models what survives a power
// loss: file contents count only once fsynced, and names (creations, renames,
// links, removals) only once their directory has been fsynced. Every step can be
// failed or turned into a power loss through a hook. Used by the store's tests,
// its fuzzer and its benchmarks.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/FileOps.hpp"

namespace platform::store {

class MemoryFileOps final : public FileOps {
 public:
  enum class Step { Create, Write, Fsync, Close, Rename, Link, Unlink, OpenDir, DirFsync, Read, List, Lock };

  // Called before every step; a negative errno fails the step with it.
  std::function<int(Step)> beforeStep;
  // Writes accept at most this many bytes at a time (0: no limit), to exercise short writes.
  std::size_t maxWriteChunk = 0;

  // Puts a file that is already durable.
  void putDurable(const std::string& path, const std::string& data);
  // Puts something durable in a name that is not a regular file (a FIFO, a device).
  void putSpecial(const std::string& path);
  // Lock files held by "another process" (lockExclusive on them fails with EWOULDBLOCK).
  std::vector<std::string> heldElsewhere;
  // Not 0: lockExclusive fails with it (a file system without locks, a folder in the lock's place).
  int lockError = 0;
  // Process ids that count as running besides this process's own.
  std::vector<long> runningElsewhere;
  // What refusedLater() answers: a storage that refused steps after they had returned (the browser's).
  bool refusing = false;
  // The file's present contents, or none.
  std::optional<std::string> contents(const std::string& path) const;
  std::vector<std::string> names() const;

  // Forgets everything not yet durable, as a power cut would; open files are lost.
  void powerLoss();
  // While dead every step fails with EIO (the process has stopped mid-save).
  void setDead(bool dead) { _dead = dead; }
  // fsync calls made on a file after an fsync on it had failed (must stay 0).
  int fsyncRetriesAfterFailure() const { return _fsyncRetries; }

  int createExclusive(const std::string& path) override;
  int openAppend(const std::string& path, bool& created) override;
  long write(int fd, const char* data, std::size_t size) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int openDir(const std::string& path) override;
  int readFile(const std::string& path, std::string& out, std::size_t maxBytes) override;
  int exists(const std::string& path) override;
  int listDir(const std::string& path, std::vector<std::string>& names) override;
  int lockExclusive(const std::string& path) override;
  void unlock(int handle) override;
  bool refusedLater() override { return refusing; }
  bool processRunning(long pid) override;

 private:
  struct Inode {
    std::string data;
    std::string synced;
    bool special = false;
  };
  struct Open {
    int inode = -1;  // -1 for a directory
    bool fsyncFailed = false;
  };
  int step(Step s);

  std::vector<Inode> _inodes;
  std::map<std::string, int> _names;
  std::map<std::string, int> _syncedNames;
  std::map<int, Open> _open;
  int _nextFd = 3;
  bool _dead = false;
  int _fsyncRetries = 0;
  std::map<int, std::string> _locks;
};

}  // namespace platform::store
