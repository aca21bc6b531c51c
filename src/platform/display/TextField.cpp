/*
 * Keeps a field's text, filters what is typed into it and measures it to size the box. Setters
 * that alter the text or its layout end in relayout, which drops the cached measurement, refits an
 * auto-sizing box and reports the change. Typed text passes the character and length filter, while
 * text set from code does not. Limits, filtering and backspace work on code points, through the
 * two UTF-8 conversions.
 */
#include "platform/display/TextField.hpp"

#include "platform/display/Stage.hpp"

namespace platform::display {

// The lead byte gives the length and the top bits, and each following byte adds six more. Bytes C3
// A9 start with 3, then (3 << 6) | 0x29 gives E9.
std::u32string utf8ToU32(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c >> 5) == 0x6) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c >> 4) == 0xE) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c >> 3) == 0x1E) {
      cp = c & 0x07;
      len = 4;
    } else {
      ++i;  // stray byte: skipped
      continue;
    }
    // A sequence cut off by the end of the string ends the decoding.
    if (i + static_cast<std::size_t>(len) > s.size()) break;
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Only the lead byte is skipped, so a good character right after it survives: C3 41 still
      // yields the letter A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// The size of the code point picks one to four bytes: 20AC falls below 10000 and becomes E2 82 AC.
std::string u32ToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

TextField::TextField() {
  // Hit testing passes over text with the mouse disabled, so this lets an input field be pressed
  // without further setup.
  setMouseEnabled(true);
}

void TextField::setText(const std::string& utf8) {
  // Invalid UTF-8 is dropped rather than handed to the font library.
  std::string clean = u32ToUtf8(utf8ToU32(utf8));
  if (clean == _text) return;
  _text = std::move(clean);
  relayout();
}

void TextField::appendText(const std::string& utf8) {
  setText(_text + utf8);
}

void TextField::setDefaultTextFormat(const text::TextFormat& f) {
  if (f == _format) return;
  _format = f;
  // Written as a negation so that NaN is replaced along with zero and negative sizes.
  if (!(_format.size > 0)) _format.size = 1;
  relayout();
}

void TextField::setTextColor(std::uint32_t rgb) {
  text::TextFormat f = _format;
  f.color = rgb;
  setDefaultTextFormat(f);
}

void TextField::setAutoSize(AutoSize a) {
  if (a == _autoSize) return;
  _autoSize = a;
  relayout();
}

void TextField::setMultiline(bool v) {
  if (v == _multiline) return;
  _multiline = v;
  relayout();
}

void TextField::setWordWrap(bool v) {
  if (v == _wordWrap) return;
  _wordWrap = v;
  relayout();
}

// Reports a change even when the type stays the same; the stage relies on that to redraw a field
// as focus comes or goes.
void TextField::setType(Type t) {
  _type = t;
  contentChanged();
}

void TextField::setBackground(bool on, std::uint32_t rgb) {
  _background = on;
  _backgroundColor = rgb;
  contentChanged();
}

// Walks the restriction as single characters and inclusive ranges. In "A-Z0-9" the first pass
// tests A to Z, and skipping 2 plus the loop's own step lands on 0. A hyphen with nothing after it
// counts as a plain character.
bool TextField::allows(char32_t c) const {
  if (c < 0x20) return false;  // control characters never enter a field
  if (_restrict.empty()) return true;
  const std::u32string allowedChars = utf8ToU32(_restrict);
  for (std::size_t i = 0; i < allowedChars.size(); ++i) {
    char32_t lo = allowedChars[i];
    if (lo == U'\\' && i + 1 < allowedChars.size()) lo = allowedChars[++i];
    if (i + 2 < allowedChars.size() && allowedChars[i + 1] == U'-') {
      char32_t hi = allowedChars[i + 2];
      std::size_t skip = 2;
      if (hi == U'\\' && i + 3 < allowedChars.size()) {
        hi = allowedChars[i + 3];
        skip = 3;
      }
      if (c >= lo && c <= hi) return true;
      i += skip;
      continue;
    }
    if (c == lo) return true;
  }
  return false;
}

