/*
 * Draws the grown-ups' corner in code: the list of children, a child's progress as charts or
 * tables, the settings, and the question before a deletion. A page is opened by a method that
 * calls begin, which clears the old buttons and content, and then fills _body; the button
 * callbacks carry the child's id or a page number to the next such method. Progress pages are
 * built apart by buildChild and kept in _childPages for as long as their figures hold. A change is
 * written to UserData first and the page is then opened again, so it shows what is stored.
 */
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/corner/Export.hpp"
#include "brightleaf/clipcontrollers/corner/Widgets.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers::corner {

using data::UserData;
using platform::display::Clip;
using platform::display::Container;
using platform::i18n::tr;
using platform::i18n::trf;
using platform::i18n::trnf;
using platform::i18n::trNoop;

namespace {

void route(const char* screen) {
  if (auto* app = BrightleafApp::instance()) app->displayScreen(screen);
}

// A name on a button or a title: it may shrink to 12 points, then ends with "…" (keeping `keep`
// bytes of what follows it).
Fit nameFit(std::size_t keep = 0) {
  return {NAME_MIN_TEXT, keep};
}

std::string minutesText(double minutes) {
  // Rounding comes before the choice of form, so 59.6 minutes becomes 60 and reads "1 h 0 min"
  // instead of "60 min".
  const long m = std::lround(minutes);
  if (m < 60) return trf("{minutes} min", fmt::arg("minutes", m));
  return trf("{hours} h {minutes} min", fmt::arg("hours", m / 60), fmt::arg("minutes", m % 60));
}

// Any other value, the empty string included, reads as no medal.
std::string medalText(const std::string& medal) {
  if (medal == "gold") return tr("Gold");
  if (medal == "silver") return tr("Silver");
  if (medal == "bronze") return tr("Bronze");
  return tr("No medal");
}

}  // namespace

CornerScreenController::CornerScreenController() : ScreenController(std::make_shared<Clip>()) {
  clip->setName("CornerScreen");
}

// The pages place their own parts from the size record in begin, so the base class's layout pass
// is not run here.
void CornerScreenController::display(const ScreenData&) {
  showChildren();
  analytics::Analytics::sharedInstance().logEvent("grownups_corner_viewed");
}

void CornerScreenController::destroy() {
  // The callbacks held in the kept pages capture this controller, so they are let go together with
  // the screen.
  _childPages.clear();
  _titles.clear();
  _body.reset();
  ScreenController::destroy();
}

// Clears the screen and starts a page: the cream card, its title, in base points.
void CornerScreenController::begin(Page page, const std::string& title) {
  _page = page;
  // A kept page brings the same clips back and gets new buttons at each showing. Without this step
  // the earlier buttons would stay in place and pile up over those clips.
  destroyAllButtons();
  if (!_body) {
    // The veil and the card stay from page to page (drawn once); only the page's content is made anew.
    const SizeRecord size =
        BrightleafApp::instance() ? BrightleafApp::instance()->size : makeSizeRecord(320, 568);
    // A scale of zero or less counts as 1, because the page's size is divided by it. From here on
    // _w and _h are in base points: a screen of 640 by 1136 at scale 2 gives a page of 320 by 568.
    const double k = size.scale > 0 ? size.scale : 1;
    // Wide screens get a wider page, up to what still reads as one column.
    _w = std::min(420.0, size.screenWidth / k);
    _h = size.screenHeight / k;
    // The veil covers the whole screen and is drawn in screen units. The frame and _body are
    // scaled by k instead, so whatever goes into them is placed in base points.
    auto veil = std::make_shared<platform::display::Shape>();
    veil->editGraphics().beginFill(NAVY, 0.18);
    veil->editGraphics().drawRect(0, 0, size.screenWidth, size.screenHeight);
    veil->editGraphics().endFill();
    clip->addChild(veil);
    auto frame = std::make_shared<Container>();
    frame->setScaleX(k);
    frame->setScaleY(k);
    // Centres the page when the screen is wider than it: at scale 1 and a width of 800, _w is 420
    // and the page starts at (800 - 420) / 2 = 190.
    frame->setPosition((size.screenWidth - _w * k) / 2, 0);
    auto card = panel(8, 10, _w - 16, _h - 24, CREAM, 30);
    frame->addChild(card);
    clip->addChild(frame);
    _body = std::make_shared<Container>();
    _body->setName("page_mc");
    _body->setScaleX(k);
    _body->setScaleY(k);
    _body->setPosition(frame->x(), 0);
    clip->addChild(_body);
  }
  while (_body->numChildren() > 0) _body->removeChildAt(0);
  // Taking the old parts off the page does not end those that are kept: _titles and _childPages
  // still share ownership of them and can put them back.
  _body->addChild(titleFor(title));
}

