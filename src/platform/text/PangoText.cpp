/*
 * Lays out text with Pango and answers size and caret questions from that layout, converting
 * between Pango's integer units and the caller's doubles. One Pango engine is built on first use
 * and shared, while g_engine holds the engine that general callers get and may be replaced by
 * another. A background thread can build the shared engine early. The public accessors join that
 * thread before touching shared state, so they must not be called from it.
 */
#include "platform/text/PangoText.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <thread>

#include "platform/log/Log.hpp"

namespace platform::text {

namespace {
// Empty until the first use or setEngine(), and not necessarily the Pango engine.
std::shared_ptr<TextEngine> g_engine;
// Reads the font configuration and opens the first font ahead of the first text (see warmUpInBackground).
std::thread g_warmer;
}  // namespace

// After the join the thread is no longer joinable, so further calls return at once. A thread still
// joinable when g_warmer is destroyed would end the process through std::terminate.
void awaitWarmUp() {
  if (g_warmer.joinable()) g_warmer.join();
}

namespace {

// The text is drawn into rasters that move, scale and turn, on screens held either way: grey
// antialiasing without hinting whatever the desktop's font settings say (a system configuration
// asking for sub-pixel colour fringes or hinting would otherwise win over the context's options).
void renderingSettings(FcPattern* pattern, gpointer) {
  // Each property is deleted before it is added, because adding appends to the list of values and
  // the earlier one would still come first.
  FcPatternDel(pattern, FC_RGBA);
  FcPatternAddInteger(pattern, FC_RGBA, FC_RGBA_NONE);
  FcPatternDel(pattern, FC_ANTIALIAS);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
  FcPatternDel(pattern, FC_HINTING);
  FcPatternAddBool(pattern, FC_HINTING, FcFalse);
  FcPatternDel(pattern, FC_HINT_STYLE);
  FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_NONE);
}

// Swaps one byte for one byte, so byte offsets into the original text stay valid for caretAt().
// "\r\n" becomes two spaces.
std::string singleLine(const std::string& s) {
  std::string out = s;
  std::replace(out.begin(), out.end(), '\n', ' ');
  std::replace(out.begin(), out.end(), '\r', ' ');
  return out;
}
}  // namespace

PangoTextEngine::PangoTextEngine() {
  _fontMap = pango_cairo_font_map_new();
  // The substitution hook exists only on fontconfig-based font maps; with another backend just the
  // context options below apply.
  if (PANGO_IS_FC_FONT_MAP(_fontMap))
    pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(_fontMap), renderingSettings, nullptr,
                                             nullptr);
  _context = pango_font_map_create_context(_fontMap);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(_context, opts);
  cairo_font_options_destroy(opts);
  // Rounded glyph positions would make widths jump by whole units instead of growing in proportion
  // to the font size.
  pango_context_set_round_glyph_positions(_context, FALSE);
}

PangoTextEngine::~PangoTextEngine() {
  if (_context) g_object_unref(_context);
  if (_fontMap) g_object_unref(_fontMap);
}

PangoLayout* PangoTextEngine::makeLayout(const std::string& utf8, const TextFormat& format, double wrapWidth,
                                         bool multiline) {
  PangoLayout* layout = pango_layout_new(_context);
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, format.font.empty() ? "Andika" : format.font.c_str());
  pango_font_description_set_weight(fd, format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(fd, format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Absolute size means device units rather than points, so the screen's DPI plays no part. A size
  // of 12 becomes 12 * 1024 = 12288, and sizes below 1 are raised to 1.
  pango_font_description_set_absolute_size(fd, std::max(1.0, format.size) * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  if (format.letterSpacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // A new attribute covers the whole text by default, so no range is set. The list takes
    // ownership of it.
    pango_attr_list_insert(
        attrs, pango_attr_letter_spacing_new(static_cast<int>(format.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (format.leading != 0) pango_layout_set_spacing(layout, static_cast<int>(format.leading * PANGO_SCALE));
  PangoAlignment al = PANGO_ALIGN_LEFT;
  if (format.align == Align::Center) al = PANGO_ALIGN_CENTER;
  if (format.align == Align::Right) al = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout, al);
  pango_layout_set_justify(layout, format.align == Align::Justify);
  // Zero or less leaves the layout unwrapped. With a width, a word too long for a line is broken
  // between characters, and text that is not multiline can still wrap, since that flag only
  // replaces line breaks in the string.
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  const std::string text = multiline ? utf8 : singleLine(utf8);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

TextMetrics PangoTextEngine::measure(const std::string& utf8, const TextFormat& format, double wrapWidth,
                                     bool multiline) {
  TextMetrics m;
  // Empty text is measured as a space, so an empty field still gets the font's line height and
  // ascent; the width is then reported as 0.
  PangoLayout* layout = makeLayout(utf8.empty() ? std::string(" ") : utf8, format, wrapWidth, multiline);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  m.width = utf8.empty() ? 0 : static_cast<double>(logical.width) / PANGO_SCALE;
  m.height = static_cast<double>(logical.height) / PANGO_SCALE;
  m.lines = pango_layout_get_line_count(layout);
  m.ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  g_object_unref(layout);
  return m;
}

void PangoTextEngine::caretAt(const std::string& utf8, const TextFormat& format, double wrapWidth,
                              bool multiline, std::size_t byteIndex, double& x, double& y, double& h) {
  PangoLayout* layout = makeLayout(utf8, format, wrapWidth, multiline);
  PangoRectangle strong;
  // Counts bytes of UTF-8, not characters: in "é!" the "!" is at index 2. Anything past the end
  // gives the caret after the last character.
  const int index = static_cast<int>(std::min(byteIndex, utf8.size()));
  pango_layout_get_cursor_pos(layout, index, &strong, nullptr);
  x = static_cast<double>(strong.x) / PANGO_SCALE;
  y = static_cast<double>(strong.y) / PANGO_SCALE;
  h = static_cast<double>(strong.height) / PANGO_SCALE;
  g_object_unref(layout);
}

namespace {
// Does not wait for the warm-up, because the warm-up thread itself runs this and would be joining
// itself.
PangoTextEngine& sharedEngine() {
  static PangoTextEngine* engine = [] {
    auto e = std::make_shared<PangoTextEngine>();
    PangoTextEngine* raw = e.get();
    // An engine already chosen through setEngine() is kept.
    if (!g_engine) g_engine = e;
    // A second owner, so the returned reference outlives a later replacement of g_engine.
    static std::shared_ptr<PangoTextEngine> keep = e;
    return raw;
  }();
  return *engine;
}
}  // namespace

PangoTextEngine& pangoEngine() {
  awaitWarmUp();
  return sharedEngine();
}

TextEngine& engine() {
  awaitWarmUp();
  if (!g_engine) sharedEngine();
  return *g_engine;
}

// Waits first because the warm-up thread may also assign g_engine.
void setEngine(std::shared_ptr<TextEngine> e) {
  awaitWarmUp();
  g_engine = std::move(e);
}

void warmUpInBackground(const TextFormat& sample) {
  if (g_warmer.joinable()) return;
  // The sample is copied into the thread, as the caller's may be gone before it is read. Measuring
  // real letters makes Pango load the font, and the result is dropped.
  g_warmer = std::thread([sample] { sharedEngine().measure("Ag", sample, 0, false); });
}

void registerFontDir(const std::string& dir) {
  // The warm-up thread may be reading the font configuration that is changed below.
  awaitWarmUp();
  if (dir.empty()) return;
  if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir.c_str()))) {
    log::debug("font folder {} not added", dir);
  }
}

}  // namespace platform::text
