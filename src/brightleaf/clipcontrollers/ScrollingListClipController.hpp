#pragma once
// A list that scrolls over the background: it owns its vertical scroller, which
// the list's buttons sit under (so a drag of the list is told from a tap on an
// item), hands it to the background's parallax, and takes it back when it goes.
#include <memory>

#include "brightleaf/clipcontrollers/BackgroundScreenController.hpp"
#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "platform/display/Geometry.hpp"
#include "quokka/ui/Scroller.hpp"

namespace brightleaf::clipcontrollers {

class ScrollingListClipController : public ClipController {
 public:
  using ClipController::ClipController;
  ~ScrollingListClipController() override;

  // The buttons, then the scroller, join the input container.
  void setUIParent(quokka::ui::UIObjectContainer* parent);
  void destroy() override;
  quokka::ui::VerticalScroller* scroller() const { return _scroller.get(); }

 protected:
  // The app's background, or null before start-up.
  static BackgroundScreenController* background();
  // The height the list scrolls within: the background's, but never more than the screen
  // shows (the background is drawn beyond the screen's edges, and a list bounded by all of
  // it would keep its last items below the screen).
  static double listScrollHeight(const BackgroundScreenController& bg);
  // Makes the scroller over the list clip within `bounds`, puts the buttons under it and
  // gives it to the background.
  void attachScroller(const platform::display::Rect& bounds);

  std::shared_ptr<quokka::ui::VerticalScroller> _scroller;

 private:
  // Takes the scroller from the background (if it is still this list's) and stops it.
  void releaseScroller();
};

}  // namespace brightleaf::clipcontrollers
