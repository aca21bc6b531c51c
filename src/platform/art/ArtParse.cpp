// Reading an artwork file: the XML document, line numbers for messages,
// gradients, inherited styles, basic shapes and the symbols it defines.
#include <algorithm>
#include <cstddef>

#include "platform/art/ArtLoader.hpp"

namespace platform::art::detail {

using display::Paint;
using display::PathItem;

namespace {
// Matched as plain text in the attribute name: no namespace is resolved, so a file must use
// exactly this prefix.
constexpr const char* kNs = "bl:";
}  // namespace

// An absent attribute and an empty one look the same here; hasBl tells them apart.
std::string blAttr(const pugi::xml_node& n, const char* name) {
  const std::string full = std::string(kNs) + name;
  const char* v = attr(n, full.c_str());
  return v ? v : "";
}

bool hasBl(const pugi::xml_node& n, const char* name) {
  return n.attribute((std::string(kNs) + name).c_str());
}

// For example "svg:rect" gives "rect". The view points into the document's own memory and must not
// outlive it.
std::string_view localName(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const std::size_t colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// The fallback also covers a value that does not parse as a number.
double num(const pugi::xml_node& n, const char* name, double fallback) {
  const char* v = attr(n, name);
  if (!v) return fallback;
  auto p = parseNumber(v);
  return p ? *p : fallback;
}

FileLoader::FileLoader(ArtLibrary::Impl& lib, const std::string& text, const std::string& file)
    : _lib(lib), _text(text), _file(file) {
  // The offsets come out in ascending order, which the binary search in lineAt relies on. The text
  // itself is held by reference, so the caller's string must outlive the loader.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') _newlines.push_back(i);
  }
}

void FileLoader::run() {
  pugi::xml_document doc;
  const pugi::xml_parse_result res =
      doc.load_buffer(_text.data(), _text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!res) {
    // The parser's offset is signed, so it is raised to at least 0 before it becomes an unsigned
    // position.
    _lib.error("art: {}:{}: malformed SVG ({}); nothing from this file is loaded", _file,
               lineAt(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, res.offset))), res.description());
    return;
  }
  const pugi::xml_node root = doc.document_element();
  if (localName(root) != "svg") {
    _lib.error("art: {}:1: the root element is <{}>, not <svg>", _file, root.name());
    return;
  }
  // Gradients and ids are gathered over the whole document first, so that a symbol can use one
  // that is written further down.
  collectGradients(root, 0);
  findSymbols(root, Style{}, 0);
}

int FileLoader::lineAt(std::size_t offset) const {
  return static_cast<int>(std::lower_bound(_newlines.begin(), _newlines.end(), offset) - _newlines.begin()) +
         1;
}

int FileLoader::lineOf(const pugi::xml_node& n) const {
  const std::ptrdiff_t off = n.offset_debug();
  return off < 0 ? 0 : lineAt(static_cast<std::size_t>(off));
}

// ---- gradients ----
void FileLoader::collectGradients(const pugi::xml_node& n, int depth) {
  if (depth > kMaxNesting) return;
  for (const pugi::xml_node& c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view ln = localName(c);
    // With repeated ids the first element keeps its place here, whereas the gradient table below
    // takes the last one.
    if (const char* id = attr(c, "id")) _ids.emplace(id, c);
    if (ln == "linearGradient" || ln == "radialGradient") {
      if (const char* id = attr(c, "id")) _gradientNodes[id] = c;
    } else {
      collectGradients(c, depth + 1);
    }
  }
}

std::string FileLoader::hrefOf(const pugi::xml_node& n) {
  const char* h = attr(n, "xlink:href");
  if (!h) h = attr(n, "href");
  // Only references within the same document count: "#sky" gives "sky", and anything else gives an
  // empty string.
  if (!h || h[0] != '#') return {};
  return h + 1;
}