// Titles come back often (a child's name, "Settings"): each is made and drawn once.
const std::shared_ptr<platform::display::TextField>& CornerScreenController::titleFor(
    const std::string& title) {
  auto it = _titles.find(title);
  if (it == _titles.end()) {
    // At the limit the whole store is emptied, not just one title. The reference this method
    // returns points into the store, so it has to be used before the next call, as begin does.
    if (_titles.size() >= KEPT_TITLES) _titles.clear();
    // Titles often hold a child's name ("Delete Sam?"): a long one is cut before its last mark.
    const bool question = !title.empty() && title.back() == '?';
    auto t = label(title, 20, 16, _w - 40, 24, true, platform::text::Align::Center, NAVY,
                   nameFit(question ? 1 : 0));
    t->setName("title_txt");
    it = _titles.emplace(title, std::move(t)).first;
  }
  return it->second;
}

bool CornerScreenController::wheelScrolled(double scrollY) {
  // A touchpad sends a scroll in many small steps: a page turns once they add up to a wheel's notch.
  const double notch = 0.3 * platform::Platform::current().device().dpi();
  // A change of direction starts the sum again, so scrolling back does not first have to undo what
  // was gathered. With a notch of 48, three steps of -20 give -20, -40 and -60; the third one
  // turns the page and the sum returns to 0.
  if ((_wheel > 0) != (scrollY > 0)) _wheel = 0;
  _wheel += scrollY;
  if (std::abs(_wheel) < notch) return false;
  // A negative sum means the content moves up, which leads to the next page. On a page without
  // arrows no button is found, and the scroll is reported as not taken.
  const bool down = _wheel < 0;
  _wheel = 0;
  return pressFirstShown({down ? "next_btn" : "prev_btn"});
}

// The text comes in untranslated, marked by the caller with trNoop, and is translated here. The
// button is called back_btn even when it reads "Done", because that is a name escapePressed looks
// for.
void CornerScreenController::addBack(const std::string& text, std::function<void()> onUp) {
  auto b = pill("back_btn", tr(text), (_w - 180) / 2, _h - 76, 180, 50, BLUE, 18);
  _body->addChild(b);
  createButton(b, [f = std::move(onUp)] { f(); });
}

void CornerScreenController::showChildren(int listPage) {
  begin(Page::Children, tr("Grown-ups' corner"));
  _profileID.clear();
  _body->addChild(label(tr("Choose a child to see their progress."), 20, 60, _w - 40, 15));
  // Settings and Done stand at the bottom; the page arrows just above them.
  const double settingsY = _h - 76 - stepUnder(50);
  addChildButtons(
      listPage, 92, settingsY - stepUnder(48), true, [this](const std::string& id) { showChild(id); },
      [this](int page) { showChildren(page); });
  auto settings = pill("settings_btn", tr("Settings"), (_w - 180) / 2, settingsY, 180, 50, 0xFFB74D, 18);
  _body->addChild(settings);
  createButton(settings, [this] { showSettings(); });
  addBack(trNoop("Done"), [] { route(BrightleafApp::MAIN_MENU_SCREEN); });
}

