/*
 * Keeps frame listeners in subscription order, runs them on each tick, and derives from their due
 * times when the next frame is wanted.
 */
#include "platform/core/Ticker.hpp"

#include <algorithm>
#include <limits>

namespace platform {

Ticker::Id Ticker::add(Listener fn) {
  Id id = _next++;
  _entries.push_back(Entry{id, std::make_shared<Listener>(std::move(fn)), false, {}});
  return id;
}

Ticker::Id Ticker::addFollower(Listener fn) {
  const Id id = add(std::move(fn));
  _entries.back().follower = true;
  return id;
}

void Ticker::setDue(Id id, Due due) {
  for (Entry& e : _entries) {
    if (e.id == id) e.due = std::move(due);
  }
}

void Ticker::remove(Id id) {
  std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
}

bool Ticker::has(Id id) const {
  return std::any_of(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
}

void Ticker::tick(double nowMillis) {
  // Listeners may change the live list while it is being walked, so a copy is used; one added now
  // first runs on the next tick.
  const std::vector<Entry> snapshot = _entries;
  for (const Entry& e : snapshot) {
    if (!has(e.id)) continue;
    auto fn = e.fn;  // keep alive even if removed while it runs
    (*fn)(nowMillis);
  }
}

double Ticker::nextDueMs() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double next = kNever;
  for (const Entry& e : _entries) {
    if (e.follower) continue;
    // One plain listener settles the answer. With only due times 500 and 200 the result is 200.
    if (!e.due) return -kNever;
    next = std::min(next, e.due());
  }
  return next;
}

}  // namespace platform
