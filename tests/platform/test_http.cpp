// The HTTP client on a scripted transport and the manual clock: what arrives when, in
// frames, and every limit; then one smoke test of the libcurl transport against a local
// server on real sockets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/Platform.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/http/Transport.hpp"
#include "platform/http/UrlCheck.hpp"
#include "platform/image/ImageDecode.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Clock.hpp"
#include "support/LocalServer.hpp"
#include "support/ScriptedTransport.hpp"

namespace {

using bltest::ScriptedTransport;
using platform::http::Failure;
using platform::http::HttpClient;
using platform::http::Limits;
using platform::http::Response;
using platform::http::TransportResult;
using Script = ScriptedTransport::Script;

constexpr double kFrameMs = 25;  // 40 frames a second: whole milliseconds, exact sums

// Records what the app would ask the device's browser to open.
class RecordingDevice : public platform::Device {
 public:
  void openUrl(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::log::setStderr(false);
    platform::log::clearRecent();
  }
  void TearDown() override { platform::log::setStderr(true); }

  std::unique_ptr<HttpClient> makeClient() {
    return std::make_unique<HttpClient>(nullptr, std::make_unique<ScriptedTransport>(script));
  }

  // One frame of the app: the clock moves on, then the tick runs.
  void frame() {
    platform.manualClock()->advance(kFrameMs);
    ++frames;
    insideTick = true;
    platform.ticker().tick(platform.clock().millis());
    insideTick = false;
  }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Starts a request whose outcome lands in `got`, checking it never calls back from get().
  platform::http::RequestHandle get(const std::string& url, const Limits& limits,
                                    std::optional<Response>& got) {
    auto h = client->get(url, limits, [&](Response r) {
      EXPECT_TRUE(insideTick) << "callbacks run inside the tick";
      EXPECT_FALSE(got.has_value()) << "one outcome per request";
      got = std::move(r);
      doneAtFrame = frames;
    });
    EXPECT_FALSE(got.has_value()) << "get() never calls back from inside itself";
    return h;
  }

  platform::Platform platform;
  platform::ScopedPlatform scoped{platform};
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::unique_ptr<HttpClient> client = makeClient();
  bool insideTick = false;
  int frames = 0;
  int doneAtFrame = -1;
};

TEST(HttpLimits, DefaultsAreTheSafeForm) {
  const Limits l;
  EXPECT_EQ(l.connectTimeoutMs, 5000);
  EXPECT_EQ(l.totalTimeoutMs, 15000);
  EXPECT_GT(l.lowSpeedBytesPerSecond, 0);
  EXPECT_GT(l.lowSpeedSeconds, 0);
  EXPECT_LT(l.lowSpeedSeconds, 15);
  EXPECT_EQ(l.maxRedirects, 3);
  EXPECT_EQ(Limits::picture().maxBytes, 2u * 1024 * 1024);
  EXPECT_EQ(Limits::linkText().maxBytes, 4u * 1024);
  EXPECT_EQ(Limits::linkText().totalTimeoutMs, 15000);
}

TEST_F(Http, AnAnswerArrivesAtTheNextFrameWithWhatTheTransportSaw) {
  std::optional<Response> got;
  get("http://promo.example.org/link.html", Limits::linkText(), got);
  ASSERT_EQ(script->requests.size(), 1u);
  auto& r = script->requests[0];
  EXPECT_EQ(r.url, "http://promo.example.org/link.html");
  EXPECT_EQ(r.limits.maxBytes, 4096u) << "the transport is given the request's limits";
  runFrames(3);
  EXPECT_FALSE(got) << "nothing arrived yet";
  Script::send(r, "www.example");
  frame();
  EXPECT_FALSE(got) << "a part of the body is not an answer";
  TransportResult end;
  end.status = 200;
  end.finalUrl = "http://promo.example.org/moved.html";
  end.contentType = "text/plain";
  Script::send(r, ".org/summer");
  Script::end(r, end);
  frame();
  ASSERT_TRUE(got);
  EXPECT_EQ(doneAtFrame, 5);
  EXPECT_TRUE(got->ok) << got->reason;
  EXPECT_EQ(got->failure, Failure::None);
  EXPECT_EQ(got->body, "www.example.org/summer");
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->url, "http://promo.example.org/link.html");
  EXPECT_EQ(got->finalUrl, "http://promo.example.org/moved.html");
  EXPECT_EQ(got->contentType, "text/plain");
  EXPECT_EQ(client->pending(), 0u);
}