const GradientDef* FileLoader::gradient(const std::string& id) {
  // Each gradient is resolved once. The returned pointer stays good while others are added,
  // because an unordered_map does not move its elements.
  if (auto it = _gradients.find(id); it != _gradients.end()) return &it->second;
  auto nit = _gradientNodes.find(id);
  if (nit == _gradientNodes.end()) return nullptr;
  // Attributes and stops may come from the gradients it refers to.
  std::vector<pugi::xml_node> chain;
  // The cap of 8 also ends a chain of gradients that refer to each other in a circle.
  for (pugi::xml_node n = nit->second; n && chain.size() < 8;) {
    chain.push_back(n);
    auto next = _gradientNodes.find(hrefOf(n));
    n = next == _gradientNodes.end() ? pugi::xml_node() : next->second;
  }
  GradientDef g;
  g.linear = localName(chain.front()) == "linearGradient";
  // The chain runs from the gradient itself outwards, so its own attribute wins over an inherited
  // one.
  auto find = [&](const char* name) -> const char* {
    for (const auto& n : chain)
      if (const char* v = attr(n, name)) return v;
    return nullptr;
  };
  if (const char* u = find("gradientUnits")) g.userSpace = std::string_view(u) == "userSpaceOnUse";
  // Returns whether the attribute is present, even if its number does not parse; out then keeps
  // its default.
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
    // Without a focal point of its own, the gradient is focused on its centre, so this must follow
    // the reading of cx and cy.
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
  // Stops are taken whole from the first gradient in the chain that has any; they are never merged
  // across gradients.
  for (const auto& n : chain) {
    double last = 0;
    for (const pugi::xml_node& st : n.children()) {
      if (localName(st) != "stop") continue;
      display::GradientStop stop;
      if (const char* o = attr(st, "offset")) stop.offset = std::clamp(parseNumber(o).value_or(0), 0.0, 1.0);
      // Offsets may not run backwards: 0.6, 0.4, 1.2 become 0.6, 0.6, 1.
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
      // The colour's own alpha multiplies the stop's opacity: 0.5 of each gives 0.25.
      stop.alpha = std::clamp(op, 0.0, 1.0) * (c ? c->alpha : 1);
      g.stops.push_back(stop);
    }
    if (!g.stops.empty()) break;
  }
  return &(_gradients[id] = std::move(g));
}

