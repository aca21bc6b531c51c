// The libcurl transport: one multi handle, advanced without waiting from poll().
#include <map>
#include <mutex>

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/http/CurlApi.hpp"
#include "platform/http/Transport.hpp"
#include "platform/log/Log.hpp"

namespace platform::http {

namespace {

// Used for the first address and for redirects alike, so a redirect cannot lead to another scheme
// such as file.
constexpr const char* kAllowedProtocols = "http,https";

// Sets libcurl up once per process, however many transports are made; does nothing when the
// library did not load.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const CurlApi* api = curlApi()) api->global_init(CURL_GLOBAL_DEFAULT);
  });
}

// Keeps one Easy per transfer, keyed by the caller's id. It calls through curlApi() unchecked,
// because makeCurlTransport() builds it only once the library has loaded.
class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(CURLM* multi) : _multi(multi) {}
  // Each easy handle must leave the multi handle before that one is cleaned up.
  ~CurlTransport() override {
    for (auto& [id, e] : _easies) release(*e);
    curlApi()->multi_cleanup(_multi);
  }

  // Only registers the transfer; bytes move in poll(). On failure the handle is freed, nothing
  // stays in the map and no finished event follows, so the return value is the caller's only
  // notice.
  Failure start(std::uint64_t id, const std::string& url, const Limits& limits,
                std::string& reason) override {
    auto e = std::make_unique<Easy>();
    e->id = id;
    e->url = url;
    if (!(e->easy = curlApi()->easy_init())) {
      reason = "could not create a transfer";
      return Failure::Network;
    }
    if (!configure(*e, limits)) {
      release(*e);
      reason = "the transfer could not be set up";
      return Failure::BadUrl;
    }
    if (curlApi()->multi_add_handle(_multi, e->easy) != CURLM_OK) {
      curlApi()->easy_cleanup(e->easy);
      e->easy = nullptr;
      reason = "could not start the transfer";
      return Failure::Network;
    }
    e->added = true;
    _easies.emplace(id, std::move(e));
    return Failure::None;
  }

  // An unknown id is ignored, so stopping a transfer that has already ended does no harm.
  void stop(std::uint64_t id) override {
    auto it = _easies.find(id);
    if (it == _easies.end()) return;
    release(*it->second);
    _easies.erase(it);
  }

  // Body bytes are reported from inside multi_perform, ends only after it, so a transfer's
  // received() calls come before its finished().
  void poll(Events& events) override {
    _events = &events;
    int running = 0;
    int queued = 0;
    curlApi()->multi_perform(_multi, &running);
    _events = nullptr;
    while (CURLMsg* msg = curlApi()->multi_info_read(_multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curlApi()->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      if (!priv) continue;
      auto* e = static_cast<Easy*>(priv);
      // The id and the result are taken out first: stop() frees the Easy, and the message does not
      // outlive the handle's removal.
      const std::uint64_t id = e->id;
      TransportResult result = outcome(*e, msg->data.result);
      stop(id);
      events.finished(id, std::move(result));
    }
  }

 private:
  // libcurl holds this struct's address as write and private data, so it lives on the heap and
  // stays put when its pointer moves into the map.
  struct Easy {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    bool added = false;
    std::string url;
    long maxRedirects = 0;
    std::size_t maxBytes = 0;
    CurlTransport* owner = nullptr;
    // libcurl writes here while the handle lives, so the buffer must last as long; an empty one
    // means no detail was given.
    char error[CURL_ERROR_SIZE] = {};
  };

  // Takes the handle out of the multi handle before cleaning it up, as libcurl requires. The null
  // left behind makes a second call harmless.
  void release(Easy& e) {
    if (!e.easy) return;
    if (e.added) curlApi()->multi_remove_handle(_multi, e.easy);
    curlApi()->easy_cleanup(e.easy);
    e.easy = nullptr;
  }

  // Returning any other count than the one given would make libcurl abort the transfer. Bytes past
  // the size limit are passed on too; the receiver of the events counts them.
  static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* e = static_cast<Easy*>(user);
    const std::size_t n = size * count;
    if (e->owner->_events) e->owner->_events->received(e->id, std::string_view(data, n));
    return n;
  }

  bool configure(Easy& e, const Limits& l) {
    e.owner = this;
    e.maxRedirects = l.maxRedirects;
    e.maxBytes = l.maxBytes;
    CURL* h = e.easy;
    bool ok = true;
    // After the first refusal the remaining options are skipped and the result stays false. The
    // values go through a variadic call, so their types must be exactly what libcurl reads: hence
    // 1L rather than 1, and the cast to curl_off_t.
    auto set = [&](CURLoption opt, auto value) {
      ok = ok && curlApi()->easy_setopt(h, opt, value) == CURLE_OK;
    };
    set(CURLOPT_URL, e.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, l.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    // An announced length past the limit is refused before the body comes.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBytes));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FAILONERROR, 1L);
    // The loopback address never goes through a proxy.
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // libcurl copies string options, so this local may end with the function.
    const std::string agent = fmt::format("{}/{}", Platform::current().appName(), build_config::kVersion);
    set(CURLOPT_USERAGENT, agent.c_str());
    set(CURLOPT_WRITEFUNCTION, &CurlTransport::onWrite);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&e));
    set(CURLOPT_ERRORBUFFER, e.error);
    set(CURLOPT_PRIVATE, static_cast<void*>(&e));
    return ok;
  }

  // Must run before the handle is released: the address and content type it reads belong to the
  // handle and are copied here.
  static TransportResult outcome(Easy& e, CURLcode code) {
    TransportResult r;
    curlApi()->easy_getinfo(e.easy, CURLINFO_RESPONSE_CODE, &r.status);
    char* effective = nullptr;
    if (curlApi()->easy_getinfo(e.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      r.finalUrl = effective;
    char* type = nullptr;
    if (curlApi()->easy_getinfo(e.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      r.contentType = type;

    // The handle's own message is more specific than the general text for the code, so it is
    // preferred.
    const std::string detail =
        e.error[0] ? std::string(e.error) : std::string(curlApi()->easy_strerror(code));
    auto fail = [&](Failure f, std::string reason) {
      r.failure = f;
      r.reason = std::move(reason);
    };
    switch (code) {
      case CURLE_OK:
        // FAILONERROR already turns statuses from 400 up into an error code. This catches the
        // rest, such as a 304, which libcurl reports as a success.
        if (r.status < 200 || r.status >= 300)
          fail(Failure::HttpStatus, fmt::format("HTTP status {}", r.status));
        break;
      case CURLE_HTTP_RETURNED_ERROR:
        fail(Failure::HttpStatus, fmt::format("HTTP status {}", r.status));
        break;
      case CURLE_FILESIZE_EXCEEDED:
        fail(Failure::TooLarge, fmt::format("body larger than {} bytes", e.maxBytes));
        break;
      case CURLE_OPERATION_TIMEDOUT:
        fail(Failure::Timeout, detail);
        break;
      case CURLE_TOO_MANY_REDIRECTS:
        fail(Failure::TooManyRedirects, fmt::format("more than {} redirects", e.maxRedirects));
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
        fail(Failure::BadScheme, detail);
        break;
      case CURLE_URL_MALFORMAT:
        fail(Failure::BadUrl, detail);
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CACERT_BADFILE:
        fail(Failure::Tls, detail);
        break;
      // Failed name lookups, refused connections and the like end up here.
      default:
        fail(Failure::Network, detail);
        break;
    }
    return r;
  }

  CURLM* _multi;
  std::map<std::uint64_t, std::unique_ptr<Easy>> _easies;
  Events* _events = nullptr;  // set while multi_perform runs
};

}  // namespace

// Returns null when libcurl is missing or gives no multi handle; the client then fails its
// requests as network errors.
std::unique_ptr<Transport> makeCurlTransport() {
  globalInit();
  CURLM* multi = curlApi() ? curlApi()->multi_init() : nullptr;
  if (!multi) {
    log::error("http: could not create the transfer pool");
    return nullptr;
  }
  return std::make_unique<CurlTransport>(multi);
}

}  // namespace platform::http
