// Compiling the elements of a keyframe: unnamed drawing merged into shared shapes;
// named drawings, groups with objects inside, texts and symbol instances made
// into child objects of the timeline.
#include <algorithm>

#include "platform/art/ArtLoader.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"

namespace platform::art::detail {

using display::DisplayObjectPtr;
using display::Graphics;
using display::Matrix;
using display::Paint;
using display::PathItem;
using display::Timeline;

namespace {

struct TextFieldDef {
  std::string text;
  platform::text::TextFormat format;
  double boxW = 100, boxH = 20;
  bool multiline = false, wordWrap = false, input = false, fixed = false;
  int maxChars = 0;
};

// A translation longer than the English wording the box was drawn for: its font shrinks until it
// fits the box (to 12 points at the least, which the layout check holds a translation to).
void fitTranslation(display::TextField& t) {
  constexpr double kSmallest = 12;
  const double g = display::TextField::kGutter;
  auto f = t.defaultTextFormat();
  const auto over = [&] {
    return t.textWidth() > t.boxWidth() - 2 * g + 0.5 || t.textHeight() > t.boxHeight() - g + 0.5;
  };
  // Straight to the size that fits the width, then down in half points for the height.
  if (const double room = t.boxWidth() - 2 * g; t.textWidth() > room && room > 0) {
    f.size = std::max(kSmallest, std::floor(f.size * room / t.textWidth() * 2) / 2);
    t.setDefaultTextFormat(f);
  }
  while (f.size > kSmallest && over()) {
    f.size = std::max(kSmallest, f.size - 0.5);
    t.setDefaultTextFormat(f);
  }
}

}  // namespace

// Turns a list of sibling elements into placed objects. Unnamed drawing is merged
// into shared shapes; named things, texts and symbol instances become objects.
void FileLoader::compileList(const std::vector<pugi::xml_node>& nodes, const Matrix& m, const Style& st,
                             double opacity, Scope& scope, std::vector<Placed>& out) {
  Run run;
  std::map<std::string, int> seen;
  for (const pugi::xml_node& c : nodes) compileNode(c, m, st, opacity, scope, out, run, seen, 0);
  flush(run, scope, out);
}

// Ends a run of unnamed drawing: it becomes one shared shape.
void FileLoader::flush(Run& run, Scope& scope, std::vector<Placed>& out) {
  if (!run.g || run.g->empty()) {
    run.g.reset();
    return;
  }
  std::shared_ptr<const Graphics> g = std::move(run.g);
  run.g.reset();
  Placed p;
  p.key = scope.nextKey++;
  scope.tl->children[p.key] = {"", [g] { return std::make_shared<display::Shape>(g); }};
  out.push_back(p);
}

void FileLoader::compileNode(const pugi::xml_node& n, const Matrix& parentM, const Style& parentStyle,
                             double opacity, Scope& scope, std::vector<Placed>& out, Run& run,
                             std::map<std::string, int>& seen, int depth) {
  if (n.type() != pugi::node_element || depth > kMaxNesting) return;
  const std::string_view ln = localName(n);
  if (skipElement(ln)) return;
  if (isFrame(n)) {
    _lib.error("art: {}:{}: symbol '{}': a frame must be a direct child of its symbol or clip; skipped",
               _file, lineOf(n), scope.symbol);
    return;
  }
  if (hasBl(n, "symbol")) return;  // a symbol inside another stands on its own
  std::string name = blAttr(n, "name");
  // A drawn panel (a card, a dialog's plate) is an object of its own, so the layout
  // check can tell what lies on it.
  if (name.empty() && blAttr(n, "panel") == "true") name = "panel";
  Style st = inherit(parentStyle, n);
  if (st.hidden && name.empty()) return;
  Matrix m = parentM;
  if (const char* t = attr(n, "transform")) m = m * parseTransform(t);

  if (ln == "use") {
    compileUse(n, m, st, opacity, name, scope, out, run, seen, depth);
    return;
  }
  if (ln == "text") {
    flush(run, scope, out);
    compileText(n, m, st, opacity, name, scope, out, seen);
    return;
  }
  const bool group = ln == "g" || ln == "a" || ln == "switch" || ln == "svg";
  if (group && (!name.empty() || holdsObjects(n))) {
    flush(run, scope, out);
    compileGroupClip(n, m, st, opacity, name, scope, out, seen);
    return;
  }
  if (group) {
    for (const pugi::xml_node& c : n.children())
      compileNode(c, m, st, opacity * st.opacity, scope, out, run, seen, depth + 1);
    return;
  }
  if (isDrawing(ln)) compileDrawing(n, ln, m, st, opacity, name, scope, out, run, seen);
}

// <use>: an instance of a symbol, or a clone of plain drawing in this file.
void FileLoader::compileUse(const pugi::xml_node& n, const Matrix& m, const Style& st, double opacity,
                            const std::string& name, Scope& scope, std::vector<Placed>& out, Run& run,
                            std::map<std::string, int>& seen, int depth) {
  const std::string ref = hrefOf(n);
  const double ux = num(n, "x"), uy = num(n, "y");
  if (ref.empty()) {
    _lib.error("art: {}:{}: symbol '{}': <use> without a '#symbol' reference; skipped", _file, lineOf(n),
               scope.symbol);
    return;
  }
  std::string symbolRef = ref;
  if (auto it = _ids.find(ref); it != _ids.end()) {
    if (hasBl(it->second, "symbol")) {
      symbolRef = blAttr(it->second, "symbol");
    } else {
      // A clone of plain drawing in this file (as the editor makes them): drawn in place.
      cloneInPlace(n, it->second, m * Matrix::translation(ux, uy), st, opacity, scope, out, run, seen, depth);
      return;
    }
  }
  flush(run, scope, out);
  const Placed p = place(n, m * Matrix::translation(ux, uy), opacity * st.opacity, name, scope, seen);
  if (!scope.tl->children.count(p.key)) {
    auto slot = _lib.slot(symbolRef);
    _lib.references.push_back({slot, _file, lineOf(n), scope.symbol});
    std::shared_ptr<Instancing> inst = _lib.inst;
    _lib.childRefs[scope.tl.get()].push_back({slot, nullptr});
    scope.tl->children[p.key] = {name,
                                 [inst, slot]() -> DisplayObjectPtr { return inst->instantiate(*slot); }};
  }
  out.push_back(p);
}

// A group that is a clip of its own: named, or with named children, texts or instances inside.
void FileLoader::compileGroupClip(const pugi::xml_node& n, const Matrix& m, const Style& st, double opacity,
                                  const std::string& name, Scope& scope, std::vector<Placed>& out,
                                  std::map<std::string, int>& seen) {
  const Placed p = place(n, m, opacity * st.opacity, name, scope, seen);
  if (!scope.tl->children.count(p.key)) {
    Style inner = st;
    inner.hidden = false;
    const std::string sub = scope.symbol + "/" + (name.empty() ? "(group)" : name);
    if (scope.depth + 1 > kMaxNesting) return;
    std::shared_ptr<const Timeline> tl = buildTimeline(n, inner, sub, scope.symbol, scope.depth + 1);
    std::shared_ptr<Instancing> inst = _lib.inst;
    _lib.childRefs[scope.tl.get()].push_back({nullptr, tl});
    scope.tl->children[p.key] = {name, [inst, tl, sub]() -> DisplayObjectPtr { return inst->make(tl, sub); }};
  }
  out.push_back(p);
}

// A basic shape: added to the current run of drawing, or an object of its own when named.
void FileLoader::compileDrawing(const pugi::xml_node& n, std::string_view ln, const Matrix& m,
                                const Style& st, double opacity, const std::string& name, Scope& scope,
                                std::vector<Placed>& out, Run& run, std::map<std::string, int>& seen) {
  PathItem item;
  shapeCommands(n, ln, item.cmds, item.inside);
  if (item.cmds.empty()) return;
  const bool open = ln == "line" || ln == "polyline";
  item.fill = open ? Paint::none() : resolvePaint(st.fill, st.fillRef, item.cmds);
  if (item.fill.type == Paint::Type::Solid)
    item.fill.alpha *= st.fillOpacity;
  else
    scaleStops(item.fill, st.fillOpacity);
  item.stroke = resolvePaint(st.stroke, st.strokeRef, item.cmds);
  if (item.stroke.type == Paint::Type::Solid)
    item.stroke.alpha *= st.strokeOpacity;
  else
    scaleStops(item.stroke, st.strokeOpacity);
  if (st.strokeWidth <= 0) item.stroke = Paint::none();
  item.strokeWidth = st.strokeWidth;
  item.cap = st.cap;
  item.join = st.join;
  item.miterLimit = st.miterLimit;
  item.evenOdd = st.evenOdd;
  if (!name.empty()) {
    // A named drawing is an object of its own, placed by its transform.
    flush(run, scope, out);
    item.opacity = 1;
    auto g = std::make_shared<Graphics>();
    g->addItem(std::move(item));
    std::shared_ptr<const Graphics> cg = g;
    const Placed p = place(n, m, opacity * st.opacity, name, scope, seen);
    if (!scope.tl->children.count(p.key))
      scope.tl->children[p.key] = {name, [cg] { return std::make_shared<display::Shape>(cg); }};
    out.push_back(p);
    return;
  }
  item.opacity = opacity * st.opacity;
  item.transform = m;
  if (!run.g) run.g = std::make_shared<Graphics>();
  run.g->addItem(std::move(item));
}

void FileLoader::cloneInPlace(const pugi::xml_node& use, const pugi::xml_node& target, const Matrix& m,
                              const Style& st, double opacity, Scope& scope, std::vector<Placed>& out,
                              Run& run, std::map<std::string, int>& seen, int depth) {
  const std::string id = attr(target, "id");
  if (_cloning.count(id) || ++_clones > kMaxClones) {
    _lib.error("art: {}:{}: symbol '{}': the clone of '{}' {}; skipped", _file, lineOf(use), scope.symbol, id,
               _cloning.count(id) ? "contains itself" : "is one clone too many");
    return;
  }
  _cloning.insert(id);
  // The target's own style sits under the clone's; its own transform applies on top of the clone's.
  compileNode(target, m, st, opacity * st.opacity, scope, out, run, seen, depth + 1);
  _cloning.erase(id);
}

// Text: <text> with its lines as <tspan>s. The box is bl:width x bl:height; the
// SVG position is the first line's baseline at the anchor.
void FileLoader::compileText(const pugi::xml_node& n, const Matrix& m, const Style& st, double opacity,
                             const std::string& name, Scope& scope, std::vector<Placed>& out,
                             std::map<std::string, int>& seen) {
  TextFieldDef field;
  std::vector<std::string> lines;
  std::string loose;
  for (const pugi::xml_node& c : n.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      loose += c.value();
    } else if (localName(c) == "tspan") {
      std::string line;
      for (const pugi::xml_node& t : c.children())
        if (t.type() == pugi::node_pcdata) line += t.value();
      lines.push_back(line);
    }
  }
  if (lines.empty()) {
    field.text = std::string(trim(loose));
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) field.text += (i ? "\n" : "") + lines[i];
  }
  // A tspan may carry the text's own position and style (as Inkscape writes it).
  Style ts = st;
  double x = num(n, "x"), y = num(n, "y");
  if (const pugi::xml_node first = n.child("tspan")) {
    ts = inherit(st, first);
    if (!attr(n, "x")) x = num(first, "x");
    if (!attr(n, "y")) y = num(first, "y");
  }
  auto& f = field.format;
  f.size = ts.fontSize;
  f.bold = ts.bold;
  f.font = ts.fontFamily;
  if (ts.fill.type == Paint::Type::Solid) f.color = ts.fill.rgb;
  f.align = ts.anchor == "middle" ? platform::text::Align::Center
            : ts.anchor == "end"  ? platform::text::Align::Right
                                  : platform::text::Align::Left;
  const int nLines = std::max<int>(1, static_cast<int>(lines.size()));
  field.multiline = nLines > 1 || blAttr(n, "multiline") == "true";
  field.wordWrap = blAttr(n, "wordwrap") == "true";
  if (field.wordWrap) field.multiline = true;
  field.input = blAttr(n, "type") == "input";
  field.maxChars = static_cast<int>(std::clamp(parseNumber(blAttr(n, "maxchars")).value_or(0), 0.0, 10000.0));
  const auto [ascent, lineShare] = fontMetrics(f);
  const double lineH = f.size * lineShare;
  const double guessW = std::max(20.0, static_cast<double>(field.text.size()) * f.size * 0.6) + 4;
  field.boxW = std::clamp(parseNumber(blAttr(n, "width")).value_or(guessW), 1.0, 10000.0);
  field.boxH = std::clamp(parseNumber(blAttr(n, "height")).value_or(nLines * lineH + 4), 1.0, 10000.0);
  field.fixed = name.empty();
  const double left = f.align == platform::text::Align::Center  ? x - field.boxW / 2
                      : f.align == platform::text::Align::Right ? x - field.boxW + display::TextField::kGutter
                                                                : x - display::TextField::kGutter;
  const double top = y - f.size * ascent - display::TextField::kGutter;
  const Placed p = place(n, m * Matrix::translation(left, top), opacity * st.opacity, name, scope, seen);
  if (!scope.tl->children.count(p.key)) {
    scope.tl->children[p.key] = {name, [field]() -> DisplayObjectPtr {
                                   auto t = std::make_shared<display::TextField>();
                                   t->setDefaultTextFormat(field.format);
                                   t->setMultiline(field.multiline);
                                   t->setWordWrap(field.wordWrap);
                                   t->setWidth(field.boxW);
                                   t->setHeight(field.boxH);
                                   if (field.input) t->setType(display::TextField::Type::Input);
                                   if (field.maxChars > 0) t->setMaxChars(field.maxChars);
                                   if (field.fixed) t->setMouseEnabled(false);
                                   // In the language of the moment the object is made.
                                   const std::string& shown = i18n::tr(field.text);
                                   t->setText(shown);
                                   if (&shown != &field.text && shown != field.text) fitTranslation(*t);
                                   return t;
                                 }};
  }
  out.push_back(p);
}

