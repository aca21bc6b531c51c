/*
 * Feeds argument lists to parseCommandLine and compares the options and the list of problems that
 * come back. The parser does not stop at a bad argument: it records a problem, keeps the default
 * for that option and goes on with the rest. The mode decides where shared options such as the
 * data folder end up, in the window options or in the drive options, and which other options are
 * allowed. Most cases are table rows, and a trace with the row's arguments is attached to any
 * failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brightleaf/CommandLine.hpp"

namespace brightleaf {
namespace {

using platform::sdl::Presenter;

// Makes the trace text for a table row; "(none)" keeps the row without arguments recognisable in a
// failure message.
std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
  return s.empty() ? "(none)" : s;
}

TEST(CommandLine, WindowOptionsAndTheirBadValues) {
  // The expected result of one row. Here only the number of problems is compared; their wording is
  // checked in EveryBadInputIsNamed.
  struct Case {
    std::vector<std::string> args;
    int width, height;
    bool fullscreen;
    long frames;
    std::size_t problems;
  };
  // A refused value leaves 405 by 720 and -1 frames in place, while good arguments in the same row
  // still count, as in the last row. The size may use a small or a capital x, but both numbers
  // must be there and above zero, and a width of 8193 is already too large.
  const Case cases[] = {
      {{}, 405, 720, false, -1, 0},
      {{"--window", "640x1136"}, 640, 1136, false, -1, 0},
      {{"--window=800X600", "--fullscreen"}, 800, 600, true, -1, 0},
      {{"--window", "0x720"}, 405, 720, false, -1, 1},
      {{"--window", "12x"}, 405, 720, false, -1, 1},
      {{"--window", "99999x10"}, 405, 720, false, -1, 1},
      {{"--window", "8193x10"}, 405, 720, false, -1, 1},
      {{"--window", "x"}, 405, 720, false, -1, 1},
      {{"--window"}, 405, 720, false, -1, 1},
      {{"--frames", "5"}, 405, 720, false, 5, 0},
      {{"--frames", "-3"}, 405, 720, false, -1, 1},
      {{"--frames", "2x"}, 405, 720, false, -1, 1},
      {{"--frames", "0"}, 405, 720, false, -1, 1},
      {{"--bogus", "--fullscreen"}, 405, 720, true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const ParsedCommandLine p = parseCommandLine(c.args);
    // Window is the mode whenever neither --drive nor --demo is given, even if there were
    // problems.
    EXPECT_EQ(p.options.mode, LaunchMode::Window);
    EXPECT_EQ(p.options.window.width, c.width);
    EXPECT_EQ(p.options.window.height, c.height);
    EXPECT_EQ(p.options.window.fullscreen, c.fullscreen);
    EXPECT_EQ(p.options.window.frames, c.frames);
    EXPECT_EQ(p.problems.size(), c.problems);
  }
}

TEST(CommandLine, PathsTimesAndTheRenderer) {
  const ParsedCommandLine p =
      parseCommandLine({"--data-dir", "/tmp/d", "--log-file", "l.txt", "--headless-png", "a.png",
                        "--quit-after-ms", "1500", "--fps", "60", "-v"});
  EXPECT_TRUE(p.problems.empty());
  // A reference into p, so p has to stay alive for all the checks below.
  const platform::sdl::RunOptions& o = p.options.window;
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.logFile, "l.txt");
  EXPECT_EQ(o.headlessPng, "a.png");
  EXPECT_DOUBLE_EQ(o.quitAfterMs, 1500);
  EXPECT_DOUBLE_EQ(o.frameRate, 60);
  EXPECT_TRUE(o.verbose);
  // The window and the per-user folder carry the app's name.
  EXPECT_EQ(o.appName, BrightleafApp::NAME);

  EXPECT_EQ(parseCommandLine({}).options.window.presenter, Presenter::Surface);
  EXPECT_EQ(parseCommandLine({"--renderer", "gl"}).options.window.presenter, Presenter::Gl);
  EXPECT_EQ(parseCommandLine({"--renderer=surface"}).options.window.presenter, Presenter::Surface);
  // An unknown renderer counts as one problem and falls back to Surface, the same value as with no
  // option at all.
  const ParsedCommandLine bad = parseCommandLine({"--renderer", "vulkan"});
  EXPECT_EQ(bad.options.window.presenter, Presenter::Surface);
  EXPECT_EQ(bad.problems.size(), 1u);
}

TEST(CommandLine, DriveOptions) {
  const ParsedCommandLine p =
      parseCommandLine({"--drive", "--data-dir", "/tmp/bl", "--seed", "42", "--window", "768x1024", "--dpi",
                        "320.5", "--epoch-ms=1700000000000", "--app-version", "1.2", "--log-file", "d.log"});
  // The message reads problems[0] only when the assertion fails, and then the list has at least
  // one entry.
  ASSERT_TRUE(p.problems.empty()) << p.problems[0];
  EXPECT_EQ(p.options.mode, LaunchMode::Drive);
  const DriveOptions& d = p.options.drive;
  // The folder, the log file and the size use the same option names as in window mode, but with
  // --drive they are stored in the drive options.
  EXPECT_EQ(d.dataDir, "/tmp/bl");
  EXPECT_EQ(d.seed, 42u);
  EXPECT_EQ(d.width, 768);
  EXPECT_EQ(d.height, 1024);
  EXPECT_DOUBLE_EQ(d.dpi, 320.5);
  // This time does not fit in 32 bits, so it also shows that the value is kept at full width.
  EXPECT_EQ(d.epochMs, 1700000000000LL);
  EXPECT_EQ(d.appVersion, "1.2");
  EXPECT_EQ(d.logFile, "d.log");

  // Without options the driver keeps its own defaults, which are not the window's.
  const DriveOptions plain = parseCommandLine({"--drive"}).options.drive;
  EXPECT_EQ(plain.dataDir, ".");
  EXPECT_EQ(plain.seed, 1u);
  EXPECT_EQ(plain.width, 640);
  EXPECT_EQ(plain.height, 1136);
  // Demo mode accepts the window options, unlike drive mode, which refuses --fullscreen,
  // --renderer and --frames.
  EXPECT_EQ(parseCommandLine({"--demo", "--window", "320x480"}).options.mode, LaunchMode::Demo);
  EXPECT_TRUE(parseCommandLine({"--drive", "-h"}).options.help);
}

TEST(CommandLine, EveryBadInputIsNamed) {
  // The text needs to be only a part of the message, so a row can leave out the end of a long one.
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  // Each row must cause exactly one problem. The long seed is more than 64 bits can hold. The rows
  // with nan matter because it fails every ordered comparison, so a plain "not above zero" test
  // would let it through. "--frames 3 --drive" shows that the check against the mode cannot happen
  // while reading --frames, as the mode is only known later.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"drive"}, "unexpected argument \"drive\""},
      {{"--screen=640x1136"}, "unknown option \"--screen\""},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--drive", "--seed"}, "--seed needs a value (N)"},
      // A forgotten value does not swallow the next option.
      {{"--drive", "--data-dir", "--seed", "3"}, "--data-dir needs a value (DIR)"},
      {{"--drive", "--seed", "-1"}, "--seed wants a whole number, got \"-1\""},
      {{"--drive", "--seed", "1.5"}, "--seed wants a whole number, got \"1.5\""},
      {{"--drive", "--seed", "99999999999999999999999"}, "--seed wants a whole number"},
      {{"--drive", "--dpi", "0"}, "--dpi wants a positive number, got \"0\""},
      {{"--drive", "--dpi", "inf"}, "--dpi wants a positive number"},
      {{"--drive", "--dpi", "nan"}, "--dpi wants a positive number"},
      {{"--drive", "--epoch-ms", "soon"}, "--epoch-ms wants a whole number of milliseconds, got \"soon\""},
      {{"--drive", "--app-version="}, "--app-version needs a version"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--quit-after-ms", "nan"}, "--quit-after-ms wants a number of milliseconds"},
      {{"--fps", "0"}, "--fps wants 1 to 240, got \"0\""},
      {{"--fps", "241"}, "--fps wants 1 to 240"},
      {{"--headless-png="}, "--headless-png needs a file name"},
      {{"--drive", "--fullscreen"}, "--fullscreen is not used with --drive"},
      {{"--drive", "--renderer", "gl"}, "--renderer is not used with --drive"},
      {{"--frames", "3", "--drive"}, "--frames is not used with --drive"},
      {{"--seed", "3"}, "--seed is only used with --drive"},
      {{"--demo", "--epoch-ms", "0"}, "--epoch-ms is only used with --drive"},
      {{"--drive", "--demo"}, "--drive and --demo cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const ParsedCommandLine p = parseCommandLine(c.args);
    // This must be an assertion, since the next line reads the first entry. It also catches a
    // fault that is reported twice.
    ASSERT_EQ(p.problems.size(), 1u);
    EXPECT_NE(p.problems[0].find(c.problem), std::string::npos) << p.problems[0];
  }
  // Each bad argument is reported, not only the first.
  EXPECT_EQ(parseCommandLine({"--bogus", "--fps", "0", "--window", "1x"}).problems.size(), 3u);
}

TEST(CommandLine, HelpListsEveryOption) {
  const std::string usage = usageText();
  // The list is kept by hand, with the placeholder of each value as the usage text prints it. A
  // new or renamed option has to be changed here too.
  for (const char* option :
       {"--help", "-h", "--window WxH", "--data-dir DIR", "--log-file PATH", "--verbose", "-v", "--demo",
        "--fullscreen", "--renderer surface|gl", "--fps N", "--frames N", "--quit-after-ms MS",
        "--headless-png PATH", "--drive", "--seed N", "--dpi D", "--epoch-ms T", "--app-version V"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace brightleaf
