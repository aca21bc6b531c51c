#pragma once
// A persistent named key-value store of plain records: one JSON object in one
// file, kept in memory and written back only on flush().
//
// Durability: a flush writes a fresh temporary file in the same directory,
// fsyncs it, renames it over the store and fsyncs the directory, so a crash at
// any point leaves the old or the new file whole. A failed step is logged and
// leaves the old file in place; the next flush starts over with a new temporary
// file (a file whose fsync failed is never fsynced again).
//
// A file that does not parse as a JSON object is moved aside under a new name
// (never replacing anything) and the store starts empty. If it cannot be moved
// aside the store stays read-only for the run, so the damaged file is never
// overwritten.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/FileOps.hpp"

namespace platform::store {

class KeyValueStore {
 public:
  enum class Opened { Missing, Loaded, Damaged, Unreadable };

  // Reads the store at `path` (a missing file is an empty store). `ops` null: fileOps().
  explicit KeyValueStore(std::string path, FileOps* ops = nullptr);

  const std::string& path() const { return _path; }
  Opened opened() const { return _opened; }
  // Where a damaged file was put aside ("" if none was).
  const std::string& asidePath() const { return _asidePath; }
  // False when writing is blocked because a damaged file could not be kept aside.
  bool writable() const { return !_readOnly; }

  nlohmann::ordered_json& data() { return _data; }
  const nlohmann::ordered_json& data() const { return _data; }

  // Writes the present contents durably; false (and logged) on failure.
  bool flush();

  // Keeps a copy of the file as it was read under a new name, e.g. when a value
  // in it had to be read as a default. Does nothing if the file was not read.
  bool keepCopyAside(const std::string& reason);

  // The file's bytes as they were read at opening.
  const std::string& loadedBytes() const { return _loaded; }

 private:
  std::string dirOf() const;
  int linkFresh(const std::string& from, const std::string& tag, std::string& name);
  bool syncDir(const std::string& what);
  bool writeFile(const std::string& target, const std::string& bytes, std::string* asideName);

  std::string _path;
  FileOps* _ops;
  nlohmann::ordered_json _data = nlohmann::ordered_json::object();
  std::string _loaded;
  std::string _asidePath;
  Opened _opened = Opened::Missing;
  bool _readOnly = false;
  bool _copiedAside = false;
  unsigned _tempCounter = 0;
};

}  // namespace platform::store
