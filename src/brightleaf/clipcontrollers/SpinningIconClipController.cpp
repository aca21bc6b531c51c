/*
 * Plays the entrance of a game's icon in two steps: prepare() sets the title, the icon's frame and
 * the small, turned starting state, and spin() animates from there to full size, so prepare() has
 * to run first. A part the clip lacks is logged and skipped, and the others still work.
 */
#include "brightleaf/clipcontrollers/SpinningIconClipController.hpp"

#include "brightleaf/data/AudioData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"
#include "quokka/animation/Ease.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

using platform::display::TextField;
using quokka::animation::Ease;
using quokka::animation::TweenVars;
using quokka::utils::TextFieldUtils;

SpinningIconClipController::SpinningIconClipController(platform::display::ClipPtr content)
    : ClipController(std::move(content)) {
  _icon = childClip(clip.get(), "spinning_icon_mc");
  _shadow = childClip(clip.get(), "spnning_icon_shadow_mc");
  if (!_icon) platform::log::warn("announcement: spinning_icon_mc missing");
  if (!_shadow) platform::log::warn("announcement: spnning_icon_shadow_mc missing");
}

void SpinningIconClipController::prepare(const data::GameView& game) {
  if (!clip) return;
  if (auto title = std::dynamic_pointer_cast<TextField>(clip->childByName("game_title_txt"))) {
    TextFieldUtils::shrinkToFit(*title, game.title, TextField::AutoSize::Center,
                                TextFieldUtils::VERTICAL_ALIGN_MIDDLE);
  } else {
    platform::log::warn("announcement: game_title_txt missing");
  }
  if (_icon) {
    _icon->setScale(0.1);
    _icon->setRotation(-90);
    if (auto face = childClip(_icon.get(), "icon_mc")) {
      // The frames are labelled with game ids; a game without its own gets frame 1 rather than
      // whichever frame happened to be showing.
      if (face->hasLabel(game.id)) {
        face->gotoAndStop(game.id);
      } else {
        platform::log::debug("announcement: no icon frame for {}, showing the first", game.id);
        face->gotoAndStop(1);
      }
    }
  }
  if (_shadow) _shadow->setScale(0.1);
}

void SpinningIconClipController::spin(quokka::animation::TweenManager& tweens,
                                      quokka::ui::Callback onShadowComplete) {
  if (_icon) {
    // Turn and size need separate tweens because their eases differ: the turn slows to a stop at
    // 0, while backOut carries the size a little past 1 before it settles.
    tweens.tweenTo(_icon, SPIN_SECONDS, TweenVars{}.to("rotation", 0).withEase(&Ease::sineOut));
    tweens.tweenTo(_icon, SPIN_SECONDS, TweenVars{}.to("scaleX", 1).to("scaleY", 1).withEase(&Ease::backOut));
  }
  if (_shadow) {
    tweens.tweenTo(_shadow, SPIN_SECONDS,
                   TweenVars{}
                       .to("scaleX", 1)
                       .to("scaleY", 1)
                       .withEase(&Ease::backOut)
                       .withOnComplete(std::move(onShadowComplete)));
  } else {
    // Without a shadow the steps after the spin still follow it.
    tweens.delayedCall(SPIN_SECONDS, std::move(onShadowComplete));
  }
}

void SpinningIconClipController::playAwardSound() {
  cobalt::utils::Sounds::sharedInstance().playAny(data::AudioData::MEDAL_HARP, 1.0);
}

// The tweens begun by spin() live in the caller's manager and are not stopped here.
void SpinningIconClipController::destroy() {
  _icon.reset();
  _shadow.reset();
  clip.reset();
}

}  // namespace brightleaf::clipcontrollers
