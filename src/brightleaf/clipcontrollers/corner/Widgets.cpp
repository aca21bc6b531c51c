/*
 * Draws the panels, texts, buttons, charts and tables as display objects. Each function builds a
 * new object from its arguments, keeps nothing between calls and leaves it to the caller to add
 * the result to a screen. Text of every kind goes through label(), which settles size, shrinking
 * and cutting, while panel() is the backdrop of both pill() and table(). Children are added back
 * to front, so the order of the addChild calls decides what covers what.
 */
#include "brightleaf/clipcontrollers/corner/Widgets.hpp"

#include <algorithm>

#include "platform/display/Shape.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers::corner {

using platform::display::Container;
using platform::display::Shape;
using platform::display::TextField;

// The shadow is filled before any line style is set, so it has no outline, and the face then
// covers all but its lowest strip. That strip reaches 5 points below the given box, which a caller
// must leave room for.
std::shared_ptr<Shape> panel(double x, double y, double w, double h, std::uint32_t fill, double radius) {
  auto s = std::make_shared<Shape>();
  auto& g = s->editGraphics();
  g.beginFill(NAVY, 0.2);
  g.drawRoundRect(x, y + 5, w, h, radius);
  g.endFill();
  g.lineStyle(3, NAVY);
  g.beginFill(fill);
  g.drawRoundRect(x, y, w, h, radius);
  g.endFill();
  return s;
}

// Fits the text in up to three steps: at the asked size, then shrunk in proportion, then cut. A
// size below `fit.minSize` is raised to it first, so asking for 12 with the default Fit gives 14.
std::shared_ptr<TextField> label(const std::string& text, double x, double y, double w, double size,
                                 bool bold, platform::text::Align align, std::uint32_t color, Fit fit) {
  auto t = std::make_shared<TextField>();
  platform::text::TextFormat f;
  f.size = std::max(size, fit.minSize);
  f.bold = bold;
  f.color = color;
  f.align = align;
  t->setDefaultTextFormat(f);
  t->setPosition(x, y);
  t->setWidth(w);
  t->setHeight(f.size * 1.5);
  t->setMouseEnabled(false);
  t->setText(text);
  if (t->textWidth() > w) {
    // At size 18, a text 120 wide in a width of 100 shrinks to 15; one 180 wide would need 10 and
    // stops at the default minimum of 14. Setting the text again lets the next check measure it at
    // the new size.
    f.size = std::max(fit.minSize, f.size * w / t->textWidth());
    t->setDefaultTextFormat(f);
    t->setText(text);
  }
  if (t->textWidth() > w) {
    // Still too long at the smallest size: its end gives way, whole letters at a time.
    const std::size_t keep = std::min(fit.keep, text.size());
    // `keep` counts bytes, so it has to begin on a whole character. Limiting it to the text's
    // length stops the subtraction from wrapping round.
    const std::string tail = text.substr(text.size() - keep);
    std::u32string head = platform::display::utf8ToU32(text.substr(0, text.size() - keep));
    // Working on code points keeps a multi-byte letter from being split. Spaces left at the end go
    // too, so the mark follows a letter directly. If the head runs out, the mark and the tail stay
    // even when they are still too wide.
    while (!head.empty() && t->textWidth() > w) {
      head.pop_back();
      while (!head.empty() && head.back() == U' ') head.pop_back();
      t->setText(platform::display::u32ToUtf8(head) + "\u2026" + tail);
    }
  }
  // The box holds the whole line, descenders included (Andika's lines are taller than 1.5 sizes).
  t->setHeight(std::max(t->height(), t->textHeight() + 2 * TextField::kGutter));
  return t;
}

std::shared_ptr<TextField> paragraph(const std::string& text, double x, double y, double w, double size,
                                     double minHeight) {
  // The label starts empty so that its one-line shrinking and cutting never touch the text;
  // wrapping is switched on before the real text is set and measured.
  auto t = label("", x, y, w, size);
  t->setMultiline(true);
  t->setWordWrap(true);
  t->setText(text);
  t->setHeight(std::max(minHeight, t->textHeight() + 2 * TextField::kGutter));
  return t;
}

// Width and height are raised to MIN_TAP before anything is drawn, so the outline, shine and text
// all follow the real size. A height of 30 becomes 48 with a corner radius of 24, growing
// downwards from `y`.
platform::display::ClipPtr pill(const std::string& name, const std::string& text, double x, double y,
                                double w, double h, std::uint32_t fill, double textSize, Fit fit) {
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
  auto t = label(text, 8, 0, w - 16, textSize, true, platform::text::Align::Center, NAVY, fit);
  t->setName("label_txt");
  t->setY((h - t->textHeight()) / 2 - 1);
  c->addChild(t);
  // Touches land on the clip itself, not on its label or shapes.
  c->setMouseChildren(false);
  return c;
}

