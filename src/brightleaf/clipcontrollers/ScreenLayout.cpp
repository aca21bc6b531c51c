/*
 * Fits a screen drawn for the base canvas to the device. layoutScreen() hands each top child to
 * layoutChild(), which works out a place and size by plain proportion, lets a rule override them,
 * and goes down into containers with the old and the new size as the next level's base and target.
 * Positions and sizes are read from the objects themselves, so a second run on the same clip
 * starts from the values already moved.
 */
#include "brightleaf/clipcontrollers/ScreenLayout.hpp"

#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

using data::Edge;
using data::LayoutRule;
using platform::display::Container;
using platform::display::DisplayObject;
using platform::display::TextField;

SizeRecord makeSizeRecord(double screenWidth, double screenHeight) {
  SizeRecord s;
  s.screenWidth = screenWidth;
  s.screenHeight = screenHeight;
  const double ratio = screenHeight > 0 ? screenWidth / screenHeight : 0;
  // The tighter direction sets the scale: 640 by 960 has a ratio of 0.667 against the base 0.563,
  // so the height decides and the scale is 960 / 568 = 1.69, not 640 / 320 = 2.
  s.scale = ratio < s.baseWidth / s.baseHeight ? screenWidth / s.baseWidth : screenHeight / s.baseHeight;
  return s;
}

namespace {

// A base size of zero would make every proportion infinite; such content keeps its place.
double proportion(double v, double base, double target) {
  return base > 0 ? v / base * target : v;
}

void layoutChild(DisplayObject& c, const Container& p, double bw, double bh, double sw, double sh,
                 const LayoutRule* rule, double k) {
  const double cw = c.width(), ch = c.height();
  const double x1 = proportion(c.x(), bw, sw), y1 = proportion(c.y(), bh, sh);
  const double w1 = proportion(cw, bw, sw), h1 = proportion(ch, bh, sh);
  double x = x1, y = y1, w = w1, h = h1;

  if (rule) {
    const auto r = c.getBounds(&p);
    if (rule->left == Edge::Fit && rule->right == Edge::Fit) {
      // Both margins grow by k and the width takes the rest: edges at 20 and 300 on a base of 320,
      // shown at 400 with k 1, give 400 - 20 - 20 = 360.
      w = sw - (bw - r.right()) * k - r.left() * k;
    } else if (rule->fitWidth) {
      w = cw * k;
    }
    if (rule->top == Edge::Fit && rule->bottom == Edge::Fit) {
      h = sh - (bh - r.bottom()) * k - r.top() * k;
    } else if (rule->fitHeight) {
      h = ch * k;
    }
    if (rule->left == Edge::Fit) {
      x = c.x() * k;
    } else if (rule->right == Edge::Fit) {
      x = sw - (bw - c.x()) * k;
    } else if (rule->left == Edge::Shift || rule->right == Edge::Shift) {
      // Shift centres the final size in the proportional slot: x1 100, w1 80 and w 60 give x 110.
      x = x1 + (w1 - w) / 2;
    }
    if (rule->top == Edge::Fit) {
      y = c.y() * k;
    } else if (rule->bottom == Edge::Fit) {
      y = sh - (bh - c.y()) * k;
    } else if (rule->top == Edge::Shift || rule->bottom == Edge::Shift) {
      y = y1 + (h1 - h) / 2;
    }
  }
  c.setPosition(x, y);

  auto* container = dynamic_cast<Container*>(&c);
  if (container && c.kind() != DisplayObject::Kind::Text && !(rule && rule->ignoreChildren)) {
    // The container keeps its scale; its children fill the new size instead.
    const double baseW = c.width(), baseH = c.height();
    const auto kids = container->children();
    for (const auto& d : kids) {
      const LayoutRule* dr = nullptr;
      if (rule) {
        // A rule for the child's own name wins over the one shared by all children; with neither,
        // the child is placed by proportion.
        if (auto it = rule->named.find(d->name()); it != rule->named.end()) {
          dr = &it->second;
        } else if (rule->children) {
          dr = rule->children.get();
        }
      }
      layoutChild(*d, *container, baseW, baseH, w, h, dr, k);
    }
    return;
  }
  if (auto* tf = dynamic_cast<TextField*>(&c)) {
    tf->setWidth(w);
    tf->setHeight(h);
    auto f = tf->defaultTextFormat();
    f.size *= k;
    tf->setDefaultTextFormat(f);
    const std::string text = tf->text();
    tf->setText(text);
    return;
  }
  c.setWidth(w);
  c.setHeight(h);
}

}  // namespace

void layoutScreen(Container& screen, const data::RuleTable& table, const SizeRecord& size) {
  const auto kids = screen.children();
  for (const auto& c : kids) {
    auto it = table.find(c->name());
    layoutChild(*c, screen, size.baseWidth, size.baseHeight, size.screenWidth, size.screenHeight,
                it == table.end() ? nullptr : &it->second, size.scale);
  }
}

}  // namespace brightleaf::clipcontrollers
