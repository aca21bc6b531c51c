/*
 * Builds a child's clip from its look and fits a number into the text field on it. The look is
 * fixed at construction, while setValue may be called again with a new number.
 */
#include "brightleaf/games/tunnelball/TunnelBallPlayer.hpp"

#include <algorithm>
#include <memory>

#include "platform/art/ArtLibrary.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games::tunnelball {

using platform::display::TextField;

std::string TunnelBallPlayer::symbolOf(int look) {
  // Looks count from 0 and symbols from 1, so look 3 gives TunnelBallChar4, as does a larger one.
  return "TunnelBallChar" + std::to_string(std::clamp(look, 0, LOOKS - 1) + 1);
}

TunnelBallPlayer::TunnelBallPlayer() : TunnelBallPlayer(quokka::utils::MathUtils::randomInt(0, LOOKS - 1)) {}

TunnelBallPlayer::TunnelBallPlayer(int look) : _look(std::clamp(look, 0, LOOKS - 1)) {
  _clip = platform::art::ArtLibrary::shared().create(symbolOf(_look));
  if (!_clip) _clip = std::make_shared<platform::display::Clip>();
  _clip->setDrawAsLayer(true);
  _clip->setMouseChildren(false);
}

void TunnelBallPlayer::setValue(int value) {
  // The value is stored first, so value() is right even when the clip has no field to show it.
  _value = value;
  auto field = _clip ? std::dynamic_pointer_cast<TextField>(_clip->childByPath("valueField/field")) : nullptr;
  if (!field) {
    platform::log::error("{} has no valueField/field; its number is not shown", _clip ? _clip->symbol() : "");
    return;
  }
  // Every number starts at the drawn size; a long one (such as -999) shrinks to stay
  // on the child's shirt. The box keeps its place, so the number stays centred.
  auto format = field->defaultTextFormat();
  // The size is recorded once, before any shrinking; otherwise a short number after a long one
  // would stay small.
  if (_drawnFontSize <= 0) _drawnFontSize = format.size;
  format.size = _drawnFontSize;
  field->setDefaultTextFormat(format);
  field->setText(std::to_string(value));
  // Shrinks one unit at a time until the text fits or the size reaches 30, so a very long number
  // may still be wider than its box.
  while (field->textWidth() > field->boxWidth() && format.size > MIN_FONT_SIZE) {
    format.size = std::max(MIN_FONT_SIZE, format.size - 1);
    field->setDefaultTextFormat(format);
  }
}

}  // namespace brightleaf::games::tunnelball
