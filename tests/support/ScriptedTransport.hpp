#pragma once
// An HTTP transport that the test drives: every request it is given stays open, and
// receives nothing, until the test sends it bytes or ends it; what the test queued is
// reported at the client's next poll, as a network would between two frames. Any
// number of clients may share one script (setTransportFactory).
#include <memory>
#include <string>
#include <vector>

#include "platform/http/Transport.hpp"

namespace bltest {

class ScriptedTransport final : public platform::http::Transport {
 public:
  struct Request {
    const ScriptedTransport* owner = nullptr;  // null once stopped, ended or its client is gone
    std::uint64_t id = 0;
    std::string url;
    platform::http::Limits limits;
    std::string queued;  // bytes reported at the next poll
    bool ending = false;
    platform::http::TransportResult result;
    bool stopped = false;  // the client dropped it
    std::size_t sent = 0;  // bytes reported so far
  };

  // What every transport of one script shares with the test.
  struct Script {
    std::vector<Request> requests;
    int polls = 0;
    // When set, start() refuses with this failure.
    platform::http::Failure refuse = platform::http::Failure::None;

    // The last request for `url` (or null).
    Request* find(const std::string& url) {
      for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (it->url == url) return &*it;
      return nullptr;
    }
    std::size_t open() const {
      std::size_t n = 0;
      for (const Request& r : requests) n += r.owner != nullptr;
      return n;
    }
    // Queues body bytes for the request's next poll.
    static void send(Request& r, const std::string& bytes) { r.queued += bytes; }
    // Queues the end of the request, after anything queued before it.
    static void end(Request& r, platform::http::TransportResult result = {}) {
      if (result.status == 0 && result.failure == platform::http::Failure::None) result.status = 200;
      if (result.finalUrl.empty()) result.finalUrl = r.url;
      r.result = std::move(result);
      r.ending = true;
    }
    // A whole answer: the body, then the end.
    static void reply(Request& r, const std::string& body, const std::string& contentType = "text/plain") {
      send(r, body);
      platform::http::TransportResult result;
      result.contentType = contentType;
      end(r, std::move(result));
    }
  };

  explicit ScriptedTransport(std::shared_ptr<Script> script) : _script(std::move(script)) {}
  ~ScriptedTransport() override {
    for (Request& r : _script->requests)
      if (r.owner == this) r.owner = nullptr;
  }

  platform::http::Failure start(std::uint64_t id, const std::string& url,
                                const platform::http::Limits& limits, std::string& reason) override {
    if (_script->refuse != platform::http::Failure::None) {
      reason = "refused by the script";
      return _script->refuse;
    }
    Request r;
    r.owner = this;
    r.id = id;
    r.url = url;
    r.limits = limits;
    _script->requests.push_back(std::move(r));
    return platform::http::Failure::None;
  }

  void stop(std::uint64_t id) override {
    if (Request* r = mine(id)) {
      r->owner = nullptr;
      r->stopped = true;
    }
  }

  void poll(Events& events) override {
    ++_script->polls;
    // Indexes, not references: the events may not start requests, but stay safe if they do.
    for (std::size_t i = 0; i < _script->requests.size(); ++i) {
      Request& r = _script->requests[i];
      if (r.owner != this) continue;
      if (!r.queued.empty()) {
        const std::string bytes = std::move(r.queued);
        r.queued.clear();
        r.sent += bytes.size();
        events.received(r.id, bytes);
      }
      Request& again = _script->requests[i];
      if (again.owner == this && again.ending) {
        again.owner = nullptr;
        events.finished(again.id, again.result);
      }
    }
  }

 private:
  Request* mine(std::uint64_t id) {
    for (Request& r : _script->requests)
      if (r.owner == this && r.id == id) return &r;
    return nullptr;
  }
  std::shared_ptr<Script> _script;
};

}  // namespace bltest
