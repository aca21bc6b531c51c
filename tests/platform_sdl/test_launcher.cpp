// Where the launcher keeps libX11's compiled compose table: the user's own choice wins, and the
// folder is under the user's cache folder or nowhere.
#include <gtest/gtest.h>

#include "platform/sdl/Launcher.hpp"

namespace platform::sdl {
namespace {

TEST(ComposeCacheFolder, FollowsTheUsersFolders) {
  struct Case {
    const char* composeCache;
    const char* xdgCache;
    const char* home;
    const char* expected;
  } cases[] = {
      {nullptr, "/c", "/h", "/c/Brightleaf/compose"},
      {nullptr, nullptr, "/h", "/h/.cache/Brightleaf/compose"},
      {nullptr, "", "/h", "/h/.cache/Brightleaf/compose"},
      {nullptr, "relative", "/h", "/h/.cache/Brightleaf/compose"},  // not an absolute path: ignored
      {"/mine", "/c", "/h", ""},                                    // the user's choice is kept
      {"", "/c", "/h", ""},                                         // even an empty one (no cache)
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(composeCacheFolder(c.composeCache, c.xdgCache, c.home, "Brightleaf"), c.expected)
        << (c.composeCache ? c.composeCache : "-") << " " << (c.xdgCache ? c.xdgCache : "-") << " "
        << (c.home ? c.home : "-");
}

}  // namespace
}  // namespace platform::sdl
