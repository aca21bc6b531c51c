#pragma once
// Objects released from inside their own callbacks (a screen that asks for the
// next screen from a button) are kept alive until the next frame, so nothing
// frees the code that is still running.
#include <memory>

namespace brightleaf::clipcontrollers {

void releaseLater(std::shared_ptr<void> object);
// Frees everything released so far; the app calls it at the start of each frame.
void flushReleased();

}  // namespace brightleaf::clipcontrollers
