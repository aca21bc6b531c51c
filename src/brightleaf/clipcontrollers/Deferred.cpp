#include "brightleaf/clipcontrollers/Deferred.hpp"

#include <vector>

#include "platform/core/Platform.hpp"

namespace brightleaf::clipcontrollers {

namespace {
std::vector<std::shared_ptr<void>>& pending() {
  // Kept by the app context, fresh for each run and test.
  struct Slot {
    std::vector<std::shared_ptr<void>> value;
  };
  return platform::Platform::current().state<Slot>().value;
}
}  // namespace

void releaseLater(std::shared_ptr<void> object) {
  if (object) pending().push_back(std::move(object));
}

void flushReleased() {
  // Destructors may release more; take the list first.
  while (!pending().empty()) {
    std::vector<std::shared_ptr<void>> batch;
    batch.swap(pending());
    batch.clear();
  }
}

}  // namespace brightleaf::clipcontrollers
