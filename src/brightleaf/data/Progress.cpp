#include "brightleaf/data/Progress.hpp"

#include <fmt/format.h>

#include <ctime>
#include <string_view>

#include "brightleaf/data/UserData.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace {

std::tm localTm(std::int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

ChildProgress childProgress(const ProfileRecord& profile, const PlayFigures& figures, std::int64_t nowMs) {
  ChildProgress c;
  c.profileID = profile.id;
  c.name = profile.displayName;
  c.brainPoints = profile.xp;
  for (int i = ChildProgress::DAYS - 1; i >= 0; --i) {
    const std::tm tm = localTm(nowMs - static_cast<std::int64_t>(i) * 86400000LL);
    DayTime d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, 0};
    // Around a change of clock the same date can come twice; the days must stay distinct.
    if (!c.days.empty() && c.days.back().day == d.day) continue;
    d.minutes = figures.minutesOn(dayNumber(d.year, d.month, d.day));
    c.days.push_back(d);
  }
  const long today = localDay(nowMs);
  for (long day = today - ChildProgress::DAYS + 1; day <= today; ++day)
    c.minutesThisWeek += figures.minutesOn(day);
  for (const GameRecord& g : profile.games) {
    GameProgress gp;
    gp.gameID = g.id;
    const GameText* t = UserData::gameText(g.id);
    gp.title = t ? t->title : g.id;
    gp.plays = g.plays;
    // Plays are counted by the records: the history may start later or have been trimmed.
    c.totalPlays += g.plays;
    gp.bestScore = g.bestScore;
    gp.medal = g.medal;
    gp.difficulty = g.difficulty;
    if (const std::vector<int>* recent = figures.recentOf(g.id)) gp.recentScores = *recent;
    if (gp.plays > 0 || !gp.recentScores.empty()) c.games.push_back(std::move(gp));
  }
  return c;
}

std::string csvField(const std::string& raw, char separator) {
  // Control characters (C0, DEL, and C1 in UTF-8) are dropped: no cell carries a hidden line or tab.
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto ch = static_cast<unsigned char>(raw[i]);
    if (ch < 0x20 || ch == 0x7f) continue;
    if (ch == 0xc2 && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(raw[i + 1]) <= 0x9f) {
      ++i;
      continue;
    }
    text += raw[i];
  }
  // A cell a spreadsheet would run as a formula is shown as text: a leading apostrophe.
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
    text.insert(0, 1, '\'');
  if (text.find(separator) == std::string::npos && text.find('"') == std::string::npos) return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string historyCsv(const ProfileRecord& profile, const std::vector<PlayRecord>& plays) {
  // In the language of the corner: its column names, its dates, its decimal mark. Where the
  // decimal mark is a comma, the columns are parted by semicolons, as spreadsheets there expect.
  namespace i18n = platform::i18n;
  const char sep = i18n::decimalSeparator() == ',' ? ';' : ',';
  static const char* const kColumns[] = {
      i18n::trcNoop("export column", "player"),  i18n::trcNoop("export column", "game"),
      i18n::trcNoop("export column", "date"),    i18n::trcNoop("export column", "time"),
      i18n::trcNoop("export column", "score"),   i18n::trcNoop("export column", "difficulty"),
      i18n::trcNoop("export column", "seconds"), i18n::trcNoop("export column", "correct"),
      i18n::trcNoop("export column", "wrong")};
  std::string out;
  for (const char* column : kColumns) {
    if (!out.empty()) out += sep;
    out += csvField(i18n::trc("export column", column), sep);
  }
  out += "\r\n";
  for (const PlayRecord& p : plays) {
    if (p.profileID != profile.id) continue;
    const GameText* t = UserData::gameText(p.gameID);
    const std::tm tm = localTm(p.timeMs);
    out += fmt::format("{1}{0}{2}{0}{3}{0}{4:02}:{5:02}{0}{6}{0}{7}{0}{8}{0}{9}{0}{10}\r\n", sep,
                       csvField(profile.displayName, sep), csvField(t ? t->title : p.gameID, sep),
                       i18n::numericDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min,
                       p.score, p.difficulty, i18n::fixedNumber(p.seconds, 1),
                       p.correct ? std::to_string(*p.correct) : "", p.wrong ? std::to_string(*p.wrong) : "");
  }
  return out;
}

namespace {

// The length of the UTF-8 sequence at `i` (1 to 4), or 0 when it is not a whole, shortest one.
std::size_t utf8Length(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 0x2) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string exportFileName(const std::string& displayName, std::int64_t nowMs) {
  // Names are the child's own: they keep their letters in any script, but nothing that a file
  // system reads as a folder or a device, no control character and no broken UTF-8. The name sits
  // between "Brightleaf – " and the date, so the file is never hidden nor a reserved device name.
  std::string safe;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < displayName.size() && letters < kExportNameMaxChars; ++letters) {
    char32_t cp = 0;
    const std::size_t n = utf8Length(displayName, i, cp);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (n == 0 || control || std::u32string_view(U"/\\:*?\"<>|").find(cp) != std::u32string_view::npos)
      safe += '_';
    else
      safe.append(displayName, i, n);
    i += n == 0 ? 1 : n;
  }
  while (!safe.empty() && (safe.front() == '.' || safe.front() == ' ')) safe.erase(0, 1);
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.find_first_not_of('_') == std::string::npos) safe = "player";
  const std::tm tm = localTm(nowMs);
  return fmt::format("Brightleaf \u2013 {} \u2013 {:04}-{:02}-{:02}.csv", safe, tm.tm_year + 1900,
                     tm.tm_mon + 1, tm.tm_mday);
}

std::string exportHistoryCsv(const std::string& dir, const ProfileRecord& profile,
                             const std::vector<PlayRecord>& plays, std::int64_t nowMs,
                             platform::store::FileOps* ops) {
  platform::store::FileOps& f = ops ? *ops : platform::store::fileOps();
  const std::string path =
      (dir.empty() ? std::string(".") : dir) + "/" + exportFileName(profile.displayName, nowMs);
  const std::string temp = path + ".tmp";
  const std::string bytes = historyCsv(profile, plays);
  f.unlink(temp);
  int fd = f.createExclusive(temp);
  if (fd < 0) {
    platform::log::error("history export {}: cannot write ({})", path, -fd);
    return "";
  }
  bool ok = platform::store::writeAll(f, fd, bytes.data(), bytes.size()) == 0 && f.fsync(fd) == 0;
  ok = f.close(fd) == 0 && ok;
  if (!ok || f.rename(temp, path) != 0) {
    f.unlink(temp);
    platform::log::error("history export {}: the file could not be written", path);
    return "";
  }
  if (int d = f.openDir(dir.empty() ? "." : dir); d >= 0) {
    f.fsync(d);
    f.close(d);
  }
  return path;
}

}  // namespace brightleaf::data
