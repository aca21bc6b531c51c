/*
 * Keeps the list of inputs an object holds and the links between containers and children, which
 * together decide who may follow an input. A child asks its parent before taking an input
 * strongly, and a container that takes one strongly cancels the children holding it. Links are
 * plain pointers without ownership, so destructors and destroy() unlink. addChild, removeChild and
 * setParent call back into each other and stop once the link is already as wanted.
 */
#include "quokka/ui/UIObject.hpp"

#include <algorithm>

namespace quokka::ui {

UIObject::~UIObject() {
  // The ownership tree keeps plain pointers: a child that goes away leaves its parent.
  if (_parent) _parent->removeChild(this);
}

void UIObject::strongHoldInput(std::int32_t id) {
  for (HeldInput& h : _heldInputs) {
    if (h.id == id) {
      h.strong = true;
      // An input has at most one entry, so an existing one is upgraded in place.
      h.controls = true;
      return;
    }
  }
  _heldInputs.push_back({id, true, true});
}

void UIObject::weakHoldInput(std::int32_t id) {
  for (HeldInput& h : _heldInputs) {
    if (h.id == id) {
      // `controls` is left alone: a strong hold turned weak becomes {id, false, true}, while a
      // hold that began weak has false in both.
      h.strong = false;
      return;
    }
  }
  _heldInputs.push_back({id, false, false});
}

void UIObject::releaseInput(std::int32_t id) {
  std::erase_if(_heldInputs, [&](const HeldInput& h) { return h.id == id; });
}

// The pointer leads into the vector, so don't keep it across a hold, release or cancel.
const UIObject::HeldInput* UIObject::getHeldInput(std::int32_t id) const {
  for (const HeldInput& h : _heldInputs) {
    if (h.id == id) return &h;
  }
  return nullptr;
}

bool UIObject::controlsInput(std::int32_t id) const {
  const HeldInput* h = getHeldInput(id);
  return h && h->controls;
}

bool UIObject::strongHoldsInput(std::int32_t id) const {
  const HeldInput* h = getHeldInput(id);
  return h && h->strong;
}

bool UIObject::holdsInput(std::int32_t id) const {
  return getHeldInput(id) != nullptr;
}

bool UIObject::holdsAnyInput() const {
  return !_heldInputs.empty();
}

bool UIObject::canStrongHoldInput(std::int32_t id) const {
  // Asks the direct parent, not the ancestors above it.
  return !_parent || !_parent->strongHoldsInput(id);
}

void UIObject::setParent(UIObjectContainer* parent) {
  if (parent == _parent) return;
  // Set before addChild, whose call back to setParent then finds nothing to change.
  _parent = parent;
  if (parent) parent->addChild(this);
}

void UIObject::cancel() {
  _heldInputs.clear();
}

void UIObject::destroy() {
  cancel();
  // Forgetting the parent also takes this object out of its list, so the parent
  // never reaches an object that is gone.
  if (UIObjectContainer* p = _parent) {
    // Cleared first, so the setParent(nullptr) made by removeChild returns at once.
    _parent = nullptr;
    p->removeChild(this);
  }
}

UIObjectContainer::~UIObjectContainer() {
  removeAllChildren();
}

void UIObjectContainer::addChild(UIObject* child) {
  if (!child || child == this) return;
  if (std::find(_children.begin(), _children.end(), child) != _children.end()) return;
  // Listed before setParent, which calls addChild again and must find the child here.
  _children.push_back(child);
  child->setParent(this);
}

void UIObjectContainer::removeChild(UIObject* child) {
  auto it = std::find(_children.begin(), _children.end(), child);
  if (it == _children.end()) return;
  _children.erase(it);
  child->setParent(nullptr);
}

void UIObjectContainer::removeAllChildren() {
  while (!_children.empty()) {
    UIObject* child = _children.back();
    _children.pop_back();
    child->setParent(nullptr);
  }
}

void UIObjectContainer::strongHoldInput(std::int32_t id) {
  UIObject::strongHoldInput(id);
  // Cancelling may change the list (a child that drops out): walk a copy.
  const std::vector<UIObject*> kids = _children;
  for (UIObject* child : kids) {
    // An earlier cancel may have removed this child or even ended its life, so the copied pointer
    // is used only while the child is still listed.
    if (std::find(_children.begin(), _children.end(), child) == _children.end()) continue;
    if (child->holdsInput(id)) child->cancel();
  }
}

bool UIObjectContainer::canStrongHoldInput(std::int32_t id) const {
  for (const UIObject* child : _children) {
    if (child->strongHoldsInput(id)) return false;
    // A child with strong false and controls true has given the input up to a weak hold, so the
    // container may take it without asking its own parent.
    if (child->controlsInput(id)) return true;
  }
  return UIObject::canStrongHoldInput(id);
}

// Clears the container's own holds; the children keep theirs.
void UIObjectContainer::cancel() {
  UIObject::cancel();
}

void UIObjectContainer::destroy() {
  // Children are detached, not destroyed.
  removeAllChildren();
  UIObject::destroy();
}

}  // namespace quokka::ui
