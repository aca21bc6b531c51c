// Building a symbol's timeline: its keyframes with durations, labels and frame
// actions, and the in-between frames of tweens eased by the tween engine's curves.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/art/ArtLoader.hpp"

namespace platform::art::detail {

using animation::Ease;
using animation::EaseFunction;
using display::FrameAction;
using display::Matrix;
using display::Timeline;
using display::TimelinePlacement;

namespace {

// The easings an artist may name in bl:tween.
struct NamedEase {
  std::string_view name;
  EaseFunction fn;
};
constexpr NamedEase kEasings[] = {
    {"linear", &Ease::linear},       {"sineIn", &Ease::sineIn},   {"sineOut", &Ease::sineOut},
    {"sineInOut", &Ease::sineInOut}, {"quadIn", &Ease::quadIn},   {"quadOut", &Ease::quadOut},
    {"quadInOut", &Ease::quadInOut}, {"cubicIn", &Ease::cubicIn}, {"cubicOut", &Ease::cubicOut},
    {"backIn", &Ease::backIn},       {"backOut", &Ease::backOut}, {"elasticOut", &Ease::elasticOut},
};

EaseFunction easeNamed(std::string_view name) {
  for (const NamedEase& e : kEasings)
    if (e.name == name) return e.fn;
  return nullptr;
}

}  // namespace

std::shared_ptr<Timeline> FileLoader::buildTimeline(const pugi::xml_node& n, const Style& st,
                                                    const std::string& symbolName, const std::string& owner,
                                                    int depth) {
  Scope scope;
  scope.tl = std::make_shared<Timeline>();
  scope.tl->symbol = symbolName;
  scope.symbol = owner;
  scope.depth = depth;
  if (const std::string fps = blAttr(n, "fps"); !fps.empty()) {
    scope.tl->frameRate = std::clamp(parseNumber(fps).value_or(30), 1.0, 120.0);
  }

  // What comes before the first keyframe is drawn under every frame, what comes after it over every frame.
  std::vector<pugi::xml_node> frames;
  std::vector<pugi::xml_node> before, after;
  for (const pugi::xml_node& c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (isFrame(c)) {
      frames.push_back(c);
    } else {
      (frames.empty() ? before : after).push_back(c);
    }
  }
  std::vector<Placed> pre, post;
  compileList(before, Matrix{}, st, 1, scope, pre);
  compileList(after, Matrix{}, st, 1, scope, post);

  if (frames.empty()) {
    scope.tl->frames.resize(1);
    for (const auto* list : {&pre, &post})
      for (const Placed& p : *list) scope.tl->frames[0].placements.push_back(toPlacement(p, p, 0));
    return scope.tl;
  }

  std::vector<Key> keys;
  int total = 0;
  for (const pugi::xml_node& f : frames) {
    Key k;
    if (!readKeyframe(f, st, scope, total, k)) break;
    keys.push_back(std::move(k));
  }
  checkFrameActions(keys, scope, total, owner);
  scope.tl->frames.resize(static_cast<std::size_t>(std::max(total, 1)));
  bakeFrames(keys, pre, post, *scope.tl);
  return scope.tl;
}

// One keyframe: its duration, label, action and content. False when the timeline is
// full, and this keyframe and the ones after it are dropped.
bool FileLoader::readKeyframe(const pugi::xml_node& f, const Style& st, Scope& scope, int& total, Key& k) {
  const std::string& owner = scope.symbol;
  k.line = lineOf(f);
  k.start = total + 1;
  const std::string dur = blAttr(f, "duration");
  if (!dur.empty()) {
    const double d = parseNumber(dur).value_or(1);
    if (!(d >= 1) || d > kMaxFrameDuration) {
      _lib.error("art: {}:{}: symbol '{}': frame duration '{}' is not 1..{}; 1 is used", _file, k.line, owner,
                 dur, kMaxFrameDuration);
    } else {
      k.duration = static_cast<int>(d);
    }
  }
  if (total + k.duration > kMaxTotalFrames) {
    _lib.error("art: {}:{}: symbol '{}' has more than {} frames; the rest are dropped", _file, k.line, owner,
               kMaxTotalFrames);
    return false;
  }
  total += k.duration;
  const std::string label = blAttr(f, "label");
  if (!label.empty()) {
    if (scope.tl->frameOfLabel(label) > 0) {
      _lib.error("art: {}:{}: symbol '{}': frame label '{}' is used twice; the first one counts", _file,
                 k.line, owner, label);
    } else {
      scope.tl->labels.push_back({label, k.start});
    }
  }
  if (const std::string act = blAttr(f, "action"); !act.empty()) readFrameAction(act, owner, k);
  const Style fs = inherit(st, f);
  std::vector<pugi::xml_node> kids;
  for (const pugi::xml_node& c : f.children())
    if (c.type() == pugi::node_element) kids.push_back(c);
  const std::string_view t = attr(f, "transform") ? attr(f, "transform") : "";
  compileList(kids, parseTransform(t), fs, fs.opacity, scope, k.content);
  return true;
}

void FileLoader::readFrameAction(const std::string& act, const std::string& owner, Key& k) {
  const std::size_t colon = act.find(':');
  const std::string verb = act.substr(0, colon);
  const std::string target = colon == std::string::npos ? "" : act.substr(colon + 1);
  if (verb == "stop" && target.empty()) {
    k.action.kind = FrameAction::Kind::Stop;
  } else if ((verb == "play" || verb == "gotoAndPlay") && !target.empty()) {
    k.action = {FrameAction::Kind::GotoAndPlay, target};
  } else if ((verb == "goto" || verb == "gotoAndStop") && !target.empty()) {
    k.action = {FrameAction::Kind::GotoAndStop, target};
  } else {
    _lib.error("art: {}:{}: symbol '{}': frame action '{}' is not stop, play:LABEL or goto:LABEL", _file,
               k.line, owner, act);
  }
}

// Frame actions may only name frames that exist.
void FileLoader::checkFrameActions(std::vector<Key>& keys, const Scope& scope, int total,
                                   const std::string& owner) {
  for (Key& k : keys) {
    if (k.action.kind != FrameAction::Kind::GotoAndPlay && k.action.kind != FrameAction::Kind::GotoAndStop)
      continue;
    int fr = 0;
    const std::string& l = k.action.label;
    const bool numeric = std::from_chars(l.data(), l.data() + l.size(), fr).ptr == l.data() + l.size();
    if (scope.tl->frameOfLabel(l) == 0 && !(numeric && fr >= 1 && fr <= total)) {
      _lib.error("art: {}:{}: symbol '{}': frame action goes to '{}', which is no label or frame of it",
                 _file, k.line, owner, l);
      k.action = {};
    }
  }
}

// Every frame of the timeline: each keyframe held for its duration, a tweened object
// moving towards its place in the next keyframe, the action on the keyframe's last frame.
void FileLoader::bakeFrames(const std::vector<Key>& keys, const std::vector<Placed>& pre,
                            const std::vector<Placed>& post, Timeline& tl) {
  for (std::size_t ki = 0; ki < keys.size(); ++ki) {
    const Key& k = keys[ki];
    const Key* next = ki + 1 < keys.size() ? &keys[ki + 1] : nullptr;
    for (int f = 0; f < k.duration; ++f) {
      auto& frame = tl.frames[static_cast<std::size_t>(k.start - 1 + f)];
      const double t = static_cast<double>(f) / k.duration;
      for (const Placed& p : pre) frame.placements.push_back(toPlacement(p, p, 0));
      for (const Placed& p : k.content) {
        const Placed* to = &p;
        if (p.ease && next && f > 0) {
          for (const Placed& q : next->content)
            if (q.key == p.key) to = &q;
        }
        frame.placements.push_back(toPlacement(p, *to, to == &p ? 0 : p.ease(t, 0, 1, 1)));
      }
      for (const Placed& p : post) frame.placements.push_back(toPlacement(p, p, 0));
      if (f == k.duration - 1) frame.action = k.action;
    }
  }
}

TimelinePlacement FileLoader::toPlacement(const Placed& a, const Placed& b, double t) {
  auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  TimelinePlacement p;
  p.key = a.key;
  p.x = lerp(a.p.x, b.p.x);
  p.y = lerp(a.p.y, b.p.y);
  p.scaleX = lerp(a.p.scaleX, b.p.scaleX);
  p.scaleY = lerp(a.p.scaleY, b.p.scaleY);
  p.rotation = lerp(a.p.rotation, b.p.rotation);
  p.alpha = std::clamp(lerp(a.alpha, b.alpha), 0.0, 1.0);
  return p;
}

// The easing of an object's tween towards the next keyframe; null when it does not tween.
EaseFunction FileLoader::tweenOf(const pugi::xml_node& n, const Scope& scope) {
  std::string e = blAttr(n, "tween");
  if (e.empty()) return nullptr;
  if (e == "true" || e == "yes") e = "linear";
  if (EaseFunction fn = easeNamed(e)) return fn;
  _lib.error("art: {}:{}: symbol '{}': unknown easing '{}'; linear is used", _file, lineOf(n), scope.symbol,
             e);
  return &Ease::linear;
}

int FileLoader::keyFor(Scope& scope, const std::string& name, std::map<std::string, int>& seenInList) {
  if (name.empty()) return scope.nextKey++;
  // The n-th object of a name in one keyframe is the same object as the n-th in the others.
  const int occurrence = seenInList[name]++;
  const std::string id = name + "#" + std::to_string(occurrence);
  auto [it, fresh] = scope.namedKeys.try_emplace(id, 0);
  if (fresh) it->second = scope.nextKey++;
  return it->second;
}

// An element that is an object of its own, placed in this keyframe by its matrix.
FileLoader::Placed FileLoader::place(const pugi::xml_node& n, const Matrix& m, double alpha,
                                     const std::string& name, Scope& scope,
                                     std::map<std::string, int>& seen) {
  Placed p;
  p.key = keyFor(scope, name, seen);
  p.p = decompose(m);
  p.alpha = alpha;
  p.ease = tweenOf(n, scope);
  return p;
}

}  // namespace platform::art::detail
