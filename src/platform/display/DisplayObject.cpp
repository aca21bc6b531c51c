/*
 * Holds the display tree together: setters, parent links, coordinate conversion, bounds and hit
 * tests. A write that alters what is drawn raises one process-wide stamp, while content versions
 * come from a second counter. Children enter through addChildAt and leave through detach, which
 * update the list and the parent pointer before propagateStage runs hooks and listeners down the
 * subtree. Those listeners may change the tree, so the walks that call out work on copies and hold
 * references. Both counters are plain integers without locking, so the tree belongs to one thread.
 */
#include "platform/display/DisplayObject.hpp"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.hpp"

namespace platform::display {

namespace {
std::uint64_t g_changeStamp = 1;
std::uint64_t g_contentVersion = 1;
}  // namespace

std::uint64_t changeStamp() {
  return g_changeStamp;
}
void markChanged() {
  ++g_changeStamp;
}

// Construction and contentChanged draw from the same counter, so no two objects ever share a
// version and a cache can use it as a key by itself.
DisplayObject::DisplayObject() : _contentVersion(g_contentVersion++) {}
DisplayObject::~DisplayObject() = default;

const char* DisplayObject::kindName() const {
  switch (kind()) {
    case Kind::Shape:
      return "shape";
    case Kind::Bitmap:
      return "bitmap";
    case Kind::Text:
      return "text";
    case Kind::Container:
      return "container";
    case Kind::Clip:
      return "clip";
    case Kind::Stage:
      return "stage";
  }
  return "?";
}

void DisplayObject::setTransformField(double& field, double v) {
  if (!std::isfinite(v)) return;
  // Set before the equality test: writing the value a field already has still takes the object
  // from its timeline. A non-finite value is dropped earlier and does not.
  _movedByCode = true;
  if (field == v) return;
  field = v;
  markChanged();
}

void DisplayObject::setX(double v) {
  setTransformField(_x, v);
}
void DisplayObject::setY(double v) {
  setTransformField(_y, v);
}
void DisplayObject::setScaleX(double v) {
  setTransformField(_scaleX, v);
}
void DisplayObject::setScaleY(double v) {
  setTransformField(_scaleY, v);
}

// fmod keeps the sign of its input, so one correction either way is enough: 270 becomes -90, and
// -540 leaves -180, which becomes 180.
void DisplayObject::setRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  double r = std::fmod(degrees, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  setTransformField(_rotation, r);
}

void DisplayObject::setAlpha(double v) {
  setTransformField(_alpha, std::clamp(v, 0.0, 1.0));
}

void DisplayObject::setVisible(bool v) {
  if (_visible == v) return;
  _visible = v;
  markChanged();
}

void DisplayObject::setDrawAsLayer(bool v) {
  if (_drawAsLayer == v) return;
  _drawAsLayer = v;
  markChanged();
}

void DisplayObject::applyTimelineTransform(double px, double py, double sx, double sy, double rot, double a) {
  // One coordinate set by code stops the timeline for the whole transform, not just for that
  // field.
  if (_movedByCode) return;
  if (_x == px && _y == py && _scaleX == sx && _scaleY == sy && _rotation == rot && _alpha == a) return;
  _x = px;
  _y = py;
  _scaleX = sx;
  _scaleY = sy;
  _rotation = rot;
  _alpha = a;
  markChanged();
}

void DisplayObject::shiftX(double v) {
  if (!std::isfinite(v) || v == _x) return;
  _x = v;
  markChanged();
}

void DisplayObject::contentChanged() {
  _contentVersion = g_contentVersion++;
  markChanged();
}

// Climbs to the root on each call, so nothing cached can go stale when a subtree moves. A detached
// tree has some other kind of root and gives null.
Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  while (o->_parent) o = o->_parent;
  if (o->kind() == Kind::Stage) return static_cast<Stage*>(const_cast<DisplayObject*>(o));
  return nullptr;
}

double DisplayObject::width() const {
  return boundsUnder(matrix()).width;
}
double DisplayObject::height() const {
  return boundsUnder(matrix()).height;
}

// Measured without the object's own transform, so the old scale does not matter: content 50 wide
// set to 100 gets scaleX 2. Content without width has no scale that would fit and stays as it is.
void DisplayObject::setWidth(double w) {
  const Rect local = boundsUnder(Matrix{});
  if (local.width <= 0 || !std::isfinite(w)) return;
  setScaleX(w / local.width);
}

void DisplayObject::setHeight(double h) {
  const Rect local = boundsUnder(Matrix{});
  if (local.height <= 0 || !std::isfinite(h)) return;
  setScaleY(h / local.height);
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  // Each parent goes on the left, so a point meets the object's own matrix first and the root's
  // last.
  for (const DisplayObject* p = _parent; p; p = p->_parent) m = p->matrix() * m;
  return m;
}

Rect DisplayObject::getBounds(const DisplayObject* target) const {
  if (!target || target == this) return boundsUnder(Matrix{});
  // Goes up to the root and back down into the target, which has meaning only when both hang under
  // the same root.
  const Matrix toTarget = target->concatenatedMatrix().inverted() * concatenatedMatrix();
  return boundsUnder(toTarget);
}

Point DisplayObject::localToGlobal(Point p) const {
  return concatenatedMatrix().apply(p);
}
Point DisplayObject::globalToLocal(Point p) const {
  return concatenatedMatrix().inverted().apply(p);
}

// ---------------------------------------------------------------- Container

Container::~Container() {
  for (const auto& c : _children) {
    if (c && c->_parent == this) c->_parent = nullptr;
  }
}

