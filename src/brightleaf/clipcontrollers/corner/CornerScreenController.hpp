#pragma once
// The grown-ups' corner, reached from the main menu through the parental gate:
// a page per child (brain points, time played this week and per day, and per
// game its plays, best score, medal, difficulty and recent scores) and the
// settings (sound, read-aloud, extra games per child, exporting a child's
// history, deleting a child). Drawn in code from the corner's widgets, since
// its pages are made of the children's own figures.
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "brightleaf/clipcontrollers/ScreenController.hpp"
#include "brightleaf/data/Progress.hpp"
#include "platform/display/TextField.hpp"

namespace brightleaf::clipcontrollers::corner {

class CornerScreenController : public ScreenController {
 public:
  enum class Page { Children, Child, Settings, ChildSettings, ConfirmDelete };
  static constexpr int GAMES_PER_PAGE = 3;
  static constexpr int CHILDREN_PER_PAGE = 4;
  // Pill buttons one under another, `height` tall, this far apart: their shadows and outlines
  // leave 8 points between them.
  static constexpr double stepUnder(double height) { return height + 15; }

  CornerScreenController();

  data::RuleTable layoutData() const override { return {}; }
  void display(const ScreenData& displayData = {}) override;
  void destroy() override;
  std::string controllerName() const override { return "CornerScreenController"; }
  // The wheel turns the pages of the list of children and of a child's games, a page a notch.
  bool wheelScrolled(double scrollY) override;

  // Shows a page (for the driver and tests as for the buttons). A child's page shows its figures
  // as charts, or `asTable` as a table of the same figures.
  void showChildren(int listPage = 0);
  void showChild(const std::string& profileID, int gamePage = 0, bool asTable = false);
  void showSettings(int listPage = 0);
  void showChildSettings(const std::string& profileID);
  void confirmDelete(const std::string& profileID);

  Page page() const { return _page; }
  const std::string& profileID() const { return _profileID; }
  // What the child's page shows (valid on the Child page).
  const data::ChildProgress& progress() const { return _progress; }
  // Where the last export went ("" before any, or when it failed).
  const std::string& exportedPath() const { return _exportedPath; }

 private:
  void begin(Page page, const std::string& title);
  void addBack(const std::string& text, std::function<void()> onUp);
  void chooseLanguage(const std::string& profileID, const std::string& code);
  void exportHistory(const std::string& profileID);
  void deleteChild(const std::string& profileID);

  // A child's page as last built: kept while the corner is open and shown again as it is
  // while the figures it shows are the same, so that its texts and charts are not made anew.
  struct BuiltPage {
    data::ChildProgress progress;
    std::vector<platform::display::DisplayObjectPtr> parts;
    std::vector<std::pair<platform::display::ClipPtr, std::function<void()>>> buttons;
  };
  struct PageKey {
    std::string id;
    int gamePage = 0;
    bool table = false;
    // Spelled out: the page's C++ library has no three-way comparison of strings.
    bool operator<(const PageKey& o) const {
      return std::tie(id, gamePage, table) < std::tie(o.id, o.gamePage, o.table);
    }
    bool operator==(const PageKey&) const = default;
  };
  static constexpr std::size_t KEPT_PAGES = 6;
  std::map<PageKey, BuiltPage> _childPages;
  // The kept page for `key` showing `progress`, built when missing or out of date.
  BuiltPage& keptPage(const PageKey& key, const data::ChildProgress& progress);
  BuiltPage buildChild(const PageKey& key, const data::ChildProgress& progress);
  // The children on a page of the list or of the settings, four at a time from `y`, with the page
  // arrows at `arrowsY` when there are more; `open` is what a child's button does, `turn` shows
  // another page (out of range: the nearest).
  void addChildButtons(int listPage, double y, double arrowsY, bool withPoints,
                       const std::function<void(const std::string&)>& open,
                       const std::function<void(int)>& turn);
  static constexpr std::size_t KEPT_TITLES = 16;
  std::map<std::string, std::shared_ptr<platform::display::TextField>> _titles;
  const std::shared_ptr<platform::display::TextField>& titleFor(const std::string& title);
  double _wheel = 0;  // scrolled since the last page turned, in stage pixels
  Page _page = Page::Children;
  std::string _profileID;
  data::ChildProgress _progress;
  std::string _exportedPath;
  std::string _exportedWords;  // what the page says of the last export
  std::shared_ptr<platform::display::Container> _body;
  double _w = 320;  // the page's width and height in base points
  double _h = 568;
};

}  // namespace brightleaf::clipcontrollers::corner
