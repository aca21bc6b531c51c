/*
 * Ties an artwork clip to the buttons made over its parts and takes both down together.
 * createButton() records a button twice: in _buttons, which owns it, and in a context-wide map
 * from clip to button, which buttonOf() reads. Each way of dropping a button must clear both.
 * Destroyed buttons and clips go through releaseLater(), so their memory outlasts a callback that
 * is still running.
 */
#include "brightleaf/clipcontrollers/ClipController.hpp"

#include <algorithm>
#include <unordered_map>

#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::ClipPtr;
using platform::display::DisplayObject;

namespace {
// The `button` field of clips: which button drives a clip.
std::unordered_map<const DisplayObject*, std::weak_ptr<quokka::ui::Button>>& buttonFields() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    // Weak pointers, so an entry here does not keep a button alive after its controller lets go.
    std::unordered_map<const DisplayObject*, std::weak_ptr<quokka::ui::Button>> value;
  };
  return platform::Platform::current().state<Slot>().value;
}
}  // namespace

ClipController::ClipController(ClipPtr c) : clip(std::move(c)) {}

// Only clears the map entries, since a later clip could get the same address and would then seem
// to have a button. Taking the clip off the display is the work of destroy().
ClipController::~ClipController() {
  for (const auto& b : _buttons) {
    if (b) buttonFields().erase(b->clip().get());
  }
}

// Covers the buttons that exist now; those created afterwards need another call.
void ClipController::setUIParent(quokka::ui::UIObjectContainer* parent) {
  if (!parent) return;
  for (const auto& b : _buttons) parent->addChild(b.get());
}

ButtonPtr ClipController::createButton(const ClipPtr& buttonClip, quokka::ui::Callback onUp,
                                       std::optional<quokka::ui::ButtonFrames> frames) {
  if (!buttonClip) {
    platform::log::warn("createButton: no clip given");
    return nullptr;
  }
  auto b = std::make_shared<quokka::ui::Button>(buttonClip, std::move(frames));
  b->onUp = std::move(onUp);
  buttonFields()[buttonClip.get()] = b;
  _buttons.push_back(b);
  return b;
}

void ClipController::destroyButton(const ClipPtr& buttonClip) {
  auto it = std::find_if(_buttons.begin(), _buttons.end(),
                         [&](const ButtonPtr& b) { return b && b->clip() == buttonClip; });
  if (it == _buttons.end()) return;
  // This copy keeps the button alive once erase() has removed the owning entry and made the
  // iterator invalid.
  ButtonPtr b = *it;
  _buttons.erase(it);
  buttonFields().erase(buttonClip.get());
  b->destroy();
  releaseLater(b);
}

void ClipController::remove() {
  if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
}

void ClipController::destroy() {
  // The clip leaves the display before its buttons go, and is released last. A second call does no
  // harm: the clip is null and the button list empty by then.
  remove();
  destroyAllButtons();
  releaseLater(clip);
  clip.reset();
}

void ClipController::destroyAllButtons() {
  // Runs in reverse, so the newest button is destroyed first.
  for (auto it = _buttons.rbegin(); it != _buttons.rend(); ++it) {
    const ButtonPtr& b = *it;
    if (!b) continue;
    if (b->clip()) buttonFields().erase(b->clip().get());
    b->destroy();
    // A button may be destroyed from inside its own callback; it is freed next frame.
    releaseLater(b);
  }
  _buttons.clear();
}

void ClipController::enableAllButtons() {
  for (const auto& b : _buttons) b->setEnabled(true);
}

void ClipController::disableAllButtons() {
  for (const auto& b : _buttons) b->setEnabled(false);
}

ButtonPtr ClipController::buttonOf(const DisplayObject* buttonClip) {
  auto it = buttonFields().find(buttonClip);
  if (it == buttonFields().end()) return nullptr;
  return it->second.lock();
}

// Null for a null parent lets callers chain lookups without a check at each step.
ClipPtr ClipController::childClip(const platform::display::Container* parent, const std::string& path) {
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<platform::display::Clip>(parent->childByPath(path));
}

}  // namespace brightleaf::clipcontrollers
