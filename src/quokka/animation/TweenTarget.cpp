/*
 * Lets a tween read and write a number by name on either a display object or a PropertyRecord.
 * TweenTarget::resolve looks the name up once and returns a PropertySlot, whose get and set then
 * switch on the stored kind without comparing strings again. Slots for record fields point
 * straight at the Field, so a field must keep its address while slots use it.
 */
#include "quokka/animation/TweenTarget.hpp"

namespace quokka::animation {

// Adding a known name reuses its field, so existing slots see the new value; clearing the
// accessors makes it a plain stored number again.
PropertyRecord& PropertyRecord::add(std::string name, double value) {
  if (Field* f = find(name)) {
    f->value = value;
    f->get = nullptr;
    f->set = nullptr;
    return *this;
  }
  // Each field has its own allocation: when the vector grows only the pointers move, and slots
  // stay valid.
  _fields.push_back(std::make_unique<Field>(Field{std::move(name), value, nullptr, nullptr}));
  return *this;
}

PropertyRecord& PropertyRecord::add(std::string name, std::function<double()> get,
                                    std::function<void(double)> set) {
  if (Field* f = find(name)) {
    f->get = std::move(get);
    f->set = std::move(set);
    return *this;
  }
  _fields.push_back(std::make_unique<Field>(Field{std::move(name), 0, std::move(get), std::move(set)}));
  return *this;
}

PropertyRecord::Field* PropertyRecord::find(std::string_view name) {
  for (auto& f : _fields) {
    if (f->name == name) return f.get();
  }
  return nullptr;
}

bool PropertyRecord::has(std::string_view name) const {
  return const_cast<PropertyRecord*>(this)->find(name) != nullptr;
}

// An unknown name reads as 0, the same as a field holding 0; has() tells them apart.
double PropertyRecord::get(std::string_view name) const {
  const Field* f = const_cast<PropertyRecord*>(this)->find(name);
  return f ? read(*f) : 0;
}

void PropertyRecord::set(std::string_view name, double v) {
  if (Field* f = find(name)) write(*f, v);
}

double PropertySlot::get() const {
  switch (_kind) {
    case Kind::X:
      return _obj->x();
    case Kind::Y:
      return _obj->y();
    case Kind::ScaleX:
      return _obj->scaleX();
    case Kind::ScaleY:
      return _obj->scaleY();
    case Kind::Alpha:
      return _obj->alpha();
    case Kind::Rotation:
      return _obj->rotation();
    case Kind::Field:
      return PropertyRecord::read(*_field);
    case Kind::None:
      break;
  }
  return 0;
}

void PropertySlot::set(double v) const {
  switch (_kind) {
    case Kind::X:
      _obj->setX(v);
      break;
    case Kind::Y:
      _obj->setY(v);
      break;
    case Kind::ScaleX:
      _obj->setScaleX(v);
      break;
    case Kind::ScaleY:
      _obj->setScaleY(v);
      break;
    case Kind::Alpha:
      _obj->setAlpha(v);
      break;
    case Kind::Rotation:
      _obj->setRotation(v);
      break;
    case Kind::Field:
      PropertyRecord::write(*_field, v);
      break;
    // An empty slot ignores writes, just as get returns 0 for it.
    case Kind::None:
      break;
  }
}

PropertySlot TweenTarget::resolve(std::string_view name) const {
  using K = PropertySlot::Kind;
  if (_object) {
    auto* o = _object.get();
    if (name == "x") return {o, K::X};
    if (name == "y") return {o, K::Y};
    if (name == "scaleX") return {o, K::ScaleX};
    if (name == "scaleY") return {o, K::ScaleY};
    if (name == "alpha") return {o, K::Alpha};
    if (name == "rotation") return {o, K::Rotation};
    // Names match exactly, and a display object offers just these six. Others give an invalid
    // slot, which the Tween constructor logs and skips.
    return {};
  }
  if (_record) {
    if (PropertyRecord::Field* f = _record->find(name)) return PropertySlot(f);
  }
  return {};
}

}  // namespace quokka::animation
