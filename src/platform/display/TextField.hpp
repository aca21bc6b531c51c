#pragma once
// A text box: static or dynamic text, or an input field with focus, caret and
// typing. Auto-size keeps one edge (or the centre) of the box in place while the
// box follows the text; the text sits 2 pixels inside the box on every side.
#include <string>

#include "platform/display/DisplayObject.hpp"
#include "platform/text/TextEngine.hpp"

namespace platform::display {

class TextField : public DisplayObject {
 public:
  enum class AutoSize { None, Left, Right, Center };
  enum class Type { Dynamic, Input };
  static constexpr double kGutter = 2;

  TextField();
  Kind kind() const override { return Kind::Text; }

  const std::string& text() const { return _text; }
  void setText(const std::string& utf8);
  void appendText(const std::string& utf8);

  const text::TextFormat& defaultTextFormat() const { return _format; }
  void setDefaultTextFormat(const text::TextFormat& f);
  // The whole field has one format; this sets it as the default does.
  void setTextFormat(const text::TextFormat& f) { setDefaultTextFormat(f); }
  void setTextColor(std::uint32_t rgb);

  AutoSize autoSize() const { return _autoSize; }
  void setAutoSize(AutoSize a);
  bool multiline() const { return _multiline; }
  void setMultiline(bool v);
  bool wordWrap() const { return _wordWrap; }
  void setWordWrap(bool v);
  Type type() const { return _type; }
  void setType(Type t);
  bool isInput() const { return _type == Type::Input; }

  // 0 means no limit. Counted in characters (code points).
  int maxChars() const { return _maxChars; }
  void setMaxChars(int n) { _maxChars = n < 0 ? 0 : n; }
  // Allowed characters in a compact form: ranges "A-Z", single characters, "\\-" for a hyphen;
  // empty allows everything. Applies to typed, pasted and injected text.
  const std::string& restrict() const { return _restrict; }
  void setRestrict(const std::string& allowed) { _restrict = allowed; }
  bool allows(char32_t c) const;
  // Filters text against the allowed characters and the remaining room.
  std::string filterInput(const std::string& utf8) const;

  // Measured size of the text (no gutter).
  double textWidth() const;
  double textHeight() const;
  int numLines() const;

  // Box size (the box, not a scale, as text fields do).
  double boxWidth() const { return _boxW; }
  double boxHeight() const { return _boxH; }
  void setWidth(double w) override;
  void setHeight(double h) override;

  // Input: typed text at the end, and backspace. Returns true when the text changed.
  bool typeText(const std::string& utf8);
  bool backspace();
  bool hasFocus() const;

  bool hasBackground() const { return _background; }
  void setBackground(bool on, std::uint32_t rgb = 0xFFFFFF);
  std::uint32_t backgroundColor() const { return _backgroundColor; }

  Rect boundsUnder(const Matrix& m) const override;
  bool hitsContent(Point local) const override;

 private:
  void relayout();

  std::string _text;
  text::TextFormat _format;
  AutoSize _autoSize = AutoSize::None;
  Type _type = Type::Dynamic;
  bool _multiline = false;
  bool _wordWrap = false;
  int _maxChars = 0;
  std::string _restrict;
  double _boxW = 100;
  double _boxH = 100;
  bool _background = false;
  std::uint32_t _backgroundColor = 0xFFFFFF;
  mutable bool _measured = false;
  mutable text::TextMetrics _metrics;
};

using TextFieldPtr = std::shared_ptr<TextField>;

// UTF-8 helpers shared by the text code.
std::u32string utf8ToU32(const std::string& s);
std::string u32ToUtf8(const std::u32string& s);

}  // namespace platform::display
