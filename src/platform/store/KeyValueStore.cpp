#include "platform/store/KeyValueStore.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace platform::store {
namespace {

std::string errText(int negErrno) {
  return std::strerror(-negErrno);
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path, FileOps* ops)
    : _path(std::move(path)), _ops(ops ? ops : &fileOps()) {
  int r = _ops->readFile(_path, _loaded);
  if (r == -ENOENT) {
    _loaded.clear();
    _opened = Opened::Missing;
    return;
  }
  if (r < 0) {
    // The file exists but cannot be read: never write over it this run.
    log::error("store {}: cannot read ({}); starting empty and leaving the file untouched", _path,
               errText(r));
    _loaded.clear();
    _opened = Opened::Unreadable;
    _readOnly = true;
    return;
  }
  auto parsed = nlohmann::ordered_json::parse(_loaded, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    _data = std::move(parsed);
    _opened = Opened::Loaded;
    return;
  }
  _opened = Opened::Damaged;
  std::string aside;
  int l = linkFresh(_path, "damaged", aside);
  if (l == 0 && _ops->unlink(_path) == 0 && syncDir("keeping a damaged file aside")) {
    _asidePath = aside;
    log::error("store {}: the file is damaged; kept it as {} and started empty", _path, aside);
    return;
  }
  if (l == 0) {
    // The copy exists under the new name even if the old one could not be dropped.
    _asidePath = aside;
    log::error("store {}: the file is damaged; kept it as {} and started empty", _path, aside);
    return;
  }
  log::error("store {}: the file is damaged and could not be kept aside ({}); starting empty without saving",
             _path, errText(l));
  _readOnly = true;
}

std::string KeyValueStore::dirOf() const {
  auto slash = _path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return _path.substr(0, slash);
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
bool KeyValueStore::writeFile(const std::string& target, const std::string& bytes, std::string* asideName) {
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
    if (int r = _ops->rename(temp, target); r < 0) return abandon("renaming", r);
  } else {
    if (int r = linkFresh(temp, target, *asideName); r < 0) return abandon("naming", r);
    _ops->unlink(temp);
  }
  return syncDir("saving");
}

bool KeyValueStore::flush() {
  if (_readOnly) {
    log::error("store {}: not saved, the file on disk could not be kept aside", _path);
    return false;
  }
  return writeFile(_path, _data.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                   nullptr);
}

bool KeyValueStore::keepCopyAside(const std::string& reason) {
  if (_copiedAside || _loaded.empty()) return true;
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
