// The game's entry point: the app in a window, the check screen (--demo) in a
// window, or the app headless under the automation driver (--drive).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/CommandLine.hpp"
#include "brightleaf/DemoScreen.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/sdl/Launcher.hpp"
#include "platform/sdl/audio/SdlAudio.hpp"

namespace {

void startApp(platform::display::Stage& stage) {
  // The mixer library loads once the first frame is on screen; the audio device opens with the first sound.
  auto prepareAudio = platform::sdl::audio::installLazyBackend();
  auto& ticker = platform::Platform::current().ticker();
  auto ticks = std::make_shared<int>(0);
  auto id = std::make_shared<platform::Ticker::Id>(0);
  *id = ticker.add([prepareAudio, ticks, id](double) {
    // The first tick runs in the first frame, before it is presented.
    if (++*ticks < 2) return;
    prepareAudio();
    platform::Platform::current().ticker().remove(*id);
  });
  stage.addChild(brightleaf::createApp());
}

}  // namespace

int main(int argc, char** argv) {
  const brightleaf::ParsedCommandLine parsed = brightleaf::parseCommandLine({argv + 1, argv + argc});
  if (!parsed.problems.empty()) {
    for (const std::string& p : parsed.problems) std::fprintf(stderr, "brightleaf: %s\n", p.c_str());
    std::fputs("brightleaf: --help lists the options\n", stderr);
    return brightleaf::kUsageExitCode;
  }
  const brightleaf::LaunchOptions& o = parsed.options;
  if (o.help) {
    std::fputs(brightleaf::usageText().c_str(), stdout);
    return 0;
  }
  switch (o.mode) {
    case brightleaf::LaunchMode::Drive:
      return brightleaf::runDriver(o.drive);
    case brightleaf::LaunchMode::Demo:
      return platform::sdl::runMain(o.window, brightleaf::showDemoScreen);
    case brightleaf::LaunchMode::Window:
      break;
  }
  return platform::sdl::runMain(o.window, startApp);
}