// Empty `values` give just the base line. Labels or value texts beyond the number of values are
// ignored, and missing ones leave their place blank.
std::shared_ptr<Container> barChart(const std::vector<double>& values,
                                    const std::vector<std::string>& valueTexts,
                                    const std::vector<std::string>& labels, double w, double h,
                                    std::uint32_t fill) {
  auto root = std::make_shared<Container>();
  root->setMouseChildren(false);
  const double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  const double n = static_cast<double>(std::max<std::size_t>(values.size(), 1));
  // Under the bars their labels; over each its value.
  const double valueH = 20, slot = w / n, barW = slot * 0.62, chartH = h - 22;
  auto bars = std::make_shared<Shape>();
  auto& g = bars->editGraphics();
  g.lineStyle(2, NAVY, 0.35);
  g.moveTo(0, chartH);
  g.lineTo(w, chartH);
  std::vector<double> heights(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // With `h` 122 the base line is at 100 and the largest bar is 78 high. If the largest value is
    // 50, then 25 gives 39, while 1 would give 1.56 and is raised to 4 so that it can still be
    // seen. Zero and negative values get no bar.
    const double bh =
        top > 0 ? std::max(values[i] > 0 ? 4.0 : 0.0, values[i] / top * (chartH - valueH - 2)) : 0;
    heights[i] = bh;
    if (bh <= 0) continue;
    g.lineStyle(2, NAVY);
    g.beginFill(fill);
    g.drawRoundRect(static_cast<double>(i) * slot + (slot - barW) / 2, chartH - bh, barW, bh, 6);
    g.endFill();
  }
  root->addChild(bars);
  for (std::size_t i = 0; i < labels.size() && i < values.size(); ++i)
    root->addChild(label(labels[i], static_cast<double>(i) * slot, chartH + 1, slot, 14));
  for (std::size_t i = 0; i < valueTexts.size() && i < values.size(); ++i) {
    if (valueTexts[i].empty()) continue;
    auto v = label(valueTexts[i], static_cast<double>(i) * slot, 0, slot, 14, true);
    // The text's bottom edge rests on the bar's top, or on the base line where the height is 0.
    v->setY(chartH - heights[i] - v->height());
    root->addChild(v);
  }
  return root;
}

std::shared_ptr<Container> lineChart(const std::vector<int>& values, double w, double h) {
  auto root = std::make_shared<Container>();
  root->setMouseChildren(false);
  // The highest and lowest score stand in a column at the left, level with the line's ends.
  const double scaleW = values.empty() ? 0 : 40;
  auto s = std::make_shared<Shape>();
  root->addChild(s);
  auto& g = s->editGraphics();
  g.beginFill(WHITE, 0.7);
  g.drawRoundRect(0, 0, w, h, 10);
  g.endFill();
  if (!values.empty()) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // The scale runs from zero to the highest score; the floor of 1 keeps scores that are all zero
    // from dividing by zero.
    const int top = std::max(1, *hi);
    const double pad = 8, lineW = w - scaleW;
    // A single point stands in the middle, which also avoids dividing by zero gaps. With `w` 280
    // and five values the points run from 48 to 272 in steps of 56.
    auto px = [&](std::size_t i) {
      return scaleW + (values.size() == 1 ? lineW / 2
                                          : pad + static_cast<double>(i) * (lineW - 2 * pad) /
                                                      static_cast<double>(values.size() - 1));
    };
    // With `h` 100 and a top of 10, a score of 10 lies at 8, 5 at 50 and 0 at 92. Negative scores
    // are drawn as 0.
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
    // The dots need their own pass after the line is finished, so that their fill covers it.
    for (std::size_t i = 0; i < values.size(); ++i) {
      g.beginFill(i + 1 == values.size() ? YELLOW : WHITE);
      g.drawCircle(px(i), py(values[i]), i + 1 == values.size() ? 5 : 3.5);
      g.endFill();
    }
    auto high = label(std::to_string(*hi), 0, 0, scaleW, 14, true, platform::text::Align::Right);
    high->setName("high_txt");
    root->addChild(high);
    if (*lo != *hi) {
      auto low = label(std::to_string(*lo), 0, 0, scaleW, 14, false, platform::text::Align::Right);
      low->setName("low_txt");
      low->setY(h - low->height());
      root->addChild(low);
    }
  }
  return root;
}

// Column widths decide the layout: cells beyond the last width are dropped, and a short row leaves
// its remaining columns blank.
std::shared_ptr<Container> table(const std::vector<std::vector<std::string>>& rows,
                                 const std::vector<double>& widths, double rowHeight) {
  auto root = std::make_shared<Container>();
  root->setMouseChildren(false);
  double w = 0;
  for (double c : widths) w += c;
  const double h = rowHeight * static_cast<double>(rows.size()) + 8;
  root->addChild(panel(0, 0, w, h, WHITE, 12));
  auto stripes = std::make_shared<Shape>();
  auto& g = stripes->editGraphics();
  // Row 0 is the header, so shading starts at row 2 and takes every even row.
  for (std::size_t r = 2; r < rows.size(); r += 2) {
    g.beginFill(0xEEF3F8);
    g.drawRect(4, 4 + rowHeight * static_cast<double>(r), w - 8, rowHeight);
    g.endFill();
  }
  root->addChild(stripes);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    double x = 0;
    for (std::size_t c = 0; c < rows[r].size() && c < widths.size(); ++c) {
      // The size asked for is already label()'s minimum, so a cell that is too long is cut at once
      // instead of shrunk.
      auto t = label(rows[r][c], x + 4, 4 + rowHeight * static_cast<double>(r), widths[c] - 8, 14, r == 0,
                     c == 0 ? platform::text::Align::Left : platform::text::Align::Center);
      root->addChild(t);
      x += widths[c];
    }
  }
  return root;
}

}  // namespace brightleaf::clipcontrollers::corner
