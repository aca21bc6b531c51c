#include "platform/art/ArtLibrary.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/art/SvgGeometry.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace platform::art {

using display::Clip;
using display::DisplayObjectPtr;
using display::FrameAction;
using display::FrameLabel;
using display::Graphics;
using display::Matrix;
using display::Paint;
using display::PathItem;
using display::Timeline;
using display::TimelinePlacement;

namespace {

// Limits that keep hostile or broken files from exhausting memory or time.
constexpr int kMaxFrameDuration = 1000;
constexpr int kMaxTotalFrames = 5000;
constexpr int kMaxNesting = 48;
constexpr int kMaxObjectsPerCreate = 20000;

constexpr const char* kNs = "bl:";

const char* attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  return a ? a.value() : nullptr;
}

std::string blAttr(const pugi::xml_node& n, const char* name) {
  const std::string full = std::string(kNs) + name;
  const char* v = attr(n, full.c_str());
  return v ? v : "";
}

bool hasBl(const pugi::xml_node& n, const char* name) {
  return n.attribute((std::string(kNs) + name).c_str());
}

std::string_view localName(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const std::size_t colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

double num(const pugi::xml_node& n, const char* name, double fallback = 0) {
  const char* v = attr(n, name);
  if (!v) return fallback;
  auto p = parseNumber(v);
  return p ? *p : fallback;
}

// Easing of keyframe tweens: the names the code's tween engine uses.
double ease(const std::string& name, double t) {
  if (name == "linear" || name.empty()) return t;
  if (name == "sineIn") return 1 - std::cos(t * M_PI / 2);
  if (name == "sineOut") return std::sin(t * M_PI / 2);
  if (name == "sineInOut") return -(std::cos(M_PI * t) - 1) / 2;
  if (name == "quadIn") return t * t;
  if (name == "quadOut") return 1 - (1 - t) * (1 - t);
  if (name == "quadInOut") return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
  if (name == "cubicIn") return t * t * t;
  if (name == "cubicOut") return 1 - std::pow(1 - t, 3);
  constexpr double c1 = 1.70158, c3 = c1 + 1;
  if (name == "backIn") return c3 * t * t * t - c1 * t * t;
  if (name == "backOut") return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
  if (name == "elasticOut") {
    if (t <= 0 || t >= 1) return t;
    return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * M_PI / 3)) + 1;
  }
  return t;
}

bool knownEase(const std::string& name) {
  static const std::set<std::string> k{"linear",   "sineIn",  "sineOut",   "sineInOut",
                                       "quadIn",   "quadOut", "quadInOut", "cubicIn",
                                       "cubicOut", "backIn",  "backOut",   "elasticOut"};
  return k.count(name) > 0;
}

struct Style {
  Paint fill = Paint::solid(0x000000);
  std::string fillRef;  // a gradient id, resolved against the shape's box
  Paint stroke;
  std::string strokeRef;
  double fillOpacity = 1;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  PathItem::Cap cap = PathItem::Cap::Butt;
  PathItem::Join join = PathItem::Join::Miter;
  double miterLimit = 4;
  bool evenOdd = false;
  double fontSize = 16;
  bool bold = false;
  std::string anchor = "start";
  std::string fontFamily = "Andika";
  // Not inherited: read per element.
  double opacity = 1;
  bool hidden = false;
};

struct GradientDef {
  bool linear = true;
  bool userSpace = false;
  double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
  double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5;
  bool hasFx = false, hasFy = false;
  std::vector<display::GradientStop> stops;
  Matrix transform;
  Paint::Spread spread = Paint::Spread::Pad;
};

struct TextFieldDef {
  std::string text;
  platform::text::TextFormat format;
  double boxW = 100, boxH = 20;
  bool multiline = false, wordWrap = false, input = false, fixed = false;
  int maxChars = 0;
};

// What the instance factories share with the library; it lives as long as any clip
// that may still build frames, even when the library itself is gone.
struct Slot {
  std::string name;
  std::shared_ptr<const Timeline> timeline;
  std::string file;
  int line = 0;
};

struct Instancing {
  int errors = 0;
  // Guards against reference cycles and runaway fan-out while instantiating.
  int depth = 0;
  int made = 0;
  std::set<std::string> reported;

  template <class... Args>
  void error(fmt::format_string<Args...> f, Args&&... args) {
    ++errors;
    log::error(f, std::forward<Args>(args)...);
  }

  static std::shared_ptr<Clip> placeholder(const std::string& name) {
    auto tl = std::make_shared<Timeline>();
    tl->symbol = name;
    tl->frames.resize(1);
    return std::make_shared<Clip>(std::move(tl));
  }

