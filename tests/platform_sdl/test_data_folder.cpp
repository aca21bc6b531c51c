/*
 * Checks which data folder xdgDataFolder picks from the two environment values: a usable
 * XDG_DATA_HOME first, else .local/share under HOME, else an empty string.
 */
#include <gtest/gtest.h>

#include "platform/sdl/DataFolder.hpp"

namespace platform::sdl {
namespace {

TEST(DataFolder, FollowsTheXdgRulesAndNeverTheRoot) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* folder;
  };
  // For "//" and "/home/kit/" the first is only the root, so HOME is used, and its trailing slash
  // does not double in the result.
  const Case cases[] = {
      {"/d/share", "/home/kit", "/d/share/App/App"},
      {"/d/share/", "/home/kit", "/d/share/App/App"},
      {nullptr, "/home/kit", "/home/kit/.local/share/App/App"},
      {"", "/home/kit", "/home/kit/.local/share/App/App"},      // empty counts as unset
      {"data", "/home/kit", "/home/kit/.local/share/App/App"},  // relative counts as unset
      {"/", "/home/kit", "/home/kit/.local/share/App/App"},
      {"//", "/home/kit/", "/home/kit/.local/share/App/App"},
      {"", "", ""},  // no usable base at all: none
      {nullptr, "/", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Null must be replaced here, since appending a null pointer to a std::string is undefined.
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(xdgDataFolder(c.xdg, c.home, "App"), c.folder);
  }
}

}  // namespace
}  // namespace platform::sdl
