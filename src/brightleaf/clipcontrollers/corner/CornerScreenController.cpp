#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/corner/Widgets.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers::corner {

using data::UserData;
using platform::display::Clip;
using platform::display::Container;

namespace {

void route(const char* screen) {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(screen);
}

// The extra games a grown-up may switch on for a child.
struct Extra {
  const char* id;
  const char* title;
};
constexpr Extra kExtras[] = {{"game1", "Zazarir Uro"}, {"game2", "Vevi Dova Rez"}};

std::string minutesText(double minutes) {
  const long m = std::lround(minutes);
  if (m < 60) return fmt::format("{} min", m);
  return fmt::format("{} h {} min", m / 60, m % 60);
}

std::string medalText(const std::string& medal) {
  if (medal == "gold") return "Gold";
  if (medal == "silver") return "Silver";
  if (medal == "bronze") return "Bronze";
  return "No medal";
}

}  // namespace

CornerScreenController::CornerScreenController() : ScreenController(std::make_shared<Clip>()) {
  clip->setName("CornerScreen");
}

void CornerScreenController::display(const ScreenData&) {
  showChildren();
  analytics::Analytics::sharedInstance().logEvent("grownups_corner_viewed");
}

void CornerScreenController::destroy() {
  stopPreparing();
  _childPages.clear();
  _titles.clear();
  _shownTitle.reset();
  _showingChild = false;
  _body.reset();
  _ahead.reset();
  ScreenController::destroy();
}

// Clears the screen and starts a page: the cream card, its title, in base points.
void CornerScreenController::begin(Page page, const std::string& title) {
  _page = page;
  destroyAllButtons();
  if (!_body) {
    // The veil and the card stay from page to page (drawn once); only the page's content is made anew.
    const SizeRecord size =
        BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
    const double k = size.scale > 0 ? size.scale : 1;
    // Wide screens get a wider page, up to what still reads as one column.
    _w = std::min(420.0, size.screenWidth / k);
    _h = size.screenHeight / k;
    auto veil = std::make_shared<platform::display::Shape>();
    veil->editGraphics().beginFill(NAVY, 0.18);
    veil->editGraphics().drawRect(0, 0, size.screenWidth, size.screenHeight);
    veil->editGraphics().endFill();
    clip->addChild(veil);
    auto frame = std::make_shared<Container>();
    frame->setScaleX(k);
    frame->setScaleY(k);
    frame->setPosition((size.screenWidth - _w * k) / 2, 0);
    auto card = panel(8, 10, _w - 16, _h - 24, CREAM, 30);
    // Inside its rounded corners the card hides the veil and the background: they need no drawing there.
    card->setOpaqueArea({17, 19, _w - 34, _h - 42});
    frame->addChild(card);
    clip->addChild(frame);
    _body = std::make_shared<Container>();
    _body->setName("page_mc");
    _body->setScaleX(k);
    _body->setScaleY(k);
    _body->setPosition(frame->x(), 0);
    clip->addChild(_body);
    // Pages made ready wait here, hidden but drawn, under the same transform as the page.
    _ahead = std::make_shared<Container>();
    _ahead->setName("ahead_mc");
    _ahead->setScaleX(k);
    _ahead->setScaleY(k);
    _ahead->setPosition(_body->x(), _body->y());
    _ahead->setVisible(false);
    _ahead->setDrawnAhead(true);
    _ahead->setMouseChildren(false);
    clip->addChild(_ahead);
  }
  while (_body->numChildren() > 0) _body->removeChildAt(0);
  if (_showingChild) {
    // A page made ahead goes back to wait, drawn, for the next time.
    auto shown = _childPages.find(_shownKey);
    if (shown != _childPages.end() && shown->second.ahead) {
      for (const auto& part : shown->second.parts) _ahead->addChild(part);
      if (_shownTitle) _ahead->addChild(_shownTitle);
    }
    _showingChild = false;
  }
  _shownTitle = titleFor(title);
  _body->addChild(_shownTitle);
}

// Titles come back often (a child's name, "Settings"): each is made and drawn once.
const std::shared_ptr<platform::display::TextField>& CornerScreenController::titleFor(
    const std::string& title) {
  auto it = _titles.find(title);
  if (it == _titles.end()) {
    if (_titles.size() >= KEPT_TITLES) {
      for (const auto& [text, t] : _titles) {
        if (_ahead && t->parent() == _ahead.get()) _ahead->removeChild(t.get());
      }
      _titles.clear();
    }
    auto t = label(title, 20, 16, _w - 40, 24, true);
    t->setName("title_txt");
    it = _titles.emplace(title, std::move(t)).first;
  }
  return it->second;
}

