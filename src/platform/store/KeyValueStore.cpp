#include "platform/store/KeyValueStore.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/JsonCheck.hpp"

namespace platform::store {
namespace {

std::string errText(int negErrno) {
  return std::strerror(-negErrno);
}

// Locks this process holds, shared by every store it opens on the same file
// (a lock is per process: a second store of the same process is no second copy of the app).
struct HeldLock {
  int handle = -1;      // the flock handle, or -1 for a lock file holding the process id
  std::string pidFile;  // that lock file ("" for a flock)
  int users = 0;
};
// Never destroyed: a store may still close during the exit handlers, after this map would be gone.
std::map<std::pair<FileOps*, std::string>, HeldLock>& heldLocks() {
  static auto* locks = new std::map<std::pair<FileOps*, std::string>, HeldLock>;
  return *locks;
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path, FileOps* ops)
    : _path(std::move(path)), _ops(ops ? ops : &fileOps()) {
  takeLock();
  if (_holdsLock) removeLeftovers();

  int r = 0;
  std::string why;
  if (readGood(_path, _loaded, r, why)) {
    _opened = Opened::Loaded;
    _onDisk = _loaded;
    _mainGood = true;
    return;
  }
  if (r == -ENOENT) {
    _loaded.clear();
    _opened = Opened::Missing;
    return;
  }
  if (r < 0 && r != -EINVAL && r != -EFBIG) {
    // The file exists but cannot be read: never write over it this run.
    log::error("store {}: cannot read ({}); starting empty and leaving the file untouched", _path,
               errText(r));
    _loaded.clear();
    _opened = Opened::Unreadable;
    _readOnly = true;
    return;
  }
  keepDamagedAside(why, r);

  // Damage costs at most what was saved since the last good store.
  std::string prev;
  int pr = 0;
  std::string prevWhy;
  if (readGood(previousPath(), prev, pr, prevWhy)) {
    _loaded = std::move(prev);
    _opened = Opened::Restored;
    log::error("store {}: read the last good store {} instead", _path, previousPath());
    return;
  }
  if (pr != -ENOENT) log::error("store {}: the last good store is not usable either ({})", _path, prevWhy);
  _loaded.clear();
  _data = nlohmann::ordered_json::object();
  _opened = Opened::Damaged;
}

KeyValueStore::~KeyValueStore() {
  if (!_holdsLock) return;
  auto& locks = heldLocks();
  auto it = locks.find({_ops, _path});
  if (it != locks.end() && --it->second.users == 0) {
    if (it->second.handle >= 0) _ops->unlock(it->second.handle);
    if (!it->second.pidFile.empty()) _ops->unlink(it->second.pidFile);
    locks.erase(it);
  }
}

void KeyValueStore::takeLock() {
  auto& locks = heldLocks();
  auto key = std::make_pair(_ops, _path);
  if (auto it = locks.find(key); it != locks.end()) {
    ++it->second.users;
    _holdsLock = true;
    return;
  }
  HeldLock held{_ops->lockExclusive(_path + ".lock"), "", 1};
  int r = held.handle;
  if (r < 0 && r != -EWOULDBLOCK) {
    log::warn("store {}: the file system gives no lock here ({}); using a lock file holding the process id",
              _path, errText(r));
    r = takePidLock();
    held.pidFile = pidLockPath();
  }
  if (r == -EWOULDBLOCK) {
    log::error(
        "store {}: another copy of the app is using this data folder; this copy will not save anything",
        _path);
  } else if (r < 0) {
    // Without a lock another copy could be saving here too: better nothing saved than its data lost.
    log::error("store {}: no lock of any kind can be had here ({}); this copy will not save anything", _path,
               errText(r));
  }
  if (r < 0) {
    _lockedOut = true;
    _readOnly = true;
    return;
  }
  locks[key] = std::move(held);
  _holdsLock = true;
}

// The lock of a file system without locks: a file made only if none exists, naming this process.
// A file whose process is gone (a crash) is taken over; -EWOULDBLOCK while its process runs.
int KeyValueStore::takePidLock() {
  const std::string file = pidLockPath();
  const std::string mine = fmt::format("{}\n", static_cast<long>(::getpid()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = _ops->createExclusive(file);
    if (fd >= 0) {
      // Not synced: after a power cut no process holds it anyway.
      int w = writeAll(*_ops, fd, mine.data(), mine.size());
      int c = _ops->close(fd);
      if (w == 0 && c == 0) return 0;
      _ops->unlink(file);
      return w < 0 ? w : c;
    }
    if (fd != -EEXIST) return fd;
    std::string owner;
    int r = _ops->readFile(file, owner, 64);
    if (r == -ENOENT) continue;  // released meanwhile
    if (r < 0) return r;
    long pid = 0;
    try {
      pid = std::stol(owner);
    } catch (...) {
      pid = 0;  // unreadable: a copy that crashed while writing it
    }
    // Its own id: left by an earlier process that had the same id (after a restart of the device).
    if (pid == static_cast<long>(::getpid())) return 0;
    if (_ops->processRunning(pid)) return -EWOULDBLOCK;
    log::info("store {}: the lock file names process {}, which is gone; taking it over", _path, pid);
    if (int u = _ops->unlink(file); u < 0 && u != -ENOENT) return u;
  }
  return -EWOULDBLOCK;
}

// Temporary files of a save that a crash interrupted: no running copy owns them once we hold the lock.
void KeyValueStore::removeLeftovers() {
  std::vector<std::string> names;
  if (_ops->listDir(dirOf(), names) < 0) return;
  const std::string dir = dirOf() == "/" ? "/" : dirOf() + "/";
  for (const std::string& prefix : {baseName() + ".tmp-", baseName() + ".prev.tmp-"}) {
    for (const std::string& n : names) {
      if (!startsWith(n, prefix)) continue;
      if (_ops->unlink(dir + n) == 0) log::info("store {}: removed the leftover temporary file {}", _path, n);
    }
  }
}

bool KeyValueStore::readGood(const std::string& file, std::string& bytes, int& err, std::string& why) {
  err = _ops->readFile(file, bytes, kMaxStoreBytes);
  if (err == -EINVAL) {
    why = "it is not a regular file";
    return false;
  }
  if (err == -EFBIG) {
    why = fmt::format("it is larger than {} MB", kMaxStoreBytes >> 20);
    return false;
  }
  if (err < 0) {
    why = errText(err);
    return false;
  }
  // Checked before parsing: nothing may recurse over a file nested without limit.
  if (JsonCheck c = checkJsonObject(bytes); !c) {
    why = c.reason;
    return false;
  }
  auto parsed = nlohmann::ordered_json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    why = "it is not a record";
    return false;
  }
  _data = std::move(parsed);
  return true;
}

void KeyValueStore::keepDamagedAside(const std::string& why, int readErr) {
  if (_readOnly) {
    // Another copy owns the folder: leave its files as they are.
    log::error("store {}: the file is damaged ({}); left it in place", _path, why);
    return;
  }
  const bool haveBytes = readErr == 0;
  if (haveBytes && identicalCopyKept(_loaded)) {
    if (_ops->unlink(_path) == 0 && syncDir("dropping a damaged file already kept")) {
      log::error("store {}: the file is damaged ({}); an identical copy is already kept aside", _path, why);
      return;
    }
  }
  std::string aside;
  int l = linkFresh(_path, "damaged", aside);
  if (l == 0) {
    _ops->unlink(_path);
  } else if (l != -EEXIST) {
    // No hard links here (or not for this kind of file): a plain durable copy, or a move.
    if (haveBytes && writeFile("damaged", _loaded, &aside, "damaged")) {
      l = _ops->unlink(_path);
    } else if (!haveBytes) {
      l = freshName("damaged", aside);
      if (l == 0) l = _ops->rename(_path, aside);
    }
  }
  if (l == 0 && syncDir("keeping a damaged file aside")) {
    _asidePath = aside;
    log::error("store {}: the file is damaged ({}); kept it as {}", _path, why, aside);
    return;
  }
  if (l == 0 || (!aside.empty() && _ops->exists(aside) == 0)) {
    // The copy exists under the new name even if the old one could not be dropped.
    _asidePath = aside;
    log::error("store {}: the file is damaged ({}); kept it as {}", _path, why, aside);
    return;
  }
  log::error("store {}: the file is damaged ({}) and could not be kept aside ({}); not saving this run",
             _path, why, errText(l));
  _readOnly = true;
}

// True when a copy with exactly these bytes is already kept beside the store.
bool KeyValueStore::identicalCopyKept(const std::string& bytes) {
  std::vector<std::string> names;
  if (_ops->listDir(dirOf(), names) < 0) return false;
  const std::string dir = dirOf() == "/" ? "/" : dirOf() + "/";
  for (const std::string& n : names) {
    if (!startsWith(n, baseName() + ".damaged-") && !startsWith(n, baseName() + ".kept-")) continue;
    std::string other;
    if (_ops->readFile(dir + n, other, kMaxStoreBytes) == 0 && other == bytes) return true;
  }
  return false;
}

std::string KeyValueStore::dirOf() const {
  auto slash = _path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return _path.substr(0, slash);
}

std::string KeyValueStore::baseName() const {
  auto slash = _path.find_last_of('/');
  return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

// A name "<store>.<tag>-<time>[-n]" that is free now (we hold the lock, so it stays free).
int KeyValueStore::freshName(const std::string& tag, std::string& name) {
  std::string base = fmt::format("{}.{}-{}", _path, tag, Platform::current().clock().wallMillis());
  for (int n = 0; n < 1000; ++n) {
    name = n == 0 ? base : fmt::format("{}-{}", base, n);
    if (_ops->exists(name) == -ENOENT) return 0;
  }
  return -EEXIST;
}

// Gives `from` a second name "<store>.<tag>-<time>[-n]" that was free; never replaces a file.
int KeyValueStore::linkFresh(const std::string& from, const std::string& tag, std::string& name) {
  std::string base = fmt::format("{}.{}-{}", _path, tag, Platform::current().clock().wallMillis());
  int r = -EEXIST;
  for (int n = 0; n < 1000 && r == -EEXIST; ++n) {
    name = n == 0 ? base : fmt::format("{}-{}", base, n);
    r = _ops->link(from, name);
  }
  return r;
}

bool KeyValueStore::syncDir(const std::string& what) {
  int dfd = _ops->openDir(dirOf());
  if (dfd < 0) {
    log::error("store {}: cannot open its folder while {} ({})", _path, what, errText(dfd));
    return false;
  }
  int r = _ops->fsync(dfd);
  _ops->close(dfd);
  if (r < 0) {
    log::error("store {}: folder sync failed while {} ({})", _path, what, errText(r));
    return false;
  }
  return true;
}

// Writes `bytes` to a new temporary file and moves it over `target`; with
// `asideName` set, gives it instead a fresh name beside the store (see linkFresh).
bool KeyValueStore::writeFile(const std::string& target, const std::string& bytes, std::string* asideName,
                              const char* asideTag) {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = fmt::format("{}.tmp-{}-{}", _path, static_cast<long>(::getpid()), _tempCounter++);
    fd = _ops->createExclusive(temp);
    if (fd != -EEXIST && fd < 0) break;
  }
  if (fd < 0) {
    log::error("store {}: cannot create a temporary file ({})", _path, errText(fd));
    return false;
  }
  auto abandon = [&](const char* step, int err) {
    log::error("store {}: {} failed ({}); the previous file is kept", _path, step, errText(err));
    _ops->unlink(temp);
    return false;
  };
  if (int r = writeAll(*_ops, fd, bytes.data(), bytes.size()); r < 0) {
    _ops->close(fd);
    return abandon("writing", r);
  }
  if (int r = _ops->fsync(fd); r < 0) {
    // Never fsync this file again: after a failed fsync its pages may be gone.
    _ops->close(fd);
    return abandon("syncing", r);
  }
  if (int r = _ops->close(fd); r < 0) return abandon("closing", r);
  if (!asideName) {
    if (target == _path) {
      if (int r = keepPrevious(); r < 0) return abandon("keeping the last good store", r);
    }
    if (int r = _ops->rename(temp, target); r < 0) return abandon("renaming", r);
  } else {
    const std::string tag = asideTag ? asideTag : target;
    int r = linkFresh(temp, tag, *asideName);
    if (r == 0) {
      _ops->unlink(temp);
    } else if (r != -EEXIST) {
      // No hard links in this folder: a rename to a name that is free is as good here.
      r = freshName(tag, *asideName);
      if (r == 0) r = _ops->rename(temp, *asideName);
    }
    if (r < 0) return abandon("naming", r);
  }
  return syncDir("saving");
}

// Before a save replaces the store, its present good file becomes the last good store.
int KeyValueStore::keepPrevious() {
  if (!_mainGood) return 0;
  const std::string prev = previousPath();
  std::string temp;
  int r = -EEXIST;
  for (int n = 0; n < 100 && r == -EEXIST; ++n) {
    temp = fmt::format("{}.tmp-{}-{}", prev, static_cast<long>(::getpid()), _tempCounter++);
    r = _ops->link(_path, temp);
  }
  if (r == 0) {
    r = _ops->rename(temp, prev);
    // A rename between two names of one file does nothing (the last good store already is the
    // present file, after a crash between the two renames of a save): the temporary name goes.
    if (r < 0 || _ops->exists(temp) == 0) _ops->unlink(temp);
    return r;
  }
  // No hard links in this folder: a plain durable copy of the same bytes.
  return writeFile(prev, _onDisk, nullptr) ? 0 : -EIO;
}

bool KeyValueStore::flush() {
  if (_readOnly) {
    log::error("store {}: not saved, {}", _path,
               _lockedOut ? "another copy of the app is using this data folder"
                          : "the file on disk could not be kept aside or read");
    _lastFlushOk = false;
    return false;
  }
  std::string bytes = _data.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  _lastFlushOk = writeFile(_path, bytes, nullptr);
  if (_lastFlushOk) {
    _onDisk = std::move(bytes);
    _mainGood = true;
  }
  return _lastFlushOk;
}

bool KeyValueStore::keepCopyAside(const std::string& reason) {
  if (_copiedAside || _loaded.empty()) return true;
  if (identicalCopyKept(_loaded)) {
    _copiedAside = true;
    log::warn("store {}: {}; an identical copy of the file is already kept", _path, reason);
    return true;
  }
  if (_readOnly) {
    log::warn("store {}: {}; nothing is saved this run, so the file stays as it is", _path, reason);
    return true;
  }
  std::string aside;
  if (!writeFile("kept", _loaded, &aside)) {
    log::error("store {}: could not keep a copy ({}); not saving this run", _path, reason);
    _readOnly = true;
    return false;
  }
  _copiedAside = true;
  _asidePath = aside;
  log::warn("store {}: {}; kept a copy of the file as {}", _path, reason, aside);
  return true;
}

}  // namespace platform::store
