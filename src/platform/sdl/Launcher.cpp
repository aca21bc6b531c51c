#include "platform/sdl/Launcher.hpp"

#include <cstdio>

#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"

namespace platform::sdl {

int renderFirstScreenPng(const RunOptions& options, const StartFn& onStart) {
  headless::HeadlessOptions ho;
  ho.width = options.width;
  ho.height = options.height;
  ho.frameRate = options.frameRate;
  ho.dataDir = options.dataDir.empty() ? "." : options.dataDir;
  headless::HeadlessRuntime rt(ho);
  if (onStart) onStart(rt.stage());
  rt.stage().activate();
  rt.advance(0.1);
  if (!rt.screenshot(options.headlessPng)) {
    log::error("cannot write the first screen to {}", options.headlessPng);
    return 1;
  }
  log::info("first screen written to {}", options.headlessPng);
  return 0;
}

int runMain(int argc, const char* const* argv, const std::string& appName, const StartFn& onStart) {
  ParsedOptions parsed = parseOptions(argc, argv);
  parsed.options.appName = appName;
  const RunOptions& o = parsed.options;
  if (o.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (!o.logFile.empty() && !log::setFile(o.logFile)) log::error("cannot write the log file {}", o.logFile);
  for (const std::string& p : parsed.problems) log::warn("{} (ignored)", p);
  if (!o.headlessPng.empty()) return renderFirstScreenPng(o, onStart);
  SdlRuntime runtime(o);
  return runtime.run(onStart);
}

}  // namespace platform::sdl
