#pragma once
// One lettered marble of Zedozuv: its clip (a random one of eight colours, the
// letter on it, a selection ring), the slot it was thrown to, and whether the
// player has picked it for the word being spelled.
#include <string>

#include "platform/display/Clip.hpp"
#include "platform/display/Geometry.hpp"

namespace brightleaf::games::zedozuv {

class Marble {
 public:
  static constexpr int COLOURS = 8;

  // Makes the clip, shows the letter (empty for the blank marble) and places it at the position.
  Marble(std::string letter, platform::display::Point position);

  const std::string& value() const { return _value; }
  const platform::display::Point& position() const { return _position; }
  const platform::display::ClipPtr& clip() const { return _clip; }
  bool selected() const { return _selected; }
  // The colour frame shown, 1 to COLOURS.
  int colour() const { return _colour; }

  void select();
  void deselect();

 private:
  void showBorder(bool on);

  std::string _value;
  platform::display::Point _position;
  platform::display::ClipPtr _clip;
  bool _selected = false;
  int _colour = 1;
};

}  // namespace brightleaf::games::zedozuv
