/*
 * Replays stored path lists and text fields as cairo drawing calls in whatever space the context
 * already has. For shapes, each visible item gets its own transform, then its path is built once
 * and used for the fill and the stroke, with paints turned into plain colours or gradient
 * patterns. For text, the background comes first, then a Pango layout clipped to the box and an
 * optional caret that shares the layout's horizontal offset.
 */
#include "platform/render/Painting.hpp"

#include <algorithm>

#include "platform/display/Graphics.hpp"
#include "platform/display/TextField.hpp"
#include "platform/text/PangoText.hpp"

namespace platform::render {

using namespace platform::display;

namespace {

void buildPath(cairo_t* cr, const std::vector<PathCmd>& cmds) {
  cairo_new_path(cr);
  // The end point of the last segment, which a quadratic needs as its start.
  double lx = 0, ly = 0;
  for (const PathCmd& c : cmds) {
    switch (c.op) {
      case PathCmd::Op::Move:
        cairo_move_to(cr, c.p[0], c.p[1]);
        lx = c.p[0];
        ly = c.p[1];
        break;
      case PathCmd::Op::Line:
        cairo_line_to(cr, c.p[0], c.p[1]);
        lx = c.p[0];
        ly = c.p[1];
        break;
      // cairo has only cubic curves. Each cubic control point lies two thirds of the way from an
      // end point to the quadratic's control: from 0 to 60 with control 30, they fall at 20 and
      // 40.
      case PathCmd::Op::Quad: {
        // Quadratic to cubic.
        const double c1x = lx + 2.0 / 3.0 * (c.p[0] - lx), c1y = ly + 2.0 / 3.0 * (c.p[1] - ly);
        const double c2x = c.p[2] + 2.0 / 3.0 * (c.p[0] - c.p[2]),
                     c2y = c.p[3] + 2.0 / 3.0 * (c.p[1] - c.p[3]);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, c.p[2], c.p[3]);
        lx = c.p[2];
        ly = c.p[3];
        break;
      }
      case PathCmd::Op::Cubic:
        cairo_curve_to(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        lx = c.p[4];
        ly = c.p[5];
        break;
      case PathCmd::Op::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

void setPaint(cairo_t* cr, const Paint& p, double opacity) {
  if (p.type == Paint::Type::Solid) {
    setRgb(cr, p.rgb, p.alpha * opacity);
    return;
  }
  cairo_pattern_t* pat = p.type == Paint::Type::Linear
                             ? cairo_pattern_create_linear(p.x1, p.y1, p.x2, p.y2)
                             : cairo_pattern_create_radial(p.fx, p.fy, 0, p.cx, p.cy, p.r);
  for (const GradientStop& s : p.stops) {
    // The alphas of stop, paint and item multiply: 0.5, 0.8 and 0.5 give 0.2.
    cairo_pattern_add_color_stop_rgba(pat, s.offset, ((s.rgb >> 16) & 0xFF) / 255.0,
                                      ((s.rgb >> 8) & 0xFF) / 255.0, (s.rgb & 0xFF) / 255.0,
                                      s.alpha * p.alpha * opacity);
  }
  // A cairo pattern matrix maps user space to pattern space, the opposite direction to
  // gradientTransform, hence the inversion. A transform that cannot be inverted is left out and
  // the gradient is drawn without it.
  cairo_matrix_t gm = toCairo(p.gradientTransform);
  if (cairo_matrix_invert(&gm) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pat, &gm);
  cairo_pattern_set_extend(pat, p.spread == Paint::Spread::Reflect  ? CAIRO_EXTEND_REFLECT
                                : p.spread == Paint::Spread::Repeat ? CAIRO_EXTEND_REPEAT
                                                                    : CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  // The context holds its own reference to the pattern, so this releases only the local one.
  cairo_pattern_destroy(pat);
}

}  // namespace

void paintGraphics(cairo_t* cr, const Graphics& g) {
  for (const PathItem& it : g.items()) {
    if (!it.fill.visible() && !it.stroke.visible()) continue;
    cairo_save(cr);
    cairo_matrix_t m = toCairo(it.transform);
    // Applied before the path is built and still in force when stroking, so it scales the line
    // width along with the coordinates.
    cairo_transform(cr, &m);
    buildPath(cr, it.cmds);
    if (it.fill.visible()) {
      cairo_set_fill_rule(cr, it.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      setPaint(cr, it.fill, it.opacity);
      if (it.stroke.visible()) {
        // A plain cairo_fill would clear the path and leave the stroke below with nothing to draw.
        cairo_fill_preserve(cr);
      } else {
        cairo_fill(cr);
      }
    }
    if (it.stroke.visible()) {
      cairo_set_line_width(cr, it.strokeWidth);
      cairo_set_line_cap(cr, it.cap == PathItem::Cap::Round    ? CAIRO_LINE_CAP_ROUND
                             : it.cap == PathItem::Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, it.join == PathItem::Join::Round   ? CAIRO_LINE_JOIN_ROUND
                              : it.join == PathItem::Join::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, it.miterLimit);
      setPaint(cr, it.stroke, it.opacity);
      cairo_stroke(cr);
    }
    // cairo_restore does not bring back the path, so it is cleared here rather than left for the
    // next drawing.
    cairo_new_path(cr);
    cairo_restore(cr);
  }
}

void paintText(cairo_t* c, const TextField& t, bool caret) {
  const Rect box{0, 0, t.boxWidth(), t.boxHeight()};
  if (t.hasBackground()) {
    cairo_rectangle(c, 0, 0, box.width, box.height);
    setRgb(c, t.backgroundColor(), 1);
    cairo_fill(c);
  }
  cairo_save(c);
  // Text wider or taller than the box is cut off at its edges; the caret is drawn under the same
  // clip.
  cairo_rectangle(c, 0, 0, box.width, box.height);
  cairo_clip(c);
  const double inner = box.width - 2 * TextField::kGutter;
  const auto& f = t.defaultTextFormat();
  text::PangoTextEngine& eng = text::pangoEngine();
  // Without word wrap the width passed is 0, and the alignment is worked out below instead.
  PangoLayout* layout = eng.makeLayout(t.text(), f, t.wordWrap() ? inner : 0, t.multiline());
  // The engine's one context takes this target's matrix before the text is measured for its
  // alignment: measured under the last target's, a label drawn after one squeezed edge-on
  // came out shifted and clipped.
  PangoContext* ctx = pango_layout_get_context(layout);
  pango_cairo_update_context(c, ctx);
  // Makes the layout drop anything it computed under the earlier context settings, so the extents
  // below are measured afresh.
  pango_layout_context_changed(layout);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Pango measures in units of 1 / PANGO_SCALE, so 61440 units at a scale of 1024 are 60.
  const double lw = static_cast<double>(logical.width) / PANGO_SCALE;
  double dx = TextField::kGutter;
  if (!t.wordWrap()) {
    // With 100 inside the gutters and text 60 wide, centring adds 20 and right alignment adds 40.
    // Text 120 wide gives -10 when centred, so it overflows equally on both sides.
    if (f.align == text::Align::Center) dx += (inner - lw) / 2;
    if (f.align == text::Align::Right) dx += inner - lw;
  }
  cairo_move_to(c, dx, TextField::kGutter);
  setRgb(c, f.color, 1);
  pango_cairo_show_layout(c, layout);
  g_object_unref(layout);
  if (caret) {
    double cx, cy, ch;
    // Uses the same text, format and wrap width as the layout above, so that the lines break
    // alike. The index is the text's full length, which puts the caret after the last character.
    eng.caretAt(t.text(), f, t.wordWrap() ? inner : 0, t.multiline(), t.text().size(), cx, cy, ch);
    // The caret widens with the font, 2 at size 28, and is never thinner than 1.
    cairo_rectangle(c, dx + cx, TextField::kGutter + cy, std::max(1.0, f.size / 14), ch);
    setRgb(c, f.color, 1);
    cairo_fill(c);
  }
  cairo_restore(c);
}

}  // namespace platform::render
