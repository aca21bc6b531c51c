#include "platform/store/FileOps.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/core/Platform.hpp"

namespace platform::store {
namespace {

int fail() {
  return errno ? -errno : -EIO;
}

class PosixFileOps final : public FileOps {
 public:
  int createExclusive(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? fail() : fd;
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
  int readFile(const std::string& path, std::string& out) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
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
    }
    ::close(fd);
    return 0;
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
  static PosixFileOps ops;
  return ops;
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
    if (n == -EINTR) continue;
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return -EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace platform::store
