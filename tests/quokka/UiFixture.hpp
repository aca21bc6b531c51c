#pragma once
// Shared set-up of the input tests: a headless stage at 160 dots per inch and
// clips with drawn content that presses can hit.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

namespace quokka::test {

using platform::display::Clip;
using platform::display::Container;
using platform::display::FrameLabel;
using platform::display::Rect;
using platform::display::Shape;
using platform::display::Timeline;

inline std::shared_ptr<Shape> filledRect(Rect r) {
  auto s = std::make_shared<Shape>();
  s->editGraphics().beginFill(0x336699);
  s->editGraphics().drawRect(r.x, r.y, r.width, r.height);
  s->editGraphics().endFill();
  return s;
}

inline std::shared_ptr<Clip> makeClip(int frames, std::vector<FrameLabel> labels = {},
                                      Rect area = {0, 0, 100, 50}) {
  auto tl = std::make_shared<Timeline>();
  tl->symbol = "TestClip";
  tl->frames.resize(static_cast<std::size_t>(frames));
  tl->labels = std::move(labels);
  auto clip = std::make_shared<Clip>(tl);
  clip->addChild(filledRect(area));
  return clip;
}

struct Pointer {
  platform::display::Stage& stage;
  std::int32_t id;
  bool touch;
  void down(double x, double y) { stage.pointerDown(id, x, y, touch); }
  void move(double x, double y) { stage.pointerMove(id, x, y, touch); }
  void up(double x, double y) { stage.pointerUp(id, x, y, touch); }
};

constexpr double kDpi = 160;
constexpr double kMm = kDpi / 25.4;  // pixels per millimetre at that density

}  // namespace quokka::test