void CornerScreenController::addBack(const std::string& text, std::function<void()> onUp) {
  auto b = pill("back_btn", text, (_w - 180) / 2, _h - 76, 180, 50, BLUE, 18);
  _body->addChild(b);
  createButton(b, [f = std::move(onUp)] { f(); });
}

void CornerScreenController::showChildren(int listPage) {
  begin(Page::Children, "Grown-ups' corner");
  _profileID.clear();
  auto& profiles = UserData::instance().getUserProfiles();
  _body->addChild(label("Choose a child to see their progress.", 20, 60, _w - 40, 15));
  const int count = static_cast<int>(profiles.size());
  const int pages = std::max(1, (count + CHILDREN_PER_PAGE - 1) / CHILDREN_PER_PAGE);
  listPage = std::clamp(listPage, 0, pages - 1);
  double y = 92;
  _listed.clear();
  for (int i = listPage * CHILDREN_PER_PAGE; i < std::min(count, (listPage + 1) * CHILDREN_PER_PAGE); ++i) {
    const data::ProfileRecord& p = profiles[static_cast<std::size_t>(i)];
    _listed.push_back(p.id);
    auto b = pill(fmt::format("child{}_btn", i), fmt::format("{}  ·  {} brain points", p.displayName, p.xp),
                  24, y, _w - 48, 52, i % 2 ? GREEN : YELLOW, 17);
    _body->addChild(b);
    const std::string id = p.id;
    createButton(b, [this, id] { showChild(id); });
    y += stepUnder(52);
  }
  if (count == 0) _body->addChild(label("No children yet.", 20, 110, _w - 40, 16));
  // Settings and Done stand at the bottom; the page arrows just above them.
  const double settingsY = _h - 76 - stepUnder(50);
  if (pages > 1) {
    y = settingsY - stepUnder(48);
    auto prev = pill("prev_btn", "‹", 24, y, 64, 48, WHITE, 22);
    auto next = pill("next_btn", "›", _w - 88, y, 64, 48, WHITE, 22);
    _body->addChild(prev);
    _body->addChild(next);
    _body->addChild(label(fmt::format("{} of {}", listPage + 1, pages), 90, y + 12, _w - 180, 15));
    createButton(prev, [this, listPage] { showChildren(listPage - 1); });
    createButton(next, [this, listPage] { showChildren(listPage + 1); });
  }
  auto settings = pill("settings_btn", "Settings", (_w - 180) / 2, settingsY, 180, 50, 0xFFB74D, 18);
  _body->addChild(settings);
  createButton(settings, [this] { showSettings(); });
  addBack("Done", [] { route(BrightleafApp::MAIN_MENU_SCREEN); });
  startPreparing();
}

void CornerScreenController::startPreparing() {
  // The frame that draws the list comes first.
  _prepareWait = 1;
  if (_prepareTick == 0 && !_listed.empty())
    _prepareTick = platform::Platform::current().ticker().add([this](double) { prepareNext(); });
}

void CornerScreenController::stopPreparing() {
  if (_prepareTick != 0) platform::Platform::current().ticker().remove(_prepareTick);
  _prepareTick = 0;
}

void CornerScreenController::prepareNext() {
  if (_page != Page::Children || !_ahead) {
    stopPreparing();
    return;
  }
  if (_prepareWait > 0) {
    --_prepareWait;
    return;
  }
  UserData& ud = UserData::instance();
  const std::int64_t now = platform::Platform::current().clock().wallMillis();
  for (std::size_t i = 0; i < std::min(_listed.size(), AHEAD_PAGES); ++i) {
    const std::string& id = _listed[i];
    const data::ProfileRecord* p = ud.getProfileByID(id);
    if (!p) continue;
    const data::ChildProgress progress = data::childProgress(*p, ud.history().plays(), now);
    const PageKey key{id, 0};
    auto it = _childPages.find(key);
    const bool built = it != _childPages.end() && it->second.progress == progress;
    if (built && it->second.ahead) continue;
    BuiltPage& page = keptPage(key, progress);
    page.ahead = true;
    for (const auto& part : page.parts) _ahead->addChild(part);
    auto& title = titleFor(p->displayName);
    if (!title->parent()) _ahead->addChild(title);
    // One page a frame, each a few milliseconds.
    if (!built) return;
  }
  stopPreparing();
}

