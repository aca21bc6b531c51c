#pragma once
// The screens of one play, for the app's routing table.
#include "brightleaf/BrightleafApp.hpp"

namespace brightleaf::clipcontrollers {

void registerGameScreens(BrightleafApp& app);

}  // namespace brightleaf::clipcontrollers
