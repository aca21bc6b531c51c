#pragma once
// Every completed play, one JSON line each, in "BrightleafPlayHistory.jsonl"
// beside the profile store: what the grown-ups' corner draws its figures and
// charts from.
//
// Durability: a play is appended with one write and fsynced (the folder too
// when the file was new), so a power cut loses at most the play being written.
// On opening, each line that does not read as a play (a torn last line, garbage,
// a number out of its range) is skipped, kept aside as
// "<file>.damaged-<time>[-n]" (not again when an identical copy is kept) and the
// file rewritten without it; if it cannot be kept aside nothing is written for
// the run, so it is never lost. A file too large to read is moved aside whole.
// Temporary files of an interrupted rewrite, and empty or duplicate kept copies,
// are removed at opening. A history that cannot be read never touches the
// profile store.
//
// Bounded: at most MAX_PLAYS_PER_PROFILE plays per profile, in memory and in the
// file alike: the play that would be one more replaces the profile's oldest in a
// rewrite. A profile's plays are removed together with the profile.
//
// Compact: each play is held as a few numbers, its profile and game as indices
// into tables of their ids, and each profile's figures (its recent scores per
// game, the time played per day) are worked out as the plays are read or added,
// so that showing them never walks the history.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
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

// Days since 1970 of a local calendar date, and of the local date of a time.
long dayNumber(int year, int month, int day);
long localDay(std::int64_t ms);

// What is kept of one profile's plays for showing them.
struct PlayFigures {
  static constexpr std::size_t RECENT_SCORES = 10;
  std::size_t plays = 0;  // in the history
  // Per game (by id, in the order first played): the scores of its last RECENT_SCORES plays, oldest first.
  std::vector<std::pair<std::string, std::vector<int>>> recentScores;
  // Tenths of a second played per local day (days since 1970), by day.
  std::vector<std::pair<long, std::int64_t>> dayTenths;
  const std::vector<int>* recentOf(const std::string& gameID) const;
  double minutesOn(long day) const;
};

class PlayHistory {
 public:
  static constexpr const char* FILE_NAME = "BrightleafPlayHistory.jsonl";
  static constexpr std::size_t MAX_PLAYS_PER_PROFILE = 1000;
  // Far beyond what the bound lets the app write (a thousand plays of a few dozen children).
  static constexpr std::size_t MAX_FILE_BYTES = 32u << 20;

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
  // Drops the plays of profiles not in `profileIDs` and the oldest beyond the bound
  // (one rewrite, only if anything was dropped).
  bool keepOnly(const std::vector<std::string>& profileIDs);

  // Every play, oldest first (made from the compact records; for tests and tools).
  std::vector<PlayRecord> plays() const;
  // The plays of one profile, oldest first.
  std::vector<PlayRecord> playsOf(const std::string& profileID) const;
  // The figures of a profile's plays (empty ones for a profile without any).
  const PlayFigures& figuresOf(const std::string& profileID) const;

  static std::string toLine(const PlayRecord& play);
  static std::optional<PlayRecord> fromLine(const std::string& line);

 private:
  // One play in memory: 40 bytes in place of a record of strings.
  struct Play {
    std::int64_t timeMs;
    std::int32_t score;
    std::int32_t tenths;    // length of play in tenths of a second, as the file holds it
    std::int32_t correct;   // -1: none
    std::int32_t wrong;     // -1: none
    std::uint32_t profile;  // index into _profileIDs
    std::uint32_t game;     // index into _gameIDs
    std::int32_t day;       // local day of timeMs (days since 1970)
    std::int32_t difficulty;
  };
  struct Ids {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::uint32_t> index;
    std::uint32_t of(const std::string& id);
    std::optional<std::uint32_t> find(const std::string& id) const;
  };
  Play compact(const PlayRecord& p);
  PlayRecord record(const Play& p) const;
  PlayFigures& figures(std::uint32_t profile);
  void count(const Play& p);
  // Works the figures out again from the plays (after plays were dropped).
  void recount();

  void load();
  bool rewrite();
  bool keepAside(const std::string& bytes);
  bool moveAside();
  void removeLeftovers();
  bool syncDir();
  std::string dirOf() const;
  std::string freeAsideName(int n) const;

  std::string _path;
  platform::store::FileOps* _ops;
  bool _writable;
  std::string _asidePath;
  std::vector<Play> _plays;
  Ids _profileIDs, _gameIDs;
  std::vector<PlayFigures> _figures;  // by profile index
  unsigned _tempCounter = 0;
};

}  // namespace brightleaf::data
