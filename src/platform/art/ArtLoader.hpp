#pragma once
// Inside the artwork library (not for use outside src/platform/art): the state
// its parts share and the loader of one SVG file. The loader's work is spread
// over three files: ArtParse.cpp reads the document (lines, gradients, styles,
// shapes, symbols), ArtTimeline.cpp builds a symbol's timeline (keyframes,
// labels, frame actions, tweens) and ArtCompile.cpp turns elements into shared
// drawings, text fields and child objects. ArtLibrary.cpp is the library itself.
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/animation/Ease.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/art/SvgGeometry.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextEngine.hpp"

namespace platform::art {
namespace detail {

// Limits that keep hostile or broken files from exhausting memory or time.
constexpr int kMaxFrameDuration = 1000;
constexpr int kMaxTotalFrames = 5000;
constexpr int kMaxNesting = 48;
constexpr int kMaxObjectsPerCreate = 20000;
constexpr int kMaxClones = 5000;

// ---- reading elements ----
inline const char* attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  return a ? a.value() : nullptr;
}
// The artwork's own attributes, "bl:NAME"; empty when absent.
std::string blAttr(const pugi::xml_node& n, const char* name);
bool hasBl(const pugi::xml_node& n, const char* name);
// The element name without its namespace prefix.
std::string_view localName(const pugi::xml_node& n);
double num(const pugi::xml_node& n, const char* name, double fallback = 0);

struct Style {
  display::Paint fill = display::Paint::solid(0x000000);
  std::string fillRef;  // a gradient id, resolved against the shape's box
  display::Paint stroke;
  std::string strokeRef;
  double fillOpacity = 1;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  display::PathItem::Cap cap = display::PathItem::Cap::Butt;
  display::PathItem::Join join = display::PathItem::Join::Miter;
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
  display::Matrix transform;
  display::Paint::Spread spread = display::Paint::Spread::Pad;
};

// What the instance factories share with the library; it lives as long as any clip
// that may still build frames, even when the library itself is gone.
struct Slot {
  std::string name;
  std::shared_ptr<const display::Timeline> timeline;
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

  static std::shared_ptr<display::Clip> placeholder(const std::string& name);
  std::shared_ptr<display::Clip> make(const std::shared_ptr<const display::Timeline>& tl,
                                      const std::string& name);
  std::shared_ptr<display::Clip> instantiate(const Slot& s);
};

}  // namespace detail

struct ArtLibrary::Impl {
  struct Reference {
    std::shared_ptr<detail::Slot> slot;
    std::string file;
    int line;
    std::string fromSymbol;
    bool reported = false;
  };

  // Which symbols and inline clips each timeline instantiates, for the size check.
  struct ChildRef {
    std::shared_ptr<detail::Slot> slot;
    std::shared_ptr<const display::Timeline> inlineTimeline;
  };

  std::unordered_map<std::string, std::shared_ptr<detail::Slot>> slots;
  std::vector<Reference> references;
  std::unordered_map<const display::Timeline*, std::vector<ChildRef>> childRefs;
  std::set<std::string> sizeChecked;
  std::set<std::string> loadedFiles;
  // Symbol -> file defining it, for files not read yet (indexDirectory); emptied as they are read.
  std::unordered_map<std::string, std::string> unread;
  std::set<std::string> unreadFiles;
  std::shared_ptr<detail::Instancing> inst = std::make_shared<detail::Instancing>();

  std::shared_ptr<detail::Slot> slot(const std::string& name);

  template <class... Args>
  void error(fmt::format_string<Args...> f, Args&&... args) {
    inst->error(f, std::forward<Args>(args)...);
  }

  // Reads a file unless it was read before (an unreadable one is an error), without the
  // reference check.
  void loadPath(const std::string& path);
  void load(const std::string& text, const std::string& file);
  void validate();
  void checkSizes();
  // Reads the unread file that defines `symbol`, and those that the symbols read use.
  void need(const std::string& symbol);
  void readWithUses(const std::string& file);
  void readAll();
};

namespace detail {

// Builds the timelines of one file.
class FileLoader {
 public:
  FileLoader(ArtLibrary::Impl& lib, const std::string& text, const std::string& file);
  void run();

 private:
  // An object placed in one keyframe: its key, where it sits and how it tweens.
  struct Placed {
    int key = 0;
    Placement p;
    double alpha = 1;
    animation::EaseFunction ease = nullptr;  // null: no tween towards the next keyframe
  };

  struct Scope {
    std::shared_ptr<display::Timeline> tl;
    std::string symbol;  // the symbol being built (for messages)
    std::map<std::string, int> namedKeys;
    int nextKey = 1;
    int depth = 0;
  };

  // Unnamed drawing gathered into one shared shape until something else comes between.
  struct Run {
    std::shared_ptr<display::Graphics> g;
  };

