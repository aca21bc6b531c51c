#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/Platform.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/http/UrlCheck.hpp"
#include "platform/image/ImageDecode.hpp"
#include "platform/log/Log.hpp"
#include "support/LocalServer.hpp"

namespace {

using platform::http::Failure;
using platform::http::HttpClient;
using platform::http::Limits;
using platform::http::Response;
using Clock = std::chrono::steady_clock;

// The test server (tests/fixtures/http/server.py) on 127.0.0.1 and a free port.
class TestServer : public bltest::LocalServer {
 public:
  TestServer() : LocalServer(std::string(BL_TEST_FIXTURES) + "/http/server.py") {}
};

// Records what the app would ask the device's browser to open.
class RecordingDevice : public platform::Device {
 public:
  void openUrl(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

Limits quick(Limits l = {}) {
  l.connectTimeoutMs = 1000;
  l.totalTimeoutMs = 2000;
  l.lowSpeedSeconds = 1;
  l.lowSpeedBytesPerSecond = 1;
  return l;
}

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.port(), 0) << "test server did not start";
    platform::log::setStderr(false);
    platform::log::clearRecent();
  }
  void TearDown() override { platform::log::setStderr(true); }

  // Pumps frames the way the app does until `done` or the deadline; records the
  // slowest frame so tests can show no frame waits on the network.
  double pump(const std::function<bool()>& done, double maxSeconds) {
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < std::chrono::duration<double>(maxSeconds)) {
      const auto t0 = Clock::now();
      insideTick = true;
      platform.ticker().tick(0);
      insideTick = false;
      slowestFrameMs =
          std::max(slowestFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Fetches one address and waits for its outcome.
  Response fetch(const std::string& url, const Limits& limits, double maxSeconds = 10) {
    std::optional<Response> got;
    client.get(url, limits, [&](Response r) {
      EXPECT_TRUE(insideTick) << "callbacks run inside the tick";
      got = std::move(r);
    });
    EXPECT_FALSE(got.has_value()) << "get() never calls back from inside itself";
    elapsed = pump([&] { return got.has_value(); }, maxSeconds);
    EXPECT_TRUE(got.has_value()) << url << " did not end within " << maxSeconds << " s";
    return got.value_or(Response{});
  }

  TestServer server;
  platform::Platform platform;
  platform::ScopedPlatform scoped{platform};
  HttpClient client;
  bool insideTick = false;
  double slowestFrameMs = 0;
  double elapsed = 0;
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

TEST_F(Http, BannerPictureAndLinkArriveTogether) {
  std::optional<Response> picture, link;
  client.get(server.url("/images/campaigns/ZRQ/ZRQ_Mobile_App_banner.jpeg"), Limits::picture(),
             [&](Response r) { picture = std::move(r); });
  client.get(server.url("/images/campaigns/ZRQ/link.html"), Limits::linkText(),
             [&](Response r) { link = std::move(r); });
  EXPECT_EQ(client.pending(), 2u);
  pump([&] { return picture && link; }, 10);
  ASSERT_TRUE(picture && link);
  ASSERT_TRUE(picture->ok) << picture->reason;
  ASSERT_TRUE(link->ok) << link->reason;
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->contentType, "image/jpeg");

  const auto decoded = platform::image::decode(picture->body);
  ASSERT_TRUE(decoded) << decoded.reason;
  EXPECT_EQ(decoded.bitmap->width, 64);
  EXPECT_EQ(decoded.bitmap->height, 32);
  EXPECT_EQ(platform::http::bannerLink(link->body).url, "http://www.example.org/summer");
  EXPECT_EQ(client.pending(), 0u);
  EXPECT_LT(slowestFrameMs, 50);
}

TEST_F(Http, UpToThreeRedirectsAreFollowed) {
  const Response r = fetch(server.url("/chain/3"), quick());
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.body, "arrived");
  EXPECT_EQ(r.finalUrl, server.url("/chain/0"));
}

TEST_F(Http, EveryFailureEndsInTimeAsAFailedResponseWithAReason) {
  Limits smallLink = quick(Limits::linkText());
  Limits stallTotal = quick();
  stallTotal.lowSpeedSeconds = 60;  // only the total timeout can end this one
  Limits stallLowSpeed = quick();
  stallLowSpeed.totalTimeoutMs = 8000;  // the low-speed abort has to end this one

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

  struct Case {
    const char* name;
    std::string url;
    Limits limits;
    Failure failure;
    double maxSeconds;
  } cases[] = {
      {"404", server.url("/missing"), quick(), Failure::HttpStatus, 2},
      {"oversized with length", server.url("/big"), quick(Limits::picture()), Failure::TooLarge, 2},
      {"oversized stream", server.url("/big-stream"), quick(Limits::picture()), Failure::TooLarge, 2},
      {"oversized link", server.url("/links/big"), smallLink, Failure::TooLarge, 2},
      {"redirect loop", server.url("/loop"), quick(), Failure::TooManyRedirects, 2},
      {"four redirects", server.url("/chain/4"), quick(), Failure::TooManyRedirects, 2},
      {"redirect to file:", server.url("/redirect-file"), quick(), Failure::BadScheme, 2},
      {"file: address", "file:///etc/passwd", quick(), Failure::BadScheme, 1},
      {"nothing listening", "http://127.0.0.1:" + std::to_string(closedPort) + "/", quick(), Failure::Network,
       2},
      {"slow drip", server.url("/slow"), quick(), Failure::Timeout, 3.5},
      {"stall, total timeout", server.url("/stall"), stallTotal, Failure::Timeout, 3.5},
      {"stall, low-speed abort", server.url("/stall"), stallLowSpeed, Failure::Timeout, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::log::clearRecent();
    slowestFrameMs = 0;
    const Response r = fetch(c.url, c.limits, c.maxSeconds);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.failure) << platform::http::failureName(r.failure) << ": " << r.reason;
    EXPECT_FALSE(r.reason.empty());
    EXPECT_TRUE(r.body.empty());
    EXPECT_LT(elapsed, c.maxSeconds);
    EXPECT_LT(slowestFrameMs, 50) << "a frame waited on the network";
    EXPECT_TRUE(platform::log::contains("failed")) << "failures reach the debug log";
  }
  EXPECT_EQ(platform.ticker().size(), 0u);
}

TEST_F(Http, A404CarriesItsStatus) {
  const Response r = fetch(server.url("/missing"), quick());
  EXPECT_EQ(r.failure, Failure::HttpStatus);
  EXPECT_EQ(r.status, 404);
}

TEST_F(Http, ABodyThatIsNotAPictureShowsNothing) {
  const Response r = fetch(server.url("/not-image"), quick(Limits::picture()));
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_FALSE(platform::image::decode(r.body));
}

TEST_F(Http, NoUnsafeLinkIsEverOpened) {
  auto device = std::make_shared<RecordingDevice>();
  platform.setDevice(device);
  struct Case {
    const char* name;
    const char* opens;  // null when it must be refused
  } cases[] = {
      {"plain", "http://www.example.org/summer"},
      {"https", "https://promo.example.org/a?b=c#d"},
      {"javascript", nullptr},
      {"javascript-bare", nullptr},
      {"file", nullptr},
      {"file-http", nullptr},
      {"data", nullptr},
      {"data-http", nullptr},
      {"userinfo", nullptr},
      {"userinfo-trick", nullptr},
      {"control", nullptr},
      {"header-split", nullptr},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Response r = fetch(server.url(std::string("/links/") + c.name), quick(Limits::linkText()));
    ASSERT_TRUE(r.ok) << r.reason;
    // What the banner does with a fetched link.
    const auto link = platform::http::bannerLink(r.body);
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

TEST_F(Http, TheTickIsSubscribedOnlyWhileRequestsAreOpen) {
  EXPECT_EQ(platform.ticker().size(), 0u);
  bool done = false;
  client.get(server.url("/links/plain"), quick(), [&](const Response&) { done = true; });
  EXPECT_EQ(platform.ticker().size(), 1u);
  client.get(server.url("/links/https"), quick(), [&](const Response&) {});
  EXPECT_EQ(platform.ticker().size(), 1u);
  pump([&] { return client.pending() == 0; }, 5);
  EXPECT_TRUE(done);
  EXPECT_EQ(platform.ticker().size(), 0u);
}

TEST_F(Http, ACancelledRequestNeverCallsBack) {
  int calls = 0;
  auto stalled = client.get(server.url("/stall"), quick(), [&](const Response&) { ++calls; });
  pump([] { return false; }, 0.3);
  EXPECT_TRUE(stalled.active());
  stalled.cancel();
  EXPECT_FALSE(stalled.active());
  EXPECT_EQ(client.pending(), 0u);
  EXPECT_EQ(platform.ticker().size(), 0u);
  // A finished request is cancelled too late to matter: it already called back once.
  auto quickOne = client.get(server.url("/links/plain"), quick(), [&](const Response&) { ++calls; });
  pump([&] { return calls == 1; }, 5);
  quickOne.cancel();
  stalled.cancel();
  pump([] { return false; }, 0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(platform::http::RequestHandle().active());
}

TEST_F(Http, ACallbackMayCancelAnotherOrStartMore) {
  std::vector<std::string> seen;
  platform::http::RequestHandle stalled;
  client.get(server.url("/links/plain"), quick(), [&](const Response& r) {
    seen.push_back("plain");
    EXPECT_TRUE(r.ok);
    stalled.cancel();
    client.get(server.url("/links/https"), quick(), [&](const Response&) { seen.push_back("https"); });
  });
  stalled = client.get(server.url("/stall"), quick(), [&](const Response&) { seen.push_back("stall"); });
  pump([&] { return seen.size() >= 2; }, 5);
  pump([] { return false; }, 0.2);
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", "https"}));
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(Http, DestroyingTheClientCancelsEverything) {
  int calls = 0;
  platform::http::RequestHandle handle;
  {
    HttpClient own;
    handle = own.get(server.url("/stall"), quick(), [&](const Response&) { ++calls; });
    own.get(server.url("file:///etc/passwd"), quick(), [&](const Response&) { ++calls; });
    EXPECT_EQ(platform.ticker().size(), 1u);
  }
  EXPECT_EQ(platform.ticker().size(), 0u);
  EXPECT_FALSE(handle.active());
  handle.cancel();  // harmless once the client is gone
  pump([] { return false; }, 0.2);
  EXPECT_EQ(calls, 0);
}

TEST_F(Http, ACallbackMayDestroyItsOwnClient) {
  auto own = std::make_unique<HttpClient>();
  int calls = 0;
  own->get(server.url("/links/plain"), quick(), [&](const Response&) {
    ++calls;
    own.reset();
  });
  own->get(server.url("/links/https"), quick(), [&](const Response&) {
    ++calls;
    own.reset();
  });
  pump([&] { return own == nullptr; }, 5);
  pump([] { return false; }, 0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(platform.ticker().size(), 0u);
}

}  // namespace
