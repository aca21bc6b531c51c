#include "platform/log/Log.hpp"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>

namespace platform::log {
namespace {

struct State {
  Level minLevel = Level::Debug;
  bool toStderr = true;
  Level stderrLevel = Level::Debug;
  std::ofstream file;
  std::deque<Line> kept;
  std::size_t capacity = 4096;
};

State& state() {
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
  std::string line;
  line.reserve(message.size() + 8);
  line.append("[").append(levelName(level)).append("] ").append(message);
  if (s.toStderr && level >= s.stderrLevel) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
  s.kept.push_back(Line{level, std::string(message)});
  while (s.kept.size() > s.capacity) s.kept.pop_front();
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
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

std::vector<Line> recent() {
  const State& s = state();
  return {s.kept.begin(), s.kept.end()};
}

void clearRecent() {
  state().kept.clear();
}

void setCapacity(std::size_t capacity) {
  State& s = state();
  s.capacity = capacity == 0 ? 1 : capacity;
  while (s.kept.size() > s.capacity) s.kept.pop_front();
}

bool contains(std::string_view needle) {
  for (const Line& l : state().kept) {
    if (l.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace platform::log
