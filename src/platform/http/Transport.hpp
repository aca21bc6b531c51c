#pragma once
// What moves the bytes of the HTTP client's requests: libcurl in native builds, a
// scripted one in tests. The client keeps the requests, counts their bodies and times
// them on the platform clock; a transport only fetches. Nothing of it ever waits.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/HttpClient.hpp"

namespace platform::http {

// How a transfer ended, as far as the transport knows.
struct TransportResult {
  Failure failure = Failure::None;
  std::string reason;
  long status = 0;
  std::string finalUrl;
  std::string contentType;
};

class Transport {
 public:
  // Where a transport reports, from inside poll() only.
  class Events {
   public:
    virtual ~Events() = default;
    // Body bytes of transfer `id` as they arrive.
    virtual void received(std::uint64_t id, std::string_view bytes) = 0;
    // Transfer `id` is over; the transport has let go of it.
    virtual void finished(std::uint64_t id, TransportResult result) = 0;
  };

  virtual ~Transport() = default;
  // Starts fetching `url` with the limits the transport enforces itself (connection,
  // redirects, schemes, an announced length). Failure::None when started, else why not
  // (with `reason`); a transfer that did not start is never reported.
  virtual Failure start(std::uint64_t id, const std::string& url, const Limits& limits,
                        std::string& reason) = 0;
  // Drops transfer `id`; nothing more is reported of it.
  virtual void stop(std::uint64_t id) = 0;
  // Moves every transfer on as far as it can without waiting, reporting to `events`.
  virtual void poll(Events& events) = 0;
};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

// The libcurl transport; null (with a line in the debug log) when libcurl cannot be loaded.
std::unique_ptr<Transport> makeCurlTransport();

// The transport that clients made without one get in the current platform context;
// an empty factory (the default) means libcurl's.
void setTransportFactory(TransportFactory factory);
std::unique_ptr<Transport> makeTransport();

}  // namespace platform::http
