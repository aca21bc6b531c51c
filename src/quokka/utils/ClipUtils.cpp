#include "quokka/utils/ClipUtils.hpp"

#include "platform/display/Clip.hpp"

namespace quokka::utils {

bool ClipUtils::hasFrameLabel(const platform::display::DisplayObject* clip, const std::string& labelName) {
  const auto* c = dynamic_cast<const platform::display::Clip*>(clip);
  if (!c) return false;
  for (const auto& l : c->currentLabels()) {
    if (l.name == labelName) return true;
  }
  return false;
}

}  // namespace quokka::utils
