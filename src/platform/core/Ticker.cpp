#include "platform/core/Ticker.hpp"

#include <algorithm>

namespace platform {

Ticker::Id Ticker::add(Listener fn) {
  Id id = _next++;
  _entries.push_back(Entry{id, std::make_shared<Listener>(std::move(fn))});
  return id;
}

void Ticker::remove(Id id) {
  std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
}

bool Ticker::has(Id id) const {
  return std::any_of(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
}

void Ticker::tick(double nowMillis) {
  const std::vector<Entry> snapshot = _entries;
  for (const Entry& e : snapshot) {
    if (!has(e.id)) continue;
    auto fn = e.fn;  // keep alive even if removed while it runs
    (*fn)(nowMillis);
  }
}

}  // namespace platform
