#pragma once
// Text measurement and layout behind a small interface, so the display tree can
// size text fields without knowing the font library. Measurement is exact: it
// uses the same layout that draws the text.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::text {

enum class Align { Left, Center, Right, Justify };

struct TextFormat {
  std::string font = "Andika";
  double size = 12;  // points at base scale (pixels at scale 1)
  std::uint32_t color = 0x000000;
  bool bold = false;
  bool italic = false;
  Align align = Align::Left;
  double leading = 0;  // extra space between lines
  double letterSpacing = 0;
  bool operator==(const TextFormat&) const = default;
};

struct TextMetrics {
  double width = 0;   // widest line
  double height = 0;  // all lines
  int lines = 0;
  double ascent = 0;  // of the first line
};

class TextEngine {
 public:
  virtual ~TextEngine() = default;
  // wrapWidth <= 0: no wrapping (lines break only at newlines when multiline).
  virtual TextMetrics measure(const std::string& utf8, const TextFormat& format, double wrapWidth,
                              bool multiline) = 0;
  // Caret position after `byteIndex` bytes of the text (x, y of its top, and line height).
  virtual void caretAt(const std::string& utf8, const TextFormat& format, double wrapWidth, bool multiline,
                       std::size_t byteIndex, double& x, double& y, double& h) = 0;
};

// The engine that text fields use; the default is the font library's engine.
TextEngine& engine();
void setEngine(std::shared_ptr<TextEngine> engine);

}  // namespace platform::text
