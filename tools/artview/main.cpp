// Renders artwork symbols to PNG: one symbol at a frame or label, or a contact
// sheet of every symbol at each of its labels.
//   artview [--art DIR] SYMBOL [--frame N | --label L] [--scale K] [-o out.png]
//   artview [--art DIR] --contact-sheet out.png [--scale K]
//   artview [--art DIR] SYMBOL --icon SIZE [--fill RRGGBB] [--inset F] [-o out.png]
// --icon draws the symbol centred on a SIZE x SIZE square of the fill colour (white by default),
// its larger side F of the square's (0.8 by default): the page's home-screen icons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/art/ArtLibrary.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/TextField.hpp"
#include "platform/render/Renderer.hpp"

namespace {

using platform::display::Clip;
using platform::display::Container;
using platform::display::Matrix;
using platform::display::Rect;

int usage() {
  std::fprintf(stderr,
               "usage: artview [--art DIR] SYMBOL [--frame N | --label L] [--scale K] [-o out.png]\n"
               "       artview [--art DIR] --contact-sheet out.png [--scale K]\n"
               "       artview [--art DIR] SYMBOL --icon SIZE [--fill RRGGBB] [--inset F] [-o out.png]\n");
  return 2;
}

// A square home-screen icon: the symbol centred on `size` x `size` of `fill`, its larger side
// `inset` of the square's. A size of 0 draws the symbol at its scale with a margin on white.
struct Icon {
  int size = 0;
  std::uint32_t fill = 0xFFFFFF;
  double inset = 0.8;
};

bool renderSymbol(platform::art::ArtLibrary& lib, const std::string& symbol, int frame,
                  const std::string& label, double scale, const Icon& icon, const std::string& out) {
  auto clip = lib.create(symbol);
  if (!label.empty()) {
    clip->gotoAndStop(label);
  } else {
    clip->gotoAndStop(frame);
  }
  Rect b = clip->getBounds(clip.get());
  if (b.isEmpty()) b = {0, 0, 1, 1};
  const double pad = 8;
  int w = static_cast<int>(std::ceil(b.width * scale + 2 * pad));
  int h = static_cast<int>(std::ceil(b.height * scale + 2 * pad));
  Matrix m{scale, 0, 0, scale, pad - b.x * scale, pad - b.y * scale};
  if (icon.size > 0) {
    w = h = icon.size;
    const double k = icon.size * icon.inset / std::max(b.width, b.height);
    m = Matrix{k, 0, 0, k, (w - b.width * k) / 2 - b.x * k, (h - b.height * k) / 2 - b.y * k};
  }
  platform::render::Renderer r(w, h);
  r.setCaching(false);
  r.clear(icon.fill);
  r.renderObject(*clip, m);
  return r.writePng(out);
}

// First lists one cell per symbol and label, then builds a single display tree holding a
// background, the artwork and a caption for each cell, and renders that tree once.
bool contactSheet(platform::art::ArtLibrary& lib, double scale, const std::string& out) {
  struct Cell {
    std::string symbol, label;
  };
  std::vector<Cell> cells;
  for (const std::string& s : lib.symbols()) {
    const auto tl = lib.timeline(s);
    // A symbol without labels still gets one cell; the empty label later selects frame 1 and a
    // caption of the name alone.
    if (!tl || tl->labels.empty()) {
      cells.push_back({s, ""});
    } else {
      for (const auto& l : tl->labels) cells.push_back({s, l.name});
    }
  }
  const double cellW = 150 * scale, art = 130 * scale, capH = 34 * scale;
  const int cols = 8;
  // Rounds up to full rows: 17 cells give (17 + 7) / 8 = 3. With no cells the minimum of one row
  // keeps the image from having zero height.
  const int rows = std::max<int>(1, static_cast<int>((cells.size() + cols - 1) / cols));
  auto root = std::make_shared<Container>();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double cx = static_cast<double>(i % cols) * cellW,
                 cy = static_cast<double>(i / cols) * (cellW + capH);
    auto bg = std::make_shared<platform::display::Shape>();
    bg->editGraphics().beginFill((i / cols + i % cols) % 2 ? 0xF2F4F7 : 0xE9EDF2);
    bg->editGraphics().drawRect(cx, cy, cellW, cellW + capH);
    root->addChild(bg);
    auto clip = lib.create(cells[i].symbol);
    if (!cells[i].label.empty())
      clip->gotoAndStop(cells[i].label);
    else
      clip->gotoAndStop(1);
    Rect b = clip->getBounds(clip.get());
    if (b.isEmpty()) b = {0, 0, 1, 1};
    // The tighter direction decides the scale, so proportions hold. At scale 1 a 260 by 130 symbol
    // gets k = 0.5 and is drawn 130 by 65, centred with 10 free on each side and 42.5 above and
    // below.
    const double k = std::min(art / b.width, art / b.height);
    clip->setScale(k);
    clip->setPosition(cx + (cellW - b.width * k) / 2 - b.x * k, cy + (cellW - b.height * k) / 2 - b.y * k);
    root->addChild(clip);
    auto cap = std::make_shared<platform::display::TextField>();
    platform::text::TextFormat f;
    f.size = 10 * scale;
    f.color = 0x333333;
    f.align = platform::text::Align::Center;
    cap->setDefaultTextFormat(f);
    cap->setMultiline(true);
    cap->setWidth(cellW);
    cap->setHeight(capH);
    cap->setText(cells[i].symbol + (cells[i].label.empty() ? "" : "\n\"" + cells[i].label + "\""));
    cap->setPosition(cx, cy + cellW - 4 * scale);
    root->addChild(cap);
  }
  const int w = static_cast<int>(std::ceil(cols * cellW));
  const int h = static_cast<int>(std::ceil(rows * (cellW + capH)));
  platform::render::Renderer r(w, h);
  r.setCaching(false);
  r.clear(0xFFFFFF);
  r.renderObject(*root, Matrix{});
  std::printf("%zu cells, %zu symbols\n", cells.size(), lib.symbols().size());
  return r.writePng(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string artDir = std::string(BL_ASSET_DIR) + "/art";
  std::string symbol, label, out = "artview.png", sheet;
  int frame = 1;
  double scale = 1;
  Icon icon;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--art")
      artDir = next();
    else if (a == "--frame")
      frame = std::atoi(next().c_str());
    else if (a == "--label")
      label = next();
    else if (a == "--scale")
      scale = std::atof(next().c_str());
    else if (a == "--icon")
      icon.size = std::atoi(next().c_str());
    else if (a == "--fill")
      icon.fill = static_cast<std::uint32_t>(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--inset")
      icon.inset = std::atof(next().c_str());
    else if (a == "-o")
      out = next();
    else if (a == "--contact-sheet")
      sheet = next();
    else if (a == "-h" || a == "--help")
      return usage();
    else if (!a.empty() && a[0] != '-')
      symbol = a;
    else
      return usage();
  }
  if (!(scale > 0)) scale = 1;
  platform::art::ArtLibrary lib;
  lib.loadDirectory(artDir);
  if (!sheet.empty()) return contactSheet(lib, scale, sheet) ? 0 : 1;
  if (symbol.empty()) {
    for (const auto& s : lib.symbols()) std::printf("%s\n", s.c_str());
    return 0;
  }
  if (!lib.has(symbol)) {
    std::fprintf(stderr, "artview: no symbol '%s'\n", symbol.c_str());
    return 1;
  }
  if (!(icon.inset > 0 && icon.inset <= 1)) icon.inset = 0.8;
  return renderSymbol(lib, symbol, frame, label, scale, icon, out) ? 0 : 1;
}
