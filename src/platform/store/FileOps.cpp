/*
 * Wraps POSIX file calls so that a failed step comes back as a negative errno in the return value,
 * and builds durable writes on top of them. fileOps() gives the layer set in the app context, or
 * the one shared POSIX object when none is set. The helpers at the end work on whichever layer
 * they are passed: replaceDurably writes through writeAll, then syncs the folder that folderOf
 * finds. A descriptor handed out belongs to the caller, who returns it through close, or through
 * unlock for a lock.
 */
#include "platform/store/FileOps.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/core/Platform.hpp"

namespace platform::store {
namespace {

int fail() {
  // Falls back to -EIO when errno is 0, since a result of 0 would read as success.
  return errno ? -errno : -EIO;
}

class PosixFileOps final : public FileOps {
 public:
  int createExclusive(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? fail() : fd;
  }
  int openAppend(const std::string& path, bool& created) override {
    created = false;
    // O_NOFOLLOW refuses a symbolic link in the file's place, and O_NONBLOCK keeps a FIFO without
    // a reader from blocking the open.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
      // O_EXCL keeps `created` truthful: if another process makes the file between the two opens,
      // this one fails with -EEXIST.
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      created = fd >= 0;
    }
    if (fd < 0) return fail();
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file tested is the one that will be
    // written.
    if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return -EINVAL;
    }
    return fd;
  }
  long write(int fd, const char* data, std::size_t size) override {
    ssize_t n = ::write(fd, data, size);
    return n < 0 ? fail() : static_cast<long>(n);
  }
  int fsync(int fd) override { return ::fsync(fd) < 0 ? fail() : 0; }
  int close(int fd) override { return ::close(fd) < 0 ? fail() : 0; }
  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) < 0 ? fail() : 0;
  }
  int link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) < 0 ? fail() : 0;
  }
  int unlink(const std::string& path) override { return ::unlink(path.c_str()) < 0 ? fail() : 0; }
  int openDir(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? fail() : fd;
  }
  int readFile(const std::string& path, std::string& out, std::size_t maxBytes) override {
    // Non-blocking, so that a FIFO or a device in the store's place cannot hang the app.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail();
    struct stat st {};
    if (::fstat(fd, &st) < 0) {
      // Taken before close, which may overwrite errno.
      int e = fail();
      ::close(fd);
      return e;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return -EINVAL;
    }
    // Refuses by the reported size before anything is read; with a limit of 64, a 65-byte file
    // stops here and `out` is untouched.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
      ::close(fd);
      return -EFBIG;
    }
    out.clear();
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = fail();
        ::close(fd);
        return e;
      }
      if (n == 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > maxBytes) {  // grew while being read
        ::close(fd);
        out.clear();
        return -EFBIG;
      }
    }
    ::close(fd);
    return 0;
  }
  int exists(const std::string& path) override {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as a name in use.
    return ::lstat(path.c_str(), &st) < 0 ? fail() : 0;
  }
  int listDir(const std::string& path, std::vector<std::string>& names) override {
    names.clear();
    DIR* d = ::opendir(path.c_str());
    if (!d) return fail();
    while (const dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    return 0;
  }
  int lockExclusive(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail();
    // The lock lasts as long as this open descriptor, so the descriptor itself is the handle and
    // must stay open.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
      int e = errno == EWOULDBLOCK ? -EWOULDBLOCK : fail();
      ::close(fd);
      return e;
    }
    return fd;
  }
  void unlock(int handle) override {
    if (handle < 0) return;
    ::flock(handle, LOCK_UN);
    ::close(handle);
  }
  bool processRunning(long pid) override {
    // kill treats 0 and negative ids as process groups; takePidLock passes 0 for an unreadable
    // lock file, which thus counts as gone.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only tests the id; EPERM means the process exists but may not
    // be signalled.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  }
};

// The file layer installed in the app context; null: the POSIX one.
FileOps*& installedOps() {
  struct Slot {
    FileOps* value = nullptr;
  };
  return platform::Platform::current().state<Slot>().value;
}

}  // namespace

FileOps& posixFileOps() {
  // Never destroyed: stores may still close during the exit handlers.
  static auto* ops = new PosixFileOps;
  return *ops;
}

FileOps& fileOps() {
  FileOps* ops = installedOps();
  return ops ? *ops : posixFileOps();
}

void setFileOps(FileOps* ops) {
  installedOps() = ops;
}

int writeAll(FileOps& ops, int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    long n = ops.write(fd, data + done, size - done);
    // An interrupted call wrote nothing, so the same range is tried again.
    if (n == -EINTR) continue;
    if (n < 0) return static_cast<int>(n);
    // Without this, a layer that keeps writing 0 bytes would loop here forever.
    if (n == 0) return -EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a" gives "/", where the plain cut would give an empty name; "a/b" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncFolder(FileOps& ops, const std::string& folder) {
  const int d = ops.openDir(folder);
  if (d < 0) return false;
  const bool ok = ops.fsync(d) == 0;
  ops.close(d);
  return ok;
}

int replaceDurably(FileOps& ops, const std::string& path, const std::string& temp, const std::string& bytes) {
  ops.unlink(temp);  // a leftover of a crash
  const int fd = ops.createExclusive(temp);
  if (fd < 0) return fd;
  int r = writeAll(ops, fd, bytes.data(), bytes.size());
  // Synced before the rename, or a power cut could leave the new name on incomplete contents.
  if (r == 0) r = ops.fsync(fd);
  const int c = ops.close(fd);
  // The descriptor is closed even after a failure, but the earliest error is the one reported.
  if (r == 0) r = c;
  if (r == 0) r = ops.rename(temp, path);
  if (r == 0 && !syncFolder(ops, folderOf(path))) r = -EIO;
  if (r < 0) ops.unlink(temp);
  return r;
}

}  // namespace platform::store
