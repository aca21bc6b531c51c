#pragma once
// Every completed play, one JSON line each, in "BrightleafPlayHistory.jsonl"
// beside the profile store: what the grown-ups' corner draws its figures and
// charts from.
//
// Durability: a play is appended with one write and fsynced (the folder too
// when the file was new), so a power cut loses at most the play being written.
// On opening, a damaged tail (a torn last line, or anything from the first line
// that does not read as a play) is skipped, kept aside as
// "<file>.damaged-<time>[-n]" and the file rewritten without it; if it cannot be
// kept aside nothing is written for the run, so it is never lost. A history
// that cannot be read never touches the profile store.
//
// Bounded: at most MAX_PLAYS_PER_PROFILE plays per profile are kept (the oldest
// go first, in one rewrite once a profile has COMPACT_SLACK more). A profile's
// plays are removed together with the profile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/FileOps.hpp"

namespace brightleaf::data {

struct PlayRecord {
  std::string profileID;
  std::string gameID;
  std::int64_t timeMs = 0;  // when the play ended, milliseconds since 1970
  int score = 0;
  int difficulty = 0;  // the difficulty the play was played at
  double seconds = 0;  // length of play
  std::optional<int> correct;
  std::optional<int> wrong;
  bool operator==(const PlayRecord&) const = default;
};

class PlayHistory {
 public:
  static constexpr const char* FILE_NAME = "BrightleafPlayHistory.jsonl";
  static constexpr std::size_t MAX_PLAYS_PER_PROFILE = 1000;
  static constexpr std::size_t COMPACT_SLACK = 100;
  static constexpr std::size_t MAX_FILE_BYTES = 8u << 20;

  // Reads the history at `path`. `writable` false: it is read but never written
  // (another copy of the app holds the data folder).
  PlayHistory(std::string path, platform::store::FileOps* ops, bool writable);

  const std::string& path() const { return _path; }
  bool writable() const { return _writable; }
  // Where a damaged tail was put aside ("" if none was).
  const std::string& asidePath() const { return _asidePath; }

  // Appends one play durably; false (and logged) when it could not be written.
  // The play is kept in memory either way.
  bool append(const PlayRecord& play);
  // Removes every play of a profile (rewrites the file).
  bool removeProfile(const std::string& profileID);

  const std::vector<PlayRecord>& plays() const { return _plays; }
  // The plays of one profile, oldest first.
  std::vector<PlayRecord> playsOf(const std::string& profileID) const;

  static std::string toLine(const PlayRecord& play);
  static std::optional<PlayRecord> fromLine(const std::string& line);

 private:
  void load();
  bool rewrite();
  bool keepAside(const std::string& bytes);
  bool syncDir();
  std::string dirOf() const;
  void compactIfNeeded(const std::string& profileID);

  std::string _path;
  platform::store::FileOps* _ops;
  bool _writable;
  std::string _asidePath;
  std::vector<PlayRecord> _plays;
  unsigned _tempCounter = 0;
};

}  // namespace brightleaf::data
