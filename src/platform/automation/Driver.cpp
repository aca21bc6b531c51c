/*
 * Turns JSON commands, one per line, into input and clock steps on a running stage, and answers
 * each with one line of JSON. run() passes lines to handle(), which validates them, picks a branch
 * by "cmd" and acts on the Target, the stage or the hooks. Objects are addressed by
 * slash-separated names, looked up among the visible objects of the display tree. A failed command
 * answers ok false with an error text and leaves the driver ready for the next one.
 */
#include "platform/automation/Driver.hpp"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/JsonCheck.hpp"

namespace platform::automation {

using nlohmann::json;
using namespace platform::display;

namespace {

json error(const std::string& message) {
  return json{{"ok", false}, {"error", message}};
}

// Empty parts are dropped, so "/a//b/" gives a and b, and "/" gives an empty list, which find()
// answers with null.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// One hidden ancestor hides the object, so the whole parent chain is walked before asking whether
// it is on the stage.
bool visibleOnStage(const DisplayObject& obj) {
  for (const DisplayObject* o = &obj; o; o = o->parent()) {
    if (!o->visible()) return false;
  }
  return obj.onStage();
}

// Compares names from the object upwards, so a path is the tail of the full chain. "panel/ok"
// matches root/panel/ok but not panel/row/ok, because each part must be the direct parent of the
// next. An empty list would match every object; find() rules that out.
bool chainEndsWith(const DisplayObject& obj, const std::vector<std::string>& parts) {
  const DisplayObject* o = &obj;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!o || o->name() != *it) return false;
    o = o->parent();
  }
  return true;
}

// Searches depth first, a parent before its children, so with duplicate names the first hit in
// child order wins. A hidden object ends the search of its whole subtree.
DisplayObjectPtr findIn(const DisplayObjectPtr& obj, const std::vector<std::string>& parts) {
  if (!obj->visible()) return nullptr;
  if (chainEndsWith(*obj, parts) && visibleOnStage(*obj)) return obj;
  if (auto* c = dynamic_cast<Container*>(obj.get())) {
    for (const auto& k : c->children()) {
      if (auto hit = findIn(k, parts)) return hit;
    }
  }
  return nullptr;
}

bool readPoint(const json& v, double& x, double& y) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  x = v[0].get<double>();
  y = v[1].get<double>();
  // x and y are already written when this returns false, so callers must not use them then.
  return std::isfinite(x) && std::isfinite(y);
}

// Adapts a headless runtime to Target by forwarding each call. It holds only a reference, so the
// runtime must outlive it.
class HeadlessTarget final : public Target {
 public:
  explicit HeadlessTarget(headless::HeadlessRuntime& rt) : _rt(rt) {}
  Platform& platform() override { return _rt.platform(); }
  const std::shared_ptr<Stage>& stagePtr() const override { return _rt.stagePtr(); }
  void frame() override { _rt.frame(); }
  void advance(double seconds) override { _rt.advance(seconds); }
  double millis() override { return _rt.clock().millis(); }
  bool screenshot(const std::string& path) override { return _rt.screenshot(path); }
  void resize(int width, int height) override { _rt.resize(width, height); }

 private:
  headless::HeadlessRuntime& _rt;
};

}  // namespace

// _rt refers to the adapter that _own holds, so _own has to be declared before _rt in the class:
// members are initialised in declaration order.
Driver::Driver(headless::HeadlessRuntime& runtime, DriverHooks hooks)
    : _own(std::make_unique<HeadlessTarget>(runtime)), _rt(*_own), _hooks(std::move(hooks)) {}

// The target is borrowed here and must outlive the driver.
Driver::Driver(Target& target, DriverHooks hooks) : _rt(target), _hooks(std::move(hooks)) {}

// Recurses through all children, hidden ones included, so the tree can show objects that find()
// will not return.
json Driver::describe(const DisplayObject& obj) {
  json j;
  j["name"] = obj.name();
  j["kind"] = obj.kindName();
  j["visible"] = obj.visible();
  j["alpha"] = obj.alpha();
  // On the stage the bounds are in stage coordinates, the same space that tap and drag points use.
  const Rect b = obj.onStage() ? obj.getBounds(obj.stage()) : obj.getBounds(nullptr);
  j["bounds"] = {b.x, b.y, b.width, b.height};
  if (const auto* clip = dynamic_cast<const Clip*>(&obj)) {
    j["symbol"] = clip->symbol();
    j["frame"] = clip->currentFrame();
    j["label"] = clip->currentLabel();
  }
  if (const auto* tf = dynamic_cast<const TextField*>(&obj)) j["text"] = tf->text();
  if (const auto* c = dynamic_cast<const Container*>(&obj)) {
    json kids = json::array();
    for (const auto& k : c->children()) kids.push_back(describe(*k));
    j["children"] = std::move(kids);
  }
  return j;
}

