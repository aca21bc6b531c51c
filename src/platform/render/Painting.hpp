#pragma once
// Drawing a shape's paths and a text field's text into a cairo context, in their own space.
#include <cairo.h>

#include <cstdint>

#include "platform/display/Geometry.hpp"

namespace platform::display {
class Graphics;
class TextField;
}  // namespace platform::display

namespace platform::render {

inline void setRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        alpha);
}

inline cairo_matrix_t toCairo(const display::Matrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return cm;
}

// Paints a path list (shared by the renderer and tools).
void paintGraphics(cairo_t* cr, const display::Graphics& g);
// Paints a text field's background, text and (when `caret`) its caret.
void paintText(cairo_t* cr, const display::TextField& t, bool caret);

}  // namespace platform::render