// Serves both the children page and the settings page: `open` says what a tap on a child does and
// `turn` shows another page of the list. The flag withPoints adds the brain points to each name
// and also picks the colour of the even rows.
void CornerScreenController::addChildButtons(int listPage, double y, double arrowsY, bool withPoints,
                                             const std::function<void(const std::string&)>& open,
                                             const std::function<void(int)>& turn) {
  auto& profiles = UserData::instance().getUserProfiles();
  const int count = static_cast<int>(profiles.size());
  // Rounds up, so a partly filled page counts: at four to a page, nine children give (9 + 3) / 4 =
  // 3 pages. At least one page is assumed even without children, which keeps the upper bound of
  // the clamp below from being negative.
  const int pages = std::max(1, (count + CHILDREN_PER_PAGE - 1) / CHILDREN_PER_PAGE);
  // The arrows ask for the page before or after without checking that it exists. Here -1 becomes 0
  // and a number past the end becomes the last page, so an arrow at either end shows the same page
  // again.
  listPage = std::clamp(listPage, 0, pages - 1);
  for (int i = listPage * CHILDREN_PER_PAGE; i < std::min(count, (listPage + 1) * CHILDREN_PER_PAGE); ++i) {
    const data::ProfileRecord& p = profiles[static_cast<std::size_t>(i)];
    const std::string points = withPoints ? "  \u00b7  " + trnf("{count} brain point", "{count} brain points",
                                                                p.xp, fmt::arg("count", p.xp))
                                          : "";
    const std::uint32_t fill = i % 2 ? GREEN : (withPoints ? YELLOW : BLUE);
    // The points are part of the button's text, so their length in bytes is passed as what must be
    // kept: a long name is cut short and the points stay whole.
    auto b = pill(fmt::format("child{}_btn", i), p.displayName + points, 24, y, _w - 48, 52, fill, 17,
                  nameFit(points.size()));
    _body->addChild(b);
    // The button outlives this call, so it holds copies of the id and of `open` and no reference
    // to the profile.
    createButton(b, [open, id = p.id] { open(id); });
    y += stepUnder(52);
  }
  if (count == 0) _body->addChild(label(tr("No children yet."), 20, y + 18, _w - 40, 16));
  if (pages > 1) {
    auto prev = pill("prev_btn", "\u2039", 24, arrowsY, 64, 48, WHITE, 22);
    auto next = pill("next_btn", "\u203a", _w - 88, arrowsY, 64, 48, WHITE, 22);
    _body->addChild(prev);
    _body->addChild(next);
    _body->addChild(label(trf("{page} of {pages}", fmt::arg("page", listPage + 1), fmt::arg("pages", pages)),
                          90, arrowsY + 12, _w - 180, 15));
    createButton(prev, [turn, listPage] { turn(listPage - 1); });
    createButton(next, [turn, listPage] { turn(listPage + 1); });
  }
}

// A kept page is used again only if its key and all of the progress it was built from are equal to
// what is asked for; a page with old figures is dropped and built anew. When the store is full,
// the container's first entry makes room. The reference returned lasts until that entry is erased,
// so it is meant for use at once.
CornerScreenController::BuiltPage& CornerScreenController::keptPage(const PageKey& key,
                                                                    const data::ChildProgress& progress) {
  auto it = _childPages.find(key);
  if (it != _childPages.end() && it->second.progress == progress) return it->second;
  if (it != _childPages.end()) _childPages.erase(it);
  if (_childPages.size() >= KEPT_PAGES) _childPages.erase(_childPages.begin());
  return _childPages.emplace(key, buildChild(key, progress)).first->second;
}

void CornerScreenController::showChild(const std::string& profileID, int gamePage, bool asTable) {
  UserData& ud = UserData::instance();
  const data::ProfileRecord* p = ud.getProfileByID(profileID);
  if (!p) {
    platform::log::warn("corner: no child {}", profileID);
    showChildren();
    return;
  }
  // The progress is worked out at every showing, with the present time, even if the page is kept.
  // This is what lets keptPage notice new plays or a week that has moved on.
  _progress = data::childProgress(*p, ud.history().figuresOf(profileID),
                                  platform::Platform::current().clock().wallMillis());
  const int count = static_cast<int>(_progress.games.size());
  const int pages = std::max(1, (count + GAMES_PER_PAGE - 1) / GAMES_PER_PAGE);
  // The clamp has to come before the key is made. Otherwise a request for page -1 would be stored
  // as a page of its own beside page 0, with the wrong range of games.
  gamePage = std::clamp(gamePage, 0, pages - 1);
  const PageKey key{profileID, gamePage, asTable};
  const BuiltPage& page = keptPage(key, _progress);
  begin(Page::Child, p->displayName);
  _profileID = profileID;
  for (const auto& part : page.parts) _body->addChild(part);
  // Kept pages hold clips and callbacks but no buttons, since begin destroys those. They are made
  // again here over the same clips.
  for (const auto& [clipOf, onUp] : page.buttons) createButton(clipOf, [f = onUp] { f(); });
}

