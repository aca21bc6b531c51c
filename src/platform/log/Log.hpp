#pragma once
// The one debug log of the app: levelled lines to stderr, optionally to a file,
// and kept in memory so tests and the automation driver can read them back.
#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3 };

std::string_view levelName(Level level);

void write(Level level, std::string_view message);

// Lines written below this level are dropped (default: Debug, everything kept).
void setMinLevel(Level level);
// Mirror every line to stderr (default on).
void setStderr(bool enabled);
// Lines below this level stay off the terminal (the file and the kept lines have them all).
void setStderrLevel(Level level);
// Append lines to a file as well; an empty path closes it. Returns false when it cannot be opened.
bool setFile(const std::string& path);

struct Line {
  Level level;
  std::string text;
};
// Lines kept in memory, in the order written: the most recent `capacity` warnings and errors and
// the most recent `capacity` / 4 debug and info lines (4096 and 1024 unless set).
std::vector<Line> recent();
void clearRecent();
void setCapacity(std::size_t capacity);
// True when any kept line contains `needle` (tests use it to check diagnostics).
bool contains(std::string_view needle);

template <class... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void warn(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace platform::log