DisplayObjectPtr Container::addChild(DisplayObjectPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr Container::addChildAt(DisplayObjectPtr child, int index) {
  // A refused child is returned just like an accepted one; callers can tell them apart only by its
  // parent.
  if (!child || child.get() == this) return child;
  // A container cannot hold one of its own ancestors.
  for (const DisplayObject* p = _parent; p; p = p->_parent) {
    // Such a cycle would make the walks up the parent links endless.
    if (p == child.get()) return child;
  }
  const bool wasOnStage = child->onStage();
  if (child->_parent == this) {
    auto it = std::find(_children.begin(), _children.end(), child);
    _children.erase(it);
  } else if (child->_parent) {
    child->_parent->detach(child.get());
  }
  // The index counts places after the child has left its old one: with A, B, C, moving A to 2
  // gives B, C, A, and 3 is clamped to the same result.
  index = std::clamp(index, 0, numChildren());
  _children.insert(_children.begin() + index, child);
  child->_parent = this;
  markChanged();
  const bool nowOnStage = onStage();
  if (nowOnStage != wasOnStage) propagateStage(*child, nowOnStage);
  return child;
}

void Container::detach(DisplayObject* child) {
  auto it = std::find_if(_children.begin(), _children.end(),
                         [child](const DisplayObjectPtr& c) { return c.get() == child; });
  if (it == _children.end()) return;
  // The list may hold the last reference, and `child` is only a raw pointer.
  DisplayObjectPtr keep = *it;  // alive until the notifications are done
  const bool wasOnStage = onStage();
  _children.erase(it);
  // Cleared before the notices go out, so a removal listener already sees no parent and no stage.
  keep->_parent = nullptr;
  markChanged();
  if (wasOnStage) propagateStage(*keep, false);
}

void Container::removeChild(const DisplayObjectPtr& child) {
  removeChild(child.get());
}

void Container::removeChild(DisplayObject* child) {
  if (child && child->_parent == this) detach(child);
}

void Container::removeChildAt(int index) {
  if (index >= 0 && index < numChildren()) detach(_children[static_cast<std::size_t>(index)].get());
}

void Container::removeAllChildren() {
  while (!_children.empty()) detach(_children.back().get());
}

bool Container::contains(const DisplayObject* descendant) const {
  for (const DisplayObject* p = descendant; p; p = p->_parent) {
    if (p == this) return true;
  }
  return false;
}

DisplayObjectPtr Container::childAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return _children[static_cast<std::size_t>(index)];
}

DisplayObjectPtr Container::childByName(const std::string& name) const {
  for (const auto& c : _children) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

DisplayObjectPtr Container::childByPath(const std::string& path) const {
  const Container* at = this;
  DisplayObjectPtr found;
  std::size_t start = 0;
  // The `<=` lets a trailing slash give one last empty part: "a/" looks inside a for a child with
  // an empty name.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!at) return nullptr;
    found = at->childByName(part);
    if (!found) return nullptr;
    if (slash == std::string::npos) return found;
    // Null when the object found is no container; any further part of the path then ends the
    // search.
    at = dynamic_cast<const Container*>(found.get());
    start = slash + 1;
  }
  return found;
}

int Container::indexOf(const DisplayObject* child) const {
  for (std::size_t i = 0; i < _children.size(); ++i) {
    if (_children[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

// The child never leaves its parent, so no stage notices are sent.
void Container::setChildIndex(const DisplayObject* child, int index) {
  const int at = indexOf(child);
  if (at < 0) return;
  DisplayObjectPtr keep = _children[static_cast<std::size_t>(at)];
  _children.erase(_children.begin() + at);
  index = std::clamp(index, 0, numChildren());
  _children.insert(_children.begin() + index, keep);
  markChanged();
}

void Container::bringToFront(const DisplayObject* child) {
  // One past the last place once the child is taken out; the clamp brings it back to the end.
  setChildIndex(child, numChildren());
}

Rect Container::boundsUnder(const Matrix& m) const {
  BoundsBuilder bb;
  for (const auto& c : _children) {
    const Rect r = c->boundsUnder(m * c->matrix());
    // An all-zero rect counts as an empty child; adding it would stretch the union to the origin.
    // Invisible children are measured too.
    if (r.width > 0 || r.height > 0 || r.x != 0 || r.y != 0) bb.add(r);
  }
  return bb.rect();
}

bool Container::hitsContent(Point local) const {
  // From front to back, carrying the point into each child's own space.
  for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
    const DisplayObject& c = **it;
    if (!c.visible()) continue;
    if (c.hitsContent(c.matrix().inverted().apply(local))) return true;
  }
  return false;
}

bool Container::advanceTime(double ms) {
  // Children may be removed by what a timeline does; walk a copy.
  const std::vector<DisplayObjectPtr> kids = _children;
  bool playing = false;
  for (const auto& c : kids) {
    // The parent test skips children that an earlier sibling's timeline has removed. Every
    // remaining child is advanced, even once one is known to be playing.
    if (c->parent() == this && c->advanceTime(ms)) playing = true;
  }
  return playing;
}

void Container::onAddedToStage() {}
void Container::onRemovedFromStage() {}

// The object hears first, then its children. It must be owned by a shared_ptr, and `keep` holds it
// should a listener drop the last other reference.
void propagateStage(DisplayObject& obj, bool added) {
  DisplayObjectPtr keep = obj.shared_from_this();
  Event e{added ? EventType::AddedToStage : EventType::RemovedFromStage};
  e.target = keep;
  e.currentTarget = &obj;
  if (added) {
    obj.onAddedToStage();
  } else {
    obj.onRemovedFromStage();
  }
  obj.notifyListeners(e);
  if (auto* c = dynamic_cast<Container*>(&obj)) {
    const std::vector<DisplayObjectPtr> kids = c->children();
    for (const auto& k : kids) propagateStage(*k, added);
  }
}

}  // namespace platform::display
