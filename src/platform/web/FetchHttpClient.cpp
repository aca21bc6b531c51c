// The HTTP client in the page: the browser's fetch (emscripten's fetch API) instead of libcurl,
// with the same rules: http and https only, the limits of the request, every outcome from a
// later tick, never from inside get, and no callback after a cancel.
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/core/Platform.hpp"
#include "platform/http/HttpClient.hpp"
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

std::string contentTypeOf(emscripten_fetch_t* f) {
  const std::size_t size = emscripten_fetch_get_response_headers_length(f);
  std::string all(size + 1, '\0');
  emscripten_fetch_get_response_headers(f, all.data(), all.size());
  char** headers = emscripten_fetch_unpack_response_headers(all.c_str());
  std::string type;
  for (char** h = headers; h && h[0] && h[1]; h += 2) {
    if (strcasecmp(h[0], "content-type") == 0) type = h[1];
  }
  if (headers) emscripten_fetch_free_unpacked_response_headers(headers);
  return type;
}

// Transfers in flight by a number unique in the page: the browser's callbacks find theirs here
// (one closed meanwhile is simply not found).
std::map<std::uintptr_t, bool*>& inFlight() {
  static std::map<std::uintptr_t, bool*> live;
  return live;
}
std::uintptr_t g_nextKey = 1;

}  // namespace

struct HttpClient::State : std::enable_shared_from_this<HttpClient::State> {
  struct Transfer {
    std::uint64_t id = 0;
    emscripten_fetch_t* fetch = nullptr;
    Limits limits;
    Callback done;
    Response response;
    double startMs = 0;
    std::uintptr_t key = 0;  // in inFlight() while the fetch is open
    bool ended = false;      // the browser is done with the fetch (success or error)
    bool finished = false;   // response is final; waiting for its callback
  };

  Ticker* ticker = nullptr;
  Ticker::Id tickId = 0;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  std::uint64_t nextId = 1;
  bool closed = false;

  ~State() { close(); }

  void close() {
    if (closed) return;
    closed = true;
    for (auto& [id, t] : transfers) release(*t);
    transfers.clear();
    unsubscribe();
  }

  static void release(Transfer& t) {
    if (!t.fetch) return;
    inFlight().erase(t.key);
    // Closing a fetch still in flight aborts it; its callbacks do not come afterwards.
    emscripten_fetch_close(t.fetch);
    t.fetch = nullptr;
  }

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

  static void fail(Transfer& t, Failure failure, std::string reason) {
    release(t);
    t.response.ok = false;
    t.response.failure = failure;
    t.response.reason = std::move(reason);
    t.response.body.clear();
    t.finished = true;
  }

  // The browser's callbacks come between frames; the outcome is taken up by the next tick.
  static void onEnded(emscripten_fetch_t* f) {
    const auto it = inFlight().find(reinterpret_cast<std::uintptr_t>(f->userData));
    if (it != inFlight().end()) *it->second = true;
  }

