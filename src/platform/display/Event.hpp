#pragma once
// Events of the display tree: pointer (mouse and touch), focus, text and key
// input, lifecycle and per-object notifications. Dispatch goes to the target,
// then bubbles up to the stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

class DisplayObject;

enum class EventType {
  MouseDown,
  MouseUp,
  MouseMove,
  MouseOver,
  MouseOut,
  TouchBegin,
  TouchEnd,
  TouchMove,
  TouchOver,
  TouchOut,
  FocusIn,
  FocusOut,
  TextInput,
  UnclaimedText,  // text typed while no input field has focus (to the stage only)
  Change,
  KeyDown,
  Activate,
  Deactivate,
  BackKey,
  AddedToStage,
  RemovedFromStage,
  Resize,     // the stage took a new size (to the stage only)
  Wheel,      // a mouse wheel or touchpad scroll over an object (bubbles)
  SaveState,  // the storage refused, or took again, saves after they had returned (to the stage only)
};

const char* eventTypeName(EventType type);

// The input id of the mouse; touch points use the platform's touch ids.
inline constexpr std::int32_t kMouseInputId = 2147483647;

// Named keys; printable text arrives as TextInput events instead.
enum class Key { None, Back, Backspace, Enter, Escape, Left, Right, Other };

struct Event {
  explicit Event(EventType t, bool bubbling = false) : type(t), bubbles(bubbling) {}
  EventType type;
  bool bubbles = false;
  std::shared_ptr<DisplayObject> target;
  DisplayObject* currentTarget = nullptr;
  // Pointer events
  std::int32_t inputId = kMouseInputId;
  double stageX = 0, stageY = 0;
  // Wheel events: stage pixels to scroll the content by (positive: the content moves down).
  double scrollY = 0;
  double localX = 0, localY = 0;  // in currentTarget's space
  // Text and key events
  std::string text;
  Key key = Key::None;
  // Set by a listener to keep the event from further objects.
  bool propagationStopped = false;
  // Set by a listener to suppress the platform's default action (such as the back key leaving the app).
  bool defaultPrevented = false;

  bool isTouch() const { return type >= EventType::TouchBegin && type <= EventType::TouchOut; }
  void stopPropagation() { propagationStopped = true; }
  void preventDefault() { defaultPrevented = true; }
};

using ListenerId = std::uint64_t;
using Listener = std::function<void(Event&)>;

// Holds listeners per event type. A listener removed during a dispatch is not
// called afterwards; one added during a dispatch waits for the next event.
class EventDispatcher {
 public:
  virtual ~EventDispatcher() = default;

  ListenerId addEventListener(EventType type, Listener fn);
  void removeEventListener(ListenerId id);
  void removeAllEventListeners();
  bool hasEventListener(EventType type) const;

  // Calls this object's listeners for the event's type (no propagation).
  void notifyListeners(Event& e);

 private:
  struct Entry {
    ListenerId id;
    EventType type;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> _listeners;
};

}  // namespace platform::display
