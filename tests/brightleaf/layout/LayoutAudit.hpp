#pragma once
// The layout audit: looks at what a screen really shows, on the rendered stage,
// and names every fault a parent would see at once. All sizes are in points of
// the 320 x 568 canvas (stage pixels divided by the app scale).
//
//  - tap targets (clips with an enabled button, input fields) at least 48 x 48 and wholly on screen;
//  - two tap targets not overlapping ("target-overlap") nor closer than 8 points ("target-gap");
//  - a text or a tap target inside the panel it is drawn on, and a tap target right under a
//    panel within the panel's sides (panels are objects named "panel",
//    "*_panel", "panel_mc" or "*_panel_mc"; `bl:panel="true"` in the art names a
//    drawing "panel");
//  - no text smaller than 12 points after shrinking to fit, and no translated text cut by its box
//    ("text-clipped": it must fit or wrap);
//  - text contrast against the rendered pixels behind it at least 4.5 : 1
//    (3 : 1 from 24 points).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/render/Renderer.hpp"

namespace bltest::layout {

using platform::display::Container;
using platform::display::DisplayObject;
using platform::display::Rect;
using platform::display::TextField;

constexpr double kMinTarget = 48;
constexpr double kMinGap = 8;
constexpr double kMinText = 12;
constexpr double kLargeText = 24;
constexpr double kEps = 0.5;  // rounding of drawn positions, in points
// How far a text may reach past the sides of its box, in its own units: the letters' side
// bearings, never a letter.
constexpr double kClipSlack = 1;

// One fault: which check, which objects, and a readable line.
struct Fault {
  std::string check;    // "target-size", "off-screen", "target-gap", "target-overlap", "outside-panel",
                        // "text-size", "text-clipped", "contrast"
  std::string objects;  // the objects' paths, joined with " & "
  std::string detail;
};

inline std::string pathOf(const DisplayObject* o) {
  std::vector<std::string> parts;
  for (const DisplayObject* p = o; p && p->parent(); p = p->parent()) {
    if (!p->name().empty()) parts.push_back(p->name());
  }
  std::string s;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : "/") + *it;
  if (const auto* t = dynamic_cast<const TextField*>(o)) {
    std::string txt = t->text().substr(0, 24);
    std::replace(txt.begin(), txt.end(), '\n', ' ');
    s += " \"" + txt + "\"";
  }
  return s.empty() ? "(unnamed)" : s;
}

inline bool isPanelName(const std::string& n) {
  auto ends = [&n](const std::string& e) {
    return n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0;
  };
  return n == "panel" || n == "panel_mc" || ends("_panel") || ends("_panel_mc");
}

// Shown: visible with every ancestor, and not faded out.
inline bool shownOnStage(const DisplayObject* o, double* alpha = nullptr) {
  double a = 1;
  for (const DisplayObject* p = o; p; p = p->parent()) {
    if (!p->visible()) return false;
    a *= p->alpha();
  }
  if (alpha) *alpha = a;
  return a > 0.02;
}

class LayoutAudit {
 public:
  LayoutAudit(platform::headless::HeadlessRuntime& rt, double scale) : _rt(rt), _k(scale) {
    _w = rt.stage().stageWidth() / scale;
    _h = rt.stage().stageHeight() / scale;
    _area = {0, 0, _w, _h};
  }

  // The part of the stage the app's picture fills, in points (all of it unless a resized window
  // shows the screen evenly fitted, with free space beside or below): tap targets must lie inside
  // it, and a drawing over all of it covers what lies beneath.
  void setScreenArea(const Rect& points) { _area = points; }

  // Objects under these are scrolled lists: parts below or above the screen are allowed.
  std::vector<const DisplayObject*> scrollRoots;

  std::vector<Fault> run() {
    _faults.clear();
    _targets.clear();
    _texts.clear();
    collect(&_rt.stage());
    checkTargets();
    checkTexts();
    checkPanels();
    checkContrast();
    return _faults;
  }

 private:
  Rect pts(const Rect& px) const { return {px.x / _k, px.y / _k, px.width / _k, px.height / _k}; }
  Rect boundsPt(const DisplayObject* o) const { return pts(o->getBounds(&_rt.stage())); }

  bool scrolled(const DisplayObject* o) const {
    for (const DisplayObject* p = o; p; p = p->parent()) {
      if (std::find(scrollRoots.begin(), scrollRoots.end(), p) != scrollRoots.end()) return true;
    }
    return false;
  }
  bool offScreenWholly(const Rect& r) const {
    return r.right() <= _area.x || r.bottom() <= _area.y || r.x >= _area.right() || r.y >= _area.bottom();
  }

