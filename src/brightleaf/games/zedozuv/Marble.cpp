/*
 * Builds one letter marble with a random colour and no border, and keeps its selected flag and
 * border in step. Callers should go through select and deselect, since showBorder changes only the
 * picture.
 */
#include "brightleaf/games/zedozuv/Marble.hpp"

#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/display/TextField.hpp"
#include "quokka/utils/MathUtils.hpp"

namespace brightleaf::games::zedozuv {

Marble::Marble(std::string letter, platform::display::Point position)
    : _value(std::move(letter)), _position(position) {
  _clip = platform::art::ArtLibrary::shared().create("MarbleClip");
  _clip->gotoAndStop(1);
  if (auto t = std::dynamic_pointer_cast<platform::display::TextField>(_clip->childByName("letter_txt"))) {
    t->setText(_value);
    // The letter ignores the mouse, so it does not take touches meant for the marble.
    t->setMouseEnabled(false);
  }
  // Frames count from 1, so the colour is drawn from 1 to COLOURS and used directly as the frame
  // number.
  _colour = quokka::utils::MathUtils::randomInt(1, COLOURS);
  if (auto colours = clipcontrollers::ClipController::childClip(_clip.get(), "colours_mc"))
    colours->gotoAndStop(_colour);
  showBorder(false);
  _clip->setPosition(position.x, position.y);
}

void Marble::select() {
  _selected = true;
  showBorder(true);
}

void Marble::deselect() {
  _selected = false;
  showBorder(false);
}

void Marble::showBorder(bool on) {
  if (auto border = _clip->childByName("border_mc")) border->setVisible(on);
}

}  // namespace brightleaf::games::zedozuv
