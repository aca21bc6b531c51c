/*
 * Ties a list's scroller to the input container and the background, and fits texts into the list's
 * fields. attachScroller() takes in the buttons present at that moment, so they have to exist
 * first, and setUIParent() adds the scroller to the input tree only if it has been attached by
 * then. releaseScroller() undoes the link from both destroy() and the destructor; after destroy()
 * the pointer is empty, so the destructor's call does nothing.
 */
#include "brightleaf/clipcontrollers/ScrollingListClipController.hpp"

#include <algorithm>
#include <string_view>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

ScrollingListClipController::~ScrollingListClipController() {
  releaseScroller();
}

BackgroundScreenController* ScrollingListClipController::background() {
  auto* app = BrightleafApp::instance();
  return app ? app->background() : nullptr;
}

double ScrollingListClipController::listScrollHeight(const BackgroundScreenController& bg) {
  const auto* app = BrightleafApp::instance();
  const double h = bg.height();
  return app ? std::min(h, app->size.screenHeight) : h;
}

void ScrollingListClipController::attachScroller(const platform::display::Rect& bounds) {
  _scroller = std::make_shared<quokka::ui::VerticalScroller>(clip, bounds);
  _scroller->horizontalAllowed = false;
  _scroller->verticalAllowed = true;
  for (const auto& b : _buttons) _scroller->addChild(b.get());
  if (auto* bg = background()) bg->setScroller(_scroller.get());
}

void ScrollingListClipController::setUIParent(quokka::ui::UIObjectContainer* parent) {
  ClipController::setUIParent(parent);
  if (parent && _scroller) parent->addChild(_scroller.get());
}

void ScrollingListClipController::releaseScroller() {
  if (!_scroller) return;
  // Another list may have given the background its own scroller by now, and that one must stay.
  if (auto* bg = background(); bg && bg->scroller() == _scroller.get()) bg->setScroller(nullptr);
  _scroller->destroy();
}

void ScrollingListClipController::fitText(const platform::display::Container* parent, const std::string& path,
                                          const std::string& text,
                                          quokka::utils::TextFieldUtils::AutoSize align,
                                          const char* vertical) const {
  auto field =
      parent ? std::dynamic_pointer_cast<platform::display::TextField>(parent->childByPath(path)) : nullptr;
  if (!field) {
    platform::log::warn("{}: no text field {}", _what, path);
    return;
  }
  quokka::utils::TextFieldUtils::shrinkToFit(*field, text, align, vertical);
}

void ScrollingListClipController::fitName(const platform::display::Container* parent, const std::string& path,
                                          const std::string& name,
                                          quokka::utils::TextFieldUtils::AutoSize align,
                                          const char* vertical) const {
  using quokka::utils::TextFieldUtils;
  auto field =
      parent ? std::dynamic_pointer_cast<platform::display::TextField>(parent->childByPath(path)) : nullptr;
  if (!field) {
    platform::log::warn("{}: no text field {}", _what, path);
    return;
  }
  // The fitting may move and resize the field, so the drawn box is remembered and put back before
  // the second attempt.
  const double x = field->x(), y = field->y(), w = field->width(), h = field->height();
  TextFieldUtils::shrinkToFit(*field, name, align, vertical);
  // The plain shrink stands while the font ends at 12 or more; below that the name is set anew at
  // exactly 12.
  if (field->defaultTextFormat().size >= NAME_MIN_SIZE) return;
  field->setAutoSize(TextFieldUtils::AutoSize::None);
  field->setX(x);
  field->setY(y);
  field->setWidth(w);
  field->setHeight(h);
  auto format = field->defaultTextFormat();
  format.size = NAME_MIN_SIZE;
  field->setDefaultTextFormat(format);
  // Two lines at the smallest size, where the box has room for them.
  field->setMultiline(true);
  field->setWordWrap(true);
  field->setText(name);
  // The gutter counts twice, once above and once below the text. If the wrapped name is still too
  // tall for the box, it goes back to one line and is cut.
  if (field->textHeight() + 2 * platform::display::TextField::kGutter <= h) {
    field->setY(y);
    return;
  }
  field->setMultiline(false);
  field->setWordWrap(false);
  TextFieldUtils::truncate(*field, name, w, h, align, "\u2026");
  field->setX(x);
  // The box keeps its drawn height; the shorter line sits where the shrunk one would.
  const double line = field->textHeight() + 2 * platform::display::TextField::kGutter;
  if (std::string_view(vertical) == TextFieldUtils::VERTICAL_ALIGN_BOTTOM) {
    field->setHeight(std::min(h, line));
    field->setY(y + h - field->height());
  } else if (std::string_view(vertical) == TextFieldUtils::VERTICAL_ALIGN_MIDDLE) {
    field->setHeight(std::min(h, line));
    field->setY(y + (h - field->height()) / 2);
  }
}

void ScrollingListClipController::destroy() {
  // The tweens stop first, while the clips they move are still held.
  _tweens.destroy();
  releaseScroller();
  // The scroller may be mid-callback (a tap on an item); it is freed next frame.
  releaseLater(_scroller);
  _scroller.reset();
  ClipController::destroy();
}

}  // namespace brightleaf::clipcontrollers
