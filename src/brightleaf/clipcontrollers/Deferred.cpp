#include "brightleaf/clipcontrollers/Deferred.hpp"

#include <vector>

namespace brightleaf::clipcontrollers {

namespace {
std::vector<std::shared_ptr<void>>& pending() {
  static std::vector<std::shared_ptr<void>> p;
  return p;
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
