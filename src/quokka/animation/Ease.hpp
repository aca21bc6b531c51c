#pragma once
// The tween engine's easing curves. They live with the platform, whose artwork
// loader eases keyframe tweens with the very same curves.
#include "platform/animation/Ease.hpp"

namespace quokka::animation {

using platform::animation::Ease;
using platform::animation::EaseFunction;

}  // namespace quokka::animation
