// Cost of one tween-manager pass over many running tweens, and of one fling
// frame of a scrolling list.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/display/Shape.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/ui/Scroller.hpp"

namespace {

using namespace quokka::animation;
using platform::display::Shape;

void BM_ManagerPass(benchmark::State& state) {
  platform::headless::HeadlessRuntime rt;
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::shared_ptr<Shape>> shapes;
  TweenManager tweens;
  for (std::size_t i = 0; i < n; ++i) {
    shapes.push_back(std::make_shared<Shape>());
    // Long tweens that stay running for the whole benchmark, with the app's usual curves.
    const EaseFunction ease = (i % 2) ? &Ease::sineInOut : &Ease::backOut;
    tweens.tweenTo(shapes.back(), 1e9, TweenVars{}.to("x", 300).to("alpha", 0).withEase(ease));
  }
  for (auto _ : state) {
    tweens.update(1.0 / 60);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ManagerPass)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scroller whose fling is kept going, so every measured frame is a fling frame.
class EndlessFling : public quokka::ui::VerticalScroller {
 public:
  using VerticalScroller::VerticalScroller;
  void keepGoing() {
    _endDragVelocity = 5;  // well above the stopping threshold
    _endDragFriction = 0;
    object->setY(-200);
  }
};

void BM_FlingFrame(benchmark::State& state) {
  platform::headless::HeadlessRuntime rt;
  auto list = std::make_shared<platform::display::Container>();
  // A list of twenty rows, each drawn as a shape.
  for (int i = 0; i < 20; ++i) {
    auto row = std::make_shared<Shape>();
    row->editGraphics().beginFill(0x336699);
    row->editGraphics().drawRect(0, i * 50.0, 320, 48);
    row->editGraphics().endFill();
    list->addChild(row);
  }
  rt.stage().addChild(list);
  EndlessFling scroller(list, platform::display::Rect{0, -1e9, 320, 2e9});
  scroller.horizontalAllowed = false;
  list->setY(-200);
  rt.stage().pointerDown(1, 100, 400, true);
  rt.clock().advance(16);
  rt.stage().pointerMove(1, 100, 380, true);
  rt.clock().advance(16);
  rt.stage().pointerMove(1, 100, 360, true);
  rt.stage().pointerUp(1, 100, 360, true);
  if (!scroller.flinging()) state.SkipWithError("no fling started");
  for (auto _ : state) {
    scroller.keepGoing();
    rt.clock().advance(16);
    scroller.animationFrame();
    if (!scroller.flinging()) state.SkipWithError("the fling stopped");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlingFrame)->Unit(benchmark::kNanosecond);

}  // namespace
