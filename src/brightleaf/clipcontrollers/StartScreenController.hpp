#pragma once
// The first-run screen: one big button that starts making a profile. Its line is
// read aloud when it opens (when read-aloud is on).
#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace brightleaf::clipcontrollers {

class StartScreenController : public ScreenController {
 public:
  StartScreenController() : ScreenController("StartScreen") {}
  data::RuleTable layoutData() const override { return data::LayoutData::startScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "StartScreenController"; }
  // Seconds from display to reading the line.
  static constexpr double READ_DELAY = 0.6;

 private:
  quokka::animation::TweenManager _tweens;
};

}  // namespace brightleaf::clipcontrollers
