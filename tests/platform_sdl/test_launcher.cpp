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

// The window opens on its own thread only where SDL allows it: a window surface on a named display.
TEST(WindowOnThreadFits, OnlyForAWindowSurfaceOnANamedDisplay) {
  RunOptions surface;
  RunOptions gl;
  gl.presenter = Presenter::Gl;
  struct Case {
    const RunOptions* options;
    const char* display;
    const char* wayland;
    bool expected;
  } cases[] = {
      {&surface, ":0", nullptr, true},     {&surface, nullptr, "wayland-0", true},
      {&surface, nullptr, nullptr, false}, {&surface, "", "", false},
      {&gl, ":0", nullptr, false},  // a GL context belongs to the thread that made it
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowOnThreadFits(*c.options, c.display, c.wayland), c.expected)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
}

}  // namespace
}  // namespace platform::sdl
