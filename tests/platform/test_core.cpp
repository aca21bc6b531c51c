#include <gtest/gtest.h>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace {

TEST(Ticker, ListenersMayUnsubscribeOthersDuringATick) {
  platform::Ticker t;
  std::vector<int> calls;
  platform::Ticker::Id second = 0;
  t.add([&](double) {
    calls.push_back(1);
    t.remove(second);
    t.add([&](double) { calls.push_back(3); });
  });
  second = t.add([&](double) { calls.push_back(2); });
  t.tick(0);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  t.tick(0);
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
  platform::Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    double x = a.next();
    EXPECT_EQ(x, b.next());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

TEST(ManualClock, MovesOnlyForwardAndCarriesWallTime) {
  platform::ManualClock c(1000);
  c.advance(250);
  c.advance(-50);
  EXPECT_EQ(c.millis(), 250);
  EXPECT_EQ(c.wallMillis(), 1250);
}

TEST(Log, KeepsLinesForLaterReading) {
  platform::log::clearRecent();
  platform::log::setStderr(false);
  platform::log::warn("frame {} out of range", 7);
  EXPECT_TRUE(platform::log::contains("frame 7 out of range"));
  platform::log::setStderr(true);
}

}  // namespace
