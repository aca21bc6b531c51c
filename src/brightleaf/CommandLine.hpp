#pragma once
// The executable's command line: one table of options for the three ways it runs
// (the app in a window, the check screen with --demo, the automation driver with
// --drive). Each option says which of them it serves; a bad one is a problem to
// report, never silently dropped.
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "platform/sdl/Options.hpp"

namespace brightleaf {

enum class LaunchMode { Window, Demo, Drive };

struct LaunchOptions {
  LaunchMode mode = LaunchMode::Window;
  bool help = false;
  platform::sdl::RunOptions window;  // for Window and Demo
  DriveOptions drive;                // for Drive
};

struct ParsedCommandLine {
  LaunchOptions options;
  std::vector<std::string> problems;  // one message per rejected argument, in order
};

// `args` are the arguments after the program's name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// Every option with its value and what it does, grouped by the way of running it serves.
std::string usageText();

// The process's exit code for a command line with problems.
inline constexpr int kUsageExitCode = 2;

}  // namespace brightleaf
