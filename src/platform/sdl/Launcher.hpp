#pragma once
// The executable's start: reads the options, sets up the debug log and runs the
// app in a window (or draws its first screen offscreen with --headless-png).
#include "platform/sdl/Options.hpp"
#include "platform/sdl/SdlRuntime.hpp"

namespace platform::sdl {

// `appName` names the window and the per-user data folder.
int runMain(int argc, const char* const* argv, const std::string& appName, const StartFn& onStart);

// Draws the first screen without a window and writes it as a PNG. Returns the exit code.
int renderFirstScreenPng(const RunOptions& options, const StartFn& onStart);

}  // namespace platform::sdl
