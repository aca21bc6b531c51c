/*
 * Reads the steady clock for elapsed time and the system clock for wall time, and turns wall
 * milliseconds into a local date through one conversion that both clock classes share.
 */
#include "platform/time/Clock.hpp"

#include <chrono>
#include <ctime>

namespace platform {

namespace {
std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

LocalDate localDateOf(std::int64_t wallMillis) {
  std::time_t secs = static_cast<std::time_t>(wallMillis / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
  return LocalDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

SystemClock::SystemClock() : _startNanos(steadyNanos()) {}

double SystemClock::millis() const {
  return static_cast<double>(steadyNanos() - _startNanos) / 1e6;
}

std::int64_t SystemClock::wallMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LocalDate SystemClock::localDate() const {
  return localDateOf(wallMillis());
}

LocalDate ManualClock::localDate() const {
  return localDateOf(wallMillis());
}

}  // namespace platform
