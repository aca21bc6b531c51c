#pragma once
// The background under every screen: a fill layer and a taller details layer
// that follows the list scrolling over it, more slowly, and glides back to rest.
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "platform/core/Ticker.hpp"
#include "quokka/ui/Scroller.hpp"

namespace brightleaf::clipcontrollers {

class BackgroundScreenController : public ScreenController {
 public:
  BackgroundScreenController();
  data::RuleTable layoutData() const override { return data::LayoutData::backgroundScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "BackgroundScreenController"; }

  // The fill layer's height, fraction cut.
  int height() const;
  // The scroller whose list the details layer follows; null clears it.
  void setScroller(quokka::ui::Scroller* scroller) { _scroller = scroller; }
  quokka::ui::Scroller* scroller() const { return _scroller; }
  double targetOffset() const { return _targetOffset; }
  double scrollHeight() const { return _scrollHeight; }
  // One frame of the parallax (the tick calls it).
  void update();

 private:
  platform::display::DisplayObjectPtr _fill;
  platform::display::DisplayObjectPtr _details;
  double _targetOffset = 0;
  quokka::ui::Scroller* _scroller = nullptr;
  double _scrollHeight = 0;
  platform::Ticker::Id _tick = 0;
};

class AlertScreenController : public ScreenController {
 public:
  using ScreenController::ScreenController;
  quokka::ui::Callback onConfirm;
  quokka::ui::Callback onCancel;
  quokka::ui::Callback onClose;
  static void call(const quokka::ui::Callback& handler) { handler(); }
  void destroy() override;
  std::string controllerName() const override { return "AlertScreenController"; }
};

}  // namespace brightleaf::clipcontrollers
