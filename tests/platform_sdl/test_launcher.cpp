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

// The window opens on its own thread only where SDL allows it: a window surface on a named display,
// with a session bus SDL need not fork a helper to find.
TEST(WindowOnThreadFits, OnlyForAWindowSurfaceOnANamedDisplayWithASessionBus) {
  RunOptions surface;
  RunOptions gl;
  gl.presenter = Presenter::Gl;
  const char* bus = "unix:path=/run/user/1000/bus";
  struct Case {
    const RunOptions* options;
    const char* display;
    const char* wayland;
    const char* bus;
    bool expected;
  } cases[] = {
      {&surface, ":0", nullptr, bus, true},      {&surface, nullptr, "wayland-0", bus, true},
      {&surface, nullptr, nullptr, bus, false},  {&surface, "", "", bus, false},
      {&gl, ":0", nullptr, bus, false},           // a GL context belongs to the thread that made it
      {&surface, ":0", nullptr, nullptr, false},  // SDL would fork a helper to find the bus
      {&surface, ":0", nullptr, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowOnThreadFits(*c.options, c.display, c.wayland, c.bus), c.expected)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
        << (c.bus ? c.bus : "-");
}

}  // namespace
}  // namespace platform::sdl