// ---- styles ----
Style FileLoader::inherit(const Style& parent, const pugi::xml_node& n) {
  Style s = parent;
  s.opacity = 1;
  s.hidden = false;
  // An unreadable colour leaves the inherited paint as it was, while an unreadable number falls
  // back to the property's default, not to the parent's value.
  auto apply = [&](std::string_view k, std::string_view v) {
    const std::string val(trim(v));
    if (k == "fill" || k == "stroke") {
      Paint p;
      std::string ref;
      if (val == "none" || val == "transparent") {
        p = Paint::none();
      } else if (val.rfind("url(", 0) == 0) {
        // In "url(#sky)" the hash is at 4 and the bracket at 8, so 3 characters from 5 on give
        // "sky". The plain paint is set to none and the gradient is found later through the id.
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
        // Paint and reference are replaced together; otherwise a plain colour on a child would
        // still carry the parent's gradient id.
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
      // A word such as "normal" does not parse, counts as 400 and so is not bold; "700" is.
      s.bold = val == "bold" || val == "bolder" || parseNumber(val).value_or(400) >= 600;
    } else if (k == "text-anchor") {
      s.anchor = val;
    } else if (k == "font-family") {
      std::string f = val;
      std::erase(f, '\'');
      std::erase(f, '"');
      // Only the first family of a list is kept, after the quotes are gone.
      if (const std::size_t comma = f.find(','); comma != std::string::npos) f.resize(comma);
      if (!f.empty()) s.fontFamily = std::string(trim(f));
    } else if (k == "display") {
      // Either display or visibility can hide the element, and a visible value of one does not
      // undo the other.
      s.hidden = s.hidden || val == "none";
    } else if (k == "visibility") {
      s.hidden = s.hidden || val == "hidden" || val == "collapse";
    }
  };
  static const char* kProps[] = {
      "fill",           "stroke",          "fill-opacity",      "stroke-opacity", "opacity",   "stroke-width",
      "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "fill-rule",      "font-size", "font-weight",
      "text-anchor",    "font-family",     "display",           "visibility"};
  for (const char* p : kProps)
    if (const char* v = attr(n, p)) apply(p, v);
  // The style attribute is applied after the presentation attributes, so its declarations override
  // them, as in CSS.
  if (const char* st = attr(n, "style"))
    for (const auto& [k, v] : parseStyle(st)) apply(k, v);
  return s;
}

// ---- symbols ----
void FileLoader::findSymbols(const pugi::xml_node& n, const Style& st, int depth) {
  if (depth > kMaxNesting) return;
  for (const pugi::xml_node& c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    // The search does not go down into a symbol. The symbol gets the style of its surroundings,
    // and defineSymbol adds the element's own.
    if (hasBl(c, "symbol")) {
      defineSymbol(c, st);
    } else {
      findSymbols(c, inherit(st, c), depth + 1);
    }
  }
}

void FileLoader::defineSymbol(const pugi::xml_node& n, const Style& parentStyle) {
  const std::string name = blAttr(n, "symbol");
  const int line = lineOf(n);
  if (name.empty()) {
    _lib.error("art: {}:{}: a symbol without a name is skipped", _file, line);
    return;
  }
  // The slot may already exist because an earlier symbol used the name; filling it in place makes
  // those uses resolve.
  auto slot = _lib.slot(name);
  if (slot->timeline) {
    _lib.error("art: {}:{}: symbol '{}' is defined again (first at {}:{}); the second one is ignored", _file,
               line, name, slot->file, slot->line);
    return;
  }
  Style st = inherit(parentStyle, n);
  // A symbol element hidden on the page is still built as a visible one.
  st.hidden = false;
  // The symbol element's own transform only places it on the artist's page.
  slot->timeline = buildTimeline(n, st, name, name, 0);
  slot->file = _file;
  slot->line = line;
}

// ---- elements ----
bool FileLoader::isFrame(const pugi::xml_node& n) {
  return hasBl(n, "frame");
}

bool FileLoader::isDrawing(std::string_view ln) {
  return ln == "path" || ln == "rect" || ln == "circle" || ln == "ellipse" || ln == "line" ||
         ln == "polyline" || ln == "polygon";
}

bool FileLoader::skipElement(std::string_view ln) {
  return ln == "defs" || ln == "title" || ln == "desc" || ln == "metadata" || ln == "namedview" ||
         ln == "linearGradient" || ln == "radialGradient" || ln == "style" || ln == "script";
}

// Whether a group holds anything that must stay a separate object.
bool FileLoader::holdsObjects(const pugi::xml_node& n, int depth) {
  // Below the nesting limit nothing is looked at, and the group counts as plain drawing.
  if (depth > kMaxNesting) return false;
  for (const pugi::xml_node& c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view ln = localName(c);
    if (hasBl(c, "name") || hasBl(c, "panel") || isFrame(c) || ln == "use" || ln == "text" ||
        hasBl(c, "symbol"))
      return true;
    // Only these containers are searched, so a named shape inside defs does not count.
    if (ln == "g" || ln == "a" || ln == "switch") {
      if (holdsObjects(c, depth + 1)) return true;
    }
  }
  return false;
}

// The basic shapes as path commands.
void FileLoader::shapeCommands(const pugi::xml_node& n, std::string_view ln,
                               std::vector<display::PathCmd>& cmds, display::Rect& inside) {
  using display::PathCmd;
  if (ln == "path") {
    if (const char* d = attr(n, "d")) parsePathData(d, cmds);
  } else if (ln == "rect") {
    const char* rxs = attr(n, "rx");
    const char* rys = attr(n, "ry");
    double rx = num(n, "rx"), ry = num(n, "ry");
    // One corner radius given alone serves for both: rx="4" without ry rounds by 4 and 4.
    if (rxs && !rys) ry = rx;
    if (rys && !rxs) rx = ry;
    rectPath(num(n, "x"), num(n, "y"), num(n, "width"), num(n, "height"), rx, ry, cmds);
    // The enclosed area is filled in only for a rectangle that produced a path; for other shapes
    // it stays as the caller set it.
    if (!cmds.empty())
      inside = display::insideOfRect(num(n, "x"), num(n, "y"), num(n, "width"), num(n, "height"), rx, ry);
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
    // A leftover single coordinate is dropped: five numbers give two points.
    for (std::size_t i = 0; i + 1 < pts.size(); i += 2)
      cmds.push_back({i == 0 ? PathCmd::Op::Move : PathCmd::Op::Line, {pts[i], pts[i + 1]}});
    // Only a polygon is closed; a polyline keeps its ends open.
    if (ln == "polygon" && !cmds.empty()) cmds.push_back({PathCmd::Op::Close, {}});
  }
}

}  // namespace platform::art::detail
