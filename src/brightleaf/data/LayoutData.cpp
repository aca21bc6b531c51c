/*
 * Builds the layout rules of each screen as tables keyed by child name. A small chaining builder
 * fills one rule at a time, and a few helpers give the combinations that recur. Each call returns
 * a fresh table by value, so a caller may change its copy without affecting another screen.
 * Nothing is placed here; the tables only describe what the layout code should do.
 */
#include "brightleaf/data/LayoutData.hpp"

namespace brightleaf::data {

// The match is exact and case-sensitive, so "Fit" with a capital gives None.
Edge edgeFromText(const std::string& text) {
  if (text == "fit") return Edge::Fit;
  if (text == "shift") return Edge::Shift;
  return Edge::None;
}

namespace {

// Small builders so each table reads like its definition.
struct R {
  LayoutRule rule;
  // Each setter returns the same builder by reference. A chain on a temporary R() is fine because
  // the rule is copied out before the full expression ends.
  R& left(Edge e) {
    rule.left = e;
    return *this;
  }
  R& right(Edge e) {
    rule.right = e;
    return *this;
  }
  R& top(Edge e) {
    rule.top = e;
    return *this;
  }
  R& bottom(Edge e) {
    rule.bottom = e;
    return *this;
  }
  R& width() {
    rule.fitWidth = true;
    return *this;
  }
  R& height() {
    rule.fitHeight = true;
    return *this;
  }
  R& ignore() {
    rule.ignoreChildren = true;
    return *this;
  }
  R& allEdges() { return left(Edge::Fit).right(Edge::Fit).top(Edge::Fit).bottom(Edge::Fit); }
  // Copies the child's rule as it stands now, so later changes to r do not reach it. A second rule
  // for the same name replaces the first.
  R& child(const std::string& name, const R& r) {
    rule.named[name] = r.rule;
    return *this;
  }
  // Implicit on purpose: it lets a chain stand directly as a table value or a return value.
  operator LayoutRule() const { return rule; }  // NOLINT(google-explicit-constructor)
};

constexpr Edge Fit = Edge::Fit;
constexpr Edge Shift = Edge::Shift;

LayoutRule centredPiece() {
  return R().left(Shift).width().height().ignore();
}
LayoutRule topLeftButton() {
  return R().left(Fit).top(Fit).width().height().ignore();
}
LayoutRule bottomCentred() {
  return R().left(Shift).bottom(Fit).width().height().ignore();
}

}  // namespace

RuleTable LayoutData::startScreenLayout() {
  return {{"content_mc", centredPiece()}};
}

RuleTable LayoutData::profilesScreenLayout() {
  return {{"content_mc", centredPiece()}};
}

RuleTable LayoutData::newProfileScreenLayout() {
  return {{"avatars_mc", centredPiece()}, {"name_mc", centredPiece()}, {"profiles_btn", topLeftButton()}};
}

RuleTable LayoutData::homeScreenLayout() {
  // content_mc sets no placement field itself, so placesItself() is false for it; it only carries
  // the rules of its three named children.
  return {{"content_mc", R().child("list_mc", R().left(Shift).width().ignore())
                             .child("profiles_btn", R().left(Fit).top(Fit).width().height().ignore())
                             .child("menu_button_mc", R().right(Fit).top(Fit).width().height().ignore())}};
}

RuleTable LayoutData::mainMenuScreenLayout() {
  // Unlike the next two entries, panel_mc and link_mc do not set ignoreChildren.
  return {{"panel_mc", R().left(Shift).width()},
          {"menu_mc", R().left(Shift).top(Fit).width().height().ignore()},
          {"reset_mc", R().left(Shift).top(Fit).width().height().ignore()},
          {"link_mc", R().left(Shift).bottom(Fit).width().height()}};
}

RuleTable LayoutData::aboutScreenLayout() {
  return {{"contents_mc", bottomCentred()}};
}

RuleTable LayoutData::gameScreenLayout() {
  // Top and bottom are both fitted here, while left, right and the two size flags stay unset.
  return {{"game_layer_mc", R().top(Fit).bottom(Fit)},
          {"message_mc", R().width().height().ignore()},
          {"hud_mc", R().height()
                         .child("pause_btn", R().right(Fit).top(Fit).width().height().ignore())
                         .child("timer_mc", R().top(Fit).height())
                         .child("turns_mc", R().top(Fit).height())
                         .child("strikes_mc", R().top(Fit).width().height().ignore())}};
}

RuleTable LayoutData::pauseScreenLayout() {
  return {{"menu_mc", R().left(Shift).top(Shift).width().height().ignore()}, {"panel_mc", bottomCentred()}};
}

RuleTable LayoutData::instructionsScreenLayout() {
  return {{"content_mc", R().width().height().ignore()}};
}

RuleTable LayoutData::resultScreenLayout() {
  // The table is not returned directly because the loop below still adds the four entries that
  // share one rule.
  RuleTable t{{"confetti_mc", R().ignore()},
              {"challenge_complete_mc", R().left(Shift).top(Shift).width().height().ignore()},
              {"game_score_mc", R().left(Shift).width().bottom(Fit).ignore()},
              {"game_summary_mc", R().left(Shift).width().ignore()},
              {"total_summary_mc", R().left(Shift).width().bottom(Fit).ignore()},
              {"overlay_mc", R().allEdges()}};
  // Indexing creates the entry, and would overwrite a rule already listed above under the same
  // name.
  for (const char* name : {"continue_btn", "replay_btn", "exit_btn", "panel_mc"}) t[name] = bottomCentred();
  return t;
}

RuleTable LayoutData::gameUnlockScreenLayout() {
  return {{"confetti_mc", R().ignore()}, {"content_mc", bottomCentred()}};
}

RuleTable LayoutData::newGameScreenLayout() {
  return {{"content_mc", R().left(Shift).top(Shift).width().height().ignore()}};
}

RuleTable LayoutData::backgroundScreenLayout() {
  return {{"bg_fill_mc", R().allEdges()},
          {"bg_details_mc", R().left(Fit).right(Fit).width().height().ignore()}};
}

}  // namespace brightleaf::data
