#pragma once
// Touch ownership: which of several nested interactive objects follows an
// input. An object holds an input strongly (it owns it) or weakly (it follows
// it but a parent may take it); `controls` remembers that it once held it strongly.
#include <cstdint>
#include <vector>

namespace quokka::ui {

class UIObjectContainer;

class UIObject {
 public:
  struct HeldInput {
    std::int32_t id = 0;
    bool strong = false;
    bool controls = false;
  };

  UIObject() = default;
  virtual ~UIObject();
  UIObject(const UIObject&) = delete;
  UIObject& operator=(const UIObject&) = delete;

  virtual void releaseInput(std::int32_t id);
  virtual bool controlsInput(std::int32_t id) const;
  virtual bool strongHoldsInput(std::int32_t id) const;
  virtual bool holdsInput(std::int32_t id) const;
  virtual bool holdsAnyInput() const;
  virtual void setParent(UIObjectContainer* parent);
  // Drops all held inputs without any callback.
  virtual void cancel();
  virtual void destroy();

  UIObjectContainer* parent() const { return _parent; }

 protected:
  virtual void strongHoldInput(std::int32_t id);
  virtual void weakHoldInput(std::int32_t id);
  virtual bool canStrongHoldInput(std::int32_t id) const;
  virtual const HeldInput* getHeldInput(std::int32_t id) const;

  UIObjectContainer* _parent = nullptr;
  std::vector<HeldInput> _heldInputs;

 private:
  friend class UIObjectContainer;
};

// An interactive object with interactive children (a list and its buttons).
class UIObjectContainer : public UIObject {
 public:
  ~UIObjectContainer() override;

  void addChild(UIObject* child);
  void removeChild(UIObject* child);
  void removeAllChildren();
  const std::vector<UIObject*>& children() const { return _children; }

  void cancel() override;
  void destroy() override;

 protected:
  void strongHoldInput(std::int32_t id) override;
  bool canStrongHoldInput(std::int32_t id) const override;

  std::vector<UIObject*> _children;  // not owned; a child leaves when destroyed
};

}  // namespace quokka::ui
