/*
 * Builds the corner's drawn parts from plain numbers and strings, handing back display objects
 * that the caller adds to its own tree. Pills are put together from a panel and a label, and the
 * bar chart uses labels too, so a change to either shows in them. The widgets hold no state of
 * their own, and a pill takes no action until its caller makes a button of it.
 */
#include "brightleaf/clipcontrollers/corner/Widgets.hpp"

#include <algorithm>

#include "platform/display/Shape.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers::corner {

using platform::display::Container;
using platform::display::Shape;
using platform::display::TextField;

std::shared_ptr<Shape> panel(double x, double y, double w, double h, std::uint32_t fill, double radius) {
  auto s = std::make_shared<Shape>();
  auto& g = s->editGraphics();
  // The shadow is filled before a line style is set, so it has no outline. It reaches 5 points
  // below the given box, which callers stacking panels must allow for.
  g.beginFill(NAVY, 0.2);
  g.drawRoundRect(x, y + 5, w, h, radius);
  g.endFill();
  g.lineStyle(3, NAVY);
  g.beginFill(fill);
  g.drawRoundRect(x, y, w, h, radius);
  g.endFill();
  return s;
}

std::shared_ptr<TextField> label(const std::string& text, double x, double y, double w, double size,
                                 bool bold, platform::text::Align align, std::uint32_t color) {
  auto t = std::make_shared<TextField>();
  platform::text::TextFormat f;
  f.size = std::max(size, MIN_TEXT);
  f.bold = bold;
  f.color = color;
  f.align = align;
  t->setDefaultTextFormat(f);
  t->setPosition(x, y);
  t->setWidth(w);
  t->setHeight(f.size * 1.5);
  t->setMouseEnabled(false);
  t->setText(text);
  // Shrinking stops at the smallest text the corner allows: a longer text wraps instead.
  if (t->textWidth() > w) {
    // A text 350 wide at size 24 in a box of 280 gets 24 * 280 / 350 = 19.2, unless that is under
    // MIN_TEXT.
    const double fitted = std::max(MIN_TEXT, f.size * w / t->textWidth());
    f.size = fitted;
    // The default format applies to text set after it, so the text is set again.
    t->setDefaultTextFormat(f);
    t->setText(text);
  }
  // The box holds the whole line, descenders included (Andika's lines are taller than 1.5 sizes).
  t->setHeight(std::max(t->height(), t->textHeight() + 2 * TextField::kGutter));
  return t;
}

platform::display::ClipPtr pill(const std::string& name, const std::string& text, double x, double y,
                                double w, double h, std::uint32_t fill, double textSize) {
  // A pill asked for smaller than MIN_TAP grows right and down from x, y, and may then take more
  // room than its caller planned.
  h = std::max(h, MIN_TAP);
  w = std::max(w, MIN_TAP);
  auto c = std::make_shared<platform::display::Clip>();
  c->setName(name);
  c->setPosition(x, y);
  c->addChild(panel(0, 0, w, h, fill, h / 2));
  auto shine = std::make_shared<Shape>();
  shine->editGraphics().beginFill(WHITE, 0.35);
  shine->editGraphics().drawRoundRect(12, 5, w - 24, h * 0.3, h * 0.15);
  shine->editGraphics().endFill();
  c->addChild(shine);
  auto t = label(text, 8, 0, w - 16, textSize, true);
  t->setName("label_txt");
  // Centred by the measured height, since label() may have shrunk or wrapped the text; the 0
  // passed above is only a placeholder.
  t->setY((h - t->textHeight()) / 2 - 1);
  c->addChild(t);
  // Touches go to the pill itself, not to the shapes and text inside it.
  c->setMouseChildren(false);
  return c;
}

std::shared_ptr<Container> barChart(const std::vector<double>& values, const std::vector<std::string>& labels,
                                    double w, double h, std::uint32_t fill) {
  auto root = std::make_shared<Container>();
  root->setMouseChildren(false);
  const double top =
      *std::max_element(values.begin(), values.end(), [](double a, double b) { return a < b; });
  const double n = static_cast<double>(std::max<std::size_t>(values.size(), 1));
  // The bottom 22 points are left for the labels. Seven values across 280 give slots of 40 and
  // bars of 24.8.
  const double slot = w / n, barW = slot * 0.62, chartH = h - 22;
  auto bars = std::make_shared<Shape>();
  auto& g = bars->editGraphics();
  g.lineStyle(2, NAVY, 0.35);
  g.moveTo(0, chartH);
  g.lineTo(w, chartH);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Bars are scaled to the chart's own largest value, so two charts can't be compared by height.
    // With chartH 100 and a top of 60, 60 gives 96 and 1 gives 1.6, raised to 4 to stay visible.
    // Zero and negative values draw nothing.
    const double bh = top > 0 ? std::max(values[i] > 0 ? 4.0 : 0.0, values[i] / top * (chartH - 4)) : 0;
    if (bh <= 0) continue;
    g.lineStyle(2, NAVY);
    g.beginFill(fill);
    g.drawRoundRect(static_cast<double>(i) * slot + (slot - barW) / 2, chartH - bh, barW, bh, 6);
    g.endFill();
  }
  root->addChild(bars);
  // Labels beyond the values are dropped, and bars beyond the labels stay unnamed.
  for (std::size_t i = 0; i < labels.size() && i < values.size(); ++i)
    root->addChild(label(labels[i], static_cast<double>(i) * slot, chartH + 1, slot, 14));
  return root;
}

std::shared_ptr<Container> lineChart(const std::vector<int>& values, double w, double h) {
  auto root = std::make_shared<Container>();
  root->setMouseChildren(false);
  auto s = std::make_shared<Shape>();
  auto& g = s->editGraphics();
  g.beginFill(WHITE, 0.7);
  g.drawRoundRect(0, 0, w, h, 10);
  g.endFill();
  if (!values.empty()) {
    // At least 1, so a run of zeros lies on the bottom line instead of dividing by zero.
    const int top = std::max(1, *std::max_element(values.begin(), values.end()));
    const double pad = 8;
    auto px = [&](std::size_t i) {
      // A single value sits in the middle, as the spacing formula would divide by zero. Three
      // values across 100 fall at 8, 50 and 92.
      return values.size() == 1
                 ? w / 2
                 : pad + static_cast<double>(i) * (w - 2 * pad) / static_cast<double>(values.size() - 1);
    };
    auto py = [&](int v) { return h - pad - std::max(0, v) * (h - 2 * pad) / static_cast<double>(top); };
    g.lineStyle(3, NAVY);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i == 0) {
        g.moveTo(px(i), py(values[i]));
      } else {
        g.lineTo(px(i), py(values[i]));
      }
    }
    g.lineStyle(2, NAVY);
    // Dots come after the line so that they cover it. The last value's is larger and yellow, and
    // its radius of 5 plus outline stays within the padding of 8.
    for (std::size_t i = 0; i < values.size(); ++i) {
      g.beginFill(i + 1 == values.size() ? YELLOW : WHITE);
      g.drawCircle(px(i), py(values[i]), i + 1 == values.size() ? 5 : 3.5);
      g.endFill();
    }
  }
  root->addChild(s);
  return root;
}

}  // namespace brightleaf::clipcontrollers::corner
