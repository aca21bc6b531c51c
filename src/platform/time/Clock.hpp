#pragma once
// Clocks of the platform: milliseconds since start (drives tweens and timelines),
// wall time since 1970 and the local calendar date. Tests use ManualClock.
#include <cstdint>

namespace platform {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const LocalDate&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the app started; never goes backwards.
  virtual double millis() const = 0;
  // Milliseconds since 1970-01-01 UTC.
  virtual std::int64_t wallMillis() const = 0;
  // Today's date in the device's local time zone.
  virtual LocalDate localDate() const = 0;
};

// The real clocks of the device.
class SystemClock final : public Clock {
 public:
  SystemClock();
  double millis() const override;
  std::int64_t wallMillis() const override;
  LocalDate localDate() const override;

 private:
  std::int64_t _startNanos;
};

// A clock that moves only when told to; the wall clock moves with it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t epochMillis = 1767225600000LL /* 2026-01-01 */) : _epoch(epochMillis) {}
  double millis() const override { return _millis; }
  std::int64_t wallMillis() const override { return _epoch + static_cast<std::int64_t>(_millis); }
  LocalDate localDate() const override;

  void advance(double ms) {
    if (ms > 0) _millis += ms;
  }
  void setMillis(double ms) {
    if (ms > _millis) _millis = ms;
  }
  void setEpoch(std::int64_t epochMillis) { _epoch = epochMillis; }

 private:
  double _millis = 0;
  std::int64_t _epoch;
};

// Converts milliseconds since 1970 to the local calendar date.
LocalDate localDateOf(std::int64_t wallMillis);

}  // namespace platform