  std::shared_ptr<Clip> make(const std::shared_ptr<const Timeline>& tl, const std::string& name) {
    if (depth == 0) made = 0;
    if (depth >= kMaxNesting || made >= kMaxObjectsPerCreate) {
      if (reported.insert("limit:" + name).second) {
        error(
            "art: symbol '{}' nests too deeply or too widely (a symbol inside itself?); an empty clip stands "
            "in",
            name);
      }
      return placeholder(name);
    }
    ++depth;
    ++made;
    auto clip = std::make_shared<Clip>(tl);
    --depth;
    return clip;
  }

  std::shared_ptr<Clip> instantiate(const Slot& s) {
    if (!s.timeline) {
      if (reported.insert("missing:" + s.name).second) {
        error("art: symbol '{}' is used but never drawn; an empty clip stands in", s.name);
      }
      return placeholder(s.name);
    }
    return make(s.timeline, s.name);
  }
};

}  // namespace

struct ArtLibrary::Impl {
  struct Reference {
    std::shared_ptr<Slot> slot;
    std::string file;
    int line;
    std::string fromSymbol;
    bool reported = false;
  };

  // Which symbols and inline clips each timeline instantiates, for the size check.
  struct ChildRef {
    std::shared_ptr<Slot> slot;
    std::shared_ptr<const Timeline> inlineTimeline;
  };

  std::unordered_map<std::string, std::shared_ptr<Slot>> slots;
  std::vector<Reference> references;
  std::unordered_map<const Timeline*, std::vector<ChildRef>> childRefs;
  std::set<std::string> sizeChecked;
  std::set<std::string> loadedFiles;
  std::shared_ptr<Instancing> inst = std::make_shared<Instancing>();

  std::shared_ptr<Slot> slot(const std::string& name) {
    auto& s = slots[name];
    if (!s) {
      s = std::make_shared<Slot>();
      s->name = name;
    }
    return s;
  }

  template <class... Args>
  void error(fmt::format_string<Args...> f, Args&&... args) {
    inst->error(f, std::forward<Args>(args)...);
  }

  void validate() {
    for (Reference& r : references) {
      if (r.reported || r.slot->timeline) continue;
      r.reported = true;
      error("art: {}:{}: symbol '{}' uses symbol '{}', which no file defines", r.file, r.line, r.fromSymbol,
            r.slot->name);
    }
    checkSizes();
  }

  // A symbol that contains itself, or whose instances would be huge, is replaced by an
  // empty clip at load time, so making it can never hang or exhaust memory.
  void checkSizes() {
    constexpr double kCycle = 1e300;
    std::unordered_map<const Timeline*, double> memo;
    std::set<const Timeline*> onStack;
    std::function<double(const Timeline*)> weight = [&](const Timeline* tl) -> double {
      if (auto it = memo.find(tl); it != memo.end()) return it->second;
      if (onStack.count(tl)) return kCycle;
      onStack.insert(tl);
      double w = static_cast<double>(tl->children.size());
      if (auto it = childRefs.find(tl); it != childRefs.end()) {
        for (const ChildRef& r : it->second) {
          const Timeline* t = r.slot ? r.slot->timeline.get() : r.inlineTimeline.get();
          if (t) w += weight(t);
          if (w >= kCycle) break;
        }
      }
      onStack.erase(tl);
      memo[tl] = w;
      return w;
    };
    for (auto& [name, slot] : slots) {
      if (!slot->timeline || sizeChecked.count(name)) continue;
      const double w = weight(slot->timeline.get());
      if (w >= kCycle) {
        error("art: {}:{}: symbol '{}' contains itself (directly or through other symbols); it is left empty",
              slot->file, slot->line, name);
      } else if (w > kMaxObjectsPerCreate) {
        error("art: {}:{}: symbol '{}' would make {} objects per instance (at most {}); it is left empty",
              slot->file, slot->line, name, static_cast<long long>(w), kMaxObjectsPerCreate);
      } else {
        sizeChecked.insert(name);
        continue;
      }
      auto empty = std::make_shared<Timeline>();
      empty->symbol = name;
      empty->frames.resize(1);
      slot->timeline = std::move(empty);
      sizeChecked.insert(name);
    }
  }

  void load(const std::string& text, const std::string& file);
};

