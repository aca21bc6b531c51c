#pragma once
// A screen that shows one scrolling list (home, profiles): the frame rate is raised
// while it shows so the list scrolls smoothly, and the list goes with the screen.
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers {

template <class List>
class ListScreenController : public ScreenController {
 public:
  static constexpr double LIST_FRAME_RATE = 60;
  static constexpr double FRAME_RATE = 30;

  explicit ListScreenController(const std::string& symbol) : ScreenController(symbol), _symbol(symbol) {}

  List* list() const { return _list.get(); }

  void destroy() override {
    platform::Platform::current().device().setFrameRate(FRAME_RATE);
    if (_list) {
      _list->destroy();
      // The list may be the caller (a tap on one of its items); it is freed next frame.
      releaseLater(_list);
      _list.reset();
    }
    ScreenController::destroy();
  }

 protected:
  // Shows the screen at the list's frame rate and gives its content_mc (null, logged,
  // when the artwork lacks it), which holds the list.
  platform::display::ClipPtr showListScreen(const ScreenData& displayData) {
    ScreenController::display(displayData);
    platform::Platform::current().device().setFrameRate(LIST_FRAME_RATE);
    auto content = childClip(clip.get(), "content_mc");
    if (!content) platform::log::error("{} has no content_mc", _symbol);
    return content;
  }

  std::shared_ptr<List> _list;

 private:
  std::string _symbol;
};

}  // namespace brightleaf::clipcontrollers
