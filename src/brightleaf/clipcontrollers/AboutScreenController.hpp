#pragma once
// The credits and the app's version; back returns to the main menu.
#include "brightleaf/clipcontrollers/ScreenController.hpp"

namespace brightleaf::clipcontrollers {

class AboutScreenController : public ScreenController {
 public:
  AboutScreenController();

  data::RuleTable layoutData() const override;
  void display(const ScreenData& displayData = {}) override;
  std::string controllerName() const override { return "AboutScreenController"; }
};

}  // namespace brightleaf::clipcontrollers
