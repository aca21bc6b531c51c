#include "platform/web/WebFileOps.hpp"

#include <emscripten/emscripten.h>

#include <map>

#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/log/Log.hpp"

namespace platform::web {
namespace {

// Puts the named files into IndexedDB (those that are gone are deleted there): 0, or -1 when
// IndexedDB cannot be written (the cause is on the console).
EM_JS(int, mirrorPaths, (const char* joined),
      { return Module['brightleafStore'].mirror(UTF8ToString(joined).split('\n')); });

EM_JS(int, dataLockHeld, (), { return Module['brightleafLock'].held ? 1 : 0; });

// Whether a write the browser refused after its call had returned waits for the next one.
EM_JS(int, writesRefused, (), { return Object.keys(Module['brightleafStore'].refused).length > 0 ? 1 : 0; });

// Hands `size` bytes to the grown-up as a file: 1 downloaded, 2 offered to the share sheet, 0 not.
EM_JS(int, offerBytes, (const char* name, const char* mimeType, const char* bytes, int size), {
  return Module['brightleafFiles'].offer(UTF8ToString(name), UTF8ToString(mimeType),
                                         HEAPU8.slice(bytes, bytes + size));
});

std::string absolute(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "/" + path;
}

class BrowserFileOps final : public store::FileOps {
 public:
  int createExclusive(const std::string& path) override {
    return remember(_posix.createExclusive(path), path);
  }
  int openAppend(const std::string& path, bool& created) override {
    return remember(_posix.openAppend(path, created), path);
  }
  long write(int fd, const char* data, std::size_t size) override { return _posix.write(fd, data, size); }
  int fsync(int fd) override {
    const int r = _posix.fsync(fd);
    if (r < 0) return r;
    // A folder's fsync makes its names durable: those came with the renames and unlinks.
    const auto it = _paths.find(fd);
    return it == _paths.end() ? 0 : mirror(it->second);
  }
  int close(int fd) override {
    _paths.erase(fd);
    return _posix.close(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    const int r = _posix.rename(from, to);
    return r < 0 ? r : mirror(absolute(from) + "\n" + absolute(to));
  }
  int link(const std::string& from, const std::string& to) override {
    const int r = _posix.link(from, to);
    return r < 0 ? r : mirror(absolute(to));
  }
  int unlink(const std::string& path) override {
    const int r = _posix.unlink(path);
    return r < 0 ? r : mirror(absolute(path));
  }
  int openDir(const std::string& path) override { return _posix.openDir(path); }
  int readFile(const std::string& path, std::string& out, std::size_t maxBytes) override {
    return _posix.readFile(path, out, maxBytes);
  }
  int exists(const std::string& path) override { return _posix.exists(path); }
  int listDir(const std::string& path, std::vector<std::string>& names) override {
    return _posix.listDir(path, names);
  }
  int lockExclusive(const std::string& path) override {
    if (!holdsDataLock()) return -EWOULDBLOCK;
    return _posix.lockExclusive(path);
  }
  void unlock(int handle) override { _posix.unlock(handle); }
  // The page's files are its own copy; other tabs are kept out by the Web Lock above. A lock file
  // naming a process can only be one a closed page left behind, so its owner is never running.
  bool processRunning(long) override { return false; }
  bool refusedLater() override { return writesRefused() != 0; }

 private:
  int remember(int fd, const std::string& path) {
    if (fd >= 0) _paths[fd] = absolute(path);
    return fd;
  }
  static int mirror(const std::string& joined) {
    if (mirrorPaths(joined.c_str()) == 0) return 0;
    log::error("the browser's storage refused a save of {}", joined);
    return -EIO;
  }

  store::FileOps& _posix = store::posixFileOps();
  std::map<int, std::string> _paths;  // files open for writing, by descriptor
};

}  // namespace

store::FileOps& browserFileOps() {
  static BrowserFileOps ops;
  return ops;
}

bool holdsDataLock() {
  return dataLockHeld() != 0;
}

Offered offerFile(const std::string& name, const std::string& mimeType, const std::string& bytes) {
  switch (offerBytes(name.c_str(), mimeType.c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
    case 1:
      return Offered::Downloaded;
    case 2:
      return Offered::Shared;
    default:
      log::error("the browser took no file {}", name);
      return Offered::Not;
  }
}

}  // namespace platform::web

// The page's storage refused a write after it had returned (`refusing` 1, at each refusal), or has
// since stored every refused one again (0): the app hears it as a SaveState event on the stage.
extern "C" EMSCRIPTEN_KEEPALIVE void brightleaf_storage_answered(int refusing) {
  namespace log = platform::log;
  if (refusing)
    log::error("the browser's storage refused a save; it stays in memory and the next save tries again");
  else
    log::info("the browser's storage took every refused save");
  if (platform::display::Stage* stage = platform::Platform::current().stage()) {
    platform::display::Event e{platform::display::EventType::SaveState};
    stage->dispatch(e, stage->shared_from_this());
  }
}