namespace {

// Builds the timelines of one file.
class FileLoader {
 public:
  FileLoader(ArtLibrary::Impl& lib, const std::string& text, const std::string& file)
      : _lib(lib), _text(text), _file(file) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') _newlines.push_back(i);
    }
  }

  void run() {
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_buffer(_text.data(), _text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!res) {
      _lib.error("art: {}:{}: malformed SVG ({}); nothing from this file is loaded", _file,
                 lineAt(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, res.offset))),
                 res.description());
      return;
    }
    const pugi::xml_node root = doc.document_element();
    if (localName(root) != "svg") {
      _lib.error("art: {}:1: the root element is <{}>, not <svg>", _file, root.name());
      return;
    }
    collectGradients(root, 0);
    findSymbols(root, Style{}, 0);
  }

 private:
  int lineAt(std::size_t offset) const {
    return static_cast<int>(std::lower_bound(_newlines.begin(), _newlines.end(), offset) -
                            _newlines.begin()) +
           1;
  }
  int lineOf(const pugi::xml_node& n) const {
    const std::ptrdiff_t off = n.offset_debug();
    return off < 0 ? 0 : lineAt(static_cast<std::size_t>(off));
  }

  // ---- gradients ----
  void collectGradients(const pugi::xml_node& n, int depth) {
    if (depth > kMaxNesting) return;
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view ln = localName(c);
      if (const char* id = attr(c, "id")) _ids.emplace(id, c);
      if (ln == "linearGradient" || ln == "radialGradient") {
        if (const char* id = attr(c, "id")) _gradientNodes[id] = c;
      } else {
        collectGradients(c, depth + 1);
      }
    }
  }

  static std::string hrefOf(const pugi::xml_node& n) {
    const char* h = attr(n, "xlink:href");
    if (!h) h = attr(n, "href");
    if (!h || h[0] != '#') return {};
    return h + 1;
  }

  const GradientDef* gradient(const std::string& id) {
    if (auto it = _gradients.find(id); it != _gradients.end()) return &it->second;
    auto nit = _gradientNodes.find(id);
    if (nit == _gradientNodes.end()) return nullptr;
    // Attributes and stops may come from the gradients it refers to.
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node n = nit->second; n && chain.size() < 8;) {
      chain.push_back(n);
      auto next = _gradientNodes.find(hrefOf(n));
      n = next == _gradientNodes.end() ? pugi::xml_node() : next->second;
    }
    GradientDef g;
    g.linear = localName(chain.front()) == "linearGradient";
    auto find = [&](const char* name) -> const char* {
      for (const auto& n : chain)
        if (const char* v = attr(n, name)) return v;
      return nullptr;
    };
    if (const char* u = find("gradientUnits")) g.userSpace = std::string_view(u) == "userSpaceOnUse";
    auto val = [&](const char* name, double& out) {
      if (const char* v = find(name)) {
        if (auto p = parseNumber(v)) out = *p;
        return true;
      }
      return false;
    };
    if (g.linear) {
      val("x1", g.x1);
      val("y1", g.y1);
      val("x2", g.x2);
      val("y2", g.y2);
    } else {
      val("cx", g.cx);
      val("cy", g.cy);
      val("r", g.r);
      g.hasFx = val("fx", g.fx);
      g.hasFy = val("fy", g.fy);
      if (!g.hasFx) g.fx = g.cx;
      if (!g.hasFy) g.fy = g.cy;
    }
    if (const char* t = find("gradientTransform")) g.transform = parseTransform(t);
    if (const char* s = find("spreadMethod")) {
      const std::string_view sv = s;
      g.spread = sv == "reflect"  ? Paint::Spread::Reflect
                 : sv == "repeat" ? Paint::Spread::Repeat
                                  : Paint::Spread::Pad;
    }
    for (const auto& n : chain) {
      double last = 0;
      for (const pugi::xml_node& st : n.children()) {
        if (localName(st) != "stop") continue;
        display::GradientStop stop;
        if (const char* o = attr(st, "offset"))
          stop.offset = std::clamp(parseNumber(o).value_or(0), 0.0, 1.0);
        stop.offset = std::max(stop.offset, last);
        last = stop.offset;
        std::string color = attr(st, "stop-color") ? attr(st, "stop-color") : "#000";
        double op = num(st, "stop-opacity", 1);
        if (const char* s = attr(st, "style")) {
          for (const auto& [k, v] : parseStyle(s)) {
            if (k == "stop-color") color = v;
            if (k == "stop-opacity") op = parseNumber(v).value_or(1);
          }
        }
        const auto c = parseColor(color);
        stop.rgb = c ? c->rgb : 0;
        stop.alpha = std::clamp(op, 0.0, 1.0) * (c ? c->alpha : 1);
        g.stops.push_back(stop);
      }
      if (!g.stops.empty()) break;
    }
    return &(_gradients[id] = std::move(g));
  }

  Paint resolvePaint(const Paint& base, const std::string& ref, const std::vector<display::PathCmd>& cmds) {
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

  static display::Rect boxOf(const std::vector<display::PathCmd>& cmds) {
    display::BoundsBuilder bb;
    for (const auto& poly : display::flattenPath(cmds, Matrix{}, 0.5))
      for (const auto& p : poly) bb.add(p.x, p.y);
    return bb.rect();
  }

  // ---- styles ----
  Style inherit(const Style& parent, const pugi::xml_node& n) {
    Style s = parent;
    s.opacity = 1;
    s.hidden = false;
    auto apply = [&](std::string_view k, std::string_view v) {
      const std::string val(trim(v));
      if (k == "fill" || k == "stroke") {
        Paint p;
        std::string ref;
        if (val == "none" || val == "transparent") {
          p = Paint::none();
        } else if (val.rfind("url(", 0) == 0) {
          const std::size_t hash = val.find('#'), close = val.find(')');
          if (hash != std::string::npos && close != std::string::npos && close > hash)
            ref = val.substr(hash + 1, close - hash - 1);
          p = Paint::none();
        } else if (auto c = parseColor(val)) {
          p = Paint::solid(c->rgb, c->alpha);
        } else {
          return;
        }
        if (k == "fill") {
          s.fill = p;
          s.fillRef = ref;
        } else {
          s.stroke = p;
          s.strokeRef = ref;
        }
      } else if (k == "fill-opacity") {
        s.fillOpacity = std::clamp(parseNumber(val).value_or(1), 0.0, 1.0);
      } else if (k == "stroke-opacity") {
        s.strokeOpacity = std::clamp(parseNumber(val).value_or(1), 0.0, 1.0);
      } else if (k == "opacity") {
        s.opacity = std::clamp(parseNumber(val).value_or(1), 0.0, 1.0);
      } else if (k == "stroke-width") {
        s.strokeWidth = std::max(0.0, parseNumber(val).value_or(1));
      } else if (k == "stroke-linecap") {
        s.cap = val == "round"    ? PathItem::Cap::Round
                : val == "square" ? PathItem::Cap::Square
                                  : PathItem::Cap::Butt;
      } else if (k == "stroke-linejoin") {
        s.join = val == "round"   ? PathItem::Join::Round
                 : val == "bevel" ? PathItem::Join::Bevel
                                  : PathItem::Join::Miter;
      } else if (k == "stroke-miterlimit") {
        s.miterLimit = std::max(1.0, parseNumber(val).value_or(4));
      } else if (k == "fill-rule") {
        s.evenOdd = val == "evenodd";
      } else if (k == "font-size") {
        s.fontSize = std::clamp(parseNumber(val).value_or(16), 1.0, 500.0);
      } else if (k == "font-weight") {
        s.bold = val == "bold" || val == "bolder" || parseNumber(val).value_or(400) >= 600;
      } else if (k == "text-anchor") {
        s.anchor = val;
      } else if (k == "font-family") {
        std::string f = val;
        std::erase(f, '\'');
        std::erase(f, '"');
        if (const std::size_t comma = f.find(','); comma != std::string::npos) f.resize(comma);
        if (!f.empty()) s.fontFamily = std::string(trim(f));
      } else if (k == "display") {
        s.hidden = s.hidden || val == "none";
      } else if (k == "visibility") {
        s.hidden = s.hidden || val == "hidden" || val == "collapse";
      }
    };
    static const char* kProps[] = {
        "fill",         "stroke",         "fill-opacity",    "stroke-opacity",    "opacity",
        "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "fill-rule",
        "font-size",    "font-weight",    "text-anchor",     "font-family",       "display",
        "visibility"};
    for (const char* p : kProps)
      if (const char* v = attr(n, p)) apply(p, v);
    if (const char* st = attr(n, "style"))
      for (const auto& [k, v] : parseStyle(st)) apply(k, v);
    return s;
  }

  // ---- symbols ----
  void findSymbols(const pugi::xml_node& n, const Style& st, int depth) {
    if (depth > kMaxNesting) return;
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      if (hasBl(c, "symbol")) {
        defineSymbol(c, st);
      } else {
        findSymbols(c, inherit(st, c), depth + 1);
      }
    }
  }

  void defineSymbol(const pugi::xml_node& n, const Style& parentStyle) {
    const std::string name = blAttr(n, "symbol");
    const int line = lineOf(n);
    if (name.empty()) {
      _lib.error("art: {}:{}: a symbol without a name is skipped", _file, line);
      return;
    }
    auto slot = _lib.slot(name);
    if (slot->timeline) {
      _lib.error("art: {}:{}: symbol '{}' is defined again (first at {}:{}); the second one is ignored",
                 _file, line, name, slot->file, slot->line);
      return;
    }
    Style st = inherit(parentStyle, n);
    st.hidden = false;
    // The symbol element's own transform only places it on the artist's page.
    slot->timeline = buildTimeline(n, st, name, name, 0);
    slot->file = _file;
    slot->line = line;
  }

  struct Placed {
    int key = 0;
    Placement p;
    double alpha = 1;
    std::string ease;  // empty: no tween towards the next keyframe
  };

  struct Scope {
    std::shared_ptr<Timeline> tl;
    std::string symbol;  // the symbol being built (for messages)
    std::map<std::string, int> namedKeys;
    int nextKey = 1;
    int depth = 0;
  };

  static bool isFrame(const pugi::xml_node& n) { return hasBl(n, "frame"); }

  static bool isDrawing(std::string_view ln) {
    return ln == "path" || ln == "rect" || ln == "circle" || ln == "ellipse" || ln == "line" ||
           ln == "polyline" || ln == "polygon";
  }

  static bool skipElement(std::string_view ln) {
    return ln == "defs" || ln == "title" || ln == "desc" || ln == "metadata" || ln == "namedview" ||
           ln == "linearGradient" || ln == "radialGradient" || ln == "style" || ln == "script";
  }

  // Whether a group holds anything that must stay a separate object.
  static bool holdsObjects(const pugi::xml_node& n, int depth = 0) {
    if (depth > kMaxNesting) return false;
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view ln = localName(c);
      if (hasBl(c, "name") || hasBl(c, "panel") || isFrame(c) || ln == "use" || ln == "text" ||
          hasBl(c, "symbol"))
        return true;
      if (ln == "g" || ln == "a" || ln == "switch") {
        if (holdsObjects(c, depth + 1)) return true;
      }
    }
    return false;
  }

  std::shared_ptr<Timeline> buildTimeline(const pugi::xml_node& n, const Style& st,
                                          const std::string& symbolName, const std::string& owner,
                                          int depth) {
    Scope scope;
    scope.tl = std::make_shared<Timeline>();
    scope.tl->symbol = symbolName;
    scope.symbol = owner;
    scope.depth = depth;
    if (const std::string fps = blAttr(n, "fps"); !fps.empty()) {
      scope.tl->frameRate = std::clamp(parseNumber(fps).value_or(30), 1.0, 120.0);
    }

    std::vector<pugi::xml_node> frames;
    std::vector<pugi::xml_node> before, after;
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      if (isFrame(c)) {
        frames.push_back(c);
      } else {
        (frames.empty() ? before : after).push_back(c);
      }
    }
    std::vector<Placed> pre, post;
    compileList(before, Matrix{}, st, 1, scope, pre);
    compileList(after, Matrix{}, st, 1, scope, post);

    if (frames.empty()) {
      scope.tl->frames.resize(1);
      for (const auto* list : {&pre, &post})
        for (const Placed& p : *list) scope.tl->frames[0].placements.push_back(toPlacement(p, p, 0));
      return scope.tl;
    }

    struct Key {
      int start = 1, duration = 1;
      std::vector<Placed> content;
      FrameAction action;
      int line = 0;
    };
    std::vector<Key> keys;
    int total = 0;
    for (const pugi::xml_node& f : frames) {
      Key k;
      k.line = lineOf(f);
      k.start = total + 1;
      const std::string dur = blAttr(f, "duration");
      if (!dur.empty()) {
        const double d = parseNumber(dur).value_or(1);
        if (!(d >= 1) || d > kMaxFrameDuration) {
          _lib.error("art: {}:{}: symbol '{}': frame duration '{}' is not 1..{}; 1 is used", _file, k.line,
                     owner, dur, kMaxFrameDuration);
        } else {
          k.duration = static_cast<int>(d);
        }
      }
      if (total + k.duration > kMaxTotalFrames) {
        _lib.error("art: {}:{}: symbol '{}' has more than {} frames; the rest are dropped", _file, k.line,
                   owner, kMaxTotalFrames);
        break;
      }
      total += k.duration;
      const std::string label = blAttr(f, "label");
      if (!label.empty()) {
        if (scope.tl->frameOfLabel(label) > 0) {
          _lib.error("art: {}:{}: symbol '{}': frame label '{}' is used twice; the first one counts", _file,
                     k.line, owner, label);
        } else {
          scope.tl->labels.push_back({label, k.start});
        }
      }
      const std::string act = blAttr(f, "action");
      if (!act.empty()) {
        const std::size_t colon = act.find(':');
        const std::string verb = act.substr(0, colon);
        const std::string target = colon == std::string::npos ? "" : act.substr(colon + 1);
        if (verb == "stop" && target.empty()) {
          k.action.kind = FrameAction::Kind::Stop;
        } else if ((verb == "play" || verb == "gotoAndPlay") && !target.empty()) {
          k.action = {FrameAction::Kind::GotoAndPlay, target};
        } else if ((verb == "goto" || verb == "gotoAndStop") && !target.empty()) {
          k.action = {FrameAction::Kind::GotoAndStop, target};
        } else {
          _lib.error("art: {}:{}: symbol '{}': frame action '{}' is not stop, play:LABEL or goto:LABEL",
                     _file, k.line, owner, act);
        }
      }
      const Style fs = inherit(st, f);
      std::vector<pugi::xml_node> kids;
      for (const pugi::xml_node& c : f.children())
        if (c.type() == pugi::node_element) kids.push_back(c);
      const std::string_view t = attr(f, "transform") ? attr(f, "transform") : "";
      compileList(kids, parseTransform(t), fs, fs.opacity, scope, k.content);
      keys.push_back(std::move(k));
    }
    // Frame actions may only name frames that exist.
    for (Key& k : keys) {
      if (k.action.kind != FrameAction::Kind::GotoAndPlay && k.action.kind != FrameAction::Kind::GotoAndStop)
        continue;
      int fr = 0;
      const std::string& l = k.action.label;
      const bool numeric = std::from_chars(l.data(), l.data() + l.size(), fr).ptr == l.data() + l.size();
      if (scope.tl->frameOfLabel(l) == 0 && !(numeric && fr >= 1 && fr <= total)) {
        _lib.error("art: {}:{}: symbol '{}': frame action goes to '{}', which is no label or frame of it",
                   _file, k.line, owner, l);
        k.action = {};
      }
    }
    scope.tl->frames.resize(static_cast<std::size_t>(std::max(total, 1)));
    for (std::size_t ki = 0; ki < keys.size(); ++ki) {
      const Key& k = keys[ki];
      const Key* next = ki + 1 < keys.size() ? &keys[ki + 1] : nullptr;
      for (int f = 0; f < k.duration; ++f) {
        auto& frame = scope.tl->frames[static_cast<std::size_t>(k.start - 1 + f)];
        const double t = static_cast<double>(f) / k.duration;
        for (const Placed& p : pre) frame.placements.push_back(toPlacement(p, p, 0));
        for (const Placed& p : k.content) {
          const Placed* to = &p;
          if (!p.ease.empty() && next && f > 0) {
            for (const Placed& q : next->content)
              if (q.key == p.key) to = &q;
          }
          frame.placements.push_back(toPlacement(p, *to, to == &p ? 0 : ease(p.ease, t)));
        }
        for (const Placed& p : post) frame.placements.push_back(toPlacement(p, p, 0));
        if (f == k.duration - 1) frame.action = k.action;
      }
    }
    return scope.tl;
  }

  static TimelinePlacement toPlacement(const Placed& a, const Placed& b, double t) {
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    TimelinePlacement p;
    p.key = a.key;
    p.x = lerp(a.p.x, b.p.x);
    p.y = lerp(a.p.y, b.p.y);
    p.scaleX = lerp(a.p.scaleX, b.p.scaleX);
    p.scaleY = lerp(a.p.scaleY, b.p.scaleY);
    p.rotation = lerp(a.p.rotation, b.p.rotation);
    p.alpha = std::clamp(lerp(a.alpha, b.alpha), 0.0, 1.0);
    return p;
  }

  int keyFor(Scope& scope, const std::string& name, std::map<std::string, int>& seenInList) {
    if (name.empty()) return scope.nextKey++;
    // The n-th object of a name in one keyframe is the same object as the n-th in the others.
    const int occurrence = seenInList[name]++;
    const std::string id = name + "#" + std::to_string(occurrence);
    auto [it, fresh] = scope.namedKeys.try_emplace(id, 0);
    if (fresh) it->second = scope.nextKey++;
    return it->second;
  }

  // Turns a list of sibling elements into placed objects. Unnamed drawing is merged
  // into shared shapes; named things, texts and symbol instances become objects.
  void compileList(const std::vector<pugi::xml_node>& nodes, const Matrix& m, const Style& st, double opacity,
                   Scope& scope, std::vector<Placed>& out) {
    Run run;
    std::map<std::string, int> seen;
    for (const pugi::xml_node& c : nodes) compileNode(c, m, st, opacity, scope, out, run, seen, 0);
    flush(run, scope, out);
  }

  struct Run {
    std::shared_ptr<Graphics> g;
  };

  void flush(Run& run, Scope& scope, std::vector<Placed>& out) {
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

  void compileNode(const pugi::xml_node& n, const Matrix& parentM, const Style& parentStyle, double opacity,
                   Scope& scope, std::vector<Placed>& out, Run& run, std::map<std::string, int>& seen,
                   int depth) {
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
          cloneInPlace(n, it->second, m * Matrix::translation(ux, uy), st, opacity, scope, out, run, seen,
                       depth);
          return;
        }
      }
      flush(run, scope, out);
      Placed p;
      p.key = keyFor(scope, name, seen);
      p.p = decompose(m * Matrix::translation(ux, uy));
      p.alpha = opacity * st.opacity;
      p.ease = tweenOf(n, scope);
      if (!scope.tl->children.count(p.key)) {
        auto slot = _lib.slot(symbolRef);
        _lib.references.push_back({slot, _file, lineOf(n), scope.symbol});
        std::shared_ptr<Instancing> inst = _lib.inst;
        _lib.childRefs[scope.tl.get()].push_back({slot, nullptr});
        scope.tl->children[p.key] = {name,
                                     [inst, slot]() -> DisplayObjectPtr { return inst->instantiate(*slot); }};
      }
      out.push_back(p);
      return;
    }
    if (ln == "text") {
      flush(run, scope, out);
      compileText(n, m, st, opacity, name, scope, out, seen);
      return;
    }
    const bool group = ln == "g" || ln == "a" || ln == "switch" || ln == "svg";
    if (group && (!name.empty() || holdsObjects(n))) {
      // A clip of its own: named children, texts or instances inside.
      flush(run, scope, out);
      Placed p;
      p.key = keyFor(scope, name, seen);
      p.p = decompose(m);
      p.alpha = opacity * st.opacity;
      p.ease = tweenOf(n, scope);
      if (!scope.tl->children.count(p.key)) {
        Style inner = st;
        inner.hidden = false;
        const std::string sub = scope.symbol + "/" + (name.empty() ? "(group)" : name);
        if (scope.depth + 1 > kMaxNesting) return;
        std::shared_ptr<const Timeline> tl = buildTimeline(n, inner, sub, scope.symbol, scope.depth + 1);
        std::shared_ptr<Instancing> inst = _lib.inst;
        _lib.childRefs[scope.tl.get()].push_back({nullptr, tl});
        scope.tl->children[p.key] = {name,
                                     [inst, tl, sub]() -> DisplayObjectPtr { return inst->make(tl, sub); }};
      }
      out.push_back(p);
      return;
    }
    if (group) {
      for (const pugi::xml_node& c : n.children())
        compileNode(c, m, st, opacity * st.opacity, scope, out, run, seen, depth + 1);
      return;
    }
    if (!isDrawing(ln)) return;
    PathItem item;
    shapeCommands(n, ln, item.cmds);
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
      Placed p;
      p.key = keyFor(scope, name, seen);
      p.p = decompose(m);
      p.alpha = opacity * st.opacity;
      p.ease = tweenOf(n, scope);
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

  void cloneInPlace(const pugi::xml_node& use, const pugi::xml_node& target, const Matrix& m, const Style& st,
                    double opacity, Scope& scope, std::vector<Placed>& out, Run& run,
                    std::map<std::string, int>& seen, int depth) {
    const std::string id = attr(target, "id");
    if (_cloning.count(id) || ++_clones > kMaxClones) {
      _lib.error("art: {}:{}: symbol '{}': the clone of '{}' {}; skipped", _file, lineOf(use), scope.symbol,
                 id, _cloning.count(id) ? "contains itself" : "is one clone too many");
      return;
    }
    _cloning.insert(id);
    // The target's own style sits under the clone's; its own transform applies on top of the clone's.
    compileNode(target, m, st, opacity * st.opacity, scope, out, run, seen, depth + 1);
    _cloning.erase(id);
  }

  static void scaleStops(Paint& p, double f) {
    if (f >= 1) return;
    for (auto& s : p.stops) s.alpha *= f;
  }

  std::string tweenOf(const pugi::xml_node& n, Scope& scope) {
    std::string e = blAttr(n, "tween");
    if (e.empty()) return e;
    if (e == "true" || e == "yes") e = "linear";
    if (!knownEase(e)) {
      _lib.error("art: {}:{}: symbol '{}': unknown easing '{}'; linear is used", _file, lineOf(n),
                 scope.symbol, e);
      e = "linear";
    }
    return e;
  }

  static void shapeCommands(const pugi::xml_node& n, std::string_view ln,
                            std::vector<display::PathCmd>& cmds) {
    using display::PathCmd;
    if (ln == "path") {
      if (const char* d = attr(n, "d")) parsePathData(d, cmds);
    } else if (ln == "rect") {
      const char* rxs = attr(n, "rx");
      const char* rys = attr(n, "ry");
      double rx = num(n, "rx"), ry = num(n, "ry");
      if (rxs && !rys) ry = rx;
      if (rys && !rxs) rx = ry;
      rectPath(num(n, "x"), num(n, "y"), num(n, "width"), num(n, "height"), rx, ry, cmds);
    } else if (ln == "circle") {
      const double r = num(n, "r");
      ellipsePath(num(n, "cx"), num(n, "cy"), r, r, cmds);
    } else if (ln == "ellipse") {
      ellipsePath(num(n, "cx"), num(n, "cy"), num(n, "rx"), num(n, "ry"), cmds);
    } else if (ln == "line") {
      cmds.push_back({PathCmd::Op::Move, {num(n, "x1"), num(n, "y1")}});
      cmds.push_back({PathCmd::Op::Line, {num(n, "x2"), num(n, "y2")}});
    } else if (ln == "polyline" || ln == "polygon") {
      const std::vector<double> pts = parseNumberList(attr(n, "points") ? attr(n, "points") : "");
      for (std::size_t i = 0; i + 1 < pts.size(); i += 2)
        cmds.push_back({i == 0 ? PathCmd::Op::Move : PathCmd::Op::Line, {pts[i], pts[i + 1]}});
      if (ln == "polygon" && !cmds.empty()) cmds.push_back({PathCmd::Op::Close, {}});
    }
  }

  // Text: <text> with its lines as <tspan>s. The box is bl:width x bl:height; the
  // SVG position is the first line's baseline at the anchor.
  void compileText(const pugi::xml_node& n, const Matrix& m, const Style& st, double opacity,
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
    field.maxChars =
        static_cast<int>(std::clamp(parseNumber(blAttr(n, "maxchars")).value_or(0), 0.0, 10000.0));
    const auto [ascent, lineShare] = fontMetrics(f);
    const double lineH = f.size * lineShare;
    const double guessW = std::max(20.0, static_cast<double>(field.text.size()) * f.size * 0.6) + 4;
    field.boxW = std::clamp(parseNumber(blAttr(n, "width")).value_or(guessW), 1.0, 10000.0);
    field.boxH = std::clamp(parseNumber(blAttr(n, "height")).value_or(nLines * lineH + 4), 1.0, 10000.0);
    field.fixed = name.empty();
    const double left = f.align == platform::text::Align::Center ? x - field.boxW / 2
                        : f.align == platform::text::Align::Right
                            ? x - field.boxW + display::TextField::kGutter
                            : x - display::TextField::kGutter;
    const double top = y - f.size * ascent - display::TextField::kGutter;
    Placed p;
    p.key = keyFor(scope, name, seen);
    p.p = decompose(m * Matrix::translation(left, top));
    p.alpha = opacity * st.opacity;
    p.ease = tweenOf(n, scope);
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
                                     t->setText(field.text);
                                     return t;
                                   }};
    }
    out.push_back(p);
  }

  // The font's ascent and line height as shares of its size, measured once per face,
  // so a text box sits where the SVG baseline puts the text.
  static std::pair<double, double> fontMetrics(const platform::text::TextFormat& f) {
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

  ArtLibrary::Impl& _lib;
  const std::string& _text;
  std::string _file;
  std::vector<std::size_t> _newlines;
  std::unordered_map<std::string, pugi::xml_node> _gradientNodes;
  std::unordered_map<std::string, pugi::xml_node> _ids;
  std::set<std::string> _cloning;
  int _clones = 0;
  static constexpr int kMaxClones = 5000;
  std::unordered_map<std::string, GradientDef> _gradients;
};

