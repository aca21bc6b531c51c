#pragma once
// Layout rules that adapt screens drawn for the 320 x 568 canvas to the device,
// and the rule table of every screen.
#include <map>
#include <memory>
#include <string>

namespace brightleaf::data {

// "fit" or "shift"; any other text counts as absent.
enum class Edge { None, Fit, Shift };
Edge edgeFromText(const std::string& text);

struct LayoutRule {
  Edge left = Edge::None;
  Edge right = Edge::None;
  Edge top = Edge::None;
  Edge bottom = Edge::None;
  bool fitWidth = false;   // `width` "fit"
  bool fitHeight = false;  // `height` "fit"
  bool ignoreChildren = false;
  std::shared_ptr<LayoutRule> children;     // the rule for children without one of their own
  std::map<std::string, LayoutRule> named;  // rules for named children

  // True when the rule sets any of the six placement fields.
  bool placesItself() const {
    return left != Edge::None || right != Edge::None || top != Edge::None || bottom != Edge::None ||
           fitWidth || fitHeight;
  }
};

// A screen's rules by child name.
using RuleTable = std::map<std::string, LayoutRule>;

struct LayoutData {
  static RuleTable startScreenLayout();
  static RuleTable profilesScreenLayout();
  static RuleTable newProfileScreenLayout();
  static RuleTable homeScreenLayout();
  static RuleTable mainMenuScreenLayout();
  static RuleTable aboutScreenLayout();
  static RuleTable gameScreenLayout();
  static RuleTable pauseScreenLayout();
  static RuleTable instructionsScreenLayout();
  static RuleTable resultScreenLayout();
  static RuleTable gameUnlockScreenLayout();
  static RuleTable newGameScreenLayout();
  static RuleTable backgroundScreenLayout();
};

}  // namespace brightleaf::data