DisplayObjectPtr Driver::find(const std::string& path) const {
  const auto parts = splitPath(path);
  if (parts.empty()) return nullptr;
  return findIn(_rt.stagePtr(), parts);
}

bool Driver::touchInput(const json& cmd) {
  return cmd.value("input", std::string("mouse")) == "touch";
}

// Presses and releases at one point, with no frame run in between. A path, when given, takes
// precedence over x and y.
json Driver::tap(const json& cmd) {
  double x = 0, y = 0;
  if (cmd.contains("path")) {
    if (!cmd["path"].is_string()) return error("path must be text");
    auto obj = find(cmd["path"].get<std::string>());
    if (!obj) return error("no visible object at path " + cmd["path"].get<std::string>());
    const Rect b = obj->getBounds(obj->stage());
    // Aims at the centre of the bounds: x 10 with width 40 taps at 30. The events carry only this
    // point, not the object that was found.
    x = b.x + b.width / 2;
    y = b.y + b.height / 2;
  } else if (cmd.contains("x") && cmd.contains("y") && cmd["x"].is_number() && cmd["y"].is_number()) {
    x = cmd["x"].get<double>();
    y = cmd["y"].get<double>();
  } else {
    return error("tap needs a path or x and y");
  }
  const bool touch = touchInput(cmd);
  // Each touch gesture takes a fresh id, while mouse gestures share one fixed id.
  const std::int32_t id = touch ? _nextTouchId++ : kMouseInputId;
  _rt.stage().pointerDown(id, x, y, touch);
  _rt.stage().pointerUp(id, x, y, touch);
  return json{{"ok", true}, {"x", x}, {"y", y}};
}

json Driver::drag(const json& cmd) {
  double fx, fy, tx, ty;
  if (!cmd.contains("from") || !cmd.contains("to") || !readPoint(cmd["from"], fx, fy) ||
      !readPoint(cmd["to"], tx, ty)) {
    return error("drag needs from and to as [x, y]");
  }
  const double seconds = cmd.value("seconds", 0.3);
  const bool touch = touchInput(cmd);
  const std::int32_t id = touch ? _nextTouchId++ : kMouseInputId;
  const double fps = _rt.platform().device().frameRate() > 0 ? _rt.platform().device().frameRate() : 30;
  // The duration becomes a number of frames: 0.3 seconds at 30 frames per second is 9. Zero
  // seconds still gives one frame, so there is at least one move, and 60 seconds is the ceiling. A
  // non-finite duration falls back to 0.3 before it can reach lround().
  const int frames = std::max(
      1,
      static_cast<int>(std::lround((std::isfinite(seconds) ? std::clamp(seconds, 0.0, 60.0) : 0.3) * fps)));
  _rt.stage().pointerDown(id, fx, fy, touch);
  for (int i = 1; i <= frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    // The frame runs before the move, so the press has been through a frame before the pointer
    // first travels. Dragging from 0 to 90 in 9 frames moves by 10 each time; the last move has t
    // = 1 and lands on the target, where the release follows without another frame.
    _rt.frame();
    _rt.stage().pointerMove(id, fx + (tx - fx) * t, fy + (ty - fy) * t, touch);
  }
  _rt.stage().pointerUp(id, tx, ty, touch);
  return json{{"ok", true}, {"frames", frames}};
}

