#pragma once
#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

namespace platform::display {

// Drawn vector content. Instances of the same artwork share one Graphics until
// one of them is edited.
class Shape : public DisplayObject {
 public:
  Shape() : _graphics(std::make_shared<Graphics>()) {}
  explicit Shape(std::shared_ptr<const Graphics> g)
      : _graphics(std::const_pointer_cast<Graphics>(std::move(g))) {}
  Kind kind() const override { return Kind::Shape; }

  const Graphics& graphics() const { return *_graphics; }
  // Editable content; copies shared content first.
  Graphics& editGraphics();
  void setGraphics(std::shared_ptr<const Graphics> g);
  std::shared_ptr<const Graphics> sharedGraphics() const { return _graphics; }

  Rect boundsUnder(const Matrix& m) const override;
  bool hitsContent(Point local) const override { return _graphics->hits(local); }

  // A rectangle (own coordinates) every pixel of which the content paints fully opaque, so
  // the renderer need not draw what lies under it there: the one set for a drawing made in
  // code, else what the drawing's own paths show (Graphics::opaqueArea). Empty: none.
  Rect opaqueArea() const { return _opaqueArea.isEmpty() ? _graphics->opaqueArea() : _opaqueArea; }
  void setOpaqueArea(const Rect& r) { _opaqueArea = r; }

 private:
  std::shared_ptr<Graphics> _graphics;
  Rect _opaqueArea{};
};

// Decoded pixels, premultiplied ARGB32 in native byte order (cairo's layout).
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height
  std::uint64_t version = 0;
  static std::shared_ptr<BitmapData> create(int w, int h, std::uint32_t argb = 0);
};

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<const BitmapData> data = nullptr) : _data(std::move(data)) {}
  Kind kind() const override { return Kind::Bitmap; }
  const std::shared_ptr<const BitmapData>& data() const { return _data; }
  void setData(std::shared_ptr<const BitmapData> d);
  bool smoothing() const { return _smoothing; }
  void setSmoothing(bool s) { _smoothing = s; }

  Rect boundsUnder(const Matrix& m) const override;
  bool hitsContent(Point local) const override;

 private:
  std::shared_ptr<const BitmapData> _data;
  bool _smoothing = true;
};

}  // namespace platform::display