std::string TextField::filterInput(const std::string& utf8) const {
  const std::u32string in = utf8ToU32(utf8);
  std::size_t room = std::u32string::npos;
  if (_maxChars > 0) {
    const std::size_t have = utf8ToU32(_text).size();
    // A limit of 10 with 8 characters present leaves room for 2. A text already at or over the
    // limit leaves 0, which avoids wrapping the unsigned subtraction.
    room = have >= static_cast<std::size_t>(_maxChars) ? 0 : static_cast<std::size_t>(_maxChars) - have;
  }
  std::u32string out;
  for (char32_t c : in) {
    if (out.size() >= room) break;
    // Line breaks are handled before the allowed-character test, which would refuse them as
    // control characters. Single-line fields drop them.
    if (c == U'\n' || c == U'\r') {
      if (_multiline) out.push_back(U'\n');
      continue;
    }
    if (allows(c)) out.push_back(c);
  }
  return u32ToUtf8(out);
}

bool TextField::typeText(const std::string& utf8) {
  const std::string add = filterInput(utf8);
  if (add.empty()) return false;
  setText(_text + add);
  return true;
}

bool TextField::backspace() {
  std::u32string s = utf8ToU32(_text);
  if (s.empty()) return false;
  // Removes a whole code point, so a letter stored as two bytes goes in one press.
  s.pop_back();
  setText(u32ToUtf8(s));
  return true;
}

bool TextField::hasFocus() const {
  const Stage* st = stage();
  return st && st->focus().get() == this;
}

// Measures on first use and caches until relayout clears the flag. With word wrap, a box 100 wide
// wraps at 96, after both gutters.
double TextField::textWidth() const {
  if (!_measured) {
    const double wrap = _wordWrap ? _boxW - 2 * kGutter : 0;
    _metrics = text::engine().measure(_text, _format, wrap, _multiline);
    _measured = true;
  }
  return _metrics.width;
}

double TextField::textHeight() const {
  // Called to fill the cache; its result is not needed here.
  textWidth();
  return _metrics.height;
}

int TextField::numLines() const {
  textWidth();
  return _metrics.lines;
}

void TextField::relayout() {
  // Must come first, or the sizes read below would be those of the old text.
  _measured = false;
  if (_autoSize != AutoSize::None) {
    const double oldW = _boxW;
    // With word wrap the width stays as set and only the height follows the text.
    if (!_wordWrap) {
      _boxW = textWidth() + 2 * kGutter;
      // Moving the box keeps the chosen anchor in place.
      if (_autoSize == AutoSize::Right) {
        // A box shrinking from 100 to 60 at scale 1 moves right by 40, or by 20 when centred. The
        // scale turns box units into the parent's units.
        shiftX(x() + (oldW - _boxW) * scaleX());
      } else if (_autoSize == AutoSize::Center) {
        shiftX(x() + (oldW - _boxW) / 2 * scaleX());
      }
    }
    _boxH = textHeight() + 2 * kGutter;
  }
  contentChanged();
}

void TextField::setWidth(double w) {
  if (!(w >= 0)) return;
  _boxW = w;
  // The width affects wrapping, so the text is measured again. An auto-sizing field without word
  // wrap returns at once to the width of its text.
  relayout();
}

void TextField::setHeight(double h) {
  if (!(h >= 0)) return;
  _boxH = h;
  if (_autoSize == AutoSize::None) contentChanged();
}

Rect TextField::boundsUnder(const Matrix& m) const {
  return m.applyToRect(Rect{0, 0, _boxW, _boxH});
}

bool TextField::hitsContent(Point local) const {
  // Only input fields catch presses; other text lets them through to what lies below.
  return isInput() && Rect{0, 0, _boxW, _boxH}.contains(local.x, local.y);
}

}  // namespace platform::display