// The total time and the low speed are kept on the platform clock, so a transfer that
// stalls or drips ends on the very frame its limit passes, and no earlier.
TEST_F(Http, TimeLimitsEndATransferOnTheFrameTheyPass) {
  auto limits = [](long totalMs, long lowBytesPerSecond, long lowSeconds) {
    Limits l;
    l.totalTimeoutMs = totalMs;
    l.lowSpeedBytesPerSecond = lowBytesPerSecond;
    l.lowSpeedSeconds = lowSeconds;
    return l;
  };
  struct Case {
    const char* name;
    Limits limits;
    std::size_t bytesPerFrame;
    int endsAtFrame;  // 25 ms frames from the request
    const char* reason;
  } cases[] = {
      {"stalls: the low speed ends it at 1 s", limits(2000, 1, 1), 0, 40, "slower than 1 bytes/s for 1 s"},
      {"stalls, no low-speed check: the total ends it at 2 s", limits(2000, 0, 0), 0, 80,
       "not done within 2000 ms"},
      {"drips 80 B/s under a 100 B/s floor", limits(15000, 100, 1), 2, 40, "slower than 100 bytes/s"},
      {"drips 120 B/s over a 100 B/s floor: the total ends it", limits(2000, 100, 1), 3, 80,
       "not done within"},
      {"the defaults: a stall ends after 10 s", Limits{}, 0, 400, "slower than 32 bytes/s for 10 s"},
      {"the defaults: a steady drip ends at 15 s", Limits{}, 1, 600, "not done within 15000 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::log::clearRecent();
    std::optional<Response> got;
    frames = 0;
    doneAtFrame = -1;
    get("http://promo.example.org/banner.jpeg", c.limits, got);
    auto* r = &script->requests.back();
    const int pollsBefore = script->polls;
    while (!got && frames < 1000) {
      if (c.bytesPerFrame) Script::send(*r, std::string(c.bytesPerFrame, 'x'));
      frame();
      r = &script->requests.back();
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(doneAtFrame, c.endsAtFrame);
    EXPECT_EQ(script->polls - pollsBefore, doneAtFrame) << "every frame polls once and none waits";
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->failure, Failure::Timeout);
    EXPECT_NE(got->reason.find(c.reason), std::string::npos) << got->reason;
    EXPECT_TRUE(got->body.empty());
    EXPECT_TRUE(r->stopped) << "the transport lets go of it";
    EXPECT_TRUE(platform::log::contains("failed: timed out")) << "failures reach the debug log";
  }
  EXPECT_EQ(platform.ticker().size(), 0u);
}

// The body is counted as it arrives; past the limit the transfer stops on that frame.
TEST_F(Http, TheBodyIsCountedAsItArrives) {
  struct Case {
    const char* name;
    std::vector<std::size_t> chunks;  // one a frame; the transport ends it the frame after
    bool ok;
    int endsAtFrame;
  } cases[] = {
      {"exactly the limit", {4096}, true, 2},
      {"one byte past it at once", {4097}, false, 1},
      {"in pieces, the limit reached", {1000, 1000, 2096}, true, 4},
      {"in pieces, past it on the third", {1000, 1000, 2097, 10}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Response> got;
    frames = 0;
    doneAtFrame = -1;
    get("http://promo.example.org/link.html", Limits::linkText(), got);
    const std::size_t index = script->requests.size() - 1;
    for (std::size_t i = 0; i <= c.chunks.size() && !got; ++i) {
      if (i < c.chunks.size())
        Script::send(script->requests[index], std::string(c.chunks[i], 'a'));
      else
        Script::end(script->requests[index]);
      frame();
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(doneAtFrame, c.endsAtFrame);
    EXPECT_EQ(got->ok, c.ok) << got->reason;
    if (c.ok) {
      EXPECT_EQ(got->body.size(), 4096u);
    } else {
      EXPECT_EQ(got->failure, Failure::TooLarge);
      EXPECT_EQ(got->reason, "body larger than 4096 bytes");
      EXPECT_TRUE(got->body.empty());
      EXPECT_TRUE(script->requests[index].stopped) << "the transfer is stopped, not read to its end";
    }
  }
}

// What the transport reports as a failure, and what is refused before it starts, reaches
// the callback at the next frame with its reason and a line in the log.
TEST_F(Http, EveryFailureReachesTheCallbackWithAReason) {
  auto ended = [](Failure f, long status, const char* reason) {
    TransportResult r;
    r.failure = f;
    r.status = status;
    r.reason = reason;
    return r;
  };
  struct Case {
    const char* name;
    const char* url;
    std::optional<TransportResult> transportSays;  // none: refused before the transport
    Failure failure;
    long status;
  } cases[] = {
      {"404", "http://promo.example.org/missing", ended(Failure::HttpStatus, 404, "HTTP status 404"),
       Failure::HttpStatus, 404},
      {"redirects", "http://promo.example.org/loop",
       ended(Failure::TooManyRedirects, 302, "more than 3 redirects"), Failure::TooManyRedirects, 302},
      {"announced too large", "http://promo.example.org/big",
       ended(Failure::TooLarge, 200, "body larger than 2097152 bytes"), Failure::TooLarge, 200},
      {"nothing listening", "http://127.0.0.1:9/", ended(Failure::Network, 0, "Connection refused"),
       Failure::Network, 0},
      {"certificate", "https://promo.example.org/", ended(Failure::Tls, 0, "certificate refused"),
       Failure::Tls, 0},
      {"file: address", "file:///etc/passwd", std::nullopt, Failure::BadScheme, 0},
      {"no scheme", "promo.example.org/banner.jpeg", std::nullopt, Failure::BadScheme, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::log::clearRecent();
    std::optional<Response> got;
    const std::size_t before = script->requests.size();
    get(c.url, Limits::picture(), got);
    if (c.transportSays) {
      ASSERT_EQ(script->requests.size(), before + 1);
      Script::send(script->requests.back(), "partial");
      Script::end(script->requests.back(), *c.transportSays);
    } else {
      EXPECT_EQ(script->requests.size(), before) << "never handed to the transport";
    }
    frame();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->failure, c.failure) << platform::http::failureName(got->failure);
    EXPECT_EQ(got->status, c.status);
    EXPECT_FALSE(got->reason.empty());
    EXPECT_TRUE(got->body.empty());
    EXPECT_TRUE(platform::log::contains("failed")) << "failures reach the debug log";
  }

  // A transport that cannot start the transfer.
  script->refuse = Failure::Network;
  std::optional<Response> got;
  get("http://promo.example.org/banner.jpeg", Limits::picture(), got);
  EXPECT_FALSE(got);
  frame();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->failure, Failure::Network);
  EXPECT_EQ(got->reason, "refused by the script");
}

TEST_F(Http, NoUnsafeLinkIsEverOpened) {
  auto device = std::make_shared<RecordingDevice>();
  platform.setDevice(device);
  struct Case {
    const char* text;
    const char* opens;  // null when it must be refused
  } cases[] = {
      {"www.example.org/summer\n", "http://www.example.org/summer"},
      {"https://promo.example.org/a?b=c#d", "https://promo.example.org/a?b=c#d"},
      {"javascript:alert('http')", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"file:///home/http/secret", nullptr},
      {"data:text/html,<script>alert(1)</script>", nullptr},
      {"data:text/html,http", nullptr},
      {"http://user:secret@example.org/", nullptr},
      {"http://www.example.org@evil.example.com/", nullptr},
      {"http://example.org/\x07"
       "bell",
       nullptr},
      {"http://example.org/\r\nSet-Cookie: a=b", nullptr},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Response> got;
    get("http://promo.example.org/link.html", Limits::linkText(), got);
    Script::reply(script->requests.back(), c.text);
    frame();
    ASSERT_TRUE(got && got->ok);
    // What the banner does with a fetched link.
    const auto link = platform::http::bannerLink(got->body);
    if (link) platform::Platform::current().device().openUrl(link.url);
    if (c.opens) {
      expected.push_back(c.opens);
      EXPECT_TRUE(link) << link.reason;
    } else {
      EXPECT_FALSE(link) << link.url;
      EXPECT_FALSE(link.reason.empty());
    }
  }
  EXPECT_EQ(device->opened, expected);
}

TEST_F(Http, ABodyThatIsNotAPictureShowsNothing) {
  std::optional<Response> got;
  get("http://promo.example.org/banner.jpeg", Limits::picture(), got);
  Script::reply(script->requests.back(), "<html><body>Not a picture</body></html>", "text/html");
  frame();
  ASSERT_TRUE(got && got->ok);
  EXPECT_FALSE(platform::image::decode(got->body));
}

TEST_F(Http, TheTickIsSubscribedOnlyWhileRequestsAreOpen) {
  EXPECT_EQ(platform.ticker().size(), 0u);
  std::optional<Response> a, b;
  get("http://promo.example.org/a", Limits::linkText(), a);
  EXPECT_EQ(platform.ticker().size(), 1u);
  get("http://promo.example.org/b", Limits::linkText(), b);
  EXPECT_EQ(platform.ticker().size(), 1u);
  Script::reply(script->requests[0], "a");
  frame();
  EXPECT_TRUE(a);
  EXPECT_EQ(platform.ticker().size(), 1u) << "one is still open";
  Script::reply(script->requests[1], "b");
  frame();
  EXPECT_TRUE(b);
  EXPECT_EQ(platform.ticker().size(), 0u);
  const int polls = script->polls;
  runFrames(5);
  EXPECT_EQ(script->polls, polls) << "an idle client costs a frame nothing";
}

TEST_F(Http, ACancelledRequestNeverCallsBack) {
  int calls = 0;
  auto stalled =
      client->get("http://promo.example.org/a", Limits::linkText(), [&](const Response&) { ++calls; });
  runFrames(3);
  EXPECT_TRUE(stalled.active());
  stalled.cancel();
  EXPECT_FALSE(stalled.active());
  EXPECT_TRUE(script->requests[0].stopped) << "the transport lets go of it";
  EXPECT_EQ(client->pending(), 0u);
  EXPECT_EQ(platform.ticker().size(), 0u);
  // A finished request is cancelled too late to matter: it already called back once.
  auto quickOne =
      client->get("http://promo.example.org/b", Limits::linkText(), [&](const Response&) { ++calls; });
  Script::reply(script->requests[1], "b");
  frame();
  EXPECT_EQ(calls, 1);
  quickOne.cancel();
  stalled.cancel();
  runFrames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(platform::http::RequestHandle().active());
}

TEST_F(Http, ACallbackMayCancelAnotherOrStartMore) {
  std::vector<std::string> seen;
  platform::http::RequestHandle stalled;
  client->get("http://promo.example.org/plain", Limits::linkText(), [&](const Response& r) {
    seen.push_back("plain");
    EXPECT_TRUE(r.ok);
    stalled.cancel();
    client->get("http://promo.example.org/https", Limits::linkText(),
                [&](const Response&) { seen.push_back("https"); });
  });
  stalled = client->get("http://promo.example.org/stall", Limits::linkText(),
                        [&](const Response&) { seen.push_back("stall"); });
  Script::reply(script->requests[0], "plain");
  Script::reply(script->requests[1], "stall");  // answered in the same frame, but cancelled first
  frame();
  EXPECT_EQ(seen, std::vector<std::string>{"plain"});
  ASSERT_EQ(script->requests.size(), 3u);
  Script::reply(script->requests[2], "https");
  runFrames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", "https"}));
  EXPECT_EQ(client->pending(), 0u);
}

TEST_F(Http, DestroyingTheClientCancelsEverything) {
  int calls = 0;
  platform::http::RequestHandle handle;
  {
    auto own = makeClient();
    handle =
        own->get("http://promo.example.org/stall", Limits::linkText(), [&](const Response&) { ++calls; });
    own->get("file:///etc/passwd", Limits::linkText(), [&](const Response&) { ++calls; });
    EXPECT_EQ(platform.ticker().size(), 1u);
  }
  EXPECT_EQ(platform.ticker().size(), 0u);
  EXPECT_FALSE(handle.active());
  EXPECT_EQ(script->open(), 0u) << "the transport is gone with its client";
  handle.cancel();  // harmless once the client is gone
  runFrames(3);
  EXPECT_EQ(calls, 0);
}

TEST_F(Http, ACallbackMayDestroyItsOwnClient) {
  auto own = makeClient();
  int calls = 0;
  own->get("http://promo.example.org/a", Limits::linkText(), [&](const Response&) {
    ++calls;
    own.reset();
  });
  own->get("http://promo.example.org/b", Limits::linkText(), [&](const Response&) {
    ++calls;
    own.reset();
  });
  Script::reply(script->requests[0], "a");
  Script::reply(script->requests[1], "b");
  frame();
  EXPECT_EQ(own, nullptr);
  runFrames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(platform.ticker().size(), 0u);
}

// The libcurl transport on real sockets against tests/fixtures/http/server.py. Only the
// outcomes are checked, never how long they took: the machine may be busy.
TEST(HttpSmoke, TheLibcurlTransportAgainstALocalServer) {
  platform::log::setStderr(false);
  bltest::LocalServer server(std::string(BL_TEST_FIXTURES) + "/http/server.py");
  ASSERT_GT(server.port(), 0) << "test server did not start";
  platform::Platform platform;
  platform.setClock(std::make_shared<platform::SystemClock>());
  platform::ScopedPlatform scoped{platform};
  HttpClient client;

  // Frames as the app runs them, until `done`; the cap only keeps a broken run from hanging.
  auto pump = [&](const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      platform.ticker().tick(platform.clock().millis());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };

  // An address where nothing listens.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int closedPort = ntohs(addr.sin_port);
  close(listener);

  Limits stall;
  stall.totalTimeoutMs = 1000;
  struct Case {
    const char* name;
    std::string url;
    Limits limits;
    Failure failure;
    long status;
  } cases[] = {
      {"the banner", server.url("/images/campaigns/ZRQ/ZRQ_Mobile_App_banner.jpeg"), Limits::picture(),
       Failure::None, 200},
      {"three redirects", server.url("/chain/3"), Limits::linkText(), Failure::None, 200},
      {"four redirects", server.url("/chain/4"), Limits::linkText(), Failure::TooManyRedirects, 302},
      {"redirect loop", server.url("/loop"), Limits::linkText(), Failure::TooManyRedirects, 302},
      {"redirect to file:", server.url("/redirect-file"), Limits::linkText(), Failure::BadScheme, 302},
      {"404", server.url("/missing"), Limits::linkText(), Failure::HttpStatus, 404},
      {"oversized with length", server.url("/big"), Limits::picture(), Failure::TooLarge, 200},
      // Ended by the client as the bytes came, before the transport knew a status.
      {"oversized stream", server.url("/big-stream"), Limits::picture(), Failure::TooLarge, 0},
      {"oversized link", server.url("/links/big"), Limits::linkText(), Failure::TooLarge, 200},
      {"nothing listening", "http://127.0.0.1:" + std::to_string(closedPort) + "/", Limits::linkText(),
       Failure::Network, 0},
      {"stall", server.url("/stall"), stall, Failure::Timeout, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Response> got;
    client.get(c.url, c.limits, [&](Response r) { got = std::move(r); });
    ASSERT_TRUE(pump([&] { return got.has_value(); }));
    EXPECT_EQ(got->failure, c.failure) << platform::http::failureName(got->failure) << ": " << got->reason;
    EXPECT_EQ(got->ok, c.failure == Failure::None);
    EXPECT_EQ(got->status, c.status);
    if (!got->ok) {
      EXPECT_FALSE(got->reason.empty());
    }
    if (std::string(c.name) == "the banner") {
      EXPECT_EQ(got->contentType, "image/jpeg");
      const auto decoded = platform::image::decode(got->body);
      ASSERT_TRUE(decoded) << decoded.reason;
      EXPECT_EQ(decoded.bitmap->width, 64);
      EXPECT_EQ(decoded.bitmap->height, 32);
    }
    if (std::string(c.name) == "three redirects") {
      EXPECT_EQ(got->body, "arrived");
      EXPECT_EQ(got->finalUrl, server.url("/chain/0"));
    }
  }

  // A reply the server holds arrives once the test releases it, and not before.
  std::optional<Response> held, released;
  client.get(server.url("/hold/link"), Limits::linkText(), [&](Response r) { held = std::move(r); });
  for (int i = 0; i < 20; ++i) platform.ticker().tick(platform.clock().millis());
  EXPECT_FALSE(held);
  client.get(server.url("/release/link"), Limits::linkText(), [&](Response r) { released = std::move(r); });
  ASSERT_TRUE(pump([&] { return held && released; }));
  EXPECT_EQ(held->body, "held link");
  EXPECT_EQ(client.pending(), 0u);
  EXPECT_EQ(platform.ticker().size(), 0u);
  platform::log::setStderr(true);
}

}  // namespace
