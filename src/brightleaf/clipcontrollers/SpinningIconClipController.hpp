#pragma once
// The spinning game icon of the unlock and new-game announcements: the title,
// the icon turning and growing in from a tenth of its size, and its shadow.
#include <string>

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "brightleaf/data/ProfileRecords.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf::clipcontrollers {

class SpinningIconClipController : public ClipController {
 public:
  // `content` holds game_title_txt, spinning_icon_mc (with icon_mc) and spnning_icon_shadow_mc.
  explicit SpinningIconClipController(platform::display::ClipPtr content);

  static constexpr double SPIN_SECONDS = 0.5;

  // Puts the title in and sets icon and shadow to their starting size and turn.
  void prepare(const data::GameView& game);
  // Turns and grows the icon and grows the shadow; `onShadowComplete` runs when the shadow is full size.
  void spin(quokka::animation::TweenManager& tweens, quokka::ui::Callback onShadowComplete);
  // One of the award harps, picked at random, at full volume.
  static void playAwardSound();

  // The content clip stays the screen's; this only lets go of it.
  void destroy() override;

 private:
  platform::display::ClipPtr _icon;
  platform::display::ClipPtr _shadow;
};

}  // namespace brightleaf::clipcontrollers