// Builds a child's page (all but its title) showing `progress`.
CornerScreenController::BuiltPage CornerScreenController::buildChild(const PageKey& key,
                                                                     const data::ChildProgress& progress) {
  const std::string& profileID = key.id;
  const int gamePage = key.gamePage;
  // Parts and buttons are only gathered here; showChild puts them on the page. The positions need
  // _w and _h, which the first begin sets, so a page must have been opened before this runs.
  // display sees to that by starting with the list of children.
  BuiltPage built;
  built.progress = progress;
  // The page's parts go straight onto the page when shown (their names are the page's).
  const auto add = [&built](platform::display::DisplayObjectPtr o) { built.parts.push_back(std::move(o)); };
  const auto button = [&built](const platform::display::ClipPtr& b, std::function<void()> onUp) {
    built.buttons.emplace_back(b, std::move(onUp));
  };
  // The summary.
  add(panel(20, 56, _w - 40, 80, WHITE, 16));
  auto points = label(trnf("{count} brain point", "{count} brain points", progress.brainPoints,
                           fmt::arg("count", progress.brainPoints)),
                      24, 60, _w - 48, 17, true);
  points->setName("points_txt");
  add(points);
  auto week = label(trf("{time} played this week", fmt::arg("time", minutesText(progress.minutesThisWeek))),
                    24, 84, _w - 48, 15);
  week->setName("week_txt");
  add(week);
  auto plays = label(trnf("{count} game played in all", "{count} games played in all", progress.totalPlays,
                          fmt::arg("count", progress.totalPlays)),
                     24, 106, _w - 48, 14);
  plays->setName("plays_txt");
  add(plays);

  // Time played per day over the last week.
  add(label(tr("Minutes played each day"), 20, 140, _w - 40, 14, true));
  // The chart gets the exact minutes and the labels get them rounded: 12.6 is drawn at its true
  // height and reads 13.
  std::vector<double> minutes;
  std::vector<std::string> days, shown;
  for (const data::DayTime& d : progress.days) {
    minutes.push_back(d.minutes);
    days.push_back(platform::i18n::weekdayShort(d.weekday % 7));
    shown.push_back(std::to_string(std::lround(d.minutes)));
  }
  if (key.table) {
    std::vector<std::vector<std::string>> rows{{tr("Day")}, {tr("Min.")}};
    rows[0].insert(rows[0].end(), days.begin(), days.end());
    rows[1].insert(rows[1].end(), shown.begin(), shown.end());
    std::vector<double> widths{(_w - 40) * 0.16};
    // The resize leaves the first column at 16 percent and fills in only the new ones, which share
    // the other 84 percent: seven days get 12 percent each. The lower limit of 1 avoids a division
    // by zero when there are no days.
    widths.resize(days.size() + 1,
                  (_w - 40) * 0.84 / static_cast<double>(std::max<std::size_t>(days.size(), 1)));
    auto t = table(rows, widths, 22);
    t->setName("days_table");
    t->setPosition(20, 164);
    add(t);
  } else {
    auto chart = barChart(minutes, shown, days, _w - 60, 80, BLUE);
    chart->setName("days_chart");
    chart->setPosition(30, 161);
    add(chart);
  }

  // Per game: its figures and its scores over the last plays.
  const int count = static_cast<int>(progress.games.size());
  const int pages = std::max(1, (count + GAMES_PER_PAGE - 1) / GAMES_PER_PAGE);
  const int first = gamePage * GAMES_PER_PAGE, last = std::min(count, (gamePage + 1) * GAMES_PER_PAGE);
  double y = key.table ? 224 : 245;
  if (count == 0) {
    auto none = label(tr("No games played yet."), 20, y + 20, _w - 40, 16);
    none->setName("none_txt");
    add(none);
  } else if (key.table) {
    add(label(tr("Each game"), 20, y, _w - 40, 14, true));
    std::vector<std::vector<std::string>> rows{{tr("Game"), tr("Plays"), tr("Best"), tr("Last ten")}};
    for (int i = first; i < last; ++i) {
      const data::GameProgress& g = progress.games[static_cast<std::size_t>(i)];
      std::string range = "-";
      // An empty list has no lowest or highest score to read, so the dash stays. Scores of 12, 30
      // and 18 read as 12–30, and a single score or equal ones as one number.
      if (!g.recentScores.empty()) {
        const auto [lo, hi] = std::minmax_element(g.recentScores.begin(), g.recentScores.end());
        range = *lo == *hi ? std::to_string(*lo) : fmt::format("{}\u2013{}", *lo, *hi);
      }
      rows.push_back({g.title, std::to_string(g.plays), std::to_string(g.bestScore), range});
    }
    const double w = _w - 40;
    auto t = table(rows, {w * 0.4, w * 0.16, w * 0.18, w * 0.26}, 22);
    t->setName("games_table");
    t->setPosition(20, y + 24);
    add(t);
  }
  // The cards are for the chart view only; in the table view the rows above have already shown
  // these games. Each card is 66 high and the next starts 72 further down, which leaves a gap of
  // 6.
  for (int i = first; i < last && !key.table; ++i) {
    const data::GameProgress& g = progress.games[static_cast<std::size_t>(i)];
    add(panel(20, y, _w - 40, 66, i % 2 ? 0xE8F6EA : 0xFFF0F4, 16));
    add(label(g.title, 30, y + 1, _w * 0.5 - 20, 16, true, platform::text::Align::Left));
    add(label(trnf("{count} play \u00b7 best {best}", "{count} plays \u00b7 best {best}", g.plays,
                   fmt::arg("count", g.plays), fmt::arg("best", g.bestScore)),
              30, y + 21, _w * 0.5 - 20, 14, false, platform::text::Align::Left));
    add(label(trf("{medal} \u00b7 difficulty {difficulty}", fmt::arg("medal", medalText(g.medal)),
                  fmt::arg("difficulty", g.difficulty)),
              30, y + 40, _w * 0.5 - 20, 14, false, platform::text::Align::Left));
    auto line = lineChart(g.recentScores, _w * 0.5 - 38, 54);
    line->setName(g.gameID + "_chart");
    line->setPosition(_w * 0.5 + 10, y + 6);
    add(line);
    y += 72;
  }
  // `first` counts from 0 and `last` is one past the end, so only `first` needs 1 added. For seven
  // games at three to a page, the second page has 3 and 6 and reads "Games 4 to 6 of 7".
  if (pages > 1)
    add(label(trf("Games {first} to {last} of {count}", fmt::arg("first", first + 1), fmt::arg("last", last),
                  fmt::arg("count", count)),
              20, _h - 76 - 29, _w - 40, 14));
  // The bottom row: Back and the other view of the same figures, between the page arrows.
  const double navY = _h - 76;
  // Pills side by side stand 12 apart: their outlines leave 8 points between them.
  const double inner = pages > 1 ? 82 : 40, bw = (_w - 2 * inner - 12) / 2;
  // The arrows take their room from the two pills between them: on a page 320 wide each pill is
  // (320 - 164 - 12) / 2 = 72 wide, against 114 without arrows.
  if (pages > 1) {
    auto prev = pill("prev_btn", "\u2039", 22, navY, 48, 50, WHITE, 22);
    auto next = pill("next_btn", "\u203a", _w - 70, navY, 48, 50, WHITE, 22);
    add(prev);
    add(next);
    // profileID is a reference into the caller's key, but the capture copies the string, so the
    // callback stays valid for as long as the page is kept. showChild clamps the page number.
    button(prev, [this, profileID, gamePage, t = key.table] { showChild(profileID, gamePage - 1, t); });
    button(next, [this, profileID, gamePage, t = key.table] { showChild(profileID, gamePage + 1, t); });
  }
  auto back = pill("back_btn", tr("Back"), inner, navY, bw, 50, BLUE, 18);
  add(back);
  button(back, [this] { showChildren(); });
  auto other = pill(key.table ? "charts_btn" : "table_btn", key.table ? tr("Charts") : tr("Table"),
                    inner + bw + 12, navY, bw, 50, YELLOW, 18);
  add(other);
  // Only the view changes; the same child and the same page of games stay open.
  button(other, [this, profileID, gamePage, t = key.table] { showChild(profileID, gamePage, !t); });
  return built;
}

