#pragma once
// HTTP GET for the app's few downloads (the promotion banner and its link).
// Transfers run on a transport (libcurl's multi interface natively) and advance once
// per frame from the platform tick: no frame ever waits on the network and no thread
// of ours is made. Sizes and times are kept on the platform clock.
// Completion callbacks run inside the tick; a cancelled request never calls back;
// destroying the client cancels everything still open.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Ticker;
}

namespace platform::http {

struct Limits {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is aborted.
  long lowSpeedBytesPerSecond = 32;
  long lowSpeedSeconds = 10;
  long maxRedirects = 3;
  std::size_t maxBytes = std::size_t{2} * 1024 * 1024;

  static Limits picture() { return Limits{}; }
  static Limits linkText() {
    Limits l;
    l.maxBytes = std::size_t{4} * 1024;
    return l;
  }
};

enum class Failure {
  None,
  BadUrl,            // the address does not parse
  BadScheme,         // not http or https, at the start or after a redirect
  Network,           // could not resolve, connect, or complete the exchange
  Tls,               // certificate or TLS handshake refused
  Timeout,           // connect, total or low-speed limit reached
  HttpStatus,        // the server answered with a status other than 2xx
  TooLarge,          // the body went past Limits::maxBytes
  TooManyRedirects,  // more than Limits::maxRedirects
};

std::string_view failureName(Failure f);

struct Response {
  bool ok = false;
  Failure failure = Failure::None;
  std::string reason;  // human-readable cause of a failure
  long status = 0;     // last HTTP status seen, 0 when none arrived
  std::string url;     // the address asked for
  std::string finalUrl;
  std::string contentType;
  std::string body;  // the received bytes (empty on failure)
};

class HttpClient;
class Transport;

// Names one open request. Copies name the same request; dropping a handle does
// not cancel. Safe to use after the request finished or the client is gone.
class RequestHandle {
 public:
  RequestHandle() = default;
  // Stops the transfer; its callback is never called. Does nothing once it has completed.
  void cancel();
  // True while the request is open (its callback has not run and it was not cancelled).
  bool active() const;

 private:
  friend class HttpClient;
  RequestHandle(std::weak_ptr<void> owner, std::uint64_t id) : _owner(std::move(owner)), _id(id) {}
  std::weak_ptr<void> _owner;
  std::uint64_t _id = 0;
};

class HttpClient {
 public:
  using Callback = std::function<void(Response)>;

  // Subscribes to `ticker` (the current platform's when null) only while requests are
  // open; the ticker must outlive the client. The transport is the current platform's
  // (Transport.hpp) unless one is given.
  explicit HttpClient(Ticker* ticker = nullptr);
  HttpClient(Ticker* ticker, std::unique_ptr<Transport> transport);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET. Every outcome, success or failure, reaches `done` from a later
  // tick (never from inside this call), unless the request is cancelled first.
  RequestHandle get(std::string url, const Limits& limits, Callback done);

  // Advances all transfers without waiting and runs the callbacks of those that ended.
  // The tick calls it; tests may call it directly.
  void update();

  // Number of open requests.
  std::size_t pending() const;
  // Cancels every open request without calling back.
  void cancelAll();

 private:
  friend class RequestHandle;
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::http
