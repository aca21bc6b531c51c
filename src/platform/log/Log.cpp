/*
 * Formats each accepted line once, sends it to stderr and an optional file, and keeps it in memory
 * in one of two bounded queues. Warnings and errors go to one queue and lower levels to the other,
 * so frequent chatter cannot push out problems. A running number stored with each line lets the
 * two queues be merged back into writing order when they are read.
 */
#include "platform/log/Log.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>

namespace platform::log {
namespace {

struct State {
  // A platform thread (the window opening at launch) may write while the app's thread does.
  std::mutex mutex;
  Level minLevel = Level::Debug;
  bool toStderr = true;
  Level stderrLevel = Level::Debug;
  std::ofstream file;
  // Warnings and errors are kept longer than the chatter, so a long run keeps its diagnostics
  // in little memory. Each line carries its place in the order written.
  std::deque<std::pair<std::uint64_t, Line>> problems;
  std::deque<std::pair<std::uint64_t, Line>> chatter;
  // Not reset when the kept lines are cleared, so numbers keep rising and the merge order holds.
  std::uint64_t written = 0;
  std::size_t capacity = 4096;

  // At least one line is kept: a capacity of 3 would otherwise divide down to 0.
  std::size_t chatterCapacity() const { return std::max<std::size_t>(1, capacity / 4); }
  void trim() {
    while (problems.size() > capacity) problems.pop_front();
    while (chatter.size() > chatterCapacity()) chatter.pop_front();
  }
};

State& state() {
  // Built on first use, so code that logs during static initialisation finds it ready.
  static State s;
  return s;
}

}  // namespace

std::string_view levelName(Level level) {
  switch (level) {
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
  }
  return "?";
}

void write(Level level, std::string_view message) {
  State& s = state();
  if (level < s.minLevel) return;
  const std::lock_guard<std::mutex> lock(s.mutex);
  std::string line;
  // The longest prefix, such as "[error] ", takes 8 characters.
  line.reserve(message.size() + 8);
  line.append("[").append(levelName(level)).append("] ").append(message);
  if (s.toStderr && level >= s.stderrLevel) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    // Flushed per line, so the file is current even if the process ends abruptly.
    s.file.flush();
  }
  auto& kept = level >= Level::Warn ? s.problems : s.chatter;
  kept.emplace_back(s.written++, Line{level, std::string(message)});
  s.trim();
}

void setMinLevel(Level level) {
  state().minLevel = level;
}
void setStderr(bool enabled) {
  state().toStderr = enabled;
}
void setStderrLevel(Level level) {
  state().stderrLevel = level;
}

bool setFile(const std::string& path) {
  State& s = state();
  // An ofstream that is already open fails to open again, so the old file is closed first.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

std::vector<Line> recent() {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<Line> out;
  out.reserve(s.problems.size() + s.chatter.size());
  auto p = s.problems.begin();
  auto c = s.chatter.begin();
  while (p != s.problems.end() || c != s.chatter.end()) {
    // Takes the lower number of the two fronts, or whichever queue still has lines. Problems 2, 5
    // and chatter 0, 1, 3 come out as 0, 1, 2, 3, 5.
    const bool takeProblem = c == s.chatter.end() || (p != s.problems.end() && p->first < c->first);
    out.push_back(takeProblem ? (p++)->second : (c++)->second);
  }
  return out;
}

void clearRecent() {
  const std::lock_guard<std::mutex> lock(state().mutex);
  state().problems.clear();
  state().chatter.clear();
}

void setCapacity(std::size_t capacity) {
  State& s = state();
  s.capacity = capacity == 0 ? 1 : capacity;
  // A smaller capacity takes effect at once, dropping the oldest lines.
  s.trim();
}

bool contains(std::string_view needle) {
  State& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto* kept : {&s.problems, &s.chatter}) {
    for (const auto& [order, l] : *kept) {
      if (l.text.find(needle) != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace platform::log
