/*
 * Looks up frame labels on clips and builds stretched copies of drawings. Stretching shifts the
 * points of the lower half and leaves the source drawing unchanged.
 */
#include "quokka/utils/ClipUtils.hpp"

#include "platform/display/Clip.hpp"

namespace quokka::utils {

bool ClipUtils::hasFrameLabel(const platform::display::DisplayObject* clip, const std::string& labelName) {
  // A null pointer and an object that isn't a clip both give null here, hence false.
  const auto* c = dynamic_cast<const platform::display::Clip*>(clip);
  if (!c) return false;
  for (const auto& l : c->currentLabels()) {
    if (l.name == labelName) return true;
  }
  return false;
}

std::shared_ptr<platform::display::Graphics> ClipUtils::stretchedDown(
    const platform::display::Graphics& drawn, double by) {
  using platform::display::PathCmd;
  auto out = std::make_shared<platform::display::Graphics>();
  const auto b = drawn.bounds();
  const double middle = b.y + b.height / 2;
  // A 40-point panel with `by` at -40 would have no height left, so it is copied unstretched.
  if (b.height + by <= 0) by = 0;
  for (auto item : drawn.items()) {
    // Points are moved where they are drawn (after the item's own transform).
    const auto toShape = item.transform;
    const auto toItem = item.transform.inverted();
    for (auto& cmd : item.cmds) {
      // Coordinates lie in x, y pairs, with control points before the end point; Close has none.
      const int points = cmd.op == PathCmd::Op::Close   ? 0
                         : cmd.op == PathCmd::Op::Cubic ? 3
                         : cmd.op == PathCmd::Op::Quad  ? 2
                                                        : 1;
      for (int i = 0; i < points; ++i) {
        auto p = toShape.apply({cmd.p[2 * i], cmd.p[2 * i + 1]});
        // With y 0, height 100 and `by` 20, a point at 100 goes to 120 while one at exactly 50
        // stays.
        if (p.y <= middle) continue;
        p.y += by;
        p = toItem.apply(p);
        cmd.p[2 * i] = p.x;
        cmd.p[2 * i + 1] = p.y;
      }
    }
    out->addItem(std::move(item));
  }
  return out;
}

}  // namespace quokka::utils
