/*
 * Gives event types their text names and keeps each dispatcher's listeners in one flat list, in
 * the order they were added. An id from one shared counter identifies a listener, so removal needs
 * no event type. Notification copies the matching entries first and looks each one up again just
 * before its call, which lets listeners add or remove listeners while an event is being delivered.
 */
#include "platform/display/Event.hpp"

#include <algorithm>

namespace platform::display {

namespace {
// Shared by all dispatchers, so an id from one of them matches no entry in another.
ListenerId g_nextListener = 1;
}

const char* eventTypeName(EventType type) {
  switch (type) {
    case EventType::MouseDown:
      return "mouseDown";
    case EventType::MouseUp:
      return "mouseUp";
    case EventType::MouseMove:
      return "mouseMove";
    case EventType::MouseOver:
      return "mouseOver";
    case EventType::MouseOut:
      return "mouseOut";
    case EventType::TouchBegin:
      return "touchBegin";
    case EventType::TouchEnd:
      return "touchEnd";
    case EventType::TouchMove:
      return "touchMove";
    case EventType::TouchOver:
      return "touchOver";
    case EventType::TouchOut:
      return "touchOut";
    case EventType::FocusIn:
      return "focusIn";
    case EventType::FocusOut:
      return "focusOut";
    case EventType::TextInput:
      return "textInput";
    case EventType::UnclaimedText:
      return "unclaimedText";
    case EventType::Change:
      return "change";
    case EventType::KeyDown:
      return "keyDown";
    case EventType::Activate:
      return "activate";
    case EventType::Deactivate:
      return "deactivate";
    case EventType::BackKey:
      return "backKey";
    case EventType::AddedToStage:
      return "addedToStage";
    case EventType::RemovedFromStage:
      return "removedFromStage";
    case EventType::Resize:
      return "resize";
    case EventType::Wheel:
      return "wheel";
    case EventType::SaveState:
      return "saveState";
  }
  return "?";
}

ListenerId EventDispatcher::addEventListener(EventType type, Listener fn) {
  ListenerId id = g_nextListener++;
  // The function is held by shared pointer so that a snapshot in notifyListeners() keeps it alive
  // even when the listener removes itself while running.
  _listeners.push_back(Entry{id, type, std::make_shared<Listener>(std::move(fn))});
  return id;
}

void EventDispatcher::removeEventListener(ListenerId id) {
  std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void EventDispatcher::removeAllEventListeners() {
  _listeners.clear();
}

bool EventDispatcher::hasEventListener(EventType type) const {
  return std::any_of(_listeners.begin(), _listeners.end(), [type](const Entry& e) { return e.type == type; });
}

void EventDispatcher::notifyListeners(Event& e) {
  if (_listeners.empty()) return;
  std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> snapshot;
  for (const Entry& en : _listeners) {
    if (en.type == e.type) snapshot.emplace_back(en.id, en.fn);
  }
  for (auto& [id, fn] : snapshot) {
    // Say A and B are in the snapshot and A removes B: B's id is no longer in the list, so B is
    // skipped.
    const bool stillThere =
        std::any_of(_listeners.begin(), _listeners.end(), [id = id](const Entry& en) { return en.id == id; });
    if (!stillThere) continue;
    (*fn)(e);
  }
}

}  // namespace platform::display
