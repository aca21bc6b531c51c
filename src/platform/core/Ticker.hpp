#pragma once
// The per-frame tick: listeners run once per displayed frame, in subscription
// order, with the clock's time. Subscribing or unsubscribing during a tick is safe.
//
// Listeners also tell the windowed runtime when frames are needed: a plain listener wants every
// frame while it is subscribed; a follower only reacts to what others change and wants none of
// its own; a listener given a due time wants its next frame at that time. When no listener wants
// a frame soon and nothing moves, the runtime sleeps on input instead of ticking.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Ticker {
 public:
  using Listener = std::function<void(double nowMillis)>;
  // The clock time (ms) at which the listener next has work; infinity when none is in sight.
  using Due = std::function<double()>;
  using Id = std::uint64_t;

  Id add(Listener fn);
  // A listener that runs with every frame but never asks for one.
  Id addFollower(Listener fn);
  // From now on the listener asks for a frame only at the time `due` gives.
  void setDue(Id id, Due due);
  void remove(Id id);
  bool has(Id id) const;
  std::size_t size() const { return _entries.size(); }

  // Runs every listener subscribed before the call and still subscribed when reached.
  void tick(double nowMillis);

  // The earliest time a listener wants a frame: minus infinity when one wants every frame,
  // infinity when none wants any.
  double nextDueMs() const;

 private:
  struct Entry {
    Id id;
    std::shared_ptr<Listener> fn;
    bool follower = false;
    Due due;
  };
  std::vector<Entry> _entries;
  Id _next = 1;
};

}  // namespace platform