  void add(std::string check, std::string objects, std::string detail) {
    _faults.push_back({std::move(check), std::move(objects), std::move(detail)});
  }
  static std::string fmt(const Rect& r) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
    return s.str();
  }

  void collect(const DisplayObject* o) {
    if (!o->visible()) return;
    double alpha = 1;
    if (!shownOnStage(o, &alpha)) return;
    if (dynamic_cast<const platform::display::Shape*>(o)) {
      // A drawing over the whole screen (an overlay's dimmer, a card's backdrop): what lies
      // beneath is covered and not to be read or tapped now.
      const Rect r = boundsPt(o);
      if (r.x <= _area.x && r.y <= _area.y && r.right() >= _area.right() && r.bottom() >= _area.bottom()) {
        _targets.clear();
        _texts.clear();
      }
    }
    if (auto b = brightleaf::clipcontrollers::ClipController::buttonOf(o); b && b->enabled()) {
      const Rect r = boundsPt(o);
      // A backdrop that closes the screen when tapped anywhere is no target among others.
      const bool backdrop = r.width >= _area.width * 0.95 && r.height >= _area.height * 0.95;
      if (!backdrop && !(scrolled(o) && offScreenWholly(r))) _targets.push_back({o, r});
    }
    if (const auto* t = dynamic_cast<const TextField*>(o)) {
      if (t->isInput()) _targets.push_back({t, boundsPt(t)});  // a field is tapped to type in it
      std::string s = t->text();
      // A text still fading in or out is judged once it has arrived.
      if (alpha >= 0.95 && !s.empty() && s.find_first_not_of(" \n\t") != std::string::npos) {
        const Rect r = inkPt(t);
        if (!offScreenWholly(r)) _texts.push_back({t, r});
      }
    }
    if (const auto* c = dynamic_cast<const Container*>(o)) {
      for (const auto& ch : c->children()) collect(ch.get());
    }
  }

  // Where a text field's letters are, clipped to its box (the renderer clips there too).
  Rect inkPt(const TextField* t) const {
    const double g = TextField::kGutter;
    const double inner = std::max(0.0, t->boxWidth() - 2 * g);
    const double lw = std::min(inner, t->textWidth());
    double dx = g;
    const auto align = t->defaultTextFormat().align;
    if (align == platform::text::Align::Center) dx += (inner - lw) / 2;
    if (align == platform::text::Align::Right) dx += inner - lw;
    const double lh = std::min(std::max(0.0, t->boxHeight() - g), t->textHeight());
    const Rect local{dx, g, lw, lh};
    return pts(t->concatenatedMatrix().applyToRect(local));
  }

  double worldScale(const DisplayObject* o) const {
    const auto m = o->concatenatedMatrix();
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  }

  void checkTargets() {
    for (const auto& [o, r] : _targets) {
      if (r.width < kMinTarget - kEps || r.height < kMinTarget - kEps)
        add("target-size", pathOf(o), "tap target " + fmt(r) + " is under 48 x 48");
      const bool out = r.x < _area.x - kEps || r.y < _area.y - kEps || r.right() > _area.right() + kEps ||
                       r.bottom() > _area.bottom() + kEps;
      if (out && !scrolled(o))
        add("off-screen", pathOf(o), "tap target " + fmt(r) + " is not wholly on screen");
    }
    for (std::size_t i = 0; i < _targets.size(); ++i) {
      for (std::size_t j = i + 1; j < _targets.size(); ++j) {
        const auto& [a, ra] = _targets[i];
        const auto& [b, rb] = _targets[j];
        const auto* ca = dynamic_cast<const Container*>(a);
        const auto* cb = dynamic_cast<const Container*>(b);
        if ((ca && ca->contains(b)) || (cb && cb->contains(a))) continue;
        const double gap =
            std::max({rb.x - ra.right(), ra.x - rb.right(), rb.y - ra.bottom(), ra.y - rb.bottom()});
        if (gap < kMinGap - kEps) {
          std::ostringstream d;
          d.precision(1);
          d << std::fixed << (gap < 0 ? "overlap" : "gap ")
            << (gap < 0 ? "" : std::to_string(gap).substr(0, 4)) << " " << fmt(ra) << " " << fmt(rb);
          // Overlapping targets are their own fault: a tap meant for one can pick the other, which
          // no board's close spacing excuses.
          add(gap < 0 && touchAreasOverlap(a, b, ra, rb) ? "target-overlap" : "target-gap",
              pathOf(a) + " & " + pathOf(b), d.str());
        }
      }
    }
  }

  // Whether some point inside both boxes would be taken by either target were the other not
  // there: their touch areas overlap (two round balls whose boxes meet at a corner do not).
  bool touchAreasOverlap(const DisplayObject* a, const DisplayObject* b, const Rect& ra, const Rect& rb) {
    const double x0 = std::max(ra.x, rb.x), x1 = std::min(ra.right(), rb.right());
    const double y0 = std::max(ra.y, rb.y), y1 = std::min(ra.bottom(), rb.bottom());
    if (x1 <= x0 || y1 <= y0) return false;
    const double step = std::max({1.0, (x1 - x0) / 24, (y1 - y0) / 24});
    auto* ma = const_cast<DisplayObject*>(a);
    auto* mb = const_cast<DisplayObject*>(b);
    auto takes = [this](const DisplayObject* target, double x, double y) {
      const auto hit = _rt.stage().hitTarget({x * _k, y * _k});
      const auto* c = dynamic_cast<const Container*>(target);
      return hit.get() == target || (c && hit && c->contains(hit.get()));
    };
    std::vector<std::pair<double, double>> onA;
    mb->setVisible(false);
    for (double y = y0 + step / 2; y < y1; y += step)
      for (double x = x0 + step / 2; x < x1; x += step)
        if (takes(a, x, y)) onA.emplace_back(x, y);
    mb->setVisible(true);
    ma->setVisible(false);
    const bool both =
        std::any_of(onA.begin(), onA.end(), [&](const auto& p) { return takes(b, p.first, p.second); });
    ma->setVisible(true);
    return both;
  }

  void checkTexts() {
    for (const auto& [t, r] : _texts) {
      // The renderer clips a text to its box: a translation must fit it, or wrap inside it. The
      // English texts are the reference drawing and are not judged here.
      if (const std::string& shown = t->text(); platform::i18n::english(shown) != shown) {
        // The letters start a gutter in from the box's side (a centred line from the middle), and
        // may run over the gutter on the other side: the renderer clips at the box itself.
        const double g = TextField::kGutter;
        const bool centred = t->defaultTextFormat().align == platform::text::Align::Center;
        const double overW = t->textWidth() - (t->boxWidth() - (centred ? 0 : g));
        const double overH = t->textHeight() - (t->boxHeight() - g);
        const double line = t->textHeight() / std::max(1, t->numLines());
        if (overW > kClipSlack || overH > line / 2) {
          std::ostringstream d;
          d.precision(1);
          d << std::fixed << "\"" << shown << "\" is cut by its box (" << std::max(overW, 0.0) << " wide, "
            << std::max(overH, 0.0) << " high too much)";
          add("text-clipped", pathOf(t), d.str());
        }
      }
      const double size = t->defaultTextFormat().size * worldScale(t) / _k;
      if (size < kMinText - 0.05) {
        std::ostringstream d;
        d.precision(1);
        d << std::fixed << "text drawn at " << size << " pt";
        add("text-size", pathOf(t), d.str());
      }
    }
  }

  // The panel an object is drawn on: the nearest panel beneath it (an earlier sibling
  // of the object or of one of its ancestors) that its bounds meet.
  const DisplayObject* panelUnder(const DisplayObject* o, const Rect& r) const {
    for (const DisplayObject* p = o; p && p->parent(); p = p->parent()) {
      const Container* parent = p->parent();
      const int idx = parent->indexOf(p);
      for (int i = idx - 1; i >= 0; --i) {
        const DisplayObject* s = parent->childAt(i).get();
        if (!isPanelName(s->name()) || !shownOnStage(s)) continue;
        const Rect pr = boundsPt(s);
        const bool meets = r.x < pr.right() && pr.x < r.right() && r.y < pr.bottom() && pr.y < r.bottom();
        if (meets) return s;
      }
    }
    return nullptr;
  }

  void checkPanels() {
    auto inside = [this](const DisplayObject* o, const Rect& r, const char* what) {
      const DisplayObject* panel = panelUnder(o, r);
      if (!panel) return;
      const Rect pr = boundsPt(panel);
      if (r.x < pr.x - kEps || r.y < pr.y - kEps || r.right() > pr.right() + kEps ||
          r.bottom() > pr.bottom() + kEps)
        add("outside-panel", pathOf(o) + " & " + pathOf(panel),
            std::string(what) + " " + fmt(r) + " pokes out of its panel " + fmt(pr));
    };
    for (const auto& [t, r] : _texts) inside(t, r, "text");
    for (const auto& [o, r] : _targets) inside(o, r, "tap target");
    // A row of buttons right under a card belongs to the card's column: it keeps within the
    // card's left and right edges.
    for (const auto& [o, r] : _targets) {
      const DisplayObject* panel = panelAbove(o, r);
      if (!panel) continue;
      const Rect pr = boundsPt(panel);
      if (r.x < pr.x - kEps || r.right() > pr.right() + kEps)
        add("outside-panel", pathOf(o) + " & " + pathOf(panel),
            "tap target " + fmt(r) + " under its panel " + fmt(pr) + " stands past the panel's side");
    }
  }

  // The panel that a target stands right under (its top at most kBelowPanel points below the
  // panel's bottom, the two meeting side to side), drawn before it in the same tree.
  static constexpr double kBelowPanel = 24;
  const DisplayObject* panelAbove(const DisplayObject* o, const Rect& r) const {
    for (const DisplayObject* p = o; p && p->parent(); p = p->parent()) {
      const Container* parent = p->parent();
      const int idx = parent->indexOf(p);
      for (int i = idx - 1; i >= 0; --i) {
        const DisplayObject* s = parent->childAt(i).get();
        const DisplayObject* panel = nullptr;
        if (isPanelName(s->name())) {
          panel = s;
        } else if (const auto* c = dynamic_cast<const Container*>(s)) {
          for (const auto& ch : c->children())
            if (isPanelName(ch->name())) panel = ch.get();
        }
        if (!panel || !shownOnStage(panel)) continue;
        const Rect pr = boundsPt(panel);
        const double below = r.y - pr.bottom();
        if (below >= -kEps && below <= kBelowPanel && r.x < pr.right() && pr.x < r.right()) return panel;
      }
    }
    return nullptr;
  }

  // Relative luminance of an sRGB colour (0..1 channels).
  static double luminance(double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  }
  static double ratio(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

  // The stage drawn without any text: what lies behind each text, as pixels.
  void checkContrast() {
    if (_texts.empty()) return;
    auto& renderer = _rt.renderer();
    std::vector<std::pair<TextField*, bool>> hidden;
    for (const auto& [t, r] : _texts) {
      auto* tf = const_cast<TextField*>(t);
      hidden.push_back({tf, tf->visible()});
      tf->setVisible(false);
    }
    renderer.renderStage(_rt.stage(), true);
    cairo_surface_t* s = renderer.surface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int W = cairo_image_surface_get_width(s), H = cairo_image_surface_get_height(s);
    for (const auto& [t, r] : _texts) {
      double alpha = 1;
      for (const DisplayObject* p = t; p; p = p->parent()) alpha *= p->alpha();
      const auto c = t->defaultTextFormat().color;
      const double tr = ((c >> 16) & 0xFF) / 255.0, tg = ((c >> 8) & 0xFF) / 255.0, tb = (c & 0xFF) / 255.0;
      const double size = t->defaultTextFormat().size * worldScale(t) / _k;
      const double need = size >= kLargeText - 0.05 ? 3.0 : 4.5;
      std::vector<double> ratios;
      const int x0 = std::max(0, int(std::floor(r.x * _k))), x1 = std::min(W, int(std::ceil(r.right() * _k)));
      const int y0 = std::max(0, int(std::floor(r.y * _k))),
                y1 = std::min(H, int(std::ceil(r.bottom() * _k)));
      const int step = std::max(1, int((x1 - x0) * (y1 - y0) / 4000));
      int n = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++n) {
          if (n % step) continue;
          double br, bg, bb;
          if (t->hasBackground()) {
            const auto k = t->backgroundColor();
            br = ((k >> 16) & 0xFF) / 255.0, bg = ((k >> 8) & 0xFF) / 255.0, bb = (k & 0xFF) / 255.0;
          } else {
            const std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            br = ((px >> 16) & 0xFF) / 255.0, bg = ((px >> 8) & 0xFF) / 255.0, bb = (px & 0xFF) / 255.0;
          }
          // The letters as drawn: their colour laid over the background with their alpha.
          const double lr = alpha * tr + (1 - alpha) * br, lg = alpha * tg + (1 - alpha) * bg,
                       lb = alpha * tb + (1 - alpha) * bb;
          ratios.push_back(ratio(luminance(lr, lg, lb), luminance(br, bg, bb)));
        }
      }
      if (ratios.empty()) continue;
      // A quarter of the letters' background may be busier (an outline, a sparkle); the rest must pass.
      std::sort(ratios.begin(), ratios.end());
      const double q = ratios[ratios.size() / 4];
      if (q < need - 0.01) {
        std::ostringstream d;
        d.precision(2);
        d << std::fixed << "contrast " << q << ":1 (needs " << need << ":1) " << fmt(r);
        add("contrast", pathOf(t), d.str());
      }
    }
    for (auto& [tf, v] : hidden) tf->setVisible(v);
    renderer.renderStage(_rt.stage(), true);
  }

  platform::headless::HeadlessRuntime& _rt;
  double _k;
  double _w = 0, _h = 0;
  Rect _area;
  std::vector<std::pair<const DisplayObject*, Rect>> _targets;
  std::vector<std::pair<const TextField*, Rect>> _texts;
  std::vector<Fault> _faults;
};

}  // namespace bltest::layout