CornerScreenController::BuiltPage& CornerScreenController::keptPage(const PageKey& key,
                                                                    const data::ChildProgress& progress) {
  auto it = _childPages.find(key);
  if (it != _childPages.end() && it->second.progress == progress) return it->second;
  if (it != _childPages.end()) {
    release(it->second);
    _childPages.erase(it);
  }
  if (_childPages.size() >= KEPT_PAGES) {
    // A page of a child the list shows stays, so that the pages made ready do not push each other out.
    auto victim = std::find_if(_childPages.begin(), _childPages.end(), [this](const auto& kept) {
      return std::find(_listed.begin(), _listed.end(), kept.first.first) == _listed.end() &&
             !(_showingChild && kept.first == _shownKey);
    });
    if (victim == _childPages.end()) victim = _childPages.begin();
    release(victim->second);
    _childPages.erase(victim);
  }
  return _childPages.emplace(key, buildChild(key.first, key.second, progress)).first->second;
}

void CornerScreenController::release(const BuiltPage& page) {
  if (!_ahead) return;
  for (const auto& part : page.parts) {
    if (part->parent() == _ahead.get()) _ahead->removeChild(part.get());
  }
}

void CornerScreenController::showChild(const std::string& profileID, int gamePage) {
  UserData& ud = UserData::instance();
  const data::ProfileRecord* p = ud.getProfileByID(profileID);
  if (!p) {
    platform::log::warn("corner: no child {}", profileID);
    showChildren();
    return;
  }
  _progress =
      data::childProgress(*p, ud.history().plays(), platform::Platform::current().clock().wallMillis());
  const int count = static_cast<int>(_progress.games.size());
  const int pages = std::max(1, (count + GAMES_PER_PAGE - 1) / GAMES_PER_PAGE);
  gamePage = std::clamp(gamePage, 0, pages - 1);
  const PageKey key{profileID, gamePage};
  const BuiltPage& page = keptPage(key, _progress);
  begin(Page::Child, p->displayName);
  _profileID = profileID;
  _shownKey = key;
  _showingChild = true;
  for (const auto& part : page.parts) _body->addChild(part);
  for (const auto& [clipOf, onUp] : page.buttons) createButton(clipOf, [f = onUp] { f(); });
}

