#include "platform/log/Log.hpp"

int main() {
  platform::log::info("brightleaf starting");
  return 0;
}
