#pragma once
// The file operations the store uses, behind one replaceable interface so that
// tests and the fuzzer can run the store over an in-memory file system and make
// any single step fail or "lose power".
//
// Every call returns 0 (or a byte count / descriptor) on success and -errno on failure.
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace platform::store {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates a new file for writing; fails with -EEXIST if the name is taken.
  virtual int createExclusive(const std::string& path) = 0;
  // Opens a regular file for appending, creating it when missing; `created` tells which.
  // Layers without appends (the default) fail with -ENOSYS.
  virtual int openAppend(const std::string& path, bool& created) {
    (void)path;
    created = false;
    return -ENOSYS;
  }
  // Writes up to `size` bytes; returns how many were written (may be fewer).
  virtual long write(int fd, const char* data, std::size_t size) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  // Replaces `to` with `from` atomically.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Adds a second name for a file; fails with -EEXIST if `to` exists (never replaces).
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Opens a directory so that its entries can be made durable with fsync.
  virtual int openDir(const std::string& path) = 0;
  // Reads a whole regular file of at most `maxBytes` without ever blocking: -ENOENT when
  // it does not exist, -EINVAL when it is not a regular file (a FIFO, a device, a
  // folder), -EFBIG when it is larger than `maxBytes`.
  virtual int readFile(const std::string& path, std::string& out, std::size_t maxBytes) = 0;
  // 0 when something (of any kind, a dangling link too) has this name, else -ENOENT.
  virtual int exists(const std::string& path) = 0;
  // The names of the entries in a folder (without "." and "..").
  virtual int listDir(const std::string& path, std::vector<std::string>& names) = 0;
  // Takes an exclusive advisory lock on a lock file (created if missing) without
  // waiting: a handle, or -EWOULDBLOCK when another process holds it.
  // Any other failure (no locks on this file system, a folder or a link in the
  // lock file's place) is -errno.
  virtual int lockExclusive(const std::string& path) = 0;
  virtual void unlock(int handle) = 0;
  // Whether a process with this id is running (the owner of a lock file that names it).
  virtual bool processRunning(long pid) = 0;
  // Layers that finish durable steps after the call has returned (the browser's storage): true
  // while one of those steps was refused and no later step has stored it again (each one
  // retries). Every other layer has finished a step when the call returns.
  virtual bool refusedLater() { return false; }
};

// The real POSIX file system.
FileOps& posixFileOps();

// The layer used by stores opened without an explicit one (POSIX unless replaced).
FileOps& fileOps();
// Replaces the default layer; null restores POSIX. The caller keeps ownership.
void setFileOps(FileOps* ops);

// Writes `size` bytes fully, retrying short writes and EINTR. Returns 0 or -errno.
int writeAll(FileOps& ops, int fd, const char* data, std::size_t size);

// The folder a path is in ("." for a bare name).
std::string folderOf(const std::string& path);
// Makes the folder's entries durable; false when it could not.
bool syncFolder(FileOps& ops, const std::string& folder);
// Replaces `path` with `bytes` durably: a fresh `temp`, fsynced, renamed over it, the folder
// fsynced. On failure `temp` is removed and `path` is as it was. Returns 0 or -errno.
int replaceDurably(FileOps& ops, const std::string& path, const std::string& temp, const std::string& bytes);

}  // namespace platform::store