// Builds a child's page (all but its title) showing `progress`.
CornerScreenController::BuiltPage CornerScreenController::buildChild(const std::string& profileID,
                                                                     int gamePage,
                                                                     const data::ChildProgress& progress) {
  BuiltPage built;
  built.progress = progress;
  // The page's parts go straight onto the page when shown (their names are the page's).
  const auto add = [&built](platform::display::DisplayObjectPtr o) { built.parts.push_back(std::move(o)); };
  const auto button = [&built](const platform::display::ClipPtr& b, std::function<void()> onUp) {
    built.buttons.emplace_back(b, std::move(onUp));
  };
  // The summary.
  add(panel(20, 56, _w - 40, 80, WHITE, 16));
  auto points = label(fmt::format("{} brain points", progress.brainPoints), 24, 60, _w - 48, 17, true);
  points->setName("points_txt");
  add(points);
  auto week =
      label(fmt::format("{} played this week", minutesText(progress.minutesThisWeek)), 24, 84, _w - 48, 15);
  week->setName("week_txt");
  add(week);
  add(label(fmt::format("{} games played in all", progress.totalPlays), 24, 106, _w - 48, 14));

  // Time played per day over the last week.
  add(label("Minutes played each day", 20, 140, _w - 40, 14, true));
  std::vector<double> minutes;
  std::vector<std::string> days;
  static const char* const kDay[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (const data::DayTime& d : progress.days) {
    minutes.push_back(d.minutes);
    days.push_back(kDay[d.weekday % 7]);
  }
  auto chart = barChart(minutes, days, _w - 60, 70, BLUE);
  chart->setName("days_chart");
  chart->setPosition(30, 161);
  add(chart);

  // Per game: its figures and its scores over the last plays.
  const int count = static_cast<int>(progress.games.size());
  const int pages = std::max(1, (count + GAMES_PER_PAGE - 1) / GAMES_PER_PAGE);
  double y = 236;
  if (count == 0) {
    auto none = label("No games played yet.", 20, y + 20, _w - 40, 16);
    none->setName("none_txt");
    add(none);
  }
  for (int i = gamePage * GAMES_PER_PAGE; i < std::min(count, (gamePage + 1) * GAMES_PER_PAGE); ++i) {
    const data::GameProgress& g = progress.games[static_cast<std::size_t>(i)];
    add(panel(20, y, _w - 40, 70, i % 2 ? 0xE8F6EA : 0xFFF0F4, 16));
    add(label(g.title, 30, y + 2, _w * 0.5, 16, true, platform::text::Align::Left));
    add(label(fmt::format("{} plays · best {}", g.plays, g.bestScore), 30, y + 24, _w * 0.5, 14, false,
              platform::text::Align::Left));
    add(label(fmt::format("{} · level {}", medalText(g.medal), g.difficulty + 1), 30, y + 43, _w * 0.5, 14,
              false, platform::text::Align::Left));
    auto line = lineChart(g.recentScores, _w * 0.5 - 60, 54);
    line->setName(g.gameID + "_chart");
    line->setPosition(_w * 0.5 + 30, y + 8);
    add(line);
    y += 76;
  }
  const double navY = _h - 76;
  if (pages > 1) {
    // The arrows share the bottom row with Back.
    auto prev = pill("prev_btn", "‹", 22, navY, 56, 50, WHITE, 22);
    auto next = pill("next_btn", "›", _w - 78, navY, 56, 50, WHITE, 22);
    add(prev);
    add(next);
    add(label(fmt::format("Games {} to {} of {}", gamePage * GAMES_PER_PAGE + 1,
                          std::min(count, (gamePage + 1) * GAMES_PER_PAGE), count),
              20, y, _w - 40, 14));
    button(prev, [this, profileID, gamePage] { showChild(profileID, gamePage - 1); });
    button(next, [this, profileID, gamePage] { showChild(profileID, gamePage + 1); });
  }
  auto back = pill("back_btn", "Back", (_w - 140) / 2, navY, 140, 50, BLUE, 18);
  add(back);
  button(back, [this] { showChildren(); });
  return built;
}

void CornerScreenController::showSettings() {
  begin(Page::Settings, "Settings");
  _profileID.clear();
  UserData& ud = UserData::instance();
  const bool sound = ud.getSoundEnabled();
  auto soundBtn =
      pill("sound_btn", sound ? "Sound: on" : "Sound: off", 24, 62, _w - 48, 54, sound ? YELLOW : GREY);
  _body->addChild(soundBtn);
  createButton(soundBtn, [this] {
    UserData& u = UserData::instance();
    u.setSoundEnabled(!u.getSoundEnabled());
    showSettings();
  });
  const bool aloud = ud.getReadAloudEnabled();
  auto aloudBtn = pill("read_aloud_btn", aloud ? "Read aloud: on" : "Read aloud: off", 24, 62 + stepUnder(54),
                       _w - 48, 54, aloud ? YELLOW : GREY);
  _body->addChild(aloudBtn);
  createButton(aloudBtn, [this] {
    UserData& u = UserData::instance();
    u.setReadAloudEnabled(!u.getReadAloudEnabled());
    showSettings();
  });
  double y = 62 + 2 * stepUnder(54);
  _body->addChild(label("Each child's settings:", 20, y, _w - 40, 15, true));
  y += 30;
  auto& profiles = ud.getUserProfiles();
  for (std::size_t i = 0; i < profiles.size() && i < 3; ++i) {
    auto b = pill(fmt::format("child{}_btn", i), profiles[i].displayName, 24, y, _w - 48, 52,
                  i % 2 ? GREEN : BLUE, 17);
    _body->addChild(b);
    const std::string id = profiles[i].id;
    createButton(b, [this, id] { showChildSettings(id); });
    y += stepUnder(52);
  }
  addBack("Back", [this] { showChildren(); });
}

void CornerScreenController::showChildSettings(const std::string& profileID) {
  UserData& ud = UserData::instance();
  const data::ProfileRecord* p = ud.getProfileByID(profileID);
  if (!p) {
    showSettings();
    return;
  }
  begin(Page::ChildSettings, p->displayName);
  _profileID = profileID;
  double y = 58;
  _body->addChild(label("Extra games:", 20, y, _w - 40, 15, true));
  y += 30;
  for (const Extra& e : kExtras) {
    const bool on = ud.extraGameEnabled(profileID, e.id);
    auto b = pill(std::string(e.id) + "_btn", fmt::format("{}: {}", e.title, on ? "on" : "off"), 24, y,
                  _w - 48, 52, on ? GREEN : GREY, 17);
    _body->addChild(b);
    const std::string id = profileID, game = e.id;
    createButton(b, [this, id, game] {
      UserData& u = UserData::instance();
      u.setExtraGameEnabled(id, game, !u.extraGameEnabled(id, game));
      showChildSettings(id);
    });
    y += stepUnder(52);
  }
  if (ud.store().lockedOut()) {
    // A copy that saves nothing writes no files at all: it offers no export, and says why.
    auto note = label("Another copy of the app is open, so this one saves nothing and exports nothing.", 20,
                      y, _w - 40, 14);
    note->setName("export_txt");
    note->setWordWrap(true);
    note->setMultiline(true);
    note->setHeight(52);
    _body->addChild(note);
    _exportedPath.clear();
  } else {
    auto exportBtn = pill("export_btn", "Export history (CSV)", 24, y, _w - 48, 52, YELLOW, 17);
    _body->addChild(exportBtn);
    createButton(exportBtn, [this, id = profileID] { exportHistory(id); });
  }
  y += 60;
  if (!_exportedPath.empty()) {
    auto where = label("Saved as " + _exportedPath, 20, y, _w - 40, 14);
    where->setName("export_txt");
    where->setWordWrap(true);
    where->setMultiline(true);
    where->setHeight(48);
    where->setText("Saved as " + _exportedPath);
    // A long path takes more lines: the box grows to hold them and what follows moves down.
    where->setHeight(std::max(48.0, where->textHeight() + 2 * platform::display::TextField::kGutter));
    _body->addChild(where);
    y += std::max(0.0, where->height() - 48);
  }
  y += 54;
  auto del = pill("delete_btn", "Delete " + p->displayName, 24, y, _w - 48, 52, PINK, 17);
  _body->addChild(del);
  createButton(del, [this, id = profileID] { confirmDelete(id); });
  addBack("Back", [this] {
    _exportedPath.clear();
    showSettings();
  });
}

void CornerScreenController::exportHistory(const std::string& profileID) {
  UserData& ud = UserData::instance();
  const data::ProfileRecord* p = ud.getProfileByID(profileID);
  if (!p || ud.store().lockedOut()) return;
  std::string dir = platform::Platform::current().dataDir();
  if (dir.empty()) dir = ".";
  _exportedPath = data::exportHistoryCsv(dir, *p, ud.history().plays());
  if (_exportedPath.empty()) _exportedPath = "(the file could not be written)";
  showChildSettings(profileID);
}

void CornerScreenController::confirmDelete(const std::string& profileID) {
  const data::ProfileRecord* p = UserData::instance().getProfileByID(profileID);
  if (!p) {
    showSettings();
    return;
  }
  begin(Page::ConfirmDelete, "Delete " + p->displayName + "?");
  _profileID = profileID;
  auto q = label("All of this child's progress and history goes, for good.", 24, 70, _w - 48, 16);
  q->setMultiline(true);
  q->setWordWrap(true);
  q->setHeight(60);
  q->setText("All of this child's progress and history goes, for good.");
  _body->addChild(q);
  auto yes = pill("confirm_btn", "Delete", 24, 150, _w - 48, 54, PINK, 18);
  auto no = pill("cancel_btn", "Keep", 24, 150 + stepUnder(54), _w - 48, 54, GREEN, 18);
  _body->addChild(yes);
  _body->addChild(no);
  createButton(yes, [this, id = profileID] { deleteChild(id); });
  createButton(no, [this, id = profileID] { showChildSettings(id); });
}

void CornerScreenController::deleteChild(const std::string& profileID) {
  UserData& ud = UserData::instance();
  ud.deleteProfile(profileID);
  if (_showingChild && _shownKey.first == profileID) _showingChild = false;
  std::erase_if(_childPages, [this, &profileID](const auto& kept) {
    if (kept.first.first != profileID) return false;
    release(kept.second);
    return true;
  });
  analytics::Analytics::sharedInstance().playerProfileDeleted(static_cast<int>(ud.getUserProfiles().size()));
  // With no child left there is nobody to come back to: the start screen.
  if (ud.getUserProfiles().empty()) {
    route(BrightleafApp::PROFILES_SCREEN);
    return;
  }
  showSettings();
}

}  // namespace brightleaf::clipcontrollers::corner
