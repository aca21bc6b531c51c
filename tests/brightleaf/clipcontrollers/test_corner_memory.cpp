// A grown-up entering the corner and opening a child's page quickly, again and again:
// every visit builds new pages, so new rasters. They stay within the renderer's byte
// budget, and the live heap within that budget plus what the app holds itself.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>

#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "platform/render/Renderer.hpp"
#include "test_menu_fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of live heap (its allocator stands in for malloc's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace menutest {
namespace {

using brightleaf::clipcontrollers::corner::CornerScreenController;

std::size_t liveHeap() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

class CornerMemory : public MenuTest {};

TEST_F(CornerMemory, RapidScreenChangesKeepTheRastersWithinTheirBudget) {
  TearDown();
  opts.render = true;  // every frame drawn, as on a device
  SetUp();
  start(2);
  for (int s : {400, 1000, 1130}) UserData::instance().gameComplete("game8", s, {}, {60});
  const auto& cache = rt->renderer().cache();
  const std::size_t budget = cache.budget();
  const auto visit = [&] {
    show(BrightleafApp::MAIN_MENU_SCREEN);
    show(BrightleafApp::CORNER_SCREEN);
    auto* corner = dynamic_cast<CornerScreenController*>(screen());
    ASSERT_TRUE(corner);
    tap("page_mc/child0_btn");
    rt->frame();
    ASSERT_EQ(corner->page(), CornerScreenController::Page::Child);
  };
  visit();
  // What the app holds beside its rasters, once every screen of the round has been made.
  const std::size_t appOwn = liveHeap() - std::min(liveHeap(), cache.bytes());
  std::size_t most = 0;
  for (int i = 0; i < 400 && !HasFatalFailure(); ++i) {
    visit();
    most = std::max(most, liveHeap());
  }
  EXPECT_LE(cache.peakBytes(), budget) << "the rasters passed their budget";
  // Room for what the app itself grows by (the analytics log, pages waiting to be freed).
  constexpr std::size_t kSlack = 16u << 20;
  EXPECT_LE(most, appOwn + budget + kSlack) << "live heap " << (most >> 20) << " MB; the app's own "
                                            << (appOwn >> 20) << " MB, budget " << (budget >> 20) << " MB";
}

}  // namespace
}  // namespace menutest
