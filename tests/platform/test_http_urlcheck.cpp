#include <gtest/gtest.h>

#include "platform/http/UrlCheck.hpp"

namespace {

using platform::http::checkLink;
using platform::http::withHttpPrefix;

TEST(UrlCheck, HttpIsPutInFrontOnlyWhenTheTextLacksIt) {
  EXPECT_EQ(withHttpPrefix("www.example.org/summer"), "http://www.example.org/summer");
  EXPECT_EQ(withHttpPrefix("https://example.org/"), "https://example.org/");
  EXPECT_EQ(withHttpPrefix("example.org/?from=http"), "example.org/?from=http");  // "http" anywhere counts
  EXPECT_EQ(withHttpPrefix("  www.example.org/x\r\n"), "http://www.example.org/x");
}

TEST(UrlCheck, AcceptsPlainWebAddresses) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://www.example.org/summer", "http://www.example.org/summer"},
      {"https://promo.example.org/a?b=c#d", "https://promo.example.org/a?b=c#d"},
      {"HTTPS://Example.org", "https://Example.org/"},
      {"http://example.org:8080/x", "http://example.org:8080/x"},
      {"http://93.184.216.34/", "http://93.184.216.34/"},
      {"http://[2001:db8::1]/", "http://[2001:db8::1]/"},
      {"http://exa%6dple.org/", "http://example.org/"},  // what is opened is the re-serialised form
  };
  for (const Case& c : cases) {
    const auto check = checkLink(c.in);
    EXPECT_TRUE(check) << c.in << ": " << check.reason;
    EXPECT_EQ(check.url, c.out) << c.in;
  }
}

TEST(UrlCheck, RefusesEverythingElseWithAReason) {
  const char* cases[] = {
      "",
      "javascript:alert('http')",
      "http://javascript:alert(1)",  // what a bare javascript: text becomes
      "file:///etc/passwd",
      "http://file:///etc/passwd",
      "data:text/html,<script>alert(1)</script>",
      "http://data:text/html,<b>",
      "ftp://example.org/",
      "http:example.org",
      "http:/example.org",
      "//example.org/",
      "http://",
      "http:///path",
      "http://user:secret@example.org/",
      "http://user@example.org/",
      "http://@example.org/",
      "http:///@example.org",
      "https:///user@example.org/x",
      "http:////@example.org",
      "http://www.example.org@evil.example.com/",
      "http://example.org/\x07",
      "http://example.org/\r\nSet-Cookie: a=b",
      "http://exa\tmple.org/",
      "http://example.org/a b",
      "http://example.org\\@evil.example.com/",
      "http://ex\xC3\xA4mple.org/",
      "http://example.org:port/",
      "http://example.org:99999/",
      "http://localhost/",
      "http://-bad-.org/",
  };
  for (const char* in : cases) {
    const auto check = checkLink(in);
    EXPECT_FALSE(check) << in << " -> " << check.url;
    EXPECT_TRUE(check.url.empty()) << in;
    EXPECT_FALSE(check.reason.empty()) << in;
  }
}

TEST(UrlCheck, BannerLinkAppliesThePrefixThenTheCheck) {
  EXPECT_EQ(platform::http::bannerLink("www.example.org/summer\n").url, "http://www.example.org/summer");
  EXPECT_FALSE(platform::http::bannerLink("javascript:alert(1)"));
  EXPECT_FALSE(platform::http::bannerLink("file:///home/http/x"));
}

}  // namespace