std::unique_ptr<ArtLibrary>& sharedSlot() {
  static std::unique_ptr<ArtLibrary> lib;
  return lib;
}

}  // namespace

void ArtLibrary::Impl::load(const std::string& text, const std::string& file) {
  FileLoader(*this, text, file).run();
}

ArtLibrary::ArtLibrary() : _impl(std::make_unique<Impl>()) {}
ArtLibrary::~ArtLibrary() = default;

ArtLibrary& ArtLibrary::shared() {
  auto& lib = sharedSlot();
  if (!lib) {
    lib = std::make_unique<ArtLibrary>();
    const std::string dir = Platform::current().assetDir() + "/art";
    lib->loadDirectory(dir);
  }
  return *lib;
}

void ArtLibrary::resetShared() {
  sharedSlot().reset();
}

void ArtLibrary::loadFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canon = std::filesystem::weakly_canonical(path, ec);
  const std::string key = ec ? path : canon.string();
  if (!_impl->loadedFiles.insert(key).second) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    _impl->error("art: cannot read '{}'", path);
    return;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  _impl->load(ss.str(), std::filesystem::path(path).filename().string());
  _impl->validate();
}

void ArtLibrary::loadDirectory(const std::string& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  }
  if (ec) {
    _impl->error("art: cannot list the artwork folder '{}': {}", dir, ec.message());
    return;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::error_code cec;
    const auto canon = std::filesystem::weakly_canonical(f, cec);
    const std::string key = cec ? f.string() : canon.string();
    if (!_impl->loadedFiles.insert(key).second) continue;
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      _impl->error("art: cannot read '{}'", f.string());
      continue;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    _impl->load(ss.str(), f.filename().string());
  }
  _impl->validate();
}

