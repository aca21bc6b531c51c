/*
 * Fetches addresses through a Transport and hands each result to a callback. A request is entered
 * in a map and started; on each tick update() polls the transport, whose events fill in the
 * response, then checks the limits and runs the callbacks of finished requests. Requests that fail
 * at once take the same path, so a callback does not run inside get(). Handles and the ticker hold
 * the shared state only weakly, and destroying the client closes it.
 */
#include "platform/http/HttpClient.hpp"

#include <map>
#include <vector>

#include "platform/core/Platform.hpp"
#include "platform/http/Transport.hpp"
#include "platform/log/Log.hpp"

namespace platform::http {

std::string_view failureName(Failure f) {
  switch (f) {
    case Failure::None:
      return "none";
    case Failure::BadUrl:
      return "bad address";
    case Failure::BadScheme:
      return "scheme not allowed";
    case Failure::Network:
      return "network error";
    case Failure::Tls:
      return "TLS error";
    case Failure::Timeout:
      return "timed out";
    case Failure::HttpStatus:
      return "HTTP error status";
    case Failure::TooLarge:
      return "too large";
    case Failure::TooManyRedirects:
      return "too many redirects";
  }
  return "unknown";
}

namespace {

bool hasAllowedScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return scheme == "http" || scheme == "https";
}

}  // namespace

// Reaches only clients made afterwards, as each takes its transport when constructed. An empty
// factory brings back the libcurl one.
void setTransportFactory(TransportFactory factory) {
  Platform::current().state<TransportFactory>() = std::move(factory);
}

std::unique_ptr<Transport> makeTransport() {
  const TransportFactory& factory = Platform::current().state<TransportFactory>();
  return factory ? factory() : makeCurlTransport();
}

// The limits every transport shares (the body's size, the total time, the low speed) are
// kept here on the platform clock, so they hold the same whatever moves the bytes.
struct HttpClient::State : std::enable_shared_from_this<HttpClient::State>, Transport::Events {
  struct Transfer {
    std::uint64_t id = 0;
    Limits limits;
    Callback done;
    Response response;
    bool started = false;   // the transport holds it
    bool finished = false;  // response is final; waiting for its callback
    bool overLimit = false;
    double startMs = 0;
    double windowStartMs = 0;  // the present low-speed window
    std::size_t windowBytes = 0;
  };

  Ticker* ticker = nullptr;
  Ticker::Id tickId = 0;
  std::unique_ptr<Transport> transport;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  std::uint64_t nextId = 1;
  bool closed = false;

  ~State() override { close(); }

  // Drops the remaining transfers without running their callbacks. The flag is set first, so an
  // update() further up the stack stops at its next check; the transport goes last because
  // release() needs it.
  void close() {
    if (closed) return;
    closed = true;
    for (auto& [id, t] : transfers) release(*t);
    transfers.clear();
    unsubscribe();
    transport.reset();
  }

  void release(Transfer& t) {
    if (t.started && transport) transport->stop(t.id);
    t.started = false;
  }

  // The ticker is used only while there are transfers, and a tickId of 0 means not subscribed. The
  // weak pointer keeps the ticker from holding the state alive.
  void subscribe() {
    if (tickId != 0 || !ticker) return;
    std::weak_ptr<State> weak = weak_from_this();
    tickId = ticker->add([weak](double) {
      if (auto self = weak.lock()) self->update();
    });
  }

  void unsubscribe() {
    if (tickId == 0 || !ticker) return;
    ticker->remove(tickId);
    tickId = 0;
  }

  static double now() { return Platform::current().clock().millis(); }

  // Any partial body is thrown away; the callback waits for the next round of update().
  void fail(Transfer& t, Failure failure, std::string reason) {
    t.response.ok = false;
    t.response.failure = failure;
    t.response.reason = std::move(reason);
    t.response.body.clear();
    t.finished = true;
  }

  // Gives null for cancelled and finished transfers alike, so late events from the transport are
  // ignored.
  Transfer* open(std::uint64_t id) {
    auto it = transfers.find(id);
    return it == transfers.end() || it->second->finished ? nullptr : it->second.get();
  }

  void received(std::uint64_t id, std::string_view bytes) override {
    Transfer* t = open(id);
    if (!t || t->overLimit) return;
    t->windowBytes += bytes.size();
    // A body of exactly maxBytes is allowed. With a limit of 100 and 90 bytes held, a piece of 20
    // is dropped whole and marks the transfer.
    if (t->response.body.size() + bytes.size() > t->limits.maxBytes) {
      t->overLimit = true;  // stopped once the transport's poll is over
      return;
    }
    t->response.body.append(bytes);
  }

  void finished(std::uint64_t id, TransportResult result) override {
    Transfer* t = open(id);
    if (!t) return;
    // The transport has already let go of it, so release() must not stop it again.
    t->started = false;
    t->response.status = result.status;
    t->response.finalUrl = std::move(result.finalUrl);
    t->response.contentType = std::move(result.contentType);
    // Checked first, because the transport may report success for a body that was cut short here.
    if (t->overLimit) {
      fail(*t, Failure::TooLarge, fmt::format("body larger than {} bytes", t->limits.maxBytes));
    } else if (result.failure != Failure::None) {
      fail(*t, result.failure, std::move(result.reason));
    } else {
      t->response.ok = true;
      t->finished = true;
    }
  }

