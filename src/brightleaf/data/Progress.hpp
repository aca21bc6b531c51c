#pragma once
// A child's progress as the grown-ups' corner shows it, worked out from the
// play history and the profile: totals, time played per day, and per game its
// plays, best score, medal, difficulty and recent scores. Also the CSV export
// of a child's history.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/ProfileRecords.hpp"

namespace brightleaf::data {

struct GameProgress {
  std::string gameID;
  std::string title;
  int plays = 0;
  int bestScore = 0;
  std::string medal;  // "", "bronze", "silver", "gold"
  int difficulty = 0;
  std::vector<int> recentScores;  // the last RECENT_PLAYS plays' scores, oldest first
  bool operator==(const GameProgress&) const = default;
};

struct DayTime {
  int year = 0, month = 0, day = 0;
  int weekday = 0;  // 0 Sunday .. 6 Saturday
  double minutes = 0;
  bool operator==(const DayTime&) const = default;
};

struct ChildProgress {
  static constexpr std::size_t RECENT_PLAYS = PlayFigures::RECENT_SCORES;
  static constexpr int DAYS = 7;
  std::string profileID;
  std::string name;
  int brainPoints = 0;
  int totalPlays = 0;               // from the game records (the history gives only the times)
  double minutesThisWeek = 0;       // the last seven days, today included
  std::vector<DayTime> days;        // the last seven days, oldest first
  std::vector<GameProgress> games;  // the games the child has played, in game-table order
  bool operator==(const ChildProgress&) const = default;
};

// `nowMs` decides "today" (local date); `figures` are those of the profile's plays.
ChildProgress childProgress(const ProfileRecord& profile, const PlayFigures& figures, std::int64_t nowMs);

// One text field of a CSV row: control characters dropped, a leading "=", "+", "-" or "@" (which a
// spreadsheet would run as a formula) behind an apostrophe, quoted when it holds the separator or a quote.
std::string csvField(const std::string& text, char separator = ',');
// The whole export: a header and one row per play, oldest first, in the current language (its
// column names, dates and decimal mark; columns parted by ";" where the decimal mark is ",").
std::string historyCsv(const ProfileRecord& profile, const std::vector<PlayRecord>& plays);
// The export's file name, on the desktop and as the browser's download: "Brightleaf – <name> –
// <local date of nowMs>.csv". The name keeps its letters in any script, up to kExportNameMaxChars;
// what a file name cannot hold (slashes, control characters, broken UTF-8, ...) is made "_", dots
// and spaces at its ends are dropped, and one with nothing left is "player".
inline constexpr std::size_t kExportNameMaxChars = 40;
std::string exportFileName(const std::string& displayName, std::int64_t nowMs);
// Writes the export durably into `dir` under exportFileName; returns its path ("" on failure).
std::string exportHistoryCsv(const std::string& dir, const ProfileRecord& profile,
                             const std::vector<PlayRecord>& plays, std::int64_t nowMs,
                             platform::store::FileOps* ops = nullptr);

}  // namespace brightleaf::data
