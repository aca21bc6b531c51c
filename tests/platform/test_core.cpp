/*
 * Checks the small services the platform offers: the ticker that calls listeners per frame, the
 * log kept in memory, seeded random numbers, the manual clock and the states held by a platform
 * context. Ticks and clock steps are given by hand, so no test waits for real time. The log is
 * shared by the whole process, so the log tests silence its output to stderr and switch it back on
 * afterwards.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace {

TEST(Ticker, ListenersMayUnsubscribeOthersDuringATick) {
  platform::Ticker t;
  std::vector<int> calls;
  // Declared ahead of the first listener, which captures it by reference; the id is filled in
  // below, before the first tick.
  platform::Ticker::Id second = 0;
  t.add([&](double) {
    calls.push_back(1);
    t.remove(second);
    t.add([&](double) { calls.push_back(3); });
  });
  second = t.add([&](double) { calls.push_back(2); });
  t.tick(0);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  // The first listener now removes an id that is already gone and adds one more listener, which
  // has to wait for a later tick. The one added in the first tick runs now, hence a single 3.
  t.tick(0);
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

TEST(Ticker, ListenersSayWhenTheyNextWantAFrame) {
  // Positive infinity means that no frame is wanted, negative infinity that one is due at once.
  constexpr double kNever = std::numeric_limits<double>::infinity();
  platform::Ticker t;
  EXPECT_EQ(t.nextDueMs(), kNever) << "no listener";
  const auto follower = t.addFollower([](double) {});
  EXPECT_EQ(t.nextDueMs(), kNever) << "a follower asks for no frame of its own";
  const auto later = t.add([](double) {});
  t.setDue(later, [] { return 900.0; });
  const auto sooner = t.add([](double) {});
  t.setDue(sooner, [] { return 400.0; });
  EXPECT_EQ(t.nextDueMs(), 400) << "the earliest due time";
  const auto plain = t.add([](double) {});
  EXPECT_EQ(t.nextDueMs(), -kNever) << "a plain listener wants every frame";
  t.remove(plain);
  t.remove(sooner);
  EXPECT_EQ(t.nextDueMs(), 900);
  // Followers still run with every frame.
  int runs = 0;
  t.remove(follower);
  t.addFollower([&](double) { ++runs; });
  t.tick(0);
  EXPECT_EQ(runs, 1);
}

TEST(Log, ChatterIsKeptShorterThanProblemsAndLinesStayInOrder) {
  namespace log = platform::log;
  log::clearRecent();
  log::setStderr(false);
  log::setCapacity(8);  // 8 warnings and errors, 2 debug and info lines
  log::warn("early warning");
  for (int i = 0; i < 5; ++i) log::debug("chatter {}", i);
  log::error("an error");
  log::info("last info");
  std::vector<std::string> texts;
  for (const auto& l : log::recent()) texts.push_back(l.text);
  // Of the six debug and info lines the last two survive, and they are merged with the problems in
  // the order of logging.
  EXPECT_EQ(texts, (std::vector<std::string>{"early warning", "chatter 4", "an error", "last info"}));
  EXPECT_TRUE(log::contains("early warning"));
  EXPECT_FALSE(log::contains("chatter 0"));
  log::setCapacity(4096);
  log::setStderr(true);
  log::clearRecent();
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
  // The step back by 50 is ignored, so 250 remains and the wall time is 1000 + 250.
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

namespace {

// A state that notes when it goes, and which context was current then.
struct Noted {
  static inline std::vector<std::pair<std::string, platform::Platform*>> gone;
  std::string name;
  ~Noted() { gone.emplace_back(name, &platform::Platform::current()); }
};
struct First : Noted {};
struct Second : Noted {};

TEST(PlatformContext, KeepsOneStateOfEachTypeAndDropsThemLastMadeFirst) {
  Noted::gone.clear();
  platform::Platform outer;
  platform::ScopedPlatform outerScope(outer);
  {
    platform::Platform p;
    platform::ScopedPlatform scope(p);
    p.state<First>().name = "first";
    p.state<Second>().name = "second";
    EXPECT_EQ(&p.state<First>(), &p.state<First>());
    EXPECT_EQ(p.state<First>().name, "first");
    // Another context has states of its own.
    EXPECT_TRUE(outer.state<First>().name.empty());
    // Asking outer for its state made one. It is dropped and its entry erased, so gone will hold
    // the two states of p alone.
    outer.clearStates();
    Noted::gone.clear();
  }
  // Both went with their context, while it was the current one.
  ASSERT_EQ(Noted::gone.size(), 2u);
  EXPECT_EQ(Noted::gone[0].first, "second");
  EXPECT_EQ(Noted::gone[1].first, "first");
  // scope ends before p, so outer is current again when the destruction of p begins; p has to make
  // itself current while its states go. Its address cannot be compared here, as p is out of scope.
  EXPECT_NE(Noted::gone[0].second, &outer);
  EXPECT_EQ(&platform::Platform::current(), &outer);
}

}  // namespace