void CornerScreenController::showSettings(int listPage) {
  begin(Page::Settings, tr("Settings"));
  _profileID.clear();
  UserData& ud = UserData::instance();
  // The two switches side by side, so that four children fit under them.
  const double half = (_w - 48 - 12) / 2;
  const bool sound = ud.getSoundEnabled();
  auto soundBtn = pill("sound_btn", tr(sound ? trNoop("Sound: on") : trNoop("Sound: off")), 24, 62, half, 54,
                       sound ? YELLOW : GREY, 17);
  _body->addChild(soundBtn);
  // The setting is read again at the tap, not taken from the value the button was drawn with.
  // Opening the page anew with listPage then updates the label and colour without losing the place
  // in the list.
  createButton(soundBtn, [this, listPage] {
    UserData& u = UserData::instance();
    u.setSoundEnabled(!u.getSoundEnabled());
    showSettings(listPage);
  });
  const bool aloud = ud.getReadAloudEnabled();
  auto aloudBtn = pill("read_aloud_btn", tr(aloud ? trNoop("Read aloud: on") : trNoop("Read aloud: off")),
                       24 + half + 12, 62, half, 54, aloud ? YELLOW : GREY, 17);
  _body->addChild(aloudBtn);
  createButton(aloudBtn, [this, listPage] {
    UserData& u = UserData::instance();
    u.setReadAloudEnabled(!u.getReadAloudEnabled());
    showSettings(listPage);
  });
  const double y = 62 + stepUnder(54);
  _body->addChild(label(tr("Each child's settings:"), 20, y, _w - 40, 15, true));
  addChildButtons(
      listPage, y + 28, _h - 76 - stepUnder(48), false,
      [this](const std::string& id) { showChildSettings(id); }, [this](int page) { showSettings(page); });
  addBack(trNoop("Back"), [this] { showChildren(); });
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
  // The child's language, named in itself; each tap offers the next. A child without a choice
  // plays in the system's.
  const std::string shown = p->language.empty() ? platform::i18n::systemLanguage() : p->language;
  auto language = pill("language_btn",
                       trf("Language: {language}", fmt::arg("language", platform::i18n::nativeName(shown))),
                       24, y, _w - 48, 50, YELLOW, 17);
  _body->addChild(language);
  createButton(language, [this, child = profileID, shown] {
    const auto& all = platform::i18n::kLanguages;
    // Goes round the list: after the last language comes the first, and a language that is not in
    // the list also leads to the first. For a child without a choice, the step starts from the
    // system's language.
    const auto at = std::find(all.begin(), all.end(), shown);
    chooseLanguage(child, std::string(at == all.end() || at + 1 == all.end() ? all.front() : *(at + 1)));
  });
  y += stepUnder(50);
  _body->addChild(label(tr("Extra games:"), 20, y, _w - 40, 15, true));
  y += 28;
  // The extra games a grown-up may switch on for a child: those with a class but no place in the
  // table (their titles and what they are come from their descriptors).
  for (const data::GameDescriptor& e : data::registry().games()) {
    if (e.tablePlace != data::GameDescriptor::NOT_LISTED || !data::findGameMaker(e.number)) continue;
    const std::string& id = e.id;
    // A game without text has no title to put on a button, so it is left out.
    const data::GameText* game = UserData::gameText(id);
    if (!game) continue;
    const bool on = ud.extraGameEnabled(profileID, id);
    auto b = pill(id + "_btn",
                  on ? trf("{game}: on", fmt::arg("game", game->title))
                     : trf("{game}: off", fmt::arg("game", game->title)),
                  24, y, _w - 48, 50, on ? GREEN : GREY, 17);
    _body->addChild(b);
    const std::string child = profileID, gameID = id;
    createButton(b, [this, child, gameID] {
      UserData& u = UserData::instance();
      u.setExtraGameEnabled(child, gameID, !u.extraGameEnabled(child, gameID));
      showChildSettings(child);
    });
    // What the game is, for a parent who has not seen it.
    auto what = paragraph(tr(game->forGrownUps), 28, y + 54, _w - 56, 14);
    what->setName(std::string(id) + "_txt");
    _body->addChild(what);
    // The description wraps to a height that depends on its text and language, so the next button
    // is placed by the measured height plus a gap of 8.
    y += 54 + what->height() + 8;
  }
  // Export and delete share a row; what the export did is said under it.
  const double half = (_w - 48 - 12) / 2;
  if (ud.store().lockedOut()) {
    // A copy that saves nothing writes no files at all: it offers no export, and says why.
    _exportedPath.clear();
    _exportedWords = tr("Another copy of the app is open, so this one saves nothing and exports nothing.");
  } else {
    auto exportBtn = pill("export_btn", tr("Export (CSV)"), 24, y, half, 50, YELLOW, 17);
    _body->addChild(exportBtn);
    createButton(exportBtn, [this, id = profileID] { exportHistory(id); });
  }
  // Deleting stays on offer when the export does not, and the button keeps its place in the right
  // half of the row.
  auto del = pill("delete_btn", trf("Delete {name}", fmt::arg("name", p->displayName)), 24 + half + 12, y,
                  half, 50, PINK, 17, nameFit());
  _body->addChild(del);
  createButton(del, [this, id = profileID] { confirmDelete(id); });
  y += 58;
  if (!_exportedWords.empty()) {
    auto where = paragraph(_exportedWords, 20, y, _w - 40, 14);
    where->setName("export_txt");
    _body->addChild(where);
  }
  // The words about the export outlast a redraw of this page, so a tap on the language or a game
  // does not wipe them. Going back clears them, since they would otherwise appear under the next
  // child opened.
  addBack(trNoop("Back"), [this] {
    _exportedPath.clear();
    _exportedWords.clear();
    showSettings();
  });
}

