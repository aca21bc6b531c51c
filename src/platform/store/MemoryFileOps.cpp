/*
 * Keeps files as two layers, the present state and the state that would survive a power cut, and
 * moves data from the first to the second only on fsync. Names map to inode numbers, so links and
 * renames touch the name map while contents stay with the inode. Descriptors hold the inode number
 * too, and an operation that can be made to fail passes through step() before it changes any file
 * or name.
 */
#include "platform/store/MemoryFileOps.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::store {

// Death is checked again after the hook, because the hook itself may call setDead() and still
// return 0. A positive hook result counts as success.
int MemoryFileOps::step(Step s) {
  if (_dead) return -EIO;
  if (beforeStep) {
    int r = beforeStep(s);
    if (_dead) return -EIO;
    if (r < 0) return r;
  }
  return 0;
}

// The name gets a new inode instead of new bytes in the old one, so other links to the old file
// keep their contents.
void MemoryFileOps::putDurable(const std::string& path, const std::string& data) {
  _inodes.push_back(Inode{data, data});
  int ino = static_cast<int>(_inodes.size()) - 1;
  _names[path] = ino;
  _syncedNames[path] = ino;
}

std::optional<std::string> MemoryFileOps::contents(const std::string& path) const {
  auto it = _names.find(path);
  if (it == _names.end()) return std::nullopt;
  return _inodes[static_cast<std::size_t>(it->second)].data;
}

std::vector<std::string> MemoryFileOps::names() const {
  std::vector<std::string> out;
  for (const auto& [name, ino] : _names) out.push_back(name);
  return out;
}

// A file that was fsynced but whose new name was not loses the name here. After a rename over an
// existing file without a directory fsync, the old file is back under that name.
void MemoryFileOps::powerLoss() {
  _names = _syncedNames;
  for (Inode& i : _inodes) i.data = i.synced;
  _open.clear();
}

int MemoryFileOps::createExclusive(const std::string& path) {
  if (int r = step(Step::Create)) return r;
  if (_names.count(path)) return -EEXIST;
  _inodes.push_back(Inode{});
  _names[path] = static_cast<int>(_inodes.size()) - 1;
  // Numbers are never reused, so a descriptor dropped by powerLoss() cannot later point at another
  // file.
  int fd = _nextFd++;
  _open[fd] = Open{_names[path], false};
  return fd;
}

int MemoryFileOps::openAppend(const std::string& path, bool& created) {
  created = false;
  if (int r = step(Step::Create)) return r;
  auto it = _names.find(path);
  if (it == _names.end()) {
    _inodes.push_back(Inode{});
    _names[path] = static_cast<int>(_inodes.size()) - 1;
    created = true;
  } else if (_inodes[static_cast<std::size_t>(it->second)].special) {
    return -EINVAL;
  }
  int fd = _nextFd++;
  _open[fd] = Open{_names[path], false};
  return fd;
}

long MemoryFileOps::write(int fd, const char* data, std::size_t size) {
  if (int r = step(Step::Write)) return r;
  auto it = _open.find(fd);
  if (it == _open.end() || it->second.inode < 0) return -EBADF;
  // With a limit of 4, a 10-byte buffer goes in as 4, 4 and 2 bytes, provided the caller loops on
  // the returned count.
  if (maxWriteChunk && size > maxWriteChunk) size = maxWriteChunk;
  _inodes[static_cast<std::size_t>(it->second.inode)].data.append(data, size);
  return static_cast<long>(size);
}

int MemoryFileOps::fsync(int fd) {
  auto it = _open.find(fd);
  bool isDir = it != _open.end() && it->second.inode < 0;
  // Counted before the step runs, so a retry shows up even if the hook fails it again.
  if (it != _open.end() && it->second.fsyncFailed) ++_fsyncRetries;
  int r = step(isDir ? Step::DirFsync : Step::Fsync);
  it = _open.find(fd);  // the hook may have cut the power and dropped every open file
  if (r) {
    if (it != _open.end()) it->second.fsyncFailed = true;
    return r;
  }
  if (it == _open.end()) return -EBADF;
  if (isDir) {
    // One directory fsync makes the whole name map durable, whichever directory was opened.
    _syncedNames = _names;
  } else {
    Inode& i = _inodes[static_cast<std::size_t>(it->second.inode)];
    i.synced = i.data;
  }
  return 0;
}

