/*
 * Gives shapes and bitmaps their content and transformed bounds, and allocates pixel buffers.
 * Shapes hold vector content by shared pointer and take a private copy just before an edit, so
 * other holders keep what they had. Replacing content, or opening it for editing, reports a
 * content change.
 */
#include "platform/display/Shape.hpp"

namespace platform::display {

Graphics& Shape::editGraphics() {
  // A count above one means another holder would see the edit; a sole owner is edited in place.
  if (_graphics.use_count() > 1) _graphics = std::make_shared<Graphics>(*_graphics);
  contentChanged();
  return *_graphics;
}

void Shape::setGraphics(std::shared_ptr<const Graphics> g) {
  _graphics = g ? std::const_pointer_cast<Graphics>(std::move(g)) : std::make_shared<Graphics>();
  contentChanged();
}

Rect Shape::boundsUnder(const Matrix& m) const {
  const Rect b = _graphics->bounds();
  if (b.isEmpty() && b.width == 0 && b.height == 0 && b.x == 0 && b.y == 0) return {};
  return m.applyToRect(b);
}

std::shared_ptr<BitmapData> BitmapData::create(int w, int h, std::uint32_t argb) {
  auto d = std::make_shared<BitmapData>();
  d->width = std::max(0, w);
  d->height = std::max(0, h);
  d->pixels.assign(static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height), argb);
  // One counter serves all calls, so buffers of equal size and colour still get different
  // versions.
  static std::uint64_t next = 1;
  d->version = next++;
  return d;
}

void Bitmap::setData(std::shared_ptr<const BitmapData> d) {
  _data = std::move(d);
  contentChanged();
}

Rect Bitmap::boundsUnder(const Matrix& m) const {
  if (!_data || _data->width == 0 || _data->height == 0) return {};
  return m.applyToRect(Rect{0, 0, static_cast<double>(_data->width), static_cast<double>(_data->height)});
}

bool Bitmap::hitsContent(Point local) const {
  return _data && Rect{0, 0, static_cast<double>(_data->width), static_cast<double>(_data->height)}.contains(
                      local.x, local.y);
}

}  // namespace platform::display
