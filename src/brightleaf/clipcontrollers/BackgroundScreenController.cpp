/*
 * Moves the background's details layer along with a scrolled list, one step per tick. display()
 * measures how much taller the details are than the fill and joins the ticker, update() turns the
 * list's position into an offset, and destroy() leaves the ticker again. The alert controller here
 * only drops its handlers before the common teardown.
 */
#include "brightleaf/clipcontrollers/BackgroundScreenController.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Platform.hpp"

namespace brightleaf::clipcontrollers {

BackgroundScreenController::BackgroundScreenController() : ScreenController("BackgroundScreenClip") {
  if (clip) {
    _fill = clip->childByName("bg_fill_mc");
    _details = clip->childByName("bg_details_mc");
  }
}

void BackgroundScreenController::display(const ScreenData& displayData) {
  ScreenController::display(displayData);
  if (_fill && _details) _scrollHeight = _details->height() - _fill->height();
  // It follows the scrolled list; when nothing moves it has nothing to do.
  if (_tick == 0) _tick = platform::Platform::current().ticker().addFollower([this](double) { update(); });
}

void BackgroundScreenController::destroy() {
  // The follower captures `this`, so it must leave the ticker before the controller goes away.
  if (_tick != 0) platform::Platform::current().ticker().remove(_tick);
  _tick = 0;
  _scroller = nullptr;
  _fill.reset();
  _details.reset();
  ScreenController::destroy();
}

int BackgroundScreenController::height() const {
  return _fill ? static_cast<int>(_fill->height()) : 0;
}

void BackgroundScreenController::update() {
  if (!_details) return;
  if (!_scroller || !_scroller->object || !_scroller->bounds) {
    // Without a list the layer covers 40 percent of the way back on each call: 100, 60, 36 and so
    // on.
    _targetOffset += (0 - _targetOffset) * 0.4;
  } else {
    const auto& o = *_scroller->object;
    const double range = _scroller->bounds->height - o.height();
    const double h = _scrollHeight;
    if (range == 0 || h <= 0) {
      // No room to scroll (or no taller details layer): the layer stays at rest.
      _targetOffset = 0;
    } else {
      // Example: a 1000 high list in bounds of 400 gives range -600. At y -300 the position is
      // 0.5, and with a scroll height of 600 the factor is -0.9, so the offset is -270.
      const double position = o.y() / range;
      const double factor = std::min(range / h * 0.9, 1.0);
      _targetOffset = factor * position * h;
    }
  }
  if (!std::isfinite(_targetOffset)) _targetOffset = 0;
  _details->setY(_targetOffset);
}

void AlertScreenController::destroy() {
  onConfirm = nullptr;
  onCancel = nullptr;
  onClose = nullptr;
  ScreenController::destroy();
}

}  // namespace brightleaf::clipcontrollers
