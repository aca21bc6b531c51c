// The game's entry point.
#include <cstdio>
#include <string>

#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "brightleaf/AppMain.hpp"
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--drive") {
      brightleaf::DriveOptions o;
      std::string err;
      if (!brightleaf::parseDriveOptions(args, o, err)) {
        std::fprintf(stderr, "brightleaf: %s\n", err.c_str());
        return 2;
      }
      return brightleaf::runDriver(o);
    }
  }
  std::string out = "brightleaf-first-screen.png";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--png") out = argv[i + 1];
  }
  platform::headless::HeadlessOptions opts;
  opts.width = 640;
  opts.height = 1136;
  platform::headless::HeadlessRuntime rt(opts);
  auto bg = std::make_shared<platform::display::Shape>();
  bg->editGraphics().beginFill(0x7FD3F7);
  bg->editGraphics().drawRect(0, 0, 640, 1136);
  rt.stage().addChild(bg);
  auto title = std::make_shared<platform::display::TextField>();
  platform::text::TextFormat f;
  f.size = 72;
  f.bold = true;
  f.color = 0x1B4F72;
  title->setDefaultTextFormat(f);
  title->setAutoSize(platform::display::TextField::AutoSize::Center);
  title->setWidth(640);
  title->setText("Brightleaf");
  title->setY(480);
  rt.stage().addChild(title);
  rt.advance(0.1);
  if (!rt.screenshot(out)) return 1;
  platform::log::info("first screen written to {}", out);
  std::printf("%s\n", out.c_str());
  return 0;
}
