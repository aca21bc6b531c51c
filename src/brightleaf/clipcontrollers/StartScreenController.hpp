#pragma once
// The first-run screen: one big button that starts making a profile.
#include "brightleaf/clipcontrollers/ScreenController.hpp"

namespace brightleaf::clipcontrollers {

class StartScreenController : public ScreenController {
 public:
  StartScreenController() : ScreenController("StartScreen") {}
  data::RuleTable layoutData() const override { return data::LayoutData::startScreenLayout(); }
  void display(const ScreenData& displayData = {}) override;
  std::string controllerName() const override { return "StartScreenController"; }
};

}  // namespace brightleaf::clipcontrollers
