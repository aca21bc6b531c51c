// One display frame (timelines, tick, render) of a screen-sized tree: 300 objects,
// 40 of them text fields, at 720 x 1280.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

namespace {

using namespace platform::display;

// Builds a fixed tree of panels, shapes and text fields on a headless stage and times frames over
// it in three situations: objects moving, objects moving while one text changes, and nothing
// changing. Each benchmark makes its own Scene, whose constructor already runs one frame, so the
// first drawing stays outside the timed loop. The moving cases call move() with a rising frame
// number before each rt.frame().
struct Scene {
  // With render on, rt.frame() draws the stage as well as updating it, so timing that one call
  // covers both.
  platform::headless::HeadlessRuntime rt{{.width = 720, .height = 1280, .frameRate = 60, .render = true}};
  std::vector<DisplayObjectPtr> movers;
  std::vector<TextFieldPtr> fields;
  int objects = 0;
  int texts = 0;

  Scene() {
    // 20 panels, each with 12 shapes and 2 text fields: 20 + 240 + 40 = 300 objects.
    for (int p = 0; p < 20; ++p) {
      auto panel = std::make_shared<Container>();
      panel->setPosition(20 + (p % 4) * 170, 20 + (p / 4) * 250);
      rt.stage().addChild(panel);
      ++objects;
      movers.push_back(panel);
      for (int s = 0; s < 12; ++s) {
        auto shape = std::make_shared<Shape>();
        Graphics& g = shape->editGraphics();
        // The colour stays within 24 bits: the last shape, s = 11, gets 0x8EBA04.
        g.beginFill(0x204080u + static_cast<std::uint32_t>(s * 0x0A0B0C), 0.9);
        if (s % 3 == 0) {
          g.drawRoundRect(0, 0, 120, 60, 12);
        } else if (s % 3 == 1) {
          g.drawCircle(20, 20, 20);
        } else {
          g.lineStyle(3, 0x000000);
          g.drawRect(0, 0, 40, 30);
        }
        shape->setPosition((s % 4) * 38.0, (s / 4) * 60.0);
        panel->addChild(shape);
        ++objects;
        // Six of the twelve shapes move on their own as well as with their panel, which makes 20 +
        // 120 = 140 movers.
        if (s % 2 == 0) movers.push_back(shape);
      }
      for (int t = 0; t < 2; ++t) {
        auto tf = std::make_shared<TextField>();
        platform::text::TextFormat f;
        f.size = 24;
        f.bold = t == 0;
        tf->setDefaultTextFormat(f);
        tf->setAutoSize(TextField::AutoSize::Left);
        tf->setText(t == 0 ? "Score " + std::to_string(1000 + p) : "Level " + std::to_string(p + 1));
        // The lowest shape row starts at 120 and is at most 60 high, so the texts begin just below
        // it.
        tf->setPosition(4, 180 + t * 30);
        panel->addChild(tf);
        fields.push_back(tf);
        ++objects;
        ++texts;
      }
    }
    rt.frame();  // first frame: everything rasterised once
  }

  void move(int frame) {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      const DisplayObjectPtr& m = movers[i];
      // The steps add up to a circle of about 30 units radius, closed after some 126 frames (2 pi
      // / 0.05), so objects never drift away however long the run; adding i puts neighbours out of
      // step.
      const double phase = frame * 0.05 + static_cast<double>(i);
      m->setX(m->x() + std::sin(phase) * 1.5);
      m->setY(m->y() + std::cos(phase) * 1.5);
    }
  }
};

void BM_FrameWithMovingObjects(benchmark::State& state) {
  Scene scene;
  // Read after the constructor's frame, so the rasters made there are not counted in
  // rasters/frame.
  const auto rasters = scene.rt.renderer().rasterCount();
  int frame = 0;
  for (auto _ : state) {
    scene.move(++frame);
    scene.rt.frame();
  }
  state.counters["objects"] = scene.objects;
  state.counters["texts"] = scene.texts;
  state.counters["rasters/frame"] = static_cast<double>(scene.rt.renderer().rasterCount() - rasters) / frame;
}
BENCHMARK(BM_FrameWithMovingObjects)->Unit(benchmark::kMillisecond);

// As above, and one text field shows a new number every frame (a running score).
void BM_FrameWithMovingObjectsAndACounter(benchmark::State& state) {
  Scene scene;
  int frame = 0;
  for (auto _ : state) {
    scene.move(++frame);
    // The number differs from the previous frame's each time, so the text is never set to what it
    // already shows.
    scene.fields[0]->setText("Score " + std::to_string(frame));
    scene.rt.frame();
  }
}
BENCHMARK(BM_FrameWithMovingObjectsAndACounter)->Unit(benchmark::kMillisecond);

void BM_FrameWithNothingChanged(benchmark::State& state) {
  Scene scene;
  scene.rt.frame();
  for (auto _ : state) scene.rt.frame();
  state.counters["objects"] = scene.objects;
}
BENCHMARK(BM_FrameWithNothingChanged)->Unit(benchmark::kMillisecond);

}  // namespace
