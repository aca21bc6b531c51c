#pragma once
// A list that scrolls over the background: it owns its vertical scroller, which
// the list's buttons sit under (so a drag of the list is told from a tap on an
// item), hands it to the background's parallax, and takes it back when it goes.
// Its tweens (items sliding and fading in) go with it.
#include <memory>
#include <string>

#include "brightleaf/clipcontrollers/BackgroundScreenController.hpp"
#include "brightleaf/clipcontrollers/ClipController.hpp"
#include "platform/display/Geometry.hpp"
#include "quokka/animation/TweenManager.hpp"
#include "quokka/ui/Scroller.hpp"
#include "quokka/utils/TextFieldUtils.hpp"

namespace brightleaf::clipcontrollers {

class ScreenController;

class ScrollingListClipController : public ClipController {
 public:
  // `what` names the list in the debug log ("home list").
  ScrollingListClipController(platform::display::ClipPtr listClip, ScreenController* parent, const char* what)
      : ClipController(std::move(listClip)), _parent(parent), _what(what) {}
  ~ScrollingListClipController() override;

  quokka::animation::TweenManager& tweens() { return _tweens; }
  // The screen that shows the list.
  ScreenController* parentScreen() const { return _parent; }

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
  // Shows `text` in the text field at `path` below `parent`, shrunk to fit (a missing
  // field is logged).
  void fitText(const platform::display::Container* parent, const std::string& path, const std::string& text,
               quokka::utils::TextFieldUtils::AutoSize align, const char* vertical) const;
  // As fitText for a player's name, which may be long: the font shrinks no further than
  // NAME_MIN_SIZE (points of the list, which is scaled as one piece), and what still does
  // not fit ends with an ellipsis.
  static constexpr double NAME_MIN_SIZE = 12;
  void fitName(const platform::display::Container* parent, const std::string& path, const std::string& name,
               quokka::utils::TextFieldUtils::AutoSize align, const char* vertical) const;

  std::shared_ptr<quokka::ui::VerticalScroller> _scroller;
  ScreenController* _parent;
  quokka::animation::TweenManager _tweens;

 private:
  const char* _what;
  // Takes the scroller from the background (if it is still this list's) and stops it.
  void releaseScroller();
};

}  // namespace brightleaf::clipcontrollers