int MemoryFileOps::close(int fd) {
  // A close always releases the descriptor, even when it reports an error.
  bool known = _open.erase(fd) > 0;
  if (int r = step(Step::Close)) return r;
  return known ? 0 : -EBADF;
}

int MemoryFileOps::rename(const std::string& from, const std::string& to) {
  if (int r = step(Step::Rename)) return r;
  auto it = _names.find(from);
  if (it == _names.end()) return -ENOENT;
  // Copied out first, since the erase below invalidates the iterator.
  int ino = it->second;
  // As POSIX says: between two names of one file a rename does nothing.
  if (auto same = _names.find(to); same != _names.end() && same->second == ino) return 0;
  _names.erase(it);
  _names[to] = ino;
  return 0;
}

int MemoryFileOps::link(const std::string& from, const std::string& to) {
  if (int r = step(Step::Link)) return r;
  auto it = _names.find(from);
  if (it == _names.end()) return -ENOENT;
  if (_names.count(to)) return -EEXIST;
  _names[to] = it->second;
  return 0;
}

// Only the name goes; an open descriptor can still write to the inode, and power loss brings back
// a durable name.
int MemoryFileOps::unlink(const std::string& path) {
  if (int r = step(Step::Unlink)) return r;
  return _names.erase(path) ? 0 : -ENOENT;
}

int MemoryFileOps::openDir(const std::string&) {
  if (int r = step(Step::OpenDir)) return r;
  int fd = _nextFd++;
  _open[fd] = Open{-1, false};
  return fd;
}

int MemoryFileOps::readFile(const std::string& path, std::string& out, std::size_t maxBytes) {
  if (int r = step(Step::Read)) return r;
  auto it = _names.find(path);
  if (it == _names.end()) return -ENOENT;
  const Inode& i = _inodes[static_cast<std::size_t>(it->second)];
  if (i.special) return -EINVAL;
  // A file of exactly maxBytes is still read, and `out` is left alone on failure.
  if (i.data.size() > maxBytes) return -EFBIG;
  out = i.data;
  return 0;
}

void MemoryFileOps::putSpecial(const std::string& path) {
  putDurable(path, {});
  _inodes.back().special = true;
}

// Takes no step, so it answers even while dead.
int MemoryFileOps::exists(const std::string& path) {
  return _names.count(path) ? 0 : -ENOENT;
}

int MemoryFileOps::listDir(const std::string& path, std::vector<std::string>& names) {
  if (int r = step(Step::List)) return r;
  names.clear();
  const std::string prefix = path == "/" ? "/" : path + "/";
  for (const auto& [name, ino] : _names) {
    // Direct children only: for "/a", "/a/b" gives "b" and "/a/b/c" is skipped.
    if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos) {
      names.push_back(name.substr(prefix.size()));
    }
  }
  return 0;
}

int MemoryFileOps::lockExclusive(const std::string& path) {
  if (int r = step(Step::Lock)) return r;
  if (lockError) return lockError;
  if (std::find(heldElsewhere.begin(), heldElsewhere.end(), path) != heldElsewhere.end()) return -EWOULDBLOCK;
  // A second lock from this same object is refused too, as if another process held it.
  for (const auto& [fd, held] : _locks) {
    if (held == path) return -EWOULDBLOCK;
  }
  int fd = _nextFd++;
  _locks[fd] = path;
  return fd;
}

void MemoryFileOps::unlock(int handle) {
  _locks.erase(handle);
}

bool MemoryFileOps::processRunning(long pid) {
  return pid == static_cast<long>(::getpid()) ||
         std::find(runningElsewhere.begin(), runningElsewhere.end(), pid) != runningElsewhere.end();
}

}  // namespace platform::store