void CornerScreenController::chooseLanguage(const std::string& profileID, const std::string& code) {
  UserData& ud = UserData::instance();
  ud.setProfileLanguage(profileID, code);
  // The language in force is asked for after the change is stored. If the child edited is not the
  // active one, it usually stays as it was and the corner goes on in the same language.
  const std::string now = ud.activeLanguage();
  if (now != platform::i18n::language()) {
    // The active child's language changed: the corner speaks it at once, and the pages kept
    // in the old one go.
    platform::i18n::setLanguage(now);
    // The kept titles can stay, because they are found by their finished text: a title in the new
    // language is simply another entry.
    _childPages.clear();
  }
  showChildSettings(profileID);
}

void CornerScreenController::exportHistory(const std::string& profileID) {
  UserData& ud = UserData::instance();
  const data::ProfileRecord* p = ud.getProfileByID(profileID);
  // Checked again at the tap, because the child or the right to save may have gone since the
  // button was drawn.
  if (!p || ud.store().lockedOut()) return;
  const ExportResult r = exportChild(*p, ud.history().playsOf(profileID));
  _exportedPath = r.path;
  // An empty path is the sign that the export failed. Either way the words are stored first, and
  // opening the page again shows them under the buttons.
  _exportedWords = r.path.empty() ? tr("The file could not be saved.") : r.words;
  showChildSettings(profileID);
}

