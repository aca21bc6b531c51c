#pragma once
// One child of Vuzeva Dezi: one of four looks, wearing a number. The clip is
// drawn as one layer, so fading it fades the child as a whole, and its parts
// take no touches, so a touch anywhere on it is a touch on the child.
#include <string>

#include "platform/display/Clip.hpp"

namespace brightleaf::games::tunnelball {

class TunnelBallPlayer {
 public:
  static constexpr int LOOKS = 4;
  // The smallest font a long number shrinks to, in the child's own units.
  static constexpr double MIN_FONT_SIZE = 30;

  // A child of a look drawn uniformly from the four.
  TunnelBallPlayer();
  // A child of one look (0 to 3; others are clamped).
  explicit TunnelBallPlayer(int look);

  int value() const { return _value; }
  // Writes the number's decimal text onto the child (`valueField/field`).
  void setValue(int value);

  const platform::display::ClipPtr& clip() const { return _clip; }
  int look() const { return _look; }
  // The symbol of a look: TunnelBallChar1 ... TunnelBallChar4.
  static std::string symbolOf(int look);

 private:
  platform::display::ClipPtr _clip;
  int _look = 0;
  int _value = 0;
  double _drawnFontSize = 0;
};

}  // namespace brightleaf::games::tunnelball
