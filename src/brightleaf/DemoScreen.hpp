#pragma once
// A bare check screen shown instead of the app (`--demo`): a tap counter, a
// text field and the lifecycle lines in the debug log. The window smoke test
// uses it to see that drawing, input, text entry and lifecycle reach the stage.
#include "platform/display/Stage.hpp"

namespace brightleaf {

void showDemoScreen(platform::display::Stage& stage);

}  // namespace brightleaf
