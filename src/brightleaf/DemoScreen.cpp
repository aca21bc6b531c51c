/*
 * Fills a stage with a coloured background, two lines of text and an input field, then hooks up
 * listeners that count taps and log events. Positions and sizes come from the stage's size, read
 * once at the start. Nothing is returned: the stage's children and listeners keep the objects
 * alive after the function ends.
 */
#include "brightleaf/DemoScreen.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf {

using namespace platform::display;

namespace {

constexpr std::uint32_t kSky = 0x7FD3F7;
constexpr std::uint32_t kSkyTapped = 0x5DB8E8;
constexpr std::uint32_t kInk = 0x1B4F72;

// Returns the line unattached; the caller adds it to the stage. Passing the full stage width lets
// the automatic sizing centre the text across it.
std::shared_ptr<TextField> label(double size, bool bold, double width, double y, const std::string& text) {
  auto t = std::make_shared<TextField>();
  platform::text::TextFormat f;
  f.size = size;
  f.bold = bold;
  f.color = kInk;
  t->setDefaultTextFormat(f);
  t->setAutoSize(TextField::AutoSize::Center);
  t->setWidth(width);
  t->setText(text);
  t->setY(y);
  return t;
}

}  // namespace

void showDemoScreen(Stage& stage) {
  const double w = stage.stageWidth();
  const double h = stage.stageHeight();
  // Font sizes are given for a stage 320 wide: at 640 the unit is 2 and the title's 36 becomes 72.
  const double unit = w / 320;
  auto bg = std::make_shared<Shape>();
  // Clears before filling, so each repaint replaces the last one. The copy of `bg` held here lets
  // the tap listener repaint later.
  auto paint = [bg, w, h](std::uint32_t rgb) {
    bg->editGraphics().clear();
    bg->editGraphics().beginFill(rgb);
    bg->editGraphics().drawRect(0, 0, w, h);
  };
  paint(kSky);
  stage.addChild(bg);
  stage.addChild(label(36 * unit, true, w, h * 0.25, "Brightleaf"));
  auto taps = label(14 * unit, false, w, h * 0.4, "Tap anywhere");
  stage.addChild(taps);

  auto field = std::make_shared<TextField>();
  platform::text::TextFormat f;
  f.size = 14 * unit;
  f.color = kInk;
  field->setDefaultTextFormat(f);
  field->setType(TextField::Type::Input);
  field->setBackground(true, 0xFFFFFF);
  field->setMaxChars(24);
  field->setWidth(w * 0.7);
  field->setHeight(f.size * 1.6);
  field->setX(w * 0.15);
  field->setY(h * 0.55);
  field->setName("name_txt");
  stage.addChild(field);
  // Held weakly, because a listener owning its own field would form a cycle and keep it from being
  // freed.
  field->addEventListener(EventType::Change, [weak = std::weak_ptr<TextField>(field)](Event&) {
    if (auto self = weak.lock()) platform::log::info("text field now \"{}\"", self->text());
  });

  // Shared, so the count outlives this function and copies of the listener would use the same
  // number.
  auto count = std::make_shared<int>(0);
  stage.addEventListener(EventType::MouseDown, [count, taps, paint](Event&) {
    ++*count;
    taps->setText("Taps: " + std::to_string(*count));
    // Odd counts show the tapped colour and even ones the first colour, so each tap is visible.
    paint(*count % 2 ? kSkyTapped : kSky);
    platform::log::info("first screen tapped {} times", *count);
  });
  stage.addEventListener(EventType::Activate, [](Event&) { platform::log::debug("stage got activate"); });
  stage.addEventListener(EventType::Deactivate, [](Event&) { platform::log::debug("stage got deactivate"); });
  // The back key stays in the app.
  stage.addEventListener(EventType::BackKey, [](Event& e) { e.preventDefault(); });
}

}  // namespace brightleaf