  RequestHandle start(std::string url, const Limits& limits, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId++;
    t->limits = limits;
    t->done = std::move(done);
    t->response.url = std::move(url);
    t->response.finalUrl = t->response.url;
    t->startMs = Platform::current().clock().millis();
    const std::uint64_t id = t->id;
    Transfer& ref = *t;
    transfers.emplace(id, std::move(t));

    if (closed) {
      fail(ref, Failure::Network, "the HTTP client is not available");
    } else if (!hasAllowedScheme(ref.response.url)) {
      fail(ref, Failure::BadScheme, "only http and https addresses are fetched");
    } else {
      emscripten_fetch_attr_t attr;
      emscripten_fetch_attr_init(&attr);
      std::strcpy(attr.requestMethod, "GET");
      attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
      attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, limits.totalTimeoutMs));
      ref.key = g_nextKey++;
      inFlight()[ref.key] = &ref.ended;
      attr.userData = reinterpret_cast<void*>(ref.key);
      attr.onsuccess = &State::onEnded;
      attr.onerror = &State::onEnded;
      // Keeps the received byte count current for the speed and size limits.
      attr.onprogress = [](emscripten_fetch_t*) {};
      ref.fetch = emscripten_fetch(&attr, ref.response.url.c_str());
      if (!ref.fetch) {
        inFlight().erase(ref.key);
        fail(ref, Failure::Network, "could not start the transfer");
      }
    }
    subscribe();
    return RequestHandle(std::static_pointer_cast<void>(shared_from_this()), id);
  }

  void cancel(std::uint64_t id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    release(*it->second);
    log::debug("http: GET {} cancelled", it->second->response.url);
    transfers.erase(it);
    if (transfers.empty()) unsubscribe();
  }

  // The limits the browser does not keep itself: the announced size, the answer time, the slowest speed.
  void checkLimits(Transfer& t, double nowMs) {
    const Limits& l = t.limits;
    const double elapsedMs = nowMs - t.startMs;
    const std::uint64_t received = t.fetch->dataOffset + t.fetch->numBytes;
    const bool answered = t.fetch->readyState >= 2;
    if (std::max<std::uint64_t>(received, t.fetch->totalBytes) > l.maxBytes) {
      fail(t, Failure::TooLarge, fmt::format("body larger than {} bytes", l.maxBytes));
    } else if (!answered && elapsedMs > static_cast<double>(l.connectTimeoutMs)) {
      fail(t, Failure::Timeout, fmt::format("no answer within {} ms", l.connectTimeoutMs));
    } else if (elapsedMs > static_cast<double>(l.totalTimeoutMs)) {
      fail(t, Failure::Timeout, fmt::format("not done within {} ms", l.totalTimeoutMs));
    } else if (elapsedMs > 1000.0 * static_cast<double>(l.lowSpeedSeconds) &&
               static_cast<double>(received) * 1000.0 / elapsedMs <
                   static_cast<double>(l.lowSpeedBytesPerSecond)) {
      fail(t, Failure::Timeout,
           fmt::format("slower than {} bytes per second for {} s", l.lowSpeedBytesPerSecond,
                       l.lowSpeedSeconds));
    }
  }

  void complete(Transfer& t, double nowMs) {
    emscripten_fetch_t* f = t.fetch;
    Response& r = t.response;
    r.status = f->status;
    if (f->status == 0) {
      // The browser tells a refused connection, a failed TLS handshake, a blocked request and no
      // network apart from none of the others: all are a network error, except running out of
      // time. The status text is not the browser's here (emscripten leaves the "Not Found" of its
      // own cache look-up in it), so it is not shown.
      if (nowMs - t.startMs >= static_cast<double>(t.limits.totalTimeoutMs))
        fail(t, Failure::Timeout, "timed out");
      else
        fail(t, Failure::Network, "no network, or the server cannot be reached");
      return;
    }
    if (f->status < 200 || f->status >= 300) {
      fail(t, Failure::HttpStatus, fmt::format("HTTP status {}", f->status));
      return;
    }
    if (f->numBytes > t.limits.maxBytes) {
      fail(t, Failure::TooLarge, fmt::format("body larger than {} bytes", t.limits.maxBytes));
      return;
    }
    r.contentType = contentTypeOf(f);
    r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    r.ok = true;
    release(t);
    t.finished = true;
  }

  void update() {
    if (closed) return;
    auto keepAlive = shared_from_this();
    const double now = Platform::current().clock().millis();
    for (auto& [id, t] : transfers) {
      if (t->finished) continue;
      if (t->ended)
        complete(*t, now);
      else
        checkLimits(*t, now);
    }
    // Callbacks may start, cancel or destroy anything, this client included.
    std::vector<std::uint64_t> ready;
    for (auto& [id, t] : transfers)
      if (t->finished) ready.push_back(id);
    for (std::uint64_t id : ready) {
      if (closed) return;
      auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      transfers.erase(it);
      Response& r = t->response;
      if (r.ok)
        log::debug("http: GET {} -> {} ({} bytes)", r.url, r.status, r.body.size());
      else
        log::warn("http: GET {} failed: {}: {}", r.url, failureName(r.failure), r.reason);
      if (t->done) t->done(std::move(r));
    }
    if (!closed && transfers.empty()) unsubscribe();
  }
};

void RequestHandle::cancel() {
  if (auto owner = _owner.lock()) std::static_pointer_cast<HttpClient::State>(owner)->cancel(_id);
}

bool RequestHandle::active() const {
  auto owner = _owner.lock();
  if (!owner) return false;
  return std::static_pointer_cast<HttpClient::State>(owner)->transfers.count(_id) != 0;
}

HttpClient::HttpClient(Ticker* ticker) : _state(std::make_shared<State>()) {
  _state->ticker = ticker ? ticker : &Platform::current().ticker();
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

std::size_t HttpClient::pending() const {
  return _state->transfers.size();
}

void HttpClient::cancelAll() {
  std::vector<std::uint64_t> ids;
  for (auto& [id, t] : _state->transfers) ids.push_back(id);
  for (std::uint64_t id : ids) _state->cancel(id);
}

}  // namespace platform::http