json Driver::handle(const std::string& line) {
  // A command nested without limit would make every walk of it recurse until the stack is gone.
  if (auto check = store::checkJsonObject(line); !check) return error("not a command: " + check.reason);
  // Exceptions are turned off because this runs outside the try block below; bad text comes back
  // as a discarded value instead.
  json cmd = json::parse(line, nullptr, false);
  if (cmd.is_discarded() || !cmd.is_object()) return error("not a JSON object");
  if (!cmd.contains("cmd") || !cmd["cmd"].is_string()) return error("missing cmd");
  const std::string name = cmd["cmd"].get<std::string>();
  // value() returns its default for a missing field but throws when the field has an unsuitable
  // type, which is what the catch below answers.
  try {
    if (name == "tree") return json{{"ok", true}, {"tree", describe(_rt.stage())}};
    if (name == "screen") {
      json j = _hooks.screen ? _hooks.screen() : json{{"type", nullptr}, {"alert", false}};
      // Set after the hook has run, so it overrides any "ok" in the hook's own answer.
      j["ok"] = true;
      return j;
    }
    if (name == "tap") return tap(cmd);
    if (name == "drag") return drag(cmd);
    if (name == "type") {
      if (!cmd.contains("text") || !cmd["text"].is_string()) return error("type needs text");
      _rt.stage().textInput(cmd["text"].get<std::string>());
      return json{{"ok", true}};
    }
    if (name == "key") {
      const std::string key = cmd.value("key", std::string());
      if (key == "back") return json{{"ok", true}, {"consumed", _rt.stage().backKey()}};
      if (key == "backspace") {
        _rt.stage().keyDown(Key::Backspace);
      } else if (key == "enter") {
        _rt.stage().keyDown(Key::Enter);
      } else if (key == "escape") {
        _rt.stage().keyDown(Key::Escape);
      } else {
        return error("unknown key " + key);
      }
      return json{{"ok", true}};
    }
    if (name == "resize") {
      // A missing width or height becomes 0 and is refused by the range check.
      const int w = cmd.value("width", 0), h = cmd.value("height", 0);
      if (w < 1 || h < 1 || w > 8192 || h > 8192)
        return error("resize needs width and height from 1 to 8192");
      _rt.resize(w, h);
      return json{{"ok", true}};
    }
    if (name == "wheel") {
      const double x = cmd.value("x", 0.0), y = cmd.value("y", 0.0), dy = cmd.value("dy", 0.0);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dy))
        return error("wheel needs x, y and dy");
      _rt.stage().wheel(x, y, dy);
      return json{{"ok", true}};
    }
    if (name == "advance") {
      const double s = cmd.value("seconds", 0.0);
      if (!std::isfinite(s) || s < 0 || s > 3600) return error("seconds must be between 0 and 3600");
      _rt.advance(s);
      return json{{"ok", true}, {"ms", _rt.millis()}};
    }
    if (name == "screenshot") {
      if (!cmd.contains("path") || !cmd["path"].is_string()) return error("screenshot needs a path");
      if (!_rt.screenshot(cmd["path"].get<std::string>())) return error("could not write the screenshot");
      return json{{"ok", true}};
    }
    if (name == "lifecycle") {
      const std::string ev = cmd.value("event", std::string());
      if (ev == "deactivate") {
        _rt.stage().deactivate();
      } else if (ev == "activate") {
        _rt.stage().activate();
      } else {
        return error("lifecycle event must be activate or deactivate");
      }
      return json{{"ok", true}};
    }
    if (name == "events")
      return json{{"ok", true}, {"events", _hooks.events ? _hooks.events() : json::array()}};
    if (name == "sounds")
      return json{{"ok", true},
                  {"sounds", _hooks.sounds ? _hooks.sounds() : json::array()},
                  {"playing", _hooks.playing ? _hooks.playing() : json::array()}};
    if (name == "log") {
      json lines = json::array();
      for (const auto& l : log::recent())
        lines.push_back({{"level", log::levelName(l.level)}, {"text", l.text}});
      return json{{"ok", true}, {"lines", lines}};
    }
    if (name == "quit") {
      // Only sets the flag. run() tests it before reading the next line, so the reply to quit is
      // still written.
      _quit = true;
      return json{{"ok", true}};
    }
  } catch (const std::exception& e) {
    // A badly typed field (say, a number given as text) answers an error; the driver goes on.
    return error(std::string("bad command: ") + e.what());
  }
  return error("unknown cmd " + name);
}

// Ends on quit or at the end of the input. Empty lines get no reply, so a caller should not wait
// for one.
void Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!_quit && std::getline(in, line)) {
    if (line.empty()) continue;
    // Without indentation the reply stays on one line. The replace handler swaps invalid UTF-8,
    // say from an object's text, for a replacement character; the default handler would throw
    // here, outside the try in handle().
    out << handle(line).dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushed for each reply, since the other side may wait for it before sending its next
    // command.
    out.flush();
  }
}

}  // namespace platform::automation
