// Lays out and draws one line of Andika through pangocairo into an image
// surface and writes it as a PNG, with the font options the app's text engine
// uses. Built natively and for WebAssembly, the two PNGs must match.
#include <pango/pangocairo.h>
#include <stdio.h>
#include <string.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Channel tolerance and share of pixels allowed beyond it when comparing.
enum { kTolerance = 8 };
static const double kMaxShare = 0.005;

// Compares two PNGs of the same size; fails when they differ too much.
static int compare(const char* a, const char* b) {
  cairo_surface_t* sa = cairo_image_surface_create_from_png(a);
  cairo_surface_t* sb = cairo_image_surface_create_from_png(b);
  if (cairo_surface_status(sa) || cairo_surface_status(sb)) {
    fprintf(stderr, "cannot read %s or %s\n", a, b);
    return 1;
  }
  int w = cairo_image_surface_get_width(sa);
  int h = cairo_image_surface_get_height(sa);
  if (w != cairo_image_surface_get_width(sb) || h != cairo_image_surface_get_height(sb)) {
    fprintf(stderr, "sizes differ\n");
    return 1;
  }
  long off = 0;
  int maxDiff = 0;
  long inked = 0;
  for (int y = 0; y < h; ++y) {
    const unsigned char* ra = cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa);
    const unsigned char* rb = cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb);
    for (int x = 0; x < w * 4; x += 4) {
      int worst = 0;
      for (int c = 0; c < 4; ++c) {
        int d = ra[x + c] > rb[x + c] ? ra[x + c] - rb[x + c] : rb[x + c] - ra[x + c];
        if (d > worst) worst = d;
      }
      if (worst > maxDiff) maxDiff = worst;
      if (worst > kTolerance) ++off;
      if (ra[x] != 0xff || rb[x] != 0xff) ++inked;
    }
  }
  double share = (double)off / ((double)w * h);
  printf("%ld of %d pixels differ by more than %d (%.3f %%), largest difference %d, %ld inked\n", off, w * h,
         kTolerance, share * 100, maxDiff, inked);
  return share <= kMaxShare && inked > 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
  const char* out = argc > 1 ? argv[1] : "smoke.png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 96);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  PangoFontMap* fontMap = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fontMap);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(context, FALSE);

  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* fd = pango_font_description_from_string("Andika");
  pango_font_description_set_absolute_size(fd, 40 * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_text(layout, "Brightleaf: ägÿ fi 123 ‹›", -1);
  // Letter spacing, as the app sets it, takes pango through its attribute lists.
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(PANGO_SCALE / 2));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  PangoFontDescription* used =
      pango_font_describe(pango_context_load_font(context, pango_layout_get_font_description(layout)));
  char* usedName = pango_font_description_to_string(used);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  printf("font %s, layout %dx%d\n", usedName, width, height);
  g_free(usedName);
  pango_font_description_free(used);

  cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
  cairo_move_to(cr, 12, 20);
  pango_cairo_update_context(cr, context);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);

#ifdef __EMSCRIPTEN__
  // Written into the in-memory file system, then copied out to the host's.
  const char* memPath = "/tmp/smoke.png";
  if (cairo_surface_write_to_png(surface, memPath) != CAIRO_STATUS_SUCCESS) return 1;
  EM_ASM({ require("fs").writeFileSync(UTF8ToString($1), FS.readFile(UTF8ToString($0))); }, memPath, out);
#else
  if (cairo_surface_write_to_png(surface, out) != CAIRO_STATUS_SUCCESS) return 1;
#endif
  printf("wrote %s\n", out);

  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(fontMap);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return width > 0 && height > 0 ? 0 : 1;
}
