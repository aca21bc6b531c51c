/*
 * Runs GET requests on one libcurl multi handle, driven by a ticker. get() stores a Transfer in a
 * map under a fresh id; update() lets libcurl advance, complete() turns ended transfers into a
 * Response, and a second pass takes them out of the map and calls back. Request handles and the
 * tick closure hold State only weakly, so they do nothing once it is gone. No lock guards the map,
 * so calls must come from the thread that ticks.
 */
#include "platform/http/HttpClient.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "generated/build_config.hpp"
#include "platform/core/Platform.hpp"
#include "platform/http/CurlApi.hpp"
#include "platform/log/Log.hpp"

namespace platform::http {

// There is no default case, so a compiler can warn when a new Failure lacks a name; a value
// outside the enum ends at "unknown".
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

constexpr const char* kAllowedProtocols = "http,https";

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const CurlApi* api = curlApi()) api->global_init(CURL_GLOBAL_DEFAULT);
  });
}

bool hasAllowedScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return scheme == "http" || scheme == "https";
}

}  // namespace

struct HttpClient::State : std::enable_shared_from_this<HttpClient::State> {
  struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    Limits limits;
    Callback done;
    Response response;
    bool finished = false;  // response is final; waiting for its callback
    // Set by onWrite() so that complete() can tell the size limit from other write errors.
    bool overLimit = false;
    // libcurl writes here through a raw pointer, so a Transfer must keep its address while its
    // easy handle exists; the map therefore holds it by unique_ptr.
    char error[CURL_ERROR_SIZE] = {};
  };

  Ticker* ticker = nullptr;
  Ticker::Id tickId = 0;
  CURLM* multi = nullptr;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  // Ids start at 1 and are not reused, so a default RequestHandle, whose id is 0, matches no
  // transfer.
  std::uint64_t nextId = 1;
  bool closed = false;

  ~State() { close(); }

  // Easy handles must leave the multi handle before that is cleaned up, hence the order. Open
  // requests are dropped without a callback, and a second call returns at once.
  void close() {
    if (closed) return;
    closed = true;
    for (auto& [id, t] : transfers) release(*t);
    transfers.clear();
    unsubscribe();
    if (multi) curlApi()->multi_cleanup(multi);
    multi = nullptr;
  }

  // Detaches from the multi handle before freeing the easy one, as libcurl requires. Clearing the
  // pointer makes a repeated call harmless.
  void release(Transfer& t) {
    if (!t.easy) return;
    if (multi) curlApi()->multi_remove_handle(multi, t.easy);
    curlApi()->easy_cleanup(t.easy);
    t.easy = nullptr;
  }

  // A tickId of 0 means not subscribed, so several open requests share one tick. A strong pointer
  // in the closure would keep State alive for as long as the ticker holds it.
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

  static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Counts bytes as they arrive, so a response without an announced length is bounded too. With
    // a limit of 4096 and 4000 bytes held, a chunk of 96 is taken and one of 97 stops the
    // transfer.
    if (t->response.body.size() + n > t->limits.maxBytes) {
      t->overLimit = true;
      return 0;  // makes libcurl stop with a write error
    }
    t->response.body.append(data, n);
    return n;
  }

  // Only marks the transfer as ended; update() delivers it later. A partial body is dropped, while
  // status and addresses stay for the caller.
  void fail(Transfer& t, Failure failure, std::string reason) {
    t.response.ok = false;
    t.response.failure = failure;
    t.response.reason = std::move(reason);
    t.response.body.clear();
    t.finished = true;
  }

  bool configure(Transfer& t) {
    CURL* e = t.easy;
    const Limits& l = t.limits;
    bool ok = true;
    // easy_setopt is variadic and reads numeric options as long, hence 1L and not 1 in the calls
    // below. After the first refused option, && skips the others.
    auto set = [&](CURLoption opt, auto value) {
      ok = ok && curlApi()->easy_setopt(e, opt, value) == CURLE_OK;
    };
    set(CURLOPT_URL, t.response.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, l.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, l.totalTimeoutMs);
    set(CURLOPT_LOW_SPEED_LIMIT, l.lowSpeedBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, l.lowSpeedSeconds);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBytes));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FAILONERROR, 1L);
    // The loopback address never goes through a proxy.
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // libcurl copies string options, so this local may end with the function; the error buffer and
    // the Transfer pointers are not copied.
    const std::string agent = fmt::format("{}/{}", Platform::current().appName(), build_config::kVersion);
    set(CURLOPT_USERAGENT, agent.c_str());
    set(CURLOPT_WRITEFUNCTION, &State::onWrite);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.error);
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    return ok;
  }

  // The transfer enters the map before anything is checked, so an immediate failure waits there
  // for update() like any other outcome and `done` is not called from inside this function.
  RequestHandle start(std::string url, const Limits& limits, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId++;
    t->limits = limits;
    t->done = std::move(done);
    t->response.url = std::move(url);
    const std::uint64_t id = t->id;
    Transfer& ref = *t;
    transfers.emplace(id, std::move(t));

    if (closed || !multi) {
      fail(ref, Failure::Network, "the HTTP client is not available");
    } else if (!hasAllowedScheme(ref.response.url)) {
      fail(ref, Failure::BadScheme, "only http and https addresses are fetched");
    } else if (!(ref.easy = curlApi()->easy_init())) {
      fail(ref, Failure::Network, "could not create a transfer");
    } else if (!configure(ref)) {
      release(ref);
      fail(ref, Failure::BadUrl, "the transfer could not be set up");
    } else if (curlApi()->multi_add_handle(multi, ref.easy) != CURLM_OK) {
      release(ref);
      fail(ref, Failure::Network, "could not start the transfer");
    }
    // Needed after a failure as well, since the tick is what delivers it.
    subscribe();
    return RequestHandle(std::static_pointer_cast<void>(shared_from_this()), id);
  }

  // May run inside another request's callback: update() looks its ids up again and skips one
  // erased here. A request whose own callback is running has already left the map, so cancelling
  // it does nothing.
  void cancel(std::uint64_t id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    release(*it->second);
    log::debug("http: GET {} cancelled", it->second->response.url);
    transfers.erase(it);
    if (transfers.empty()) unsubscribe();
  }

  // The strings from easy_getinfo belong to the easy handle, so they are copied before release()
  // frees it. The error text lies in the Transfer and can still be read afterwards.
  void complete(Transfer& t, CURLcode code) {
    long status = 0;
    curlApi()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    char* effective = nullptr;
    if (curlApi()->easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      t.response.finalUrl = effective;
    char* type = nullptr;
    if (curlApi()->easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      t.response.contentType = type;
    release(t);

    const std::string detail =
        t.error[0] ? std::string(t.error) : std::string(curlApi()->easy_strerror(code));
    switch (code) {
      case CURLE_OK:
        // A status such as 304 also arrives as CURLE_OK, because CURLOPT_FAILONERROR acts only
        // from 400 up; it is sorted out here.
        if (status >= 200 && status < 300) {
          t.response.ok = true;
          t.finished = true;
        } else {
          fail(t, Failure::HttpStatus, fmt::format("HTTP status {}", status));
        }
        break;
      case CURLE_HTTP_RETURNED_ERROR:
        fail(t, Failure::HttpStatus, fmt::format("HTTP status {}", status));
        break;
      case CURLE_WRITE_ERROR:
      case CURLE_FILESIZE_EXCEEDED:
        if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED)
          fail(t, Failure::TooLarge, fmt::format("body larger than {} bytes", t.limits.maxBytes));
        else
          fail(t, Failure::Network, detail);
        break;
      case CURLE_OPERATION_TIMEDOUT:
        fail(t, Failure::Timeout, detail);
        break;
      case CURLE_TOO_MANY_REDIRECTS:
        fail(t, Failure::TooManyRedirects, fmt::format("more than {} redirects", t.limits.maxRedirects));
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
        fail(t, Failure::BadScheme, detail);
        break;
      case CURLE_URL_MALFORMAT:
        fail(t, Failure::BadUrl, detail);
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CACERT_BADFILE:
        fail(t, Failure::Tls, detail);
        break;
      default:
        fail(t, Failure::Network, detail);
        break;
    }
  }

  void update() {
    if (closed) return;
    // A callback may destroy the client and with it the last other owner of State; this reference
    // keeps the members valid until the function returns.
    auto keepAlive = shared_from_this();
    int running = 0;
    int queued = 0;
    if (multi) curlApi()->multi_perform(multi, &running);
    while (CURLMsg* msg = multi ? curlApi()->multi_info_read(multi, &queued) : nullptr) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curlApi()->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      // The message becomes invalid once complete() removes the handle, so its result is passed by
      // value.
      if (priv) complete(*static_cast<Transfer*>(priv), msg->data.result);
    }

    // Callbacks may start, cancel or destroy anything, this client included.
    std::vector<std::uint64_t> ready;
    for (auto& [id, t] : transfers)
      if (t->finished) ready.push_back(id);
    // Works from ids, not iterators, because a callback may change the map. Requests started by a
    // callback are not in this list and wait for a later update().
    for (std::uint64_t id : ready) {
      if (closed) return;
      auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      // Taken out before the callback runs, so active() is already false and pending() no longer
      // counts it.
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
  const auto& transfers = std::static_pointer_cast<HttpClient::State>(owner)->transfers;
  return transfers.count(_id) != 0;
}

HttpClient::HttpClient(Ticker* ticker) : _state(std::make_shared<State>()) {
  globalInit();
  _state->ticker = ticker ? ticker : &Platform::current().ticker();
  // With no multi handle the client still works as an object: start() fails each request and the
  // callback reports it.
  _state->multi = curlApi() ? curlApi()->multi_init() : nullptr;
  if (!_state->multi) log::error("http: could not create the transfer pool");
}

// Closes explicitly, because an update() in progress may keep State alive beyond the client.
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
  // cancel() erases from the map, so the ids are copied before the first one is cancelled.
  std::vector<std::uint64_t> ids;
  for (auto& [id, t] : _state->transfers) ids.push_back(id);
  for (std::uint64_t id : ids) _state->cancel(id);
}

}  // namespace platform::http