void CornerScreenController::confirmDelete(const std::string& profileID) {
  const data::ProfileRecord* p = UserData::instance().getProfileByID(profileID);
  if (!p) {
    showSettings();
    return;
  }
  begin(Page::ConfirmDelete, trf("Delete {name}?", fmt::arg("name", p->displayName)));
  _profileID = profileID;
  _body->addChild(
      paragraph(tr("All of this child's progress and history goes, for good."), 24, 70, _w - 48, 16, 60));
  auto yes = pill("confirm_btn", tr("Delete"), 24, 150, _w - 48, 54, PINK, 18);
  // Named cancel_btn so that Escape keeps the child: escapePressed looks for that name first, and
  // confirm_btn is not among its names.
  auto no = pill("cancel_btn", tr("Keep"), 24, 150 + stepUnder(54), _w - 48, 54, GREEN, 18);
  _body->addChild(yes);
  _body->addChild(no);
  createButton(yes, [this, id = profileID] { deleteChild(id); });
  createButton(no, [this, id = profileID] { showChildSettings(id); });
}

void CornerScreenController::deleteChild(const std::string& profileID) {
  UserData& ud = UserData::instance();
  ud.deleteProfile(profileID);
  // The deleted child's pages would only take up room in the store, since showChild turns away an
  // id that has no profile.
  std::erase_if(_childPages, [&profileID](const auto& kept) { return kept.first.id == profileID; });
  // Counted after the deletion, so the number reported is that of the children left.
  analytics::Analytics::sharedInstance().playerProfileDeleted(static_cast<int>(ud.getUserProfiles().size()));
  // With no child left there is nobody to come back to: the start screen.
  if (ud.getUserProfiles().empty()) {
    route(BrightleafApp::PROFILES_SCREEN);
    return;
  }
  showSettings();
}

}  // namespace brightleaf::clipcontrollers::corner