  // Ends a transfer that went past a limit of its own.
  void checkLimits(Transfer& t, double nowMs) {
    const Limits& l = t.limits;
    Failure failure = Failure::None;
    std::string reason;
    if (t.overLimit) {
      failure = Failure::TooLarge;
      reason = fmt::format("body larger than {} bytes", l.maxBytes);
    } else if (l.totalTimeoutMs > 0 && nowMs - t.startMs >= static_cast<double>(l.totalTimeoutMs)) {
      failure = Failure::Timeout;
      reason = fmt::format("not done within {} ms", l.totalTimeoutMs);
    } else if (l.lowSpeedSeconds > 0 && nowMs - t.windowStartMs >= l.lowSpeedSeconds * 1000.0) {
      // Windows follow one another and do not slide. At 100 bytes/s for 10 s, a window needs 1000
      // bytes: 999 fails the transfer, 1000 opens a new window with the count at zero.
      if (t.windowBytes < static_cast<std::size_t>(l.lowSpeedBytesPerSecond * l.lowSpeedSeconds)) {
        failure = Failure::Timeout;
        reason = fmt::format("slower than {} bytes/s for {} s", l.lowSpeedBytesPerSecond, l.lowSpeedSeconds);
      }
      t.windowStartMs = nowMs;
      t.windowBytes = 0;
    }
    if (failure == Failure::None) return;
    release(t);
    fail(t, failure, std::move(reason));
  }

  RequestHandle start(std::string url, const Limits& limits, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId++;
    t->limits = limits;
    t->done = std::move(done);
    t->response.url = std::move(url);
    t->startMs = t->windowStartMs = now();
    const std::uint64_t id = t->id;
    Transfer& ref = *t;
    // Entered before the transport is asked, so that a refused request also has a place to wait
    // for its callback. The reference stays good because only the pointer moves.
    transfers.emplace(id, std::move(t));

    std::string reason;
    if (closed || !transport) {
      fail(ref, Failure::Network, "the HTTP client is not available");
    } else if (!hasAllowedScheme(ref.response.url)) {
      fail(ref, Failure::BadScheme, "only http and https addresses are fetched");
    } else if (const Failure f = transport->start(id, ref.response.url, limits, reason); f != Failure::None) {
      fail(ref, f, std::move(reason));
    } else {
      ref.started = true;
    }
    // Needed for failed starts too, since only update() delivers them.
    subscribe();
    return RequestHandle(std::static_pointer_cast<void>(shared_from_this()), id);
  }

  // The callback is dropped without being called. From within its own callback this does nothing,
  // as the transfer has already left the map.
  void cancel(std::uint64_t id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    release(*it->second);
    log::debug("http: GET {} cancelled", it->second->response.url);
    transfers.erase(it);
    if (transfers.empty()) unsubscribe();
  }

  void update() {
    if (closed) return;
    // A callback may destroy the client and with it the last other owner; this keeps the members
    // valid until the loop has seen the closed flag.
    auto keepAlive = shared_from_this();
    if (transport) transport->poll(*this);
    const double nowMs = now();
    for (auto& [id, t] : transfers)
      if (!t->finished) checkLimits(*t, nowMs);

    // Callbacks may start, cancel or destroy anything, this client included.
    std::vector<std::uint64_t> ready;
    // Ids are gathered instead of iterators, since a callback may erase other entries. Requests
    // that fail during these callbacks wait for the next update().
    for (auto& [id, t] : transfers)
      if (t->finished) ready.push_back(id);
    for (std::uint64_t id : ready) {
      if (closed) return;
      auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      // Taken out of the map before the call, so the handle already reads as inactive and the
      // running callback survives the client being closed.
      std::unique_ptr<Transfer> t = std::move(it->second);
      transfers.erase(it);
      Response& r = t->response;
      if (r.ok)
        log::debug("http: GET {} -> {} ({} bytes)", r.url, r.status, r.body.size());
      else
        log::warn("http: GET {} failed: {}: {}", r.url, failureName(r.failure), r.reason);
      if (t->done) t->done(std::move(r));
    }
    // Asked again here because a callback may have started new requests.
    if (!closed && transfers.empty()) unsubscribe();
  }
};

void RequestHandle::cancel() {
  if (auto owner = _owner.lock()) std::static_pointer_cast<HttpClient::State>(owner)->cancel(_id);
}

// Stays true for a finished request until just before its callback runs.
bool RequestHandle::active() const {
  auto owner = _owner.lock();
  if (!owner) return false;
  const auto& transfers = std::static_pointer_cast<HttpClient::State>(owner)->transfers;
  return transfers.count(_id) != 0;
}

HttpClient::HttpClient(Ticker* ticker) : HttpClient(ticker, nullptr) {}

// A null ticker means the current platform's, a null transport the one from makeTransport().
HttpClient::HttpClient(Ticker* ticker, std::unique_ptr<Transport> transport)
    : _state(std::make_shared<State>()) {
  _state->ticker = ticker ? ticker : &Platform::current().ticker();
  _state->transport = transport ? std::move(transport) : makeTransport();
}

HttpClient::~HttpClient() {
  _state->close();
}

RequestHandle HttpClient::get(std::string url, const Limits& limits, Callback done) {
  return _state->start(std::move(url), limits, std::move(done));
}

void HttpClient::update() {
  _state->update();
}

// Counts finished requests whose callbacks have yet to run.
std::size_t HttpClient::pending() const {
  return _state->transfers.size();
}

// Works from a copy of the ids because cancel() erases from the map.
void HttpClient::cancelAll() {
  std::vector<std::uint64_t> ids;
  for (auto& [id, t] : _state->transfers) ids.push_back(id);
  for (std::uint64_t id : ids) _state->cancel(id);
}

}  // namespace platform::http