  // One keyframe of a timeline while it is being built.
  struct Key {
    int start = 1, duration = 1;
    std::vector<Placed> content;
    display::FrameAction action;
    int line = 0;
  };

  // Parsing (ArtParse.cpp).
  int lineAt(std::size_t offset) const;
  int lineOf(const pugi::xml_node& n) const;
  void collectGradients(const pugi::xml_node& n, int depth);
  static std::string hrefOf(const pugi::xml_node& n);
  const GradientDef* gradient(const std::string& id);
  Style inherit(const Style& parent, const pugi::xml_node& n);
  void findSymbols(const pugi::xml_node& n, const Style& st, int depth);
  void defineSymbol(const pugi::xml_node& n, const Style& parentStyle);
  static bool isFrame(const pugi::xml_node& n);
  static bool isDrawing(std::string_view ln);
  static bool skipElement(std::string_view ln);
  static bool holdsObjects(const pugi::xml_node& n, int depth = 0);
  // The basic shape's path, and the area its outline encloses entirely when it is known
  // (a rectangle's, for the renderer's occlusion).
  static void shapeCommands(const pugi::xml_node& n, std::string_view ln, std::vector<display::PathCmd>& cmds,
                            display::Rect& inside);

  // Timeline building (ArtTimeline.cpp).
  std::shared_ptr<display::Timeline> buildTimeline(const pugi::xml_node& n, const Style& st,
                                                   const std::string& symbolName, const std::string& owner,
                                                   int depth);
  bool readKeyframe(const pugi::xml_node& f, const Style& st, Scope& scope, int& total, Key& k);
  void readFrameAction(const std::string& act, const std::string& owner, Key& k);
  void checkFrameActions(std::vector<Key>& keys, const Scope& scope, int total, const std::string& owner);
  static void bakeFrames(const std::vector<Key>& keys, const std::vector<Placed>& pre,
                         const std::vector<Placed>& post, display::Timeline& tl);
  static display::TimelinePlacement toPlacement(const Placed& a, const Placed& b, double t);
  animation::EaseFunction tweenOf(const pugi::xml_node& n, const Scope& scope);
  int keyFor(Scope& scope, const std::string& name, std::map<std::string, int>& seenInList);
  Placed place(const pugi::xml_node& n, const display::Matrix& m, double alpha, const std::string& name,
               Scope& scope, std::map<std::string, int>& seen);

  // Compilation (ArtCompile.cpp).
  void compileList(const std::vector<pugi::xml_node>& nodes, const display::Matrix& m, const Style& st,
                   double opacity, Scope& scope, std::vector<Placed>& out);
  void flush(Run& run, Scope& scope, std::vector<Placed>& out);
  void compileNode(const pugi::xml_node& n, const display::Matrix& parentM, const Style& parentStyle,
                   double opacity, Scope& scope, std::vector<Placed>& out, Run& run,
                   std::map<std::string, int>& seen, int depth);
  void compileUse(const pugi::xml_node& n, const display::Matrix& m, const Style& st, double opacity,
                  const std::string& name, Scope& scope, std::vector<Placed>& out, Run& run,
                  std::map<std::string, int>& seen, int depth);
  void compileGroupClip(const pugi::xml_node& n, const display::Matrix& m, const Style& st, double opacity,
                        const std::string& name, Scope& scope, std::vector<Placed>& out,
                        std::map<std::string, int>& seen);
  void compileDrawing(const pugi::xml_node& n, std::string_view ln, const display::Matrix& m, const Style& st,
                      double opacity, const std::string& name, Scope& scope, std::vector<Placed>& out,
                      Run& run, std::map<std::string, int>& seen);
  void cloneInPlace(const pugi::xml_node& use, const pugi::xml_node& target, const display::Matrix& m,
                    const Style& st, double opacity, Scope& scope, std::vector<Placed>& out, Run& run,
                    std::map<std::string, int>& seen, int depth);
  void compileText(const pugi::xml_node& n, const display::Matrix& m, const Style& st, double opacity,
                   const std::string& name, Scope& scope, std::vector<Placed>& out,
                   std::map<std::string, int>& seen);
  display::Paint resolvePaint(const display::Paint& base, const std::string& ref,
                              const std::vector<display::PathCmd>& cmds);
  static display::Rect boxOf(const std::vector<display::PathCmd>& cmds);
  static void scaleStops(display::Paint& p, double f);
  static std::pair<double, double> fontMetrics(const text::TextFormat& f);

  ArtLibrary::Impl& _lib;
  const std::string& _text;
  std::string _file;
  std::vector<std::size_t> _newlines;
  std::unordered_map<std::string, pugi::xml_node> _gradientNodes;
  std::unordered_map<std::string, pugi::xml_node> _ids;
  std::set<std::string> _cloning;
  int _clones = 0;
  std::unordered_map<std::string, GradientDef> _gradients;
};

}  // namespace detail
}  // namespace platform::art