// The font's ascent and line height as shares of its size, measured once per face,
// so a text box sits where the SVG baseline puts the text.
std::pair<double, double> FileLoader::fontMetrics(const platform::text::TextFormat& f) {
  static std::map<std::pair<std::string, bool>, std::pair<double, double>> cache;
  auto key = std::make_pair(f.font, f.bold);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  platform::text::TextFormat probe = f;
  // A handful of faces is all the artwork uses; anything beyond is measured as Andika.
  if (cache.size() >= 16) {
    key.first = probe.font = "Andika";
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  probe.size = 100;
  const auto m = platform::text::engine().measure("Ag", probe, 0, false);
  std::pair<double, double> r{m.ascent > 0 ? m.ascent / 100 : 1.0, m.height > 0 ? m.height / 100 : 1.25};
  return cache[key] = r;
}

// ---- paint ----
Paint FileLoader::resolvePaint(const Paint& base, const std::string& ref,
                               const std::vector<display::PathCmd>& cmds) {
  if (ref.empty()) return base;
  const GradientDef* g = gradient(ref);
  if (!g) return base;
  if (g->stops.empty()) return Paint::none();
  if (g->stops.size() == 1) return Paint::solid(g->stops[0].rgb, g->stops[0].alpha);
  Paint p;
  p.type = g->linear ? Paint::Type::Linear : Paint::Type::Radial;
  p.x1 = g->x1;
  p.y1 = g->y1;
  p.x2 = g->x2;
  p.y2 = g->y2;
  p.cx = g->cx;
  p.cy = g->cy;
  p.r = g->r;
  p.fx = g->fx;
  p.fy = g->fy;
  p.stops = g->stops;
  p.spread = g->spread;
  Matrix box;
  if (!g->userSpace) {
    const display::Rect b = boxOf(cmds);
    if (b.width <= 0 || b.height <= 0) return Paint::none();
    box = {b.width, 0, 0, b.height, b.x, b.y};
  }
  p.gradientTransform = box * g->transform;
  return p;
}

display::Rect FileLoader::boxOf(const std::vector<display::PathCmd>& cmds) {
  display::BoundsBuilder bb;
  for (const auto& poly : display::flattenPath(cmds, Matrix{}, 0.5))
    for (const auto& p : poly) bb.add(p.x, p.y);
  return bb.rect();
}

void FileLoader::scaleStops(Paint& p, double f) {
  if (f >= 1) return;
  for (auto& s : p.stops) s.alpha *= f;
}

}  // namespace platform::art::detail
