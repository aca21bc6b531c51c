#pragma once
// The font library's text engine: measures and draws text with the same layout,
// with hinting off so sizes scale exactly with the drawing scale.
#include <pango/pangocairo.h>

#include <string>

#include "platform/text/TextEngine.hpp"

namespace platform::text {

class PangoTextEngine final : public TextEngine {
 public:
  PangoTextEngine();
  ~PangoTextEngine() override;
  PangoTextEngine(const PangoTextEngine&) = delete;
  PangoTextEngine& operator=(const PangoTextEngine&) = delete;

  TextMetrics measure(const std::string& utf8, const TextFormat& format, double wrapWidth,
                      bool multiline) override;
  void caretAt(const std::string& utf8, const TextFormat& format, double wrapWidth, bool multiline,
               std::size_t byteIndex, double& x, double& y, double& h) override;

  // A layout for drawing or measuring; the caller unrefs it.
  PangoLayout* makeLayout(const std::string& utf8, const TextFormat& format, double wrapWidth,
                          bool multiline);

 private:
  PangoFontMap* _fontMap = nullptr;
  PangoContext* _context = nullptr;
};

// The shared engine instance used for drawing (the same one text fields measure with).
PangoTextEngine& pangoEngine();

// Reads the font configuration and opens the font of `sample` on a thread of its own (a launch
// does it while the window opens); the first use of the engine waits for it to finish.
void warmUpInBackground(const TextFormat& sample);
// Waits for that to finish (before the process ends).
void awaitWarmUp();

// Registers the app's own font folder (assets/fonts) with the font configuration, once.
void registerFontDir(const std::string& dir);

}  // namespace platform::text
