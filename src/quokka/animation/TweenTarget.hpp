#pragma once
// What a tween animates: a display object ("x", "y", "scaleX", "scaleY",
// "alpha", "rotation") or a plain record of named numeric fields (a score
// counter's "current", an item's "volume"). Tweens find each other again by
// the identity of their target.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace quokka::animation {

// A record of named numbers. A field either stores its value here or reads
// and writes it through a getter and a setter.
class PropertyRecord {
 public:
  struct Field {
    std::string name;
    double value = 0;
    std::function<double()> get;
    std::function<void(double)> set;
  };

  // Adds (or replaces) a stored field.
  PropertyRecord& add(std::string name, double value = 0);
  // Adds (or replaces) a field backed by accessors.
  PropertyRecord& add(std::string name, std::function<double()> get, std::function<void(double)> set);

  Field* find(std::string_view name);
  bool has(std::string_view name) const;
  // 0 for a name the record does not have.
  double get(std::string_view name) const;
  // A name the record does not have is ignored.
  void set(std::string_view name, double v);

  static double read(const Field& f) { return f.get ? f.get() : f.value; }
  static void write(Field& f, double v) {
    if (f.set) {
      f.set(v);
    } else {
      f.value = v;
    }
  }

 private:
  std::vector<std::unique_ptr<Field>> _fields;  // stable addresses for resolved properties
};

using PropertyRecordPtr = std::shared_ptr<PropertyRecord>;

// One property of a target resolved once, so a tween frame needs no name lookup.
class PropertySlot {
 public:
  enum class Kind { None, X, Y, ScaleX, ScaleY, Alpha, Rotation, Field };
  PropertySlot() = default;
  PropertySlot(platform::display::DisplayObject* obj, Kind k) : _obj(obj), _kind(k) {}
  explicit PropertySlot(PropertyRecord::Field* f) : _field(f), _kind(Kind::Field) {}

  bool valid() const { return _kind != Kind::None; }
  double get() const;
  void set(double v) const;

 private:
  platform::display::DisplayObject* _obj = nullptr;
  PropertyRecord::Field* _field = nullptr;
  Kind _kind = Kind::None;
};

class TweenTarget {
 public:
  TweenTarget() = default;                                            // none: a delayed call
  TweenTarget(std::shared_ptr<platform::display::DisplayObject> obj)  // NOLINT(google-explicit-constructor)
      : _object(std::move(obj)) {}
  template <class T>
  requires std::is_base_of_v<platform::display::DisplayObject, T> TweenTarget(
      std::shared_ptr<T> obj)  // NOLINT(google-explicit-constructor)
      : _object(std::move(obj)) {}
  TweenTarget(PropertyRecordPtr record)  // NOLINT(google-explicit-constructor)
      : _record(std::move(record)) {}

  explicit operator bool() const { return _object || _record; }
  // The identity tweens are matched by.
  const void* identity() const {
    return _object ? static_cast<const void*>(_object.get()) : static_cast<const void*>(_record.get());
  }
  bool operator==(const TweenTarget& o) const { return identity() == o.identity(); }

  // An invalid slot for a name the target does not have.
  PropertySlot resolve(std::string_view name) const;

  const std::shared_ptr<platform::display::DisplayObject>& object() const { return _object; }
  const PropertyRecordPtr& record() const { return _record; }

 private:
  std::shared_ptr<platform::display::DisplayObject> _object;
  PropertyRecordPtr _record;
};

}  // namespace quokka::animation
