#pragma once
// A persistent named key-value store of plain records: one JSON object in one
// file, kept in memory and written back only on flush().
//
// One copy of the app per store: opening takes an exclusive lock on
// "<store>.lock". Where the file system gives no such lock (no locks at all, or
// a folder or a link in its place), the lock is "<store>.lock-pid", a file made
// only if it does not exist, holding the process id; it is taken over only when
// that process is gone. A store whose lock another process holds, or that can
// have no lock of either kind, is read but never written (`lockedOut()`), so two
// copies can never overwrite each other's saves. With the lock held, temporary
// files left by a crash are removed.
//
// Durability: a flush writes a fresh temporary file in the same directory,
// fsyncs it, keeps the file it replaces as "<store>.prev" (the last good store),
// renames the new file over the store and fsyncs the directory, so a crash at
// any point leaves the old or the new file whole. A failed step is logged and
// leaves the old file in place; the next flush starts over with a new temporary
// file (a file whose fsync failed is never fsynced again).
//
// A file that is damaged (not a regular file, larger than kMaxStoreBytes, not
// one JSON object, nested deeper than kMaxJsonDepth, a key twice in a record)
// is moved aside under a new name (never replacing anything) and the last good
// store is read instead; without one the store starts empty. If the damaged
// file cannot be moved aside the store stays read-only for the run, so it is
// never overwritten.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/FileOps.hpp"

namespace platform::store {

inline constexpr std::size_t kMaxStoreBytes = 16u << 20;

class KeyValueStore {
 public:
  // Restored: the store was damaged and the last good store was read instead.
  enum class Opened { Missing, Loaded, Damaged, Unreadable, Restored };

  // Reads the store at `path` (a missing file is an empty store). `ops` null: fileOps().
  explicit KeyValueStore(std::string path, FileOps* ops = nullptr);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  const std::string& path() const { return _path; }
  std::string previousPath() const { return _path + ".prev"; }
  Opened opened() const { return _opened; }
  // Where a damaged file was put aside ("" if none was).
  const std::string& asidePath() const { return _asidePath; }
  // False when writing is blocked: a damaged file could not be kept aside, the
  // file could not be read, or another copy of the app holds the store.
  bool writable() const { return !_readOnly; }
  // True when another process holds the store's lock, or no lock can be had: nothing is saved this run.
  bool lockedOut() const { return _lockedOut; }
  std::string pidLockPath() const { return _path + ".lock-pid"; }
  // False when the last flush failed, or the file layer refused a step after it had returned (the
  // contents stay in memory and the next flush tries again).
  bool lastFlushOk() const { return _lastFlushOk && !_ops->refusedLater(); }

  nlohmann::ordered_json& data() { return _data; }
  const nlohmann::ordered_json& data() const { return _data; }

  // Writes the present contents durably; false (and logged) on failure.
  bool flush();

  // Keeps a copy of the file as it was read under a new name, e.g. when a value
  // in it had to be read as a default. Does nothing if the file was not read or
  // an identical copy is already kept.
  bool keepCopyAside(const std::string& reason);

  // The file's bytes as they were read at opening (the last good store's when it was restored).
  const std::string& loadedBytes() const { return _loaded; }

 private:
  std::string dirOf() const;
  std::string baseName() const;
  void takeLock();
  int takePidLock();
  void removeLeftovers();
  // Reads and checks one file; true with `_data` set when it is good.
  bool readGood(const std::string& file, std::string& bytes, int& err, std::string& why);
  void keepDamagedAside(const std::string& why, int readErr);
  bool identicalCopyKept(const std::string& bytes);
  int freshName(const std::string& tag, std::string& name);
  int linkFresh(const std::string& from, const std::string& tag, std::string& name);
  bool syncDir(const std::string& what);
  bool writeFile(const std::string& target, const std::string& bytes, std::string* asideName,
                 const char* asideTag = nullptr);
  int keepPrevious();

  std::string _path;
  FileOps* _ops;
  nlohmann::ordered_json _data = nlohmann::ordered_json::object();
  std::string _loaded;
  std::string _onDisk;     // the bytes of the good file now under `_path` ("" if none)
  bool _mainGood = false;  // `_path` holds a good store that a save may keep as the previous one
  std::string _asidePath;
  Opened _opened = Opened::Missing;
  bool _readOnly = false;
  bool _lockedOut = false;
  bool _lastFlushOk = true;
  bool _copiedAside = false;
  bool _holdsLock = false;
  unsigned _tempCounter = 0;
};

}  // namespace platform::store
