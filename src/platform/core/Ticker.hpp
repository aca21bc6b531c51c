#pragma once
// The per-frame tick: listeners run once per displayed frame, in subscription
// order, with the clock's time. Subscribing or unsubscribing during a tick is safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Ticker {
 public:
  using Listener = std::function<void(double nowMillis)>;
  using Id = std::uint64_t;

  Id add(Listener fn);
  void remove(Id id);
  bool has(Id id) const;
  std::size_t size() const { return _entries.size(); }

  // Runs every listener subscribed before the call and still subscribed when reached.
  void tick(double nowMillis);

 private:
  struct Entry {
    Id id;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> _entries;
  Id _next = 1;
};

}  // namespace platform
