#pragma once
// The display tree: objects with a transform, visibility and alpha inside
// containers, in depth order (index 0 is the back). Objects are held by
// shared_ptr; a parent link is a plain back pointer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Event.hpp"
#include "platform/display/Geometry.hpp"

namespace platform::display {

class Container;
class Stage;
class DisplayObject;
void propagateStage(DisplayObject& obj, bool added);

// A number that grows on every visual change anywhere in the tree; the renderer
// compares it to skip frames where nothing changed.
std::uint64_t changeStamp();
void markChanged();

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  ~DisplayObject() override;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  enum class Kind { Shape, Bitmap, Text, Container, Clip, Stage };
  virtual Kind kind() const = 0;
  const char* kindName() const;

  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }

  double x() const { return _x; }
  double y() const { return _y; }
  double scaleX() const { return _scaleX; }
  double scaleY() const { return _scaleY; }
  double rotation() const { return _rotation; }
  double alpha() const { return _alpha; }
  bool visible() const { return _visible; }
  void setX(double v);
  void setY(double v);
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) {
    setScaleX(v);
    setScaleY(v);
  }
  // Degrees; kept in (-180, 180] as Flash does.
  void setRotation(double degrees);
  void setAlpha(double v);
  void setVisible(bool v);
  void setPosition(double px, double py) {
    setX(px);
    setY(py);
  }

  // Bounds in the parent's space; writing rescales the object to that size.
  double width() const;
  double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);

  // Whether input may target this object (and, for containers, whether their
  // content can be hit at all). Non-interactive kinds (shapes, bitmaps) pass hits to their parent.
  bool mouseEnabled() const { return _mouseEnabled; }
  void setMouseEnabled(bool v) { _mouseEnabled = v; }

  // Draws this object (with its children) as one layer: its alpha applies to the group.
  bool drawAsLayer() const { return _drawAsLayer; }
  void setDrawAsLayer(bool v);

  Container* parent() const { return _parent; }
  Stage* stage() const;
  bool onStage() const { return stage() != nullptr; }
  std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

  Matrix matrix() const { return Matrix::fromTransform(_x, _y, _scaleX, _scaleY, _rotation); }
  // From this object's space to the stage's (root) space.
  Matrix concatenatedMatrix() const;
  // Bounds of the content in `target`'s space; null means this object's own space.
  Rect getBounds(const DisplayObject* target) const;
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;

  // Content bounds in this object's own space, transformed by `m` (children included).
  virtual Rect boundsUnder(const Matrix& m) const = 0;
  // True when the point, in this object's own space, hits drawn content.
  virtual bool hitsContent(Point local) const = 0;

  // Timeline bookkeeping: children placed by a clip's timeline follow it until code moves them.
  int timelineKey() const { return _timelineKey; }
  void setTimelineKey(int key) { _timelineKey = key; }
  bool movedByCode() const { return _movedByCode; }
  void applyTimelineTransform(double x, double y, double sx, double sy, double rot, double alpha);

  // Time-based work of the object (timelines); called once per frame for objects on the stage.
  // True while a timeline in it is still playing (so later frames will change it).
  virtual bool advanceTime(double /*ms*/) { return false; }

  // Identity that changes with the content to draw (for caches); transform excluded.
  std::uint64_t contentVersion() const { return _contentVersion; }

 protected:
  void contentChanged();
  // Moves the object without taking it from timeline control (auto-sized text keeping its anchor).
  void shiftX(double v);
  virtual void onAddedToStage() {}
  virtual void onRemovedFromStage() {}

 private:
  friend class Container;
  friend void propagateStage(DisplayObject& obj, bool added);
  void setTransformField(double& field, double v);

  std::string _name;
  double _x = 0, _y = 0, _scaleX = 1, _scaleY = 1, _rotation = 0, _alpha = 1;
  bool _visible = true;
  bool _mouseEnabled = true;
  bool _drawAsLayer = false;
  bool _movedByCode = false;
  int _timelineKey = 0;
  Container* _parent = nullptr;
  std::uint64_t _contentVersion = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
 public:
  Container() = default;
  // Children that outlive their container (held elsewhere) are left without a parent.
  ~Container() override;
  Kind kind() const override { return Kind::Container; }

  // Adds (or moves) a child on top. Returns the child.
  DisplayObjectPtr addChild(DisplayObjectPtr child);
  // Index is clamped to [0, numChildren].
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  void removeChild(const DisplayObjectPtr& child);
  void removeChild(DisplayObject* child);
  void removeChildAt(int index);
  void removeAllChildren();
  bool contains(const DisplayObject* descendant) const;

  int numChildren() const { return static_cast<int>(_children.size()); }
  DisplayObjectPtr childAt(int index) const;
  // The child with this name that is lowest in depth order, or null.
  DisplayObjectPtr childByName(const std::string& name) const;
  // Follows a path of names separated by '/', e.g. "content_mc/start_btn".
  DisplayObjectPtr childByPath(const std::string& path) const;
  template <class T>
  std::shared_ptr<T> childAs(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(childByName(name));
  }
  int indexOf(const DisplayObject* child) const;
  void setChildIndex(const DisplayObject* child, int index);
  void bringToFront(const DisplayObject* child);
  const std::vector<DisplayObjectPtr>& children() const { return _children; }

  // Off: the container's children are not hit separately; the container is the target.
  bool mouseChildren() const { return _mouseChildren; }
  void setMouseChildren(bool v) { _mouseChildren = v; }

  Rect boundsUnder(const Matrix& m) const override;
  bool hitsContent(Point local) const override;
  bool advanceTime(double ms) override;

 protected:
  void onAddedToStage() override;
  void onRemovedFromStage() override;
  std::vector<DisplayObjectPtr> _children;

 private:
  void detach(DisplayObject* child);
  bool _mouseChildren = true;
};

using ContainerPtr = std::shared_ptr<Container>;

// Notifies an object and its descendants that they joined or left the stage.
void propagateStage(DisplayObject& obj, bool added);

}  // namespace platform::display