void ArtLibrary::loadString(const std::string& svg, const std::string& sourceName) {
  _impl->load(svg, sourceName);
  _impl->validate();
}

bool ArtLibrary::has(const std::string& symbol) const {
  auto it = _impl->slots.find(symbol);
  return it != _impl->slots.end() && it->second->timeline;
}

std::shared_ptr<Clip> ArtLibrary::create(const std::string& symbol) {
  auto it = _impl->slots.find(symbol);
  if (it == _impl->slots.end() || !it->second->timeline) {
    _impl->error("art: no symbol '{}' in the artwork; an empty clip stands in", symbol);
    return Instancing::placeholder(symbol);
  }
  return _impl->inst->instantiate(*it->second);
}

std::vector<std::string> ArtLibrary::symbols() const {
  std::vector<std::string> out;
  for (const auto& [name, slot] : _impl->slots)
    if (slot->timeline) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const Timeline> ArtLibrary::timeline(const std::string& symbol) const {
  auto it = _impl->slots.find(symbol);
  return it == _impl->slots.end() ? nullptr : it->second->timeline;
}

std::string ArtLibrary::sourceOf(const std::string& symbol) const {
  auto it = _impl->slots.find(symbol);
  if (it == _impl->slots.end() || !it->second->timeline) return {};
  return it->second->file + ":" + std::to_string(it->second->line);
}

int ArtLibrary::errorCount() const {
  return _impl->inst->errors;
}

}  // namespace platform::art
